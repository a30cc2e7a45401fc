/*
 * Shows one selected text object as editable fields and writes field changes back as new scenes.
 * Reload copies the node into the properties; the anchor, font, size and weight hooks build a
 * changed copy of the node and hand it to the selection to commit. Reload sets those same
 * properties, so the hooks test reloading_ and do nothing while it runs; without that, showing a
 * node could edit it. The run fields act on the run at SvgSelectedTextRunIndex and share
 * ApplySvgTextRunEdit. Conversion to paths replaces the whole node.
 */
#include "shell/svg/SvgTextInspectorViewModel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/Unicode.h"
#include "engine/SvgEditSession.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgInspectorSelection.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgTextOutliner.h"

namespace zamo {
namespace {

// A run label: its number and its text, cut to 16 characters.
std::string RunLabel(size_t index, const svg::SvgTextRun& run) {
    const std::string text = run.Text.value_or("");
    std::string shown = text.empty() ? "(empty)" : text;
    // The length is in UTF-16 units, not bytes: "Hello wonderful world" as the first run becomes
    // "1: Hello wonderful " and an ellipsis.
    if (Utf16Length(text) > 16) shown = Utf16Substring(text, 0, 16) + "\xE2\x80\xA6";
    return std::to_string(index + 1) + ": " + shown;
}

// A token other than "middle" or "end" gives Start, matching the default in AnchorToken, so the
// three tokens survive a round trip.
svg::SvgTextAnchor AnchorFromToken(const std::string& token) {
    if (token == "middle") return svg::SvgTextAnchor::Middle;
    if (token == "end") return svg::SvgTextAnchor::End;
    return svg::SvgTextAnchor::Start;
}

std::string AnchorToken(svg::SvgTextAnchor anchor) {
    switch (anchor) {
        case svg::SvgTextAnchor::Middle: return "middle";
        case svg::SvgTextAnchor::End: return "end";
        default: return "start";
    }
}

}  // namespace

#define ZAMO_COMMAND_OWNER SvgTextInspectorViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_TEXT_INSPECTOR_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgTextInspectorViewModel::SvgTextInspectorViewModel(EditorContext& context, const SvgInspectorSelection& selection)
    : FeatureViewModel(context), selection_(selection) {}

SvgTextInspectorViewModel::~SvgTextInspectorViewModel() = default;

void SvgTextInspectorViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    auto list = [](std::vector<std::string> items) {
        return std::make_shared<const std::vector<std::string>>(std::move(items));
    };
    static const SharedStringList anchors = list({"start", "middle", "end"});
    static const SharedStringList weights =
        list({"normal", "bold", "100", "200", "300", "400", "500", "600", "700", "800", "900"});
    registry.AddComputed("SvgTextAnchorOptions", [] { return V(*anchors); });
    registry.AddComputed("SvgTextWeightOptions", [] { return V(*weights); });
    registry.AddComputed("SvgSelectedTextRunCount",
                         [this] { return V(static_cast<double>(SvgSelectedTextRunOptions()->size())); });
    registry.AddComputed("CanConvertSvgTextToPath", [this] { return V(CanConvertSvgTextToPath()); });
}

void SvgTextInspectorViewModel::Reload(const svg::SvgNodePtr& only) {
    const SvgFieldReload reload(reloading_);
    // A null node, or one of another type, fails the cast and takes the branch that resets the
    // fields.
    const auto* text = dynamic_cast<const svg::SvgTextSceneNode*>(only.get());
    if (text && !text->Runs->empty()) {
        SetIsSvgTextSelected(true);
        SetSvgSelectedTextAnchor(AnchorToken(text->TextAnchor));
        // Keeps the shown run across reloads while it still exists: index 4 with two runs becomes
        // 1. The non-empty test above keeps the upper bound from falling below zero, which
        // std::clamp requires.
        const int32_t index = std::clamp(SvgSelectedTextRunIndex(), 0, static_cast<int32_t>(text->Runs->size()) - 1);
        std::vector<std::string> labels;
        for (size_t i = 0; i < text->Runs->size(); ++i) labels.push_back(RunLabel(i, (*text->Runs)[i]));
        SetSvgSelectedTextRunOptions(std::make_shared<const std::vector<std::string>>(std::move(labels)));
        SetSvgSelectedTextRunIndex(index);
        const svg::SvgTextRun& run = (*text->Runs)[static_cast<size_t>(index)];
        // A run without a value of its own shows the one set on the text object.
        SetSvgSelectedTextRunFont(run.FontFamily.value_or(text->FontFamily));
        SetSvgSelectedTextRunSize(run.FontSize.value_or(text->FontSize));
        SetSvgSelectedTextRunWeight(run.FontWeight.value_or(text->FontWeight));
    } else {
        SetIsSvgTextSelected(false);
        SetSvgSelectedTextAnchor("start");
        SetSvgSelectedTextRunOptions(EmptyStringList());
        SetSvgSelectedTextRunIndex(0);
        SetSvgSelectedTextRunFont("");
        SetSvgSelectedTextRunSize(16);
        SetSvgSelectedTextRunWeight("normal");
    }
    // These two are computed and have no setter to announce them, so Reload does it.
    OnPropertyChanged("SvgSelectedTextRunCount");
    OnPropertyChanged("CanConvertSvgTextToPath");
}

void SvgTextInspectorViewModel::OnSvgSelectedTextAnchor(const std::string& token) {
    if (reloading_) return;
    const auto session = selection_.SceneSession();
    const svg::SvgNodePtr only = selection_.SingleNode();
    const auto* text = dynamic_cast<const svg::SvgTextSceneNode*>(only.get());
    if (!session || !text) return;
    const svg::SvgTextAnchor anchor = AnchorFromToken(token);
    if (anchor == text->TextAnchor) return;
    // The node is reached as const, so the change goes into a copy that ReplaceNode puts in by
    // NodeId.
    auto copy = std::make_shared<svg::SvgTextSceneNode>(*text);
    copy->TextAnchor = anchor;
    selection_.CommitScene(*session, svg::SvgSceneOps::ReplaceNode(session->Scene(), text->NodeId, copy),
                           "Set text anchor");
}

