#!/usr/bin/env python3
"""Writes palettes.txt: every colour token of every theme preset, worked out
from the seed colours independently of the C++ code (single-precision blend,
WCAG contrast, contrast floor in 0.02 steps). One line per token:
<preset> <token> #AARRGGBB."""
import struct

def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]

def H(rgb):
    return (255, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255)

WHITE, BLACK = H(0xFFFFFF), H(0x000000)
TRANSPARENT = (0, 255, 255, 255)

def blend(a, b, amount):
    t = f32(min(max(amount, 0.0), 1.0))
    def ch(x, y):
        v = f32(f32(f32(float(y) - float(x)) * t) + float(x))
        return int(min(max(v, 0.0), 255.0))
    return (255, ch(a[1], b[1]), ch(a[2], b[2]), ch(a[3], b[3]))

def lin(c):
    s = c / 255.0
    return s / 12.92 if s <= 0.03928 else ((s + 0.055) / 1.055) ** 2.4

def lum(c):
    return 0.2126 * lin(c[1]) + 0.7152 * lin(c[2]) + 0.0722 * lin(c[3])

def contrast(a, b):
    la, lb = lum(a), lum(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)

def floor(c, bg_a, bg_b, minimum):
    ok = lambda x: contrast(x, bg_a) >= minimum and contrast(x, bg_b) >= minimum
    if ok(c):
        return c
    target = BLACK if lum(bg_a) > lum(c) else WHITE
    d = 0.02
    while d <= 1.0:
        cand = blend(c, target, d)
        if ok(cand):
            return cand
        d += 0.02
    return target

def style(light):
    p = lambda l, d: H(l if light else d)
    return {
        'style_surface': p(0xEDEDED, 0x474747), 'style_surface_alt': p(0xE2E2E2, 0x3A3A3A),
        'style_field': p(0xFFFFFF, 0x2B2B2B), 'style_field_border': p(0xB4B4B4, 0x5D5D5D),
        'style_slider_track': p(0xD6D6D6, 0x252525), 'style_slider_fill': p(0x9A9A9A, 0x5D5D5D),
        'style_button': p(0xDCDCDC, 0x5D5D5D), 'style_button_border': p(0xB4B4B4, 0x6E6E6E),
        'style_button_hover': p(0xCFCFCF, 0x6E6E6E), 'style_header': p(0xE8E8E8, 0x3A3A3A),
        'style_list_selected': p(0x7FA9DE, 0x7FA9DE), 'style_text': p(0x1A1A1A, 0xE8E8E8),
        'style_text_secondary': p(0x4A4A4A, 0xB4B4B4), 'style_divider': p(0xC4C4C4, 0x303030),
    }

def surfaces(light, panel, app):
    return {
        'bg_recessed': blend(panel, BLACK, 0.08 if light else 0.28),
        'bg_elevated': blend(panel, WHITE, 0.035 if light else 0.075),
        'checker_a': WHITE if light else blend(app, WHITE, 0.03),
        'checker_b': H(0xD6D6D6) if light else blend(app, WHITE, 0.12),
    }

def palette(light, basic, header, border, muted, selection, hover_brush, surf):
    t = dict(basic)
    t.update({
        'AppBackgroundBrush': basic['bg_app'], 'PanelBackgroundBrush': basic['bg_panel'],
        'PanelHeaderBrush': header, 'PanelBorderBrush': border, 'ButtonBackgroundBrush': TRANSPARENT,
        'ButtonHoverBrush': hover_brush, 'ButtonActiveBrush': basic['accent'],
        'TextPrimaryBrush': basic['text_primary'], 'TextSecondaryBrush': basic['text_secondary'],
        'TextMutedBrush': muted, 'AccentBrush': basic['accent'], 'SelectionBrush': selection,
    })
    t.update(surf)
    t.update(style(light))
    return t

BASIC = ['bg_app', 'bg_panel', 'bg_hover', 'bg_active', 'accent', 'accent_hover', 'accent_green', 'danger',
         'border_low', 'border_high', 'text_primary', 'text_secondary', 'text_disabled', 'menu_bg', 'menu_hover',
         'menu_text', 'menu_shortcut']
MENU = [0xE8E8E8, 0xB3D9FF, 0x000000, 0x666666]

