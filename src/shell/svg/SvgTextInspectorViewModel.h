#pragma once

// The SVG inspector's text section: the anchor of the one selected text
// object and the font, size and weight of the run the fields show, and the
// conversion of that text into outlines.

#include <cstdint>
#include <functional>
#include <string>

#include "shell/main/FeatureViewModel.h"
#include "shell/svg/SvgEditViewModel.h"
#include "svg/SvgScene.h"

#define ZAMO_SVG_TEXT_INSPECTOR_PROPERTIES(P)                                                      \
    P(bool, IsSvgTextSelected, false, NoHook, NoAction)                                            \
    P(std::string, SvgSelectedTextAnchor, std::string("start"), OnSvgSelectedTextAnchor, NoAction) \
    P(int32_t, SvgSelectedTextRunIndex, 0, OnSvgSelectedTextRunIndex, NoAction)                    \
    P(SharedStringList, SvgSelectedTextRunOptions, EmptyStringList(), NoHook, NoAction)            \
    P(std::string, SvgSelectedTextRunFont, std::string(), OnSvgSelectedTextRunFont, NoAction)      \
    P(float, SvgSelectedTextRunSize, 16.0f, OnSvgSelectedTextRunSize, NoAction)                    \
    P(std::string, SvgSelectedTextRunWeight, std::string("normal"), OnSvgSelectedTextRunWeight, NoAction)

#define ZAMO_SVG_TEXT_INSPECTOR_COMMANDS(C) \
    C(RelayCommand<>, ConvertSvgTextToPathCommand, ConvertSvgTextToPath, nullptr)

namespace zamo {

class SvgInspectorSelection;

class SvgTextInspectorViewModel final : public FeatureViewModel {
public:
    SvgTextInspectorViewModel(EditorContext& context, const SvgInspectorSelection& selection);
    ~SvgTextInspectorViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_TEXT_INSPECTOR_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_TEXT_INSPECTOR_COMMANDS, SvgTextInspectorViewModel)

public:
    void Register(BindingRegistry& registry) override;
    // Fills the fields from the one selected object without writing back.
    void Reload(const svg::SvgNodePtr& only);

    bool CanConvertSvgTextToPath() const;
    void ConvertSvgTextToPath();

private:
    void OnSvgSelectedTextAnchor(const std::string& token);
    void OnSvgSelectedTextRunIndex(int32_t);
    void OnSvgSelectedTextRunFont(const std::string& font);
    void OnSvgSelectedTextRunSize(float size);
    void OnSvgSelectedTextRunWeight(const std::string& weight);
    void ApplySvgTextRunEdit(const std::string& label, const std::function<svg::SvgTextRun(svg::SvgTextRun)>& change);

    const SvgInspectorSelection& selection_;
    bool reloading_ = false;
};

}  // namespace zamo
