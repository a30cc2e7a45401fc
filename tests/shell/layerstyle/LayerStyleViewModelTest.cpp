/*
 * Drives the layer style editor over a real engine and compares three views of one state: the
 * draft in the view model, the effects the engine reports for the layer, and the composite the
 * service shows. Editing the draft puts a pending preview into the engine without a history step.
 * Apply turns the draft into one step, while Cancel, undo and a move to another layer drop the
 * preview. Rows, sections, presets and bound names all lead into that same draft, so most tests
 * edit through one of them and then look at the engine or the canvas.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/EffectPixelSource.h"
#include "document/LayerEffect.h"
#include "engine/Engine.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestSupport.h"
#include "shell/layerstyle/LayerEffectsMatch.h"
#include "shell/layerstyle/LayerStyleSections.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayerStyleEffectRowViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

using Pair = LayerStyleBlendingViewModel::BlendIfPair;
using Handle = LayerStyleBlendingViewModel::BlendIfHandle;

using test::SameEffects;

// The editor over the main view model and a real document whose two layers
// hold an opaque square each.
class LayerStyleViewModelTest : public ::testing::Test {
protected:
    // The order matters: the document has to be the active tab before the second layer and the
    // pixels go in, and the draft is loaded last, once the layer it reads is complete.
    LayerStyleViewModelTest() : vm(engines, ui, i18n) {
        service = engines.OpenEmpty(48, 40);
        vm.Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        vm.Tabs().OnActiveDocumentChanged();
        service->AddLayer("Top");
        Document& doc = Doc();
        // The square covers columns 12 to 29 and rows 12 to 27 of a 48 by 40 canvas, which leaves
        // a margin of at least 12 pixels where effects outside the shape can show.
        for (const auto& layer : doc.Layers)
            for (int y = 12; y < 28; ++y)
                for (int x = 12; x < 30; ++x) layer->SetPixel(x, y, test::kOpaqueRed);
        // The pixels were written straight into the layers, past the service. The change has to be
        // marked, composited and announced by hand, or the canvas and the view models would keep
        // the state from before the squares.
        doc.MarkStructuralChange();
        service->RefreshComposite();
        service->NotifyDocumentChanged();
        style.LoadLayerStyleDraft();
    }
    Document& Doc() { return MutableEngine(service).MutableDocument(); }
    // Needs a selected layer, since the result is dereferenced unchecked; a test that clears the
    // selection cannot use this or OnLayer().
    uint64_t Selected() const { return vm.Features().LayersFeature().SelectedLayer()->Id(); }
    // While a preview is pending this gives the previewed list, not the one last applied. Tests
    // rely on that to compare the engine with a draft that has not been committed.
    EffectStack OnLayer() const { return service->Engine().Effects().GetLayerEffects(Selected()); }
    // Returns a copy of the bytes, so a picture taken before an edit can still be compared after
    // it.
    std::vector<uint8_t> Shown() const { return *service->CompositeBytes(); }

    // Members are built in the order declared and destroyed in reverse: i18n takes env, engines
    // takes ui, vm takes all three, and style refers into vm. Moving vm above what it is built
    // from would hand it unconstructed objects.
    test::ScopedMemoryStore store;
    test::FakeEnvironment env;
    I18nService i18n{env, EmbeddedAssetSource::Instance()};
    ManualUiDispatcher ui;
    EngineManager engines{ui};
    MainViewModel vm;
    std::shared_ptr<EngineService> service;
    LayerStyleViewModel& style = vm.Features().LayerStyleFeature();
};

TEST_F(LayerStyleViewModelTest, AnEmptyDraftListsElevenUntickedRowsAndNoSection) {
    const auto& rows = style.LayerStyleEffectRows();
    ASSERT_EQ(rows.size(), 11u);
    std::vector<std::string> labels;
    for (const auto& row : rows) {
        labels.push_back(row->Label());
        EXPECT_FALSE(row->IsEnabled());
        EXPECT_EQ(row->AddRemoveGlyph(), "+");
        // The bevel's two children are its Contour and Texture sub-rows, which are switched
        // through SetChildEnabled on the parent row.
        EXPECT_EQ(row->Children().size(), row->Kind() == "BevelEmboss" ? 2u : 0u);
    }
    // Other tests pick rows by position in this order: 0 is the bevel, 1 the stroke, 2 the inner
    // shadow and 9 the drop shadow. A new order here changes what those tests click.
    EXPECT_EQ(labels, (std::vector<std::string>{"Bevel & Emboss", "Stroke", "Inner Shadow", "Inner Glow", "Satin",
                                                "Color Overlay", "Gradient Overlay", "Pattern Overlay", "Outer Glow",
                                                "Drop Shadow", "3D Extrude"}));
    EXPECT_EQ(style.LayerStyleStatus(), "No layer styles on the selected layer. Use Add to create one.");
    EXPECT_FALSE(style.HasSelectedLayerStyleEffect());
    EXPECT_EQ(style.SelectedSectionKind(), "");
}

TEST_F(LayerStyleViewModelTest, RowsAddSelectAndRemoveEffectsAndPreviewWithoutHistory) {
    const auto plain = Shown();
    const int32_t entries = service->HistoryLen();
    const auto& shadowRow = style.LayerStyleEffectRows()[9];
    shadowRow->SetIsEnabled(true);
    ASSERT_TRUE(style.HasSelectedLayerStyleEffect());
    EXPECT_EQ(style.SelectedLayerStyleEffectLabel(), "Drop Shadow");
    // The glyph is U+2212, the minus sign, not the ASCII hyphen, so the two must not be swapped in
    // the row's code.
    EXPECT_EQ(shadowRow->AddRemoveGlyph(), "\u2212");
    EXPECT_EQ(style.SelectedLayerStyleEffectRow(), shadowRow);
    EXPECT_NE(Shown(), plain);  // previewed on the canvas
    // A preview changes the canvas but not the history; the step is recorded when the draft is
    // applied.
    EXPECT_EQ(service->HistoryLen(), entries);

    // A row whose kind the draft lacks keeps the editor where it was.
    style.SetSelectedLayerStyleEffectRow(style.LayerStyleEffectRows()[1]);
    EXPECT_EQ(style.SelectedSectionKind(), "DropShadow");

    style.LayerStyleEffectRows()[2]->AddOrRemove();  // inner shadow added
    EXPECT_EQ(style.SelectedSectionKind(), "InnerShadow");
    style.LayerStyleEffectRows()[2]->AddOrRemove();  // and removed: the first remaining shows
    EXPECT_EQ(style.SelectedSectionKind(), "DropShadow");
    shadowRow->AddOrRemove();
    EXPECT_FALSE(style.HasSelectedLayerStyleEffect());
    // With the last effect removed the whole composite has to equal the first one byte for byte,
    // so a preview left behind in the engine would show.
    EXPECT_EQ(Shown(), plain);

    // The bevel's Texture sub-row adds a bevel with its texture on; unticking
    // Contour without a bevel adds nothing.
    style.LayerStyleEffectRows()[0]->SetChildEnabled("Contour", false);
    EXPECT_TRUE(style.LayerStyleEffects().empty());
    style.LayerStyleEffectRows()[0]->SetChildEnabled("Texture", true);
    // Texture is a flag on the bevel and not an effect of its own, so ticking the sub-row yields
    // one effect.
    ASSERT_EQ(style.LayerStyleEffects().size(), 1u);
    EXPECT_TRUE(style.LayerStyleEffects()[0]->UseTexture());
    EXPECT_FLOAT_EQ(style.LayerStyleEffects()[0]->Depth(), 100);
    EXPECT_FLOAT_EQ(style.LayerStyleEffects()[0]->Altitude(), 30);
}

// Every row of every kind's section writes its field into the draft, and the
// canvas shows the draft as the engine holds it.
TEST_F(LayerStyleViewModelTest, EveryRowOfEverySectionWritesThroughToTheCanvas) {
    for (const std::string& kind : LayerStyleViewModel::LayerEffectKinds()) {
        SCOPED_TRACE(kind);
        // The draft starts out empty, so opening a kind also adds it; without a selected effect
        // the field writes below would have nothing to land on.
        style.OpenLayerStyleEffect(kind);
        ASSERT_EQ(style.SelectedSectionKind(), kind);
        for (const StyleRow& row : LayerStyleSectionRows(kind)) {
            SCOPED_TRACE(std::string(row.Field));
            const double before = style.Values().SelectedEffectField(row.Field);
            double wanted = 0;
            // Picks a value that is valid for the row and differs from the current one, because
            // writing the same value would prove nothing. A check flips between 0 and 1, and a
            // slider goes to its maximum, or to its minimum if it is already there.
            switch (row.Kind) {
                case StyleRowKind::Check: wanted = before == 0 ? 1 : 0; break;
                case StyleRowKind::Choice:
                    // The last choice, or the first if the last is already set: with three names
                    // and 2 stored, wanted becomes 0. With a single name both are 0, and the row
                    // is skipped below.
                    wanted = LayerStyleChoiceNames(row.Field).size() - 1.0;
                    if (wanted == before) wanted = 0;
                    break;
                case StyleRowKind::BlendMode: wanted = before == 2 ? 1 : 2; break;
                default: wanted = before == row.Max ? row.Min : row.Max; break;
            }
            if (wanted == before) continue;  // a choice of one value
            style.Values().SetSelectedEffectField(row.Field, wanted);
            // The slider values are the ends of the row's own range, so a field that clamps more
            // tightly than its row fails here.
            EXPECT_DOUBLE_EQ(style.Values().SelectedEffectField(row.Field), wanted);
            // The engine holds the preview: what it renders is the draft.
            EXPECT_TRUE(SameEffects(OnLayer(), style.LayerStyleEffects()));
            // Shown() is the picture the service holds, the other side comes from the engine
            // itself. They differ if an edit reaches the engine but the service keeps its old
            // picture.
            EXPECT_EQ(Shown(), MutableEngine(service).Rendering().GetCompositePixels());
        }
    }
}

TEST_F(LayerStyleViewModelTest, ApplyRecordsOneStepAndCancelRestoresTheExactEffects) {
    const int32_t entries = service->HistoryLen();
    style.ApplyLayerStylePreset("metallic");
    style.ApplyLayerStyleEdit();
    ASSERT_EQ(service->HistoryLen(), entries + 1);
    EXPECT_EQ(style.LayerStyleStatus(), "Layer style applied.");
    // The baseline for Cancel is the list as applied, with the preset in it, and not the empty
    // layer the test began with.
    const auto committed = OnLayer();
    const auto committedPixels = Shown();

    // The edits touch different owners: effect fields and the list belong to the draft, Blend If
    // to the layer and the light angle to the document. Cancel has to put back every one of them.
    style.Values().SetSelectedEffectField("Depth", 900);
    style.Values().SetLayerStylePresetColor("#00FF00");
    style.LayerStyleEffectRows()[9]->AddOrRemove();  // the preset's shadow goes
    style.Blending().WriteBlendIf(Pair::ThisLayer, Handle::Black, false, 40);
    style.Blending().SetLayerStyleGlobalLightAngle(33);
    EXPECT_NE(Shown(), committedPixels);
    style.CancelLayerStyleEdit();
    EXPECT_TRUE(SameEffects(OnLayer(), committed));
    EXPECT_FALSE(Doc().GetLayerById(Selected())->BlendIf);
    // 120 is the angle the document had before the edit set it to 33.
    EXPECT_DOUBLE_EQ(style.Blending().LayerStyleGlobalLightAngle(), 120);
    // The engine is asked first, then the service: if this passes and the next check fails, the
    // effects were restored but the shown picture is stale.
    EXPECT_EQ(MutableEngine(service).Rendering().GetCompositePixels(), committedPixels) << "fresh";
    EXPECT_EQ(Shown(), committedPixels);
    EXPECT_EQ(service->HistoryLen(), entries + 1);
    EXPECT_EQ(style.LayerStyleStatus(), "Layer style changes cancelled.");
    EXPECT_TRUE(SameEffects(style.LayerStyleEffects(), committed));

    // Apply twice records two steps, and undo goes back to no effects.
    style.ApplyLayerStyleEdit();
    EXPECT_EQ(service->HistoryLen(), entries + 2);
    service->Undo();
    service->Undo();
    EXPECT_TRUE(service->Engine().Effects().GetLayerEffects(Selected()).empty());
}

// Undo and redo while the editor is open: a preview is no step, so it goes
// before the history moves, and the draft is read again from the layer.
TEST_F(LayerStyleViewModelTest, UndoAndRedoWhileEditingReloadTheDraftAndDropThePreview) {
    style.ApplyLayerStylePreset("neon");
    style.ApplyLayerStyleEdit();
    const auto committed = OnLayer();
    const auto committedPixels = Shown();
    // Leaves a preview pending on purpose; without it the undo below would have nothing to drop.
    style.Values().SetSelectedEffectField("Size", 3);
    ASSERT_TRUE(service->Engine().Effects().HasPendingLayerEffectsPreview());

    // One undo does two things here: the preview with size 3 goes, and the applied preset is
    // undone, which leaves the layer with no effects.
    vm.Features().HistoryFeature().Undo();
    EXPECT_FALSE(service->Engine().Effects().HasPendingLayerEffectsPreview());
    EXPECT_TRUE(OnLayer().empty());
    EXPECT_TRUE(style.LayerStyleEffects().empty());
    EXPECT_FALSE(style.HasSelectedLayerStyleEffect());
    // Cancel now keeps what the undo gave, not the list from before it.
    style.CancelLayerStyleEdit();
    EXPECT_TRUE(OnLayer().empty());

    // Redo brings back the preset as it was applied, with the outer glow's size of 30, not the 3
    // that was merely previewed.
    vm.Features().HistoryFeature().Redo();
    EXPECT_TRUE(SameEffects(OnLayer(), committed));
    EXPECT_TRUE(SameEffects(style.LayerStyleEffects(), committed));
    EXPECT_EQ(style.SelectedSectionKind(), "OuterGlow");
    EXPECT_EQ(Shown(), committedPixels);

    // A switch of the layers panel's effect row is a step of its own too.
    LayerStyleEffectRowViewModel glowRow(service.get(), Selected(), "OuterGlow", "Outer Glow");
    glowRow.SetIsEnabled(false);
    // The effect is switched off but stays in the list, so the editor keeps it selected.
    ASSERT_TRUE(style.HasSelectedLayerStyleEffect());
    EXPECT_FALSE(style.SelectedLayerStyleEffect()->Enabled());
    EXPECT_TRUE(SameEffects(style.LayerStyleEffects(), OnLayer()));
}

// The commit bar's picture is the layer's part of the canvas, sampled down
// to 64 pixels on its longer side. A text layer lies where its text's
// offsets put it too, as the canvas draws it.
TEST(LayerStylePreviewTest, TheStyledPreviewSamplesTheLayersPartOfTheCanvas) {
    ManualUiDispatcher ui;
    // Width and Height are the expected preview size; a zero width stands for no preview.
    // FirstColumn is the canvas column where the visible part of the layer begins.
    const struct {
        uint32_t CanvasWidth, CanvasHeight;
        float OffsetX;
        // Without a value the layer stays as it was created. With one it becomes a text layer, and
        // both offsets count: 20 and 30.5 put the left edge at column 50, which leaves 50 of 100
        // columns.
        std::optional<float> TextOffsetX;
        // Step is the distance in canvas pixels between two samples, a whole number large enough
        // to fit the longer side into 64. For 1000 by 250 a step of 15 would still give 66
        // columns, so it is 16, and the sizes round down to 62 by 15.
        int32_t Width, Height, FirstColumn, Step;
    } cases[] = {
        {640, 320, 0, {}, 64, 32, 0, 10},    {1000, 250, 0, {}, 62, 15, 0, 16},
        {100, 50, 50.7f, {}, 50, 50, 50, 1},  // offsets truncate
        {100, 50, -60.5f, {}, 40, 50, 0, 1},  // only the inside part
        {100, 50, 100, {}, 0, 0, 0, 1},       // wholly outside: none
        {100, 50, 20, 30.5f, 50, 50, 50, 1},  // a text's own offsets add
        {100, 50, 0, -60.5f, 40, 50, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.CanvasWidth) + " at " + std::to_string(c.OffsetX) + " and " +
                     std::to_string(c.TextOffsetX.value_or(0)));
        EngineService service(ui, c.CanvasWidth, c.CanvasHeight);
        Document& doc = MutableEngine(service).MutableDocument();
        Layer& layer = *doc.Layers.front();
        if (c.TextOffsetX) {
            TextData text;
            text.OffsetX = *c.TextOffsetX;
            layer.Type = LayerType::Text;
            layer.Data = text;
        }
        // Red and green carry the column and row modulo 256, so a sample taken one pixel off has a
        // different colour and the corner checks below catch it.
        for (uint32_t y = 0; y < c.CanvasHeight; ++y)
            for (uint32_t x = 0; x < c.CanvasWidth; ++x)
                layer.SetPixel(
                    static_cast<int>(x), static_cast<int>(y),
                    Rgba{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255});
        layer.OffsetX = c.OffsetX;
        doc.MarkStructuralChange();
        service.RefreshComposite();
        const auto preview = LayerStyleViewModel::BuildStyledPreview(service, layer.Id, 64);
        if (c.Width == 0) {
            EXPECT_FALSE(preview);
            continue;
        }
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->Width, c.Width);
        EXPECT_EQ(preview->Height, c.Height);
        const auto composite = service.DocumentCompositeBytes();
        // The four corners are enough to show a wrong step, start column or row length.
        for (int32_t y : {0, c.Height - 1})
            for (int32_t x : {0, c.Width - 1}) {
                // Maps a preview pixel back to its byte in the canvas. In the first case the
                // corner x = 63, y = 31 comes from column 630 of row 310: (310 * 640 + 0 + 630) *
                // 4 = 796120. Its place in the preview is (31 * 64 + 63) * 4 = 8188. The layers
                // have no vertical offset, so rows start at 0.
                const size_t from =
                    ((static_cast<size_t>(y * c.Step) * c.CanvasWidth) + c.FirstColumn + x * c.Step) * 4;
                EXPECT_TRUE(std::equal(composite->begin() + static_cast<std::ptrdiff_t>(from),
                                       composite->begin() + static_cast<std::ptrdiff_t>(from + 4),
                                       preview->Rgba.begin() + (y * c.Width + x) * 4))
                    << x << "," << y;
            }
    }
}

TEST_F(LayerStyleViewModelTest, TheStyledPreviewFollowsEveryEditAndThePicturesShowTheSelectedEffect) {
    // Each preview rebuilds the picture: it never shows an older state.
    const auto sampled = [&] { return LayerStyleViewModel::BuildStyledPreview(*service, Selected(), 64)->Rgba; };
    style.LayerStyleEffectRows()[9]->SetIsEnabled(true);
    ASSERT_TRUE(style.LayerStylePreview());
    EXPECT_EQ(style.LayerStylePreview()->Rgba, sampled());
    // Copies the bytes, since the editor's picture is replaced by the next edit.
    const auto before = style.LayerStylePreview()->Rgba;
    style.Values().SetSelectedEffectField("Distance", 3);
    EXPECT_NE(style.LayerStylePreview()->Rgba, before);
    EXPECT_EQ(style.LayerStylePreview()->Rgba, sampled());

    // A bevel's grey texture reads as opaque grey; a pattern overlay shows
    // its own colours; a source too short for its size shows nothing.
    const struct {
        const char* Kind;
        std::vector<uint8_t> Samples;
        uint32_t Width;
        std::vector<uint8_t> Shown;
    } cases[] = {
        {"BevelEmboss", {10, 200}, 2, {10, 10, 10, 255, 200, 200, 200, 255}},
        {"BevelEmboss", {10}, 2, {}},
        {"PatternOverlay", {1, 2, 3, 4, 5, 6, 7, 8}, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"PatternOverlay", {1, 2, 3, 4}, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + std::to_string(c.Samples.size()));
        style.OpenLayerStyleEffect(c.Kind);
        ASSERT_EQ(style.SelectedSectionKind(), c.Kind);
        auto source = std::make_shared<EffectPixelSource>(EffectPixelSource{c.Samples, c.Width, 1});
        // The bevel reads its texture; the overlay its pattern, not the other.
        auto& effect = *style.SelectedLayerStyleEffect();
        if (std::string_view(c.Kind) == "BevelEmboss") {
            // The other source is filled with nines and long enough for its own format. A preview
            // that reads the wrong one, or falls back to it when the right one is too short, would
            // show a picture that fails the checks.
            effect.SetPatternSource(
                std::make_shared<EffectPixelSource>(EffectPixelSource{{9, 9, 9, 9, 9, 9, 9, 9}, 2, 1}));
            effect.SetTextureSource(source);
        } else {
            effect.SetTextureSource(std::make_shared<EffectPixelSource>(EffectPixelSource{{9, 9}, 2, 1}));
            effect.SetPatternSource(source);
        }
        if (c.Shown.empty()) {
            EXPECT_FALSE(style.LayerStyleTexturePreview());
            continue;
        }
        ASSERT_TRUE(style.LayerStyleTexturePreview());
        EXPECT_EQ(style.LayerStyleTexturePreview()->Rgba, c.Shown);
        EXPECT_EQ(style.LayerStyleTexturePreview()->Width, 2);
        style.OpenLayerStyleEffect("DropShadow");
        EXPECT_FALSE(style.LayerStyleTexturePreview()) << "the drop shadow has none";
    }
}

TEST_F(LayerStyleViewModelTest, ALockedLayerSaysSoInsteadOfApplying) {
    style.LayerStyleEffectRows()[9]->SetIsEnabled(true);
    MutableEngine(service).Masks().SetLayerLockFlags(Selected(), LayerLockFlags::All);
    // Counted after the lock is set, so an entry the lock itself might record is not blamed on the
    // refused Apply.
    const int32_t entries = service->HistoryLen();
    style.ApplyLayerStyleEdit();
    EXPECT_EQ(style.LayerStyleStatus(), "Layer is locked; style not applied.");
    EXPECT_EQ(service->HistoryLen(), entries);
}

TEST_F(LayerStyleViewModelTest, MovingToAnotherLayerDropsThePreviewLeftOnTheFirst) {
    const auto plain = Shown();
    style.LayerStyleEffectRows()[9]->SetIsEnabled(true);
    ASSERT_TRUE(service->Engine().Effects().HasPendingLayerEffectsPreview());
    // The shadow was not applied, so leaving the layer discards it. The draft is then read from
    // the other layer, which has no effects.
    vm.Features().LayersFeature().SelectLayerRow(1);
    EXPECT_FALSE(service->Engine().Effects().HasPendingLayerEffectsPreview());
    EXPECT_EQ(Shown(), plain);
    EXPECT_TRUE(style.LayerStyleEffects().empty());
}

TEST_F(LayerStyleViewModelTest, BlendIfWritesRoundHalfToEvenClampAndStayUnsorted) {
    // Halves go to the even neighbour: 254.5 gives 254 and 128.5 gives 128, where rounding halves
    // up would give 255 and 129. Values outside 0 to 255 take the nearer end, and NaN is stored as
    // 0.
    const struct {
        double Value;
        uint8_t Stored;
    } cases[] = {{254.5, 254},
                 {253.5, 254},
                 {300, 255},
                 {-5, 0},
                 {127.5, 128},
                 {128.5, 128},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    // Nothing has been written yet, so the read gives the white end of the full range.
    EXPECT_EQ(style.Blending().ReadBlendIf(Pair::Underlying, Handle::White, true), 255);
    for (const auto& c : cases) {
        // The boolean picks the half of the handle: false writes its start, true its end.
        style.Blending().WriteBlendIf(Pair::Underlying, Handle::White, false, c.Value);
        ASSERT_TRUE(Doc().GetLayerById(Selected())->BlendIf);
        EXPECT_EQ(Doc().GetLayerById(Selected())->BlendIf->Underlying.WhiteStart, c.Stored) << c.Value;
    }
    // The start of 200 lies above the end of 100, and both are kept as written: neither write
    // swaps the two or moves the other one.
    style.Blending().WriteBlendIf(Pair::ThisLayer, Handle::Black, false, 200);
    style.Blending().WriteBlendIf(Pair::ThisLayer, Handle::Black, true, 100);
    const BlendIfRange mine = Doc().GetLayerById(Selected())->BlendIf->ThisLayer;
    EXPECT_EQ(mine.BlackStart, 200);
    EXPECT_EQ(mine.BlackEnd, 100);

    style.Blending().ResetLayerBlendIf("thislayer");  // names are exact
    EXPECT_EQ(Doc().GetLayerById(Selected())->BlendIf->ThisLayer.BlackStart, 200);
    style.Blending().ResetLayerBlendIf("ThisLayer");
    // The last case above left the white start of Underlying at 0, so the layer must still hold
    // its Blend If after this reset. It goes when the second range is full as well.
    EXPECT_TRUE(Doc().GetLayerById(Selected())->BlendIf->ThisLayer.IsFullRange());
    style.Blending().ResetLayerBlendIf("Underlying");  // every range full: none kept
    EXPECT_FALSE(Doc().GetLayerById(Selected())->BlendIf);

    // The editor's sliders, dial and colour fields bind these names through
    // the window's registry and hear their changes from the feature.
    std::vector<std::string> heard;
    // Declared after the list it fills, so the subscription ends before the list is destroyed.
    ScopedSubscription listen(style.PropertyChanged, [&](std::string_view name) { heard.emplace_back(name); });
    BindingRegistry& names = vm.Bindings();
    EXPECT_TRUE(names.Write("BlendIfUnderlyingBlackEnd", BindingValue(30.0)));
    EXPECT_EQ(Doc().GetLayerById(Selected())->BlendIf->Underlying.BlackEnd, 30);
    EXPECT_EQ(names.Read("BlendIfUnderlyingBlackEnd"), BindingValue(30.0));
    EXPECT_TRUE(names.Write("LayerStyleGlobalLightAngle", BindingValue(75.0)));
    EXPECT_DOUBLE_EQ(Doc().GlobalLightAngle(), 75);
    ASSERT_NE(names.FindCommand("ResetLayerBlendIfCommand"), nullptr);
    names.FindCommand("ResetLayerBlendIfCommand")->Execute(CommandParameter(std::string("Underlying")));
    EXPECT_FALSE(Doc().GetLayerById(Selected())->BlendIf);
    // The colour names act on the selected effect, so one has to exist before they are written.
    style.LayerStyleEffectRows()[9]->SetIsEnabled(true);  // a drop shadow, selected
    EXPECT_TRUE(names.Write("LayerStyleColorHex", BindingValue(std::string("#336699"))));
    EXPECT_EQ(names.Read("LayerStyleColorHex"), BindingValue(std::string("#336699")));
    ASSERT_NE(names.FindCommand("SetLayerStyleShadowPresetColorCommand"), nullptr);
    // Looks for the names anywhere in the list; order and repeats do not matter, as one edit may
    // raise several names.
    for (const char* name : {"BlendIfUnderlyingBlackEnd", "CanEditLayerBlendIf", "LayerStyleGlobalLightAngle"})
        EXPECT_NE(std::find(heard.begin(), heard.end(), name), heard.end()) << name;
}

TEST_F(LayerStyleViewModelTest, PresetsReplaceTheDraftAndTheirIdsAreExact) {
    style.LayerStyleEffectRows()[1]->SetIsEnabled(true);
    // The capital letter makes this an unknown id: the stroke added above stays as the one effect
    // in the draft.
    style.ApplyLayerStylePreset("Neon");
    EXPECT_EQ(style.LayerStyleEffects().size(), 1u);
    style.ApplyLayerStylePreset("neon");
    // Three effects and not four: the preset replaces the stroke instead of adding to it.
    ASSERT_EQ(style.LayerStyleEffects().size(), 3u);
    EXPECT_EQ(style.SelectedSectionKind(), "OuterGlow");
    EXPECT_EQ(style.LayerStyleEffects()[1]->Kind(), "DropShadow");
    EXPECT_EQ(style.LayerStyleEffects()[2]->Kind(), "InnerGlow");
    EXPECT_FLOAT_EQ(style.LayerStyleEffects()[0]->Size(), 30);
    // The text shows the preset's display name, while the id that loads it is the lower-case one.
    EXPECT_EQ(style.LayerStyleStatus(), "Preset \"Neon\" loaded: 3 effect(s). Apply commits one undo step.");
    EXPECT_TRUE(SameEffects(OnLayer(), style.LayerStyleEffects()));
}

TEST_F(LayerStyleViewModelTest, ExtrudePresetsSetTheirFourValuesOnly) {
    style.OpenLayerStyleEffect("DropShadow");
    style.Values().SetLayerExtrudePreset("Long");
    // The preset leaves an effect of another kind alone, so the shadow keeps its angle of 120.
    EXPECT_FLOAT_EQ(style.SelectedLayerStyleEffect()->Angle(), 120);  // not an extrusion

    style.OpenLayerStyleEffect("Extrude3D");
    LayerEffect& extrude = *style.SelectedLayerStyleEffect();
    extrude.SetLightX(0.5f);
    // Brings the extrusion to the Front values before anyone listens, so the same preset again has
    // nothing to change and must raise nothing.
    style.Values().SetLayerExtrudePreset("Front");
    std::vector<std::string> changes;
    ScopedSubscription heard(extrude.PropertyChanged,
                             [&](const LayerEffect&, std::string_view name) { changes.emplace_back(name); });
    style.Values().SetLayerExtrudePreset("Front");
    style.Values().SetLayerExtrudePreset("front");
    EXPECT_TRUE(changes.empty());
    style.Values().SetLayerExtrudePreset("Long");
    // Distance is the fourth value of a preset, but it is 0 under Front as well as Long. A
    // property that keeps its value raises no change, so three names are heard.
    EXPECT_EQ(changes, (std::vector<std::string>{"Depth", "Angle", "Size"}));
    EXPECT_FLOAT_EQ(extrude.Angle(), 135);
    EXPECT_FLOAT_EQ(extrude.Distance(), 0);
    EXPECT_FLOAT_EQ(extrude.LightX(), 0.5f);
    EXPECT_TRUE(SameEffects(OnLayer(), style.LayerStyleEffects()));
}

TEST_F(LayerStyleViewModelTest, ColoursTakeHexTextAndKeepAGradientTheOverlayHolds) {
    EXPECT_FALSE(style.Values().SetSelectedEffectColorHex("Color", "#FF0000"));  // nothing selected
    style.OpenLayerStyleEffect("BevelEmboss");
    // Eight digits put alpha first: 80 is 128, then FF, 00 and 00 are red, green and blue. Reading
    // the colour back gives six digits, without the alpha.
    EXPECT_TRUE(style.Values().SetSelectedEffectColorHex("HighlightColor", "#80FF0000"));
    EXPECT_EQ(style.SelectedLayerStyleEffect()->HighlightColor(), (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(style.Values().SelectedEffectColorHex("HighlightColor"), "#FF0000");
    // Five digits match no accepted form, so the write is refused and the colour stays as it was.
    EXPECT_FALSE(style.Values().SetSelectedEffectColorHex("ShadowColor", "#12345"));
    EXPECT_EQ(style.SelectedLayerStyleEffect()->ShadowColor(), (Rgba{0, 0, 0, 255}));
    // In the three-digit form each digit is doubled, so F becomes FF, or 255.
    style.Values().SetLayerStyleShadowPresetColor("#FFF");
    EXPECT_EQ(style.SelectedLayerStyleEffect()->ShadowColor(), (Rgba{255, 255, 255, 255}));

    style.OpenLayerStyleEffect("GradientOverlay");
    LayerEffect& overlay = *style.SelectedLayerStyleEffect();
    style.Values().SetLayerStylePresetColor("#336699");
    ASSERT_TRUE(overlay.Gradient());
    EXPECT_EQ(overlay.Gradient()->ColorStops.front().Color, (Rgba{0x33, 0x66, 0x99, 255}));
    auto imported = std::make_shared<GradientDef>(GradientDef::BlackToWhite());
    // A third stop, at 2048, marks this gradient: losing it below would mean that the gradient had
    // been rebuilt from a plain colour.
    imported->ColorStops.push_back({2048, Rgba{1, 2, 3, 255}});
    overlay.SetGradient(imported);
    style.Values().SetLayerStylePresetColor("#00FF00");
    // Compares pointers, so even a copy with equal stops would fail: the preset colour must leave
    // the gradient untouched.
    EXPECT_EQ(overlay.Gradient(), imported);
    style.Values().SetSelectedEffectField("GradientStyle", 1);
    EXPECT_EQ(overlay.Gradient()->GradientType, 1u);
    EXPECT_EQ(overlay.Gradient()->ColorStops.size(), 3u);
}

TEST_F(LayerStyleViewModelTest, TheGlowSourceIsTheEffectsOwnField) {
    style.OpenLayerStyleEffect("InnerGlow");
    // Checks both directions of the mapping: the name Center stores 1, and a stored 0 reads as
    // Edge.
    style.SetSelectedGlowSource("Center");
    EXPECT_EQ(style.SelectedLayerStyleEffect()->Source(), 1);
    EXPECT_TRUE(SameEffects(OnLayer(), style.LayerStyleEffects()));
    style.Values().SetSelectedEffectField("Source", 0);
    EXPECT_EQ(style.SelectedGlowSource(), "Edge");
}

TEST_F(LayerStyleViewModelTest, TheModalClosesOnOkAndCancelsOnceWhenClosedOtherwise) {
    test::ScriptedApplicationDialogs dialogs;
    vm.Context().SetApplicationDialogHost(&dialogs);
    const int32_t entries = service->HistoryLen();
    int closeRequests = 0;
    // Counts the editor's own requests to close. OK raises one; a dialog closed by other means is
    // already going and must raise none.
    ScopedSubscription closes(style.ModalCloseRequested, [&] { ++closeRequests; });
    style.OpenLayerStyleModal();
    ASSERT_EQ(dialogs.LayerStyle, &style);
    EXPECT_TRUE(style.IsModalOpen());
    style.LayerStyleEffectRows()[9]->SetIsEnabled(true);
    style.ConfirmLayerStyleEdit();
    EXPECT_EQ(closeRequests, 1);
    style.OnModalClosed();  // the dialog went after OK: nothing is undone
    EXPECT_EQ(OnLayer().size(), 1u);
    EXPECT_EQ(service->HistoryLen(), entries + 1);

    style.OpenLayerStyleModal();
    style.LayerStyleEffectRows()[1]->SetIsEnabled(true);
    // Cancels the second session: the previewed stroke goes and the shadow applied by the first OK
    // stays, hence one effect.
    style.OnModalClosed();  // Escape or the title bar
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(OnLayer().size(), 1u);
    EXPECT_EQ(style.LayerStyleStatus(), "Layer style changes cancelled.");
    // A repeated close finds no open session and leaves the editor closed.
    style.OnModalClosed();
    EXPECT_FALSE(style.IsModalOpen());
    // The dialogs object is local and dies before the view model, so its pointer has to be taken
    // out of the context first.
    vm.Context().SetApplicationDialogHost(nullptr);
}

TEST_F(LayerStyleViewModelTest, WithoutALayerTheEditorSaysWhatItNeeds) {
    // Row -1 clears the selection.
    vm.Features().LayersFeature().SelectLayerRow(-1);
    style.OpenLayerStyleModal();
    EXPECT_EQ(style.LayerStyleStatus(), "Select an editable renderable layer to edit its style.");
    style.ApplyLayerStylePreset("glass");
    EXPECT_EQ(style.LayerStyleStatus(), "Select a renderable layer to apply a style preset.");
    // Has to pass quietly with no layer to restore.
    style.CancelLayerStyleEdit();
    EXPECT_FALSE(style.Blending().CanEditLayerBlendIf());
    // With no layer to read from, the white handle still reports 255, the end of the full range.
    EXPECT_EQ(style.Blending().ReadBlendIf(Pair::ThisLayer, Handle::White, false), 255);
}

}  // namespace
}  // namespace zamo
