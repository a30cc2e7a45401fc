/*
 * Moves paint values between the edit fields and the active SVG session, in both directions.
 * ReloadSvgObjectPaint picks the target, either the one selected scene object or a flat session's
 * style, and fills the fields from it. A later field change runs its hook, which ends in
 * ApplySvgObjectPaint, and that writes all the fields back to the same target. Two flags break the
 * loops: one holds back writes during a reload, the other keeps the dash text and the dash preset
 * from answering each other.
 */
#include "shell/svg/SvgObjectPaintViewModel.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/NumberText.h"
#include "engine/SvgEditSession.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgPathCommandsViewModel.h"

namespace zamo {

SvgObjectPaintViewModel::SvgObjectPaintViewModel(EditorContext& context, SvgEditViewModel& svg)
    : FeatureViewModel(context), svg_(svg) {}

void SvgObjectPaintViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    // Computed values have no setter to announce them, so the reload raises a change under these
    // same names; the two spellings must stay equal.
    registry.AddComputed("CanEditSvgObjectPaint", [this] { return V(CanEditSvgObjectPaint()); });
    registry.AddComputed("SvgObjectPaintExplanation", [this] { return V(SvgObjectPaintExplanation()); });
}

// Starts from "no target" and the general explanation, so a missing session, an empty selection or
// a selection of several objects needs no branch of its own: CanEditSvgObjectPaint is then false
// and the fields keep their last values.
void SvgObjectPaintViewModel::ReloadSvgObjectPaint() {
    // Loading the fields runs their hooks; none of them writes back.
    suppressSvgObjectPaintSync_ = true;
    // Clears the flag even when a setter throws; left set, it would make ApplySvgObjectPaint
    // ignore each later field change.
    struct Resume {
        bool& flag;
        ~Resume() { flag = false; }
    } resume{suppressSvgObjectPaintSync_};
    const auto session = svg_.ActiveSvgSession();
    svgObjectPaintTarget_.reset();
    svgObjectPaintFlatTarget_ = false;
    svgObjectPaintExplanation_ = std::string(SvgObjectPaintUnavailableText);
    if (session && !session->Scene()) {
        // A flat path paints with the session's one style.
        const SvgShapeStyle& style = session->Style();
        svgObjectPaintFlatTarget_ = true;
        svgObjectPaintExplanation_.clear();
        // A flat style has no separate switch for its outline: width 0 means none. The last
        // positive width is remembered, so a style that goes from 3 to 0 still shows 3 in the
        // width field, and switching the outline on again writes 3.
        if (style.Stroke > 0) lastFlatStrokeWidth_ = style.Stroke;
        SetSvgObjectFill(style.Fill);
        SetSvgObjectFillColor(style.FillColor);
        SetSvgObjectStroke(style.Stroke > 0);
        SetSvgObjectStrokeColor(style.Color);
        SetSvgObjectStrokeWidth(std::clamp<double>(lastFlatStrokeWidth_, 0, 200));
        // A flat style takes none of the fields from here on; they get fixed values so that
        // nothing from an earlier object stays on show.
        SetSvgObjectFillOpacityPercent(100);
        SetSvgObjectStrokeOpacityPercent(100);
        SetSvgObjectDashArrayText("");
        SetSvgObjectDashPresetIndex(0);
        SetSvgObjectDashOffset(0);
        SetSvgObjectLineCapIndex(0);
        SetSvgObjectLineJoinIndex(0);
        SetSvgObjectMiterLimit(4);
        SetSvgObjectEvenOddFill(false);
    } else if (session && session->SelectedObjects().size() == 1) {
        SvgObjectPaint paint;
        std::string reason;
        const Guid id = session->SelectedObjects().front();
        if (!session->TryGetObjectPaint(id, paint, reason)) {
            svgObjectPaintExplanation_ = reason;
        } else {
            svgObjectPaintTarget_ = id;
            svgObjectPaintExplanation_.clear();
            SetSvgObjectFill(paint.Fill);
            SetSvgObjectFillColor(paint.FillColor);
            SetSvgObjectStroke(paint.Stroke);
            SetSvgObjectStrokeColor(paint.StrokeColor);
            SetSvgObjectStrokeWidth(std::clamp<double>(paint.StrokeWidth, 0, 200));
            SetSvgObjectFillOpacityPercent(std::clamp<double>(paint.FillOpacity * 100.0, 0, 100));
            SetSvgObjectStrokeOpacityPercent(std::clamp<double>(paint.StrokeOpacity * 100.0, 0, 100));
            std::string dashes;
            for (float dash : paint.DashArray) dashes += (dashes.empty() ? "" : " ") + FormatTrimmed(dash, 3);
            SetSvgObjectDashArrayText(dashes);
            SetSvgObjectDashOffset(paint.DashOffset);
            SetSvgObjectLineCapIndex(std::clamp(static_cast<int32_t>(paint.LineCap), 0, 2));
            SetSvgObjectLineJoinIndex(std::clamp(static_cast<int32_t>(paint.LineJoin), 0, 2));
            SetSvgObjectMiterLimit(std::clamp<double>(paint.MiterLimit, 1, 32));
            SetSvgObjectEvenOddFill(paint.FillRule == svg::SvgFillRule::EvenOdd);
            // The preset is set after the text, because the text's hook turns it to Custom. "6 4"
            // is found at position 1; a text that matches no pattern gives the end of the array,
            // 4, which is SvgDashCustomPreset. A preset added to the patterns must move that
            // constant too.
            const auto preset = std::find(std::begin(SvgDashPresetPatterns), std::end(SvgDashPresetPatterns), dashes);
            SetSvgObjectDashPresetIndex(static_cast<int32_t>(preset - std::begin(SvgDashPresetPatterns)));
        }
    }
    // Cleared before the notices go out, so a listener that changes a field in answer is heard.
    suppressSvgObjectPaintSync_ = false;
    OnPropertyChanged("CanEditSvgObjectPaint");
    OnPropertyChanged("SvgObjectPaintExplanation");
    ReloadedEvent();
}

