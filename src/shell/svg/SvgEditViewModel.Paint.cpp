// The object paint fields written back: every change of a field is one edit
// of the open session, on the one object the fields show or on a flat path's
// style.

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "engine/SvgEditSession.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgPathCommandsViewModel.h"

namespace zamo {

// Splits on spaces, commas, semicolons and tabs and keeps the order: "4, 2;x 3" gives 4 and 2,
// because the x ends the list. Empty text gives an empty list.
std::vector<float> SvgEditViewModel::ParseSvgDashArray(std::string_view text) {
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
        // Zero and negative pieces are skipped without ending the list, so "4 0 2" gives 4 and 2.
        // Once 32 values are held, further ones are dropped.
        if (*value > 0 && values.size() < 32) values.push_back(static_cast<float>(*value));
        i = end;
    }
    return values;
}

// Text and preset drive each other: typing a pattern selects the custom preset, and choosing a
// preset writes its pattern. The flag silences the nested handler, so one change applies the paint
// once.
void SvgEditViewModel::OnSvgObjectDashArrayText(const std::string&) {
    if (suppressSvgDashSync_) return;
    if (SvgObjectDashPresetIndex() != SvgDashCustomPreset) {
        suppressSvgDashSync_ = true;
        SetSvgObjectDashPresetIndex(SvgDashCustomPreset);
        suppressSvgDashSync_ = false;
    }
    ApplySvgObjectPaint();
}

void SvgEditViewModel::OnSvgObjectDashPresetIndex(int32_t index) {
    if (suppressSvgDashSync_) return;
    const int32_t preset = std::clamp(index, 0, SvgDashCustomPreset);
    // The custom preset has no pattern of its own, so the text stays; the test also keeps the
    // index inside the table.
    if (preset < SvgDashCustomPreset) {
        suppressSvgDashSync_ = true;
        SetSvgObjectDashArrayText(std::string(SvgDashPresetPatterns[preset]));
        suppressSvgDashSync_ = false;
    }
    ApplySvgObjectPaint();
}

// Writes the whole paint from all fields, whichever one changed. While the suppress flag is set,
// field changes are not written back.
void SvgEditViewModel::ApplySvgObjectPaint() {
    if (suppressSvgObjectPaintSync_) return;
    const auto session = ActiveSvgSession();
    if (!session || session->IsClosed()) return;
    if (svgObjectPaintFlatTarget_) {
        ApplySvgObjectPaintToFlatSession(*session);
        return;
    }
    if (!svgObjectPaintTarget_) return;
    SvgObjectPaint paint;
    paint.Fill = SvgObjectFill();
    paint.FillColor = SvgObjectFillColor();
    paint.Stroke = SvgObjectStroke();
    paint.StrokeColor = SvgObjectStrokeColor();
    paint.StrokeWidth = static_cast<float>(std::clamp(SvgObjectStrokeWidth(), 0.0, 200.0));
    // Percent becomes a fraction held between 0 and 1: 50 gives 0.5 and 150 gives 1.
    paint.FillOpacity = static_cast<float>(std::clamp(SvgObjectFillOpacityPercent() / 100.0, 0.0, 1.0));
    paint.StrokeOpacity = static_cast<float>(std::clamp(SvgObjectStrokeOpacityPercent() / 100.0, 0.0, 1.0));
    paint.DashArray = ParseSvgDashArray(SvgObjectDashArrayText());
    paint.DashOffset = static_cast<float>(SvgObjectDashOffset());
    // Clamped before the cast, so an index of -1 becomes 0 and not an invalid enum value.
    paint.LineCap = static_cast<svg::SvgLineCap>(std::clamp(SvgObjectLineCapIndex(), 0, 2));
    paint.LineJoin = static_cast<svg::SvgLineJoin>(std::clamp(SvgObjectLineJoinIndex(), 0, 2));
    paint.MiterLimit = static_cast<float>(std::clamp(SvgObjectMiterLimit(), 1.0, 32.0));
    paint.FillRule = SvgObjectEvenOddFill() ? svg::SvgFillRule::EvenOdd : svg::SvgFillRule::NonZero;
    // A paint that renders like the current one is refused: nothing to say.
    if (!session->TrySetObjectPaint(*svgObjectPaintTarget_, paint, "Set object paint")) return;
    PreviewActiveSvgSession(*session);
    SetStatusMessage("Object paint updated");
    // The panels that show the scene (rows, markup) follow the edit.
    OnPropertyChanged("SvgModeStatusText");
}

void SvgEditViewModel::ApplySvgObjectPaintToFlatSession(SvgEditSession& session) {
    const float width = static_cast<float>(std::clamp(SvgObjectStrokeWidth(), 0.0, 200.0));
    float outline = 0;
    // A stroke that is switched off is stored as width 0. The last positive width is remembered
    // apart from the style, so switching off does not lose it.
    if (SvgObjectStroke()) {
        outline = width;
        if (width > 0) lastFlatStrokeWidth_ = width;
    }
    // Starts from the session's own style so that the members not set here keep their values.
    SvgShapeStyle style = session.Style();
    style.Fill = SvgObjectFill();
    style.FillColor = SvgObjectFillColor();
    style.Color = SvgObjectStrokeColor();
    style.Stroke = outline;
    // A refused style changed nothing, so there is nothing to preview or report.
    if (!session.ReplaceStyle(style)) return;
    PreviewActiveSvgSession(session);
    pathCommands_->RefreshSvgSubPathList();
    SetStatusMessage("Object paint updated");
    OnPropertyChanged("SvgModeStatusText");
}

}  // namespace zamo