def legacy(light, seeds, header=None, border=None, muted=None, selection=None):
    basic = dict(zip(BASIC, map(H, seeds)))
    return palette(light, basic,
                   H(header) if header is not None else basic['bg_active'],
                   H(border) if border is not None else basic['border_low'],
                   H(muted) if muted is not None else basic['text_disabled'],
                   H(selection) if selection is not None else blend(basic['bg_panel'], basic['accent'], 0.18),
                   basic['bg_hover'], surfaces(light, basic['bg_panel'], basic['bg_app']))

def legacy_std(light, app, panel, hover, active, accent, accent_hover, danger, blow, bhigh, tp, ts, td):
    return legacy(light, [app, panel, hover, active, accent, accent_hover, 0x4CAF50, danger, blow, bhigh, tp, ts,
                          td] + MENU)

def kde(light, view_bg, view_fg, inactive, negative, positive, window_bg, window_alt, button_alt, button_normal,
        sel, sel_alt):
    view_bg, view_fg, inactive, negative, positive, window_bg, window_alt, button_alt, button_normal, sel, sel_alt = \
        map(H, [view_bg, view_fg, inactive, negative, positive, window_bg, window_alt, button_alt, button_normal,
                sel, sel_alt])
    border = blend(window_bg, window_alt, 0.5)
    accent = sel if contrast(sel, view_bg) >= contrast(sel_alt, view_bg) else sel_alt
    accent_hover = sel_alt if accent == sel else sel
    secondary = floor(inactive, window_bg, view_bg, 6)
    disabled = floor(blend(inactive, view_bg, 0.5), window_bg, view_bg, 4.5)
    border_high = floor(blend(border, inactive, 0.25), window_bg, view_bg, 3)
    hover = blend(button_alt, button_normal, 0.6)
    basic = dict(zip(BASIC, [view_bg, window_bg, hover, button_normal, accent, accent_hover, positive, negative,
                             border, border_high, view_fg, secondary, disabled, view_bg, sel, view_fg, secondary]))
    return palette(light, basic, button_normal, border, disabled, blend(window_bg, accent, 0.18), hover,
                   surfaces(light, window_bg, view_bg))

def studio(light):
    p = lambda d, l: H(l if light else d)
    basic = dict(zip(BASIC, [p(0x1F1F1F, 0xDCDCE0), p(0x2B2B2B, 0xF0F0F0), p(0x3A3A3A, 0xDEDEDE),
                             p(0x424242, 0xD4D4D4), p(0x3884F0, 0x2563D6), p(0x4E96FA, 0x3674E6), H(0x4CAF50),
                             p(0xE85448, 0xC82828), p(0x1A1A1A, 0xCCCCCC), H(0x7A7A7A), p(0xE6E6E6, 0x1E1E1E),
                             p(0xA8A8A8, 0x505050), p(0x969696, 0x5C5C5C), p(0x2E2E2E, 0xF8F8F8),
                             p(0x3884F0, 0xD9E5FB), p(0xE6E6E6, 0x1E1E1E), p(0xA0A0A0, 0x666666)]))
    surf = {'bg_recessed': p(0x1E1E1E, 0xFFFFFF), 'bg_elevated': p(0x343434, 0xFFFFFF), 'checker_a': WHITE,
            'checker_b': H(0xCCCCCC)}
    return palette(light, basic, p(0x242424, 0xE4E4E4), basic['border_low'], basic['text_disabled'],
                   p(0x384860, 0xD0DEF7), basic['bg_hover'], surf)