// "6, 4;0 x 2" gives 6 and 4: the 0 is skipped, and x ends the list before the 2 is read. As a
// comma separates, "1,5" is the two lengths 1 and 5, not one and a half.
std::vector<float> SvgObjectPaintViewModel::ParseSvgDashArray(std::string_view text) {
    std::vector<float> values;
    size_t i = 0;
    while (i < text.size()) {
        const auto separator = [](char c) { return c == ' ' || c == ',' || c == ';' || c == '\t'; };
        while (i < text.size() && separator(text[i])) ++i;
        size_t end = i;
        while (end < text.size() && !separator(text[end])) ++end;
        if (end == i) break;
        const std::optional<double> value = ParseFloatInvariant(text.substr(i, end - i));
        // The first piece that is no number ends the list.
        if (!value || !std::isfinite(static_cast<float>(*value))) break;
        if (*value > 0 && values.size() < 32) values.push_back(static_cast<float>(*value));
        i = end;
    }
    return values;
}

// Text typed by hand belongs to no preset, so the preset moves to Custom. The flag keeps that move
// from applying the paint a second time.
void SvgObjectPaintViewModel::OnSvgObjectDashArrayText(const std::string&) {
    if (suppressSvgDashSync_) return;
    if (SvgObjectDashPresetIndex() != SvgDashCustomPreset) {
        suppressSvgDashSync_ = true;
        SetSvgObjectDashPresetIndex(SvgDashCustomPreset);
        suppressSvgDashSync_ = false;
    }
    ApplySvgObjectPaint();
}

