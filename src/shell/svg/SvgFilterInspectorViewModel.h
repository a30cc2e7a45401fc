#pragma once

// The SVG inspector's filter section: the filter of the one selected scene
// object (its summary, the parameters of a blur, a drop shadow or a colour
// matrix preset), assigning a filter of a chosen kind, removing it, and the
// SVG Filters window.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/Task.h"
#include "svg/SvgFilters.h"
#include "svg/SvgScene.h"

#define ZAMO_SVG_FILTER_INSPECTOR_PROPERTIES(P)                                                    \
    P(int32_t, SvgFilterKindIndex, 0, NoHook, NoAction)                                            \
    P(int32_t, SvgColorMatrixPresetIndex, 0, OnSvgColorMatrixPresetIndex, NoAction)                \
    P(bool, IsSvgFilterSectionVisible, false, OnSvgFilterGate, NoAction)                           \
    P(bool, HasAssignedSvgFilter, false, OnSvgFilterGate, NoAction)                                \
    P(bool, SvgFilterParametersEditable, false, OnSvgFilterGate, NoAction)                         \
    P(int32_t, SvgAssignedFilterKindIndex, -1, OnSvgFilterGate, NoAction)                          \
    P(std::string, SvgFilterSummary, std::string("No filter"), NoHook, NoAction)                   \
    P(float, SvgFilterBlurRadius, 3.0f, OnSvgFilterBlurRadius, NoAction)                           \
    P(float, SvgFilterShadowDx, 4.0f, OnSvgFilterShadowDx, NoAction)                               \
    P(float, SvgFilterShadowDy, 4.0f, OnSvgFilterShadowDy, NoAction)                               \
    P(float, SvgFilterShadowBlur, 2.0f, OnSvgFilterShadowBlur, NoAction)                           \
    P(std::string, SvgFilterShadowColor, std::string("#000000"), OnSvgFilterShadowColor, NoAction) \
    P(float, SvgFilterShadowOpacity, 0.5f, OnSvgFilterShadowOpacity, NoAction)

#define ZAMO_SVG_FILTER_INSPECTOR_COMMANDS(C)                           \
    C(RelayCommand<>, AssignSvgFilterCommand, AssignSvgFilter, nullptr) \
    C(RelayCommand<>, RemoveSvgFilterCommand, RemoveSvgFilter, nullptr) \
    C(AsyncRelayCommand<>, OpenSvgFilterSurfaceCommand, OpenSvgFilterSurface, nullptr)

namespace zamo {

class SvgInspectorSelection;

class SvgFilterInspectorViewModel final : public FeatureViewModel {
public:
    SvgFilterInspectorViewModel(EditorContext& context, const SvgInspectorSelection& selection);
    ~SvgFilterInspectorViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_FILTER_INSPECTOR_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_FILTER_INSPECTOR_COMMANDS, SvgFilterInspectorViewModel)

public:
    void Register(BindingRegistry& registry) override;
    // Fills the fields from the one selected object without writing back.
    void Reload(const svg::SvgNodePtr& only);

    // Shows the SVG Filters window over the filter section.
    Task<> OpenSvgFilterSurface();
    void AssignSvgFilter();
    void RemoveSvgFilter();
    // "#abc" and " #AABBCC " give "#aabbcc"; anything else gives none.
    static std::optional<std::string> NormalizeHexColor(std::string_view text);
    // The kind index (0 blur, 1 shadow, 2 matrix, -1 other), the summary
    // line and the colour-matrix preset (-1 none) of a filter.
    struct FilterDescription {
        int32_t Kind = -1;
        std::string Summary;
        int32_t Preset = -1;
    };
    static FilterDescription DescribeAssignedFilter(const svg::SvgFilterDefinition& definition);
    static int32_t ColorMatrixPresetIndex(const svg::SvgFilterPrimitive& primitive);
    static svg::SvgFilterPrimitive BuildColorMatrixPrimitive(int32_t preset);
    svg::SvgFilterDefinition BuildFilterForAssignment() const;

private:
    void RaiseDerivedGates();
    bool FilterParametersVisible(int32_t kind) const;
    template <typename T>
    void OnSvgFilterGate(const T&) {
        RaiseDerivedGates();
    }
    void OnSvgColorMatrixPresetIndex(int32_t value);
    void OnSvgFilterBlurRadius(float value);
    void OnSvgFilterShadowDx(float value);
    void OnSvgFilterShadowDy(float value);
    void OnSvgFilterShadowBlur(float value);
    void OnSvgFilterShadowColor(const std::string& value);
    void OnSvgFilterShadowOpacity(float value);
    void ApplySvgFilterParameterEdit(const char* doneKey,
                                     const std::function<svg::SvgFilterPrimitive(svg::SvgFilterPrimitive)>& change);

    const SvgInspectorSelection& selection_;
    bool reloading_ = false;
    // The assigned filter while its parameters can be edited.
    std::optional<svg::SvgFilterDefinition> filterDraft_;
};

}  // namespace zamo