PRESETS = [
    ('dark', legacy(False, [0x1C1C1C, 0x272727, 0x383838, 0x303030, 0x499EFF, 0x59ADFF, 0x4CAF50, 0xE74B3B,
                            0x2D2D2D, 0x3F3F3F, 0xDFDFDF, 0x999999, 0x666666] + MENU,
                    0x303030, 0x2E2E2E, 0x666666, 0x3A5E8F)),
    ('classic', legacy_std(False, 0x19191B, 0x2D2D31, 0x3A3A3E, 0x353539, 0x3878DC, 0x4284E5, 0xCC3333,
                           0x28282A, 0x404044, 0xE0E0E0, 0x939397, 0x59595B)),
    ('pro_dark', legacy_std(False, 0x131210, 0x22231E, 0x33352C, 0x292A24, 0xE69531, 0xEFA342, 0xC63844,
                            0x2A2B23, 0x3D4036, 0xF8F8EF, 0x939587, 0x595954)),
    ('amoled', legacy_std(False, 0x15131E, 0x232531, 0x353646, 0x2B2D39, 0xFF79C5, 0xFF87D1, 0xC0384A,
                          0x2C2D39, 0x444657, 0xF8F8F1, 0x9597AA, 0x595960)),
    ('classic_light', legacy_std(True, 0xFCF6E2, 0xFFF9EB, 0xEDE8D4, 0xDFDAC6, 0xCA4A15, 0xD65623, 0xCC3333,
                                 0xDED7C4, 0xC7C0AA, 0x313128, 0x787663, 0xA5A393)),
    ('pro_light', legacy_std(True, 0xE3E8ED, 0xEBEEF4, 0xD7DEE6, 0xD0D5DE, 0x5E81AC, 0x6889B5, 0xD13838,
                             0xD3DAE1, 0xB4BBC7, 0x2D3440, 0x636D80, 0x939BA5)),
    ('breeze_dark', kde(False, 0x232629, 0xEFF0F1, 0xBDC3C7, 0xDA4453, 0x27AE60, 0x31363B, 0x4D4D4D, 0x4D4D4D,
                        0x31363B, 0x3DAEE9, 0x1D99F3)),
    ('breeze_light', kde(True, 0xFCFCFC, 0x31363B, 0x888786, 0xBF0303, 0x006E28, 0xEFF0F1, 0xDAD9D8, 0xE0DFDE,
                         0xEFF0F1, 0x3DAEE9, 0x3E8ACC)),
    ('breeze_high_contrast', kde(False, 0x232629, 0xFCFCFC, 0x7F8C8D, 0xDA4453, 0x27AE60, 0x31363B, 0xBDC3C7,
                                 0xBDC3C7, 0x4D4D4D, 0x34495E, 0x1D99F3)),
    ('kde_blender', kde(False, 0x3D3D3D, 0xEBEBEB, 0xC3C3C3, 0xCC6670, 0x00D4A3, 0x303030, 0x1D1D1D, 0x505050,
                        0x545454, 0x5983C5, 0x577ABF)),
    ('kde_bright', kde(True, 0xF4F4F4, 0x181818, 0x6080A0, 0xEE3233, 0x739A31, 0xD4D4D4, 0xCACACA, 0xD8D8D8,
                       0xE4E4E4, 0x5C90BC, 0x4D799D)),
    ('kde_dark', kde(False, 0x383838, 0xC8C8C8, 0x9CA2AE, 0xEE5334, 0x97CA40, 0x474747, 0x4B4B4B, 0x424140,
                     0x363636, 0x53728E, 0x607EA3)),
    ('kde_dark_orange', kde(False, 0x242424, 0xFFFFFF, 0xC7C7C7, 0xDA4453, 0xFFA200, 0x1F1F1F, 0x2A2A2A,
                            0x4D4D4D, 0x1F1F1F, 0xFFA21F, 0xB4711F)),
    ('kde_darker', kde(False, 0x1C1C1C, 0xEBEBEB, 0x787775, 0xE85848, 0x78B753, 0x323232, 0x2B2A29, 0x424140,
                       0x2D2D2D, 0x53728E, 0x164478)),
    ('kde_neutral', kde(True, 0xAAAAAA, 0x1E1E1E, 0x525252, 0x9A2123, 0x49621F, 0x808080, 0xA2A2A2, 0x6B6B6B,
                        0x888888, 0x2A5B8F, 0x244E79)),
    ('studio_dark', studio(False)),
    ('studio_light', studio(True)),
]

ORDER = BASIC + ['AppBackgroundBrush', 'PanelBackgroundBrush', 'PanelHeaderBrush', 'PanelBorderBrush',
                 'ButtonBackgroundBrush', 'ButtonHoverBrush', 'ButtonActiveBrush', 'TextPrimaryBrush',
                 'TextSecondaryBrush', 'TextMutedBrush', 'AccentBrush', 'SelectionBrush', 'bg_recessed',
                 'bg_elevated', 'checker_a', 'checker_b'] + list(style(True).keys())

with open(__file__.replace('make_palettes.py', 'palettes.txt'), 'w') as out:
    for key, tokens in PRESETS:
        assert len(tokens) == 47 and set(tokens) == set(ORDER), key
        for name in ORDER:
            a, r, g, b = tokens[name]
            out.write('%s %s #%02X%02X%02X%02X\n' % (key, name, a, r, g, b))