// Choosing a run edits nothing; the inspector reloads so that the font, size and weight fields
// show that run. The test keeps Reload's own index write from starting another reload.
void SvgTextInspectorViewModel::OnSvgSelectedTextRunIndex(int32_t) {
    if (!reloading_) selection_.ReloadInspector();
}

void SvgTextInspectorViewModel::OnSvgSelectedTextRunFont(const std::string& font) {
    // Capturing by reference works because ApplySvgTextRunEdit calls the lambda before returning
    // and does not keep it.
    ApplySvgTextRunEdit("Set run font", [&](svg::SvgTextRun run) {
        run.FontFamily = font;
        return run;
    });
}

void SvgTextInspectorViewModel::OnSvgSelectedTextRunSize(float size) {
    if (reloading_) return;
    const float clamped = std::clamp(size, 0.1f, 512.0f);
    // A size out of range takes two passes: 1000 is clamped to 512 and written to the property,
    // then the hook runs again with 512, which gets past this test and makes the edit.
    if (std::abs(clamped - size) > 0.001f) {
        // The field shows the size the run gets; that write makes the edit.
        SetSvgSelectedTextRunSize(clamped);
        return;
    }
    ApplySvgTextRunEdit("Set run size", [&](svg::SvgTextRun run) {
        run.FontSize = clamped;
        return run;
    });
}

void SvgTextInspectorViewModel::OnSvgSelectedTextRunWeight(const std::string& weight) {
    ApplySvgTextRunEdit("Set run weight", [&](svg::SvgTextRun run) {
        run.FontWeight = weight;
        return run;
    });
}

// Copies the run list, passes the current run by value through change, and commits a node copy
// holding the new list. The font and weight hooks need no reloading_ test of their own, since it
// is made here.
void SvgTextInspectorViewModel::ApplySvgTextRunEdit(const std::string& label,
                                                    const std::function<svg::SvgTextRun(svg::SvgTextRun)>& change) {
    if (reloading_) return;
    const auto session = selection_.SceneSession();
    const svg::SvgNodePtr only = selection_.SingleNode();
    const auto* text = dynamic_cast<const svg::SvgTextSceneNode*>(only.get());
    const int32_t index = SvgSelectedTextRunIndex();
    if (!session || !text || index < 0 || static_cast<size_t>(index) >= text->Runs->size()) return;
    std::vector<svg::SvgTextRun> runs = *text->Runs;
    runs[static_cast<size_t>(index)] = change(runs[static_cast<size_t>(index)]);
    auto copy = std::make_shared<svg::SvgTextSceneNode>(*text);
    copy->Runs = svg::MakeList(std::move(runs));
    // The session refuses a scene equal to its own: an unchanged run adds nothing.
    selection_.CommitScene(*session, svg::SvgSceneOps::ReplaceNode(session->Scene(), text->NodeId, copy), label);
}

bool SvgTextInspectorViewModel::CanConvertSvgTextToPath() const {
    return dynamic_cast<const svg::SvgTextSceneNode*>(selection_.SingleNode().get()) != nullptr;
}

// Outlines the text in a temporary scene and then swaps the result in, so a failed conversion
// leaves the session's scene untouched. Exactly one node has to come back, because it takes over a
// single place in the tree.
void SvgTextInspectorViewModel::ConvertSvgTextToPath() {
    const auto session = selection_.SceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to convert text");
        return;
    }
    const svg::SvgNodePtr only = selection_.SingleNode();
    if (!dynamic_cast<const svg::SvgTextSceneNode*>(only.get())) {
        SetStatusMessage("Select a single text object to convert");
        return;
    }
    const svg::SvgScenePtr& scene = session->Scene();
    // The text alone in a scene of the same viewport, under a copy of the root.
    auto temporary = std::make_shared<svg::SvgSceneDocument>();
    temporary->ViewBox = scene->ViewBox;
    temporary->Width = scene->Width;
    temporary->Height = scene->Height;
    // Copying the root keeps its own values around the text, while the scene's root keeps its
    // children.
    auto root = std::make_shared<svg::SvgGroupSceneNode>(*scene->Root);
    root->Children = svg::MakeList<svg::SvgNodePtr>({only});
    temporary->Root = root;
    std::vector<std::string> warnings;
    const svg::SvgScenePtr converted = svg::SvgTextOutliner::ConvertTextToPaths(temporary, &warnings);
    // Comparing pointers tells whether anything was converted: the same scene or the same child
    // means the text came back as it was.
    if (converted && converted != temporary && converted->Root->Children->size() == 1 &&
        converted->Root->Children->front() != only) {
        const svg::SvgScenePtr next =
            svg::SvgSceneOps::ReplaceNode(scene, only->NodeId, converted->Root->Children->front());
        if (!next || next == scene) {
            SetStatusMessage("Text could not be converted");
            return;
        }
        session->ReplaceScene(next, "Convert text to paths");
        selection_.Preview(*session);
        selection_.NotifyEdited();
        // Warnings do not block the change; the first is shown with the success message.
        SetStatusMessage(warnings.empty() ? I18n::T("Code.Status.TextConvertedToPaths")
                                          : I18n::T("Code.Status.TextConvertedToPaths0", warnings.front()));
        return;
    }
    SetStatusMessage(warnings.empty() ? std::string("Text could not be converted") : warnings.front());
}

}  // namespace zamo
