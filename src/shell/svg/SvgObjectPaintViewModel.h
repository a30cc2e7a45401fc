#pragma once

// The SVG edit mode's object paint fields: the fill and outline of the one
// selected scene object, or of a flat path's one style, loaded from the
// session and written back as one session edit per change.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "core/Guid.h"
#include "document/Rgba.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/svg/SvgEditViewModel.h"

#define ZAMO_SVG_OBJECT_PAINT_PROPERTIES(P)                                                   \
    P(bool, SvgObjectFill, true, OnSvgObjectPaintField, NoAction)                             \
    P(Rgba, SvgObjectFillColor, SvgOpaqueWhite, OnSvgObjectPaintField, NoAction)              \
    P(bool, SvgObjectStroke, false, OnSvgObjectPaintField, NoAction)                          \
    P(Rgba, SvgObjectStrokeColor, SvgOpaqueBlack, OnSvgObjectPaintField, NoAction)            \
    P(double, SvgObjectStrokeWidth, 1.0, OnSvgObjectPaintField, NoAction)                     \
    P(double, SvgObjectFillOpacityPercent, 100.0, OnSvgObjectPaintField, NoAction)            \
    P(double, SvgObjectStrokeOpacityPercent, 100.0, OnSvgObjectPaintField, NoAction)          \
    P(std::string, SvgObjectDashArrayText, std::string(), OnSvgObjectDashArrayText, NoAction) \
    P(int32_t, SvgObjectDashPresetIndex, 0, OnSvgObjectDashPresetIndex, NoAction)             \
    P(double, SvgObjectDashOffset, 0.0, OnSvgObjectPaintField, NoAction)                      \
    P(int32_t, SvgObjectLineCapIndex, 0, OnSvgObjectPaintField, NoAction)                     \
    P(int32_t, SvgObjectLineJoinIndex, 0, OnSvgObjectPaintField, NoAction)                    \
    P(double, SvgObjectMiterLimit, 4.0, OnSvgObjectPaintField, NoAction)                      \
    P(bool, SvgObjectEvenOddFill, false, OnSvgObjectPaintField, NoAction)

namespace zamo {

class SvgEditSession;

class SvgObjectPaintViewModel final : public FeatureViewModel {
public:
    // Its notices go out as the edit mode's own.
    SvgObjectPaintViewModel(EditorContext& context, SvgEditViewModel& svg);

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_OBJECT_PAINT_PROPERTIES)

public:
    void Register(BindingRegistry& registry) override;

    // Loads the fields from the one selected scene object, or from a flat
    // session's style.
    void ReloadSvgObjectPaint();
    // Raised after every reload: the inspector follows.
    Event<> ReloadedEvent;
    // Writes the fields to the object they show (or to a flat session's
    // style): one session edit; nothing while they are reloaded.
    void ApplySvgObjectPaint();
    void ApplySvgObjectPaintToFlatSession(SvgEditSession& session);
    // Dash and gap lengths separated by blanks, commas, semicolons or tabs;
    // the first piece that is no number ends the list, values that are not
    // positive are skipped, at most 32 are kept.
    static std::vector<float> ParseSvgDashArray(std::string_view text);
    // The dash texts of the presets Solid, Dashed, Dotted and Long dash; any
    // other text shows as the last preset, Custom.
    static constexpr std::string_view SvgDashPresetPatterns[] = {"", "6 4", "1 2", "12 6"};
    static constexpr int32_t SvgDashCustomPreset = 4;
    bool CanEditSvgObjectPaint() const { return svgObjectPaintTarget_.has_value() || svgObjectPaintFlatTarget_; }
    const std::string& SvgObjectPaintExplanation() const { return svgObjectPaintExplanation_; }

private:
    template <typename T>
    void OnSvgObjectPaintField(const T&) {
        ApplySvgObjectPaint();
    }
    void OnSvgObjectDashArrayText(const std::string&);
    void OnSvgObjectDashPresetIndex(int32_t index);

    SvgEditViewModel& svg_;
    std::optional<Guid> svgObjectPaintTarget_;
    bool svgObjectPaintFlatTarget_ = false;
    float lastFlatStrokeWidth_ = 1;
    // Set while the fields are reloaded, and while a dash preset writes the
    // dash text: their hooks then write nothing.
    bool suppressSvgObjectPaintSync_ = false;
    bool suppressSvgDashSync_ = false;
    std::string svgObjectPaintExplanation_ = std::string(SvgObjectPaintUnavailableText);
};

}  // namespace zamo
