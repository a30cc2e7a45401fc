#pragma once

// The SVG Source panel's data: the open SVG edit session's markup as text,
// its search, locating the selected object in it, and applying edited
// markup as a new scene. The markup is only parsed: nothing it refers to is
// loaded, fetched or run.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/svg/SvgModePanel.h"
#include "svg/SvgScene.h"

namespace zamo {

class SvgEditViewModel;

// The largest markup Apply parses, the same bound as an SVG file read.
inline constexpr size_t SvgSourceMaxBytes = 12582912;

#define ZAMO_SVG_SOURCE_PROPERTIES(P)                                     \
    P(std::string, SvgSourceText, std::string(), NoHook, NoAction)        \
    P(std::string, SvgSourceDiagnostics, std::string(), NoHook, NoAction) \
    P(bool, SvgSourceEditing, false, NoHook, NoAction)                    \
    P(std::string, SvgSourceSearch, std::string(), OnSvgSourceSearchChanged, NoAction)

#define ZAMO_SVG_SOURCE_COMMANDS(C)                                                   \
    C(RelayCommand<>, LocateSvgSourceNodeCommand, LocateSvgSourceNode, nullptr)       \
    C(RelayCommand<>, ToggleSvgSourceEditingCommand, ToggleSvgSourceEditing, nullptr) \
    C(RelayCommand<>, ApplySvgSourceCommand, ApplySvgSource, nullptr)                 \
    C(RelayCommand<>, ResetSvgSourceCommand, ResetSvgSource, nullptr)

class SvgSourceViewModel final : public SvgModePanel {
public:
    SvgSourceViewModel(EditorContext& context, SvgEditViewModel& svg);
    ~SvgSourceViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_SOURCE_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_SOURCE_COMMANDS, SvgSourceViewModel)

public:
    void Register(BindingRegistry& registry) override;

    bool SvgSourceAvailable() const;
    bool SvgCanLocateSelectedNode() const;
    // "", "1 match" or "N matches" for the trimmed search.
    std::string SvgSourceSearchSummary() const;

    // Rebuilds the text from the session when its revision changed.
    void RefreshSvgSource();
    void ApplySvgSource();
    void ResetSvgSource();
    void ToggleSvgSourceEditing();
    void LocateSvgSourceNode();

    // Non-overlapping matches, ASCII letters compared without case.
    static int32_t CountSvgSourceMatches(std::string_view text, std::string_view query);
    // Byte offset of the "<" that opens the node's element, or -1.
    static int64_t FindSvgSourceAnchor(std::string_view text, const svg::SvgSceneNode* node);
    static std::string SvgSourceTagName(svg::SvgElementKind kind);

    // Set by the view: select the byte offset and show the one-based line.
    std::function<void(int64_t offset, int32_t line)> SvgSourceLocateRequested;

private:
    void OnSvgSourceSearchChanged(const std::string&) { OnPropertyChanged("SvgSourceSearchSummary"); }

    int32_t sourceVersion_ = -1;
};

}  // namespace zamo