// An index outside the list is clamped: -1 acts as 0 and 9 as Custom. Custom has no pattern and
// leaves the text as it is.
void SvgObjectPaintViewModel::OnSvgObjectDashPresetIndex(int32_t index) {
    if (suppressSvgDashSync_) return;
    const int32_t preset = std::clamp(index, 0, SvgDashCustomPreset);
    if (preset < SvgDashCustomPreset) {
        suppressSvgDashSync_ = true;
        SetSvgObjectDashArrayText(std::string(SvgDashPresetPatterns[preset]));
        suppressSvgDashSync_ = false;
    }
    ApplySvgObjectPaint();
}

void SvgObjectPaintViewModel::ApplySvgObjectPaint() {
    if (suppressSvgObjectPaintSync_) return;
    const auto session = svg_.ActiveSvgSession();
    if (!session || session->IsClosed()) return;
    if (svgObjectPaintFlatTarget_) {
        ApplySvgObjectPaintToFlatSession(*session);
        return;
    }
    if (!svgObjectPaintTarget_) return;
    // The paint is built from all the fields, not just the changed one, so they must have been
    // loaded from this target before.
    SvgObjectPaint paint;
    paint.Fill = SvgObjectFill();
    paint.FillColor = SvgObjectFillColor();
    paint.Stroke = SvgObjectStroke();
    paint.StrokeColor = SvgObjectStrokeColor();
    paint.StrokeWidth = static_cast<float>(std::clamp(SvgObjectStrokeWidth(), 0.0, 200.0));
    paint.FillOpacity = static_cast<float>(std::clamp(SvgObjectFillOpacityPercent() / 100.0, 0.0, 1.0));
    paint.StrokeOpacity = static_cast<float>(std::clamp(SvgObjectStrokeOpacityPercent() / 100.0, 0.0, 1.0));
    paint.DashArray = ParseSvgDashArray(SvgObjectDashArrayText());
    paint.DashOffset = static_cast<float>(SvgObjectDashOffset());
    paint.LineCap = static_cast<svg::SvgLineCap>(std::clamp(SvgObjectLineCapIndex(), 0, 2));
    paint.LineJoin = static_cast<svg::SvgLineJoin>(std::clamp(SvgObjectLineJoinIndex(), 0, 2));
    paint.MiterLimit = static_cast<float>(std::clamp(SvgObjectMiterLimit(), 1.0, 32.0));
    paint.FillRule = SvgObjectEvenOddFill() ? svg::SvgFillRule::EvenOdd : svg::SvgFillRule::NonZero;
    // A paint that renders like the current one is refused: nothing to say.
    if (!session->TrySetObjectPaint(*svgObjectPaintTarget_, paint, "Set object paint")) return;
    svg_.PreviewActiveSvgSession(*session);
    SetStatusMessage("Object paint updated");
    // The panels that show the scene (rows, markup) follow the edit.
    OnPropertyChanged("SvgModeStatusText");
}

// Starts from a copy of the session's style, so whatever the fields do not cover is kept. An
// outline switched off is stored as width 0, while the width field keeps its number. A width of 0
// is not remembered, since it could not bring an outline back.
void SvgObjectPaintViewModel::ApplySvgObjectPaintToFlatSession(SvgEditSession& session) {
    const float width = static_cast<float>(std::clamp(SvgObjectStrokeWidth(), 0.0, 200.0));
    float outline = 0;
    if (SvgObjectStroke()) {
        outline = width;
        if (width > 0) lastFlatStrokeWidth_ = width;
    }
    SvgShapeStyle style = session.Style();
    style.Fill = SvgObjectFill();
    style.FillColor = SvgObjectFillColor();
    style.Color = SvgObjectStrokeColor();
    style.Stroke = outline;
    if (!session.ReplaceStyle(style)) return;
    svg_.PreviewActiveSvgSession(session);
    svg_.PathCommands().RefreshSvgSubPathList();
    SetStatusMessage("Object paint updated");
    OnPropertyChanged("SvgModeStatusText");
}

}  // namespace zamo
