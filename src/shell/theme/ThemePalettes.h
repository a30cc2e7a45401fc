#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/theme/ThemeBox.h"

namespace zamo {

// One palette per theme preset, built once from a few seed colours, and the
// colour rules the builders use.
namespace ThemePalettes {

inline constexpr ThemeColor C_AccentGreen = ThemeColor::Rgb(0x4C, 0xAF, 0x50);
inline constexpr ThemeColor C_MenuBg = ThemeColor::Rgb(0xE8, 0xE8, 0xE8);
inline constexpr ThemeColor C_MenuHover = ThemeColor::Rgb(0xB3, 0xD9, 0xFF);
inline constexpr ThemeColor C_Black = ThemeColor::Rgb(0, 0, 0);
inline constexpr ThemeColor C_MenuShortcut = ThemeColor::Rgb(0x66, 0x66, 0x66);

// Preset key to palette, in preset order.
const std::vector<std::pair<std::string, ThemeBox>>& Boxes();
// The palette of a preset key (case-sensitive), or null.
const ThemeBox* Find(std::string_view key);

constexpr ThemeColor C(uint8_t r, uint8_t g, uint8_t b) { return ThemeColor::Rgb(r, g, b); }
// Channels from fractions: times 255, clamped to 0..255, truncated.
ThemeColor F(double r, double g, double b);
// Per channel (to - from) * t + from in single precision, t = amount clamped
// to 0..1, truncated; alpha is ignored and the result opaque.
ThemeColor Blend(ThemeColor from, ThemeColor to, double amount);

double Linearize(double channel);
double Luminance(ThemeColor color);
double Contrast(ThemeColor a, ThemeColor b);
double WcagLuminance(ThemeColor color);
double WcagContrast(ThemeColor a, ThemeColor b);
// `color` when it reaches `minimum` contrast against both backgrounds, else
// the first blend towards black or white (in steps of 0.02) that does, else
// that pure target.
ThemeColor EnsureContrastFloor(ThemeColor color, ThemeColor backgroundA, ThemeColor backgroundB, double minimum);

ThemeColor StyleSurfaceColor(bool isLight);
ThemeColor StyleSurfaceAltColor(bool isLight);

ThemeBox Legacy(const ThemePreset& preset, ThemeColor bgApp, ThemeColor bgPanel, ThemeColor bgHover,
                ThemeColor bgActive, ThemeColor accent, ThemeColor accentHover, ThemeColor accentGreen,
                ThemeColor danger, ThemeColor borderLow, ThemeColor borderHigh, ThemeColor textPrimary,
                ThemeColor textSecondary, ThemeColor textDisabled, ThemeColor menuBg, ThemeColor menuHover,
                ThemeColor menuText, ThemeColor menuShortcut, ThemeColor legacyHeader, ThemeColor legacyBorder,
                ThemeColor legacyMuted, ThemeColor legacySelection);
ThemeBox Kde(const ThemePreset& preset, ThemeColor viewBg, ThemeColor viewFg, ThemeColor viewFgInactive,
             ThemeColor viewFgNegative, ThemeColor viewFgPositive, ThemeColor windowBg, ThemeColor windowBgAlt,
             ThemeColor buttonAlt, ThemeColor buttonNormal, ThemeColor selectionBg, ThemeColor selectionBgAlt);
ThemeBox Studio(const ThemePreset& preset);

}  // namespace ThemePalettes

}  // namespace zamo
