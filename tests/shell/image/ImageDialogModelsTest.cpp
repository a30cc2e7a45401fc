/*
 * Drives the view models behind four image dialogs, and the helper that finds trim bounds, with no
 * window or engine. The tests build a model from plain data, call its setters or run its commands,
 * then compare its getters, the property names it raised and what its events handed out. The
 * calculation and apply-image models choose a starting layer from a list and an active id. The
 * trim and variables models pass their result through a Confirmed event, while the apply-image
 * model keeps Confirmed as a flag that is read after closing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/image/ApplyImageDialogViewModel.h"
#include "shell/image/ChannelOperationsViewModel.h"
#include "shell/image/TrimBounds.h"
#include "shell/image/TrimDialogViewModel.h"
#include "shell/image/VariablesDialogViewModel.h"

namespace zamo {
namespace {

// The names a model raised, in order.
struct Notices {
    // The callback captures this, so a Notices has to stay where it was built for as long as the
    // model can raise a change.
    explicit Notices(ObservableObject& model) {
        model.PropertyChanged.Subscribe([this](std::string_view name) { Names.emplace_back(name); });
    }
    // The exchange leaves Names empty, so the next Take returns just what was raised after this
    // one.
    std::vector<std::string> Take() { return std::exchange(Names, {}); }
    std::vector<std::string> Names;
};

TEST(ChannelOperationsViewModelTest, SourcesStartOnTheActiveRasterLayerOrTheFirst) {
    const std::vector<CalculationLayerItem> layers = {{4, "Background"}, {9, "Sky"}};
    EXPECT_EQ(ChannelOperationsViewModel(layers, 9).Source2LayerId(), 9u);
    // A text layer is active: it is not offered, so the first layer is.
    const ChannelOperationsViewModel text(layers, 77);
    EXPECT_EQ(text.Source1LayerId(), 4u);
    EXPECT_EQ(text.Source2LayerId(), 4u);
    // With no layers to offer, the source id is 0 instead of the active id 3.
    EXPECT_EQ(ChannelOperationsViewModel({}, 3).Source1LayerId(), 0u);
    EXPECT_EQ(text.SelectedBlendMode(), BlendMode::Multiply);
    EXPECT_EQ(ChannelOperationsViewModel::BlendModeOptions().size(), 10u);
    // Items are equal when both id and name match; the name is compared with case, as the next
    // check shows.
    EXPECT_EQ((CalculationLayerItem{4, "Background"}), layers[0]);
    EXPECT_NE((CalculationLayerItem{4, "background"}), layers[0]);
}

TEST(ChannelOperationsViewModelTest, SettersClampAndNotifyOnlyOnChange) {
    ChannelOperationsViewModel model({{1, "A"}}, 1);
    Notices notices(model);
    model.SetOpacity(1.0005f);
    EXPECT_EQ(model.Opacity(), 1.0f);
    EXPECT_TRUE(notices.Take().empty()) << "within the tolerance nothing changes";
    // Below the range the value is clamped to 0. One change raises two names, because the
    // percentage is another view of the same opacity.
    model.SetOpacity(-3.0f);
    EXPECT_EQ(model.Opacity(), 0.0f);
    EXPECT_EQ(notices.Take(), (std::vector<std::string>{"Opacity", "OpacityPercent"}));
    model.SetOpacityPercent(37);
    EXPECT_FLOAT_EQ(model.Opacity(), 0.37f);
    EXPECT_EQ(model.OpacityPercent(), 37);
    EXPECT_EQ(notices.Take(), (std::vector<std::string>{"Opacity", "OpacityPercent"}));
    // The rows run in order on one model. A scale of 0 or below becomes 1. The last row relies on
    // the one before it: 2.5005 is within the tolerance of the stored 2.5, so 2.5 stays.
    const struct {
        float Set;
        float Stored;
    } scales[] = {{0.0f, 1.0f}, {-2.0f, 1.0f}, {2.5f, 2.5f}, {2.5005f, 2.5f}};
    for (const auto& c : scales) {
        model.SetScale(c.Set);
        EXPECT_FLOAT_EQ(model.Scale(), c.Stored) << c.Set;
    }
    // Offsets are clamped to -255..255. The last row leaves 12 stored, which the no-change check
    // below sets again.
    const std::pair<int32_t, int32_t> offsets[] = {{400, 255}, {-400, -255}, {12, 12}};
    for (const auto& [set, stored] : offsets) {
        model.SetOffset(set);
        EXPECT_EQ(model.Offset(), stored) << set;
    }
    // Drops the names raised by the two loops. Both setters that follow write the value already
    // held, so they must stay silent.
    notices.Take();
    model.SetOffset(12);
    model.SetSource1Invert(false);
    EXPECT_TRUE(notices.Take().empty());
    model.SetResultTarget(CalculationResultTarget::ActiveLayer);
    EXPECT_EQ(notices.Take(), (std::vector<std::string>{"ResultTarget"}));
}

TEST(ApplyImageDialogViewModelTest, StartsOnTheActiveLayerAndOffersTheSelectionOnlyWhenThereIsOne) {
    // The last argument says whether the document has a selection; when it is true, UseSelection
    // starts switched on.
    const ApplyImageDialogViewModel withSelection({{4, "Background"}, {9, "Sky"}, {12, "Sea"}}, 9, true);
    EXPECT_EQ(withSelection.SourceLayerId(), 9u);
    EXPECT_TRUE(withSelection.UseSelection());
    EXPECT_EQ(withSelection.Channel(), ApplyImageChannel::Rgb);
    EXPECT_EQ(withSelection.SelectedBlendMode(), BlendMode::Normal);
    EXPECT_EQ(withSelection.Opacity(), 1.0f);
    EXPECT_FALSE(withSelection.Invert());
    // A group active (not offered): the first raster layer.
    EXPECT_EQ(ApplyImageDialogViewModel({{4, "Background"}, {9, "Sky"}}, 30, false).SourceLayerId(), 4u);
    EXPECT_EQ(ApplyImageDialogViewModel::BlendModeOptions().size(), 18u);
    EXPECT_EQ(ApplyImageDialogViewModel::BlendModeOptions().back(), BlendMode::Luminosity);
    const ApplyImageDialogViewModel alone({{4, "Background"}}, 4, false);
    EXPECT_EQ(alone.SourceLayerId(), 4u);
    EXPECT_FALSE(alone.UseSelection());
    EXPECT_FALSE(alone.CanUseSelection());
    ApplyImageDialogViewModel model({{4, "Background"}}, 4, false);
    model.SetOpacityPercent(140);
    EXPECT_EQ(model.Opacity(), 1.0f) << "the engine refuses an opacity above 1";
    // The percentage keeps its fraction: 37.9 is stored as 0.379, not 0.37.
    model.SetOpacityPercent(37.9);
    EXPECT_FLOAT_EQ(model.Opacity(), 0.379f);
    bool closed = false;
    model.RequestClose.Subscribe([&] { closed = true; });
    // Cancel and OK run on the same model. Cancel asks to close and leaves Confirmed false, so the
    // true seen at the end can only come from OK.
    model.Cancel();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(model.Confirmed);
    model.OkCommand().Execute({});
    EXPECT_TRUE(model.Confirmed);
}

TEST(TrimDialogViewModelTest, AsksForAPreviewOnFirstShowingAndOnEveryChange) {
    TrimDialogViewModel model;
    std::vector<TrimOptions> requests;
    // Subscribed before Shown, because the first showing already sends a request.
    model.PreviewRequested.Subscribe([&](const TrimOptions& options) { requests.push_back(options); });
    model.Shown();
    model.Shown();
    ASSERT_EQ(requests.size(), 1u) << "only the first showing asks";
    EXPECT_EQ(requests[0], (TrimOptions{false, 0}));
    // The slider value is cut, not rounded: 254.7 gives 254.
    model.SetThresholdValue(254.7);
    EXPECT_EQ(requests.back(), (TrimOptions{false, 254}));
    model.ChooseMode(true);
    EXPECT_EQ(requests.back(), (TrimOptions{true, 254})) << "the threshold is carried in both modes";
    EXPECT_FALSE(model.IsThresholdVisible());
    // The repeated request carries the same options as the last one, so the count is compared
    // instead of the content.
    const size_t before = requests.size();
    model.ChooseMode(true);
    EXPECT_EQ(requests.size(), before + 1) << "a click on the chosen mode asks again";
    // 3e10 does not fit an int, so it becomes 0x7FFFFFFF, whose low byte is 0xFF.
    model.SetThresholdValue(3e10);
    EXPECT_EQ(model.BuildOptions().AlphaThreshold, 0xFF) << "saturated to the largest int, low 8 bits kept";

    std::vector<TrimOptions> confirmed;
    int closes = 0;
    model.Confirmed.Subscribe([&](const TrimOptions& options) { confirmed.push_back(options); });
    model.RequestClose.Subscribe([&] { ++closes; });
    // Both buttons ask to close, but Cancel confirms nothing. That is why two closes go with one
    // confirmed set of options.
    model.Cancel();
    EXPECT_TRUE(confirmed.empty());
    model.OkCommand().Execute({});
    EXPECT_EQ(confirmed, (std::vector<TrimOptions>{{true, 0xFF}}));
    EXPECT_EQ(closes, 2);
}

TEST(TrimBoundsTest, TopLeftColourBoundsCompareColourNotAlpha) {
    constexpr uint32_t W = 5, H = 4;
    // Four bytes per pixel, 80 in all; channel c of pixel (x, y) is at (y * W + x) * 4 + c. With
    // one flat colour, no pixel differs from the top-left one and there are no bounds.
    std::vector<uint8_t> flat(W * H * 4, 200);
    EXPECT_FALSE(TopLeftColourBounds(flat, W, H));
    flat[(2 * W + 3) * 4 + 3] = 0;  // only alpha differs
    EXPECT_FALSE(TopLeftColourBounds(flat, W, H));
    // Pixels (1, 1) and (3, 2) now differ in colour, one in channel 0 and the other in channel 2.
    // They span x 1..3 and y 1..2, and the right and bottom edges are exclusive, which gives {1,
    // 1, 4, 3}.
    flat[(1 * W + 1) * 4 + 0] = 7;
    flat[(2 * W + 3) * 4 + 2] = 7;
    EXPECT_EQ(TopLeftColourBounds(flat, W, H), (PixelRect{1, 1, 4, 3}));
    // 79 bytes where 80 are needed: the helper returns no bounds. A width of 0 gives the same
    // answer.
    EXPECT_FALSE(TopLeftColourBounds(std::span(flat).first(W * H * 4 - 1), W, H)) << "too short for the canvas";
    EXPECT_FALSE(TopLeftColourBounds(flat, 0, H));
}

TEST(VariablesDialogViewModelTest, SetTrimsReplacesAndKeepsCase) {
    VariablesDialogViewModel model(DocumentVariables{{"Title", "Sky"}});
    Notices notices(model);
    // The steps share one model, so each After includes the earlier rows. Key and value are
    // trimmed. A blank key stores nothing and leaves both inputs as typed. An existing key gets
    // the new value. "title" is a separate key from "Title", and an empty value is allowed.
    const struct {
        const char* Key;
        const char* Value;
        DocumentVariables After;
        bool Cleared;
    } steps[] = {
        {"  Author ", " Ada  ", {{"Title", "Sky"}, {"Author", "Ada"}}, true},
        {"   ", "kept", {{"Title", "Sky"}, {"Author", "Ada"}}, false},
        {"Title", "Sea", {{"Title", "Sea"}, {"Author", "Ada"}}, true},
        {"title", "", {{"Title", "Sea"}, {"Author", "Ada"}, {"title", ""}}, true},
    };
    for (const auto& step : steps) {
        model.SetKeyInput(step.Key);
        model.SetValueInput(step.Value);
        model.SetCommand().Execute({});
        EXPECT_EQ(model.Variables(), step.After) << step.Key;
        EXPECT_EQ(model.KeyInput().empty(), step.Cleared) << step.Key;
        EXPECT_EQ(model.ValueInput().empty(), step.Cleared) << step.Key;
    }
    notices.Take();
    model.RemoveVariable("Author");
    // Removing an unknown key raises nothing, so the two calls leave a single "Variables".
    model.RemoveVariable("nobody");
    EXPECT_EQ(model.Variables(), (DocumentVariables{{"Title", "Sea"}, {"title", ""}}));
    EXPECT_EQ(notices.Take(), (std::vector<std::string>{"Variables"}));
}

TEST(VariablesDialogViewModelTest, OkConfirmsACopyAndCancelConfirmsNothing) {
    VariablesDialogViewModel model(DocumentVariables{{"a", "1"}});
    std::vector<DocumentVariables> confirmed;
    int closes = 0;
    model.Confirmed.Subscribe([&](const DocumentVariables& variables) { confirmed.push_back(variables); });
    model.RequestClose.Subscribe([&] { ++closes; });
    // The key is typed but SetCommand is never run, so it stays in the input and out of the
    // variables.
    model.SetKeyInput("typed");
    model.CancelCommand().Execute({});
    EXPECT_TRUE(confirmed.empty());
    model.OkCommand().Execute({});
    EXPECT_EQ(confirmed, (std::vector<DocumentVariables>{{{"a", "1"}}})) << "text not Set is not confirmed";
    EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace zamo
