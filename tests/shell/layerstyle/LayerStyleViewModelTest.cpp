#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "document/LayerEffect.h"
#include "engine/Engine.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestSupport.h"
#include "shell/layerstyle/LayerEffectsMatch.h"
#include "shell/layerstyle/LayerStyleSections.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

using Pair = LayerStyleViewModel::BlendIfPair;
using Handle = LayerStyleViewModel::BlendIfHandle;

using test::SameEffects;

// The editor over the main view model and a real document whose two layers
// hold an opaque square each.
class LayerStyleViewModelTest : public ::testing::Test {
protected:
    LayerStyleViewModelTest() : vm(engines, ui, i18n) {
        service = engines.OpenEmpty(48, 40);
        vm.AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        vm.OnActiveDocumentChanged();
        service->AddLayer("Top");
        Document& doc = Doc();
        for (const auto& layer : doc.Layers)
            for (int y = 12; y < 28; ++y)
                for (int x = 12; x < 30; ++x) layer->SetPixel(x, y, test::kOpaqueRed);
        doc.MarkStructuralChange();
        service->RefreshComposite();
        service->NotifyDocumentChanged();
        style.LoadLayerStyleDraft();
    }
    Document& Doc() { return MutableEngine(service).MutableDocument(); }
    uint64_t Selected() const { return vm.LayersFeature().SelectedLayer()->Id(); }
    Engine::EffectStack OnLayer() const { return service->Engine().GetLayerEffects(Selected()); }
    std::vector<uint8_t> Shown() const { return *service->CompositeBytes(); }

    test::ScopedMemoryStore store;
    test::FakeEnvironment env;
    I18nService i18n{env, EmbeddedAssetSource::Instance()};
    ManualUiDispatcher ui;
    EngineManager engines{ui};
    MainViewModel vm;
    std::shared_ptr<EngineService> service;
    LayerStyleViewModel& style = vm.LayerStyleFeature();
};

TEST_F(LayerStyleViewModelTest, AnEmptyDraftListsElevenUntickedRowsAndNoSection) {
    const auto& rows = style.LayerStyleEffectRows();
    ASSERT_EQ(rows.size(), 11u);
    std::vector<std::string> labels;
    for (const auto& row : rows) {
        labels.push_back(row->Label());
        EXPECT_FALSE(row->IsEnabled());
        EXPECT_EQ(row->AddRemoveGlyph(), "+");
        EXPECT_EQ(row->Children().size(), row->Kind() == "BevelEmboss" ? 2u : 0u);
    }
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
    EXPECT_EQ(shadowRow->AddRemoveGlyph(), "\u2212");
    EXPECT_EQ(style.SelectedLayerStyleEffectRow(), shadowRow);
    EXPECT_NE(Shown(), plain);  // previewed on the canvas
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
    EXPECT_EQ(Shown(), plain);

    // The bevel's Texture sub-row adds a bevel with its texture on; unticking
    // Contour without a bevel adds nothing.
    style.LayerStyleEffectRows()[0]->SetChildEnabled("Contour", false);
    EXPECT_TRUE(style.LayerStyleEffects().empty());
    style.LayerStyleEffectRows()[0]->SetChildEnabled("Texture", true);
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
        style.OpenLayerStyleEffect(kind);
        ASSERT_EQ(style.SelectedSectionKind(), kind);
        for (const StyleRow& row : LayerStyleSectionRows(kind)) {
            SCOPED_TRACE(std::string(row.Field));
            const double before = style.SelectedEffectField(row.Field);
            double wanted = 0;
            switch (row.Kind) {
                case StyleRowKind::Check: wanted = before == 0 ? 1 : 0; break;
                case StyleRowKind::Choice:
                    wanted = LayerStyleChoiceNames(row.Field).size() - 1.0;
                    if (wanted == before) wanted = 0;
                    break;
                case StyleRowKind::BlendMode: wanted = before == 2 ? 1 : 2; break;
                default: wanted = before == row.Max ? row.Min : row.Max; break;
            }
            if (wanted == before) continue;  // a choice of one value
            style.SetSelectedEffectField(row.Field, wanted);
            EXPECT_DOUBLE_EQ(style.SelectedEffectField(row.Field), wanted);
            // The engine holds the preview: what it renders is the draft.
            EXPECT_TRUE(SameEffects(OnLayer(), style.LayerStyleEffects()));
            EXPECT_EQ(Shown(), MutableEngine(service).GetCompositePixels());
        }
    }
}

TEST_F(LayerStyleViewModelTest, ApplyRecordsOneStepAndCancelRestoresTheExactEffects) {
    const int32_t entries = service->HistoryLen();
    style.ApplyLayerStylePreset("metallic");
    style.ApplyLayerStyleEdit();
    ASSERT_EQ(service->HistoryLen(), entries + 1);
    EXPECT_EQ(style.LayerStyleStatus(), "Layer style applied.");
    const auto committed = OnLayer();
    const auto committedPixels = Shown();

    style.SetSelectedEffectField("Depth", 900);
    style.SetLayerStylePresetColor("#00FF00");
    style.LayerStyleEffectRows()[9]->AddOrRemove();  // the preset's shadow goes
    style.WriteBlendIf(Pair::ThisLayer, Handle::Black, false, 40);
    style.SetLayerStyleGlobalLightAngle(33);
    EXPECT_NE(Shown(), committedPixels);
    style.CancelLayerStyleEdit();
    EXPECT_TRUE(SameEffects(OnLayer(), committed));
    EXPECT_FALSE(Doc().GetLayerById(Selected())->BlendIf);
    EXPECT_DOUBLE_EQ(style.LayerStyleGlobalLightAngle(), 120);
    EXPECT_EQ(MutableEngine(service).GetCompositePixels(), committedPixels) << "fresh";
    EXPECT_EQ(Shown(), committedPixels);
    EXPECT_EQ(service->HistoryLen(), entries + 1);
    EXPECT_EQ(style.LayerStyleStatus(), "Layer style changes cancelled.");
    EXPECT_TRUE(SameEffects(style.LayerStyleEffects(), committed));

    // Apply twice records two steps, and undo goes back to no effects.
    style.ApplyLayerStyleEdit();
    EXPECT_EQ(service->HistoryLen(), entries + 2);
    service->Undo();
    service->Undo();
    EXPECT_TRUE(service->Engine().GetLayerEffects(Selected()).empty());
}

TEST_F(LayerStyleViewModelTest, ALockedLayerSaysSoInsteadOfApplying) {
    style.LayerStyleEffectRows()[9]->SetIsEnabled(true);
    MutableEngine(service).SetLayerLockFlags(Selected(), LayerLockFlags::All);
    const int32_t entries = service->HistoryLen();
    style.ApplyLayerStyleEdit();
    EXPECT_EQ(style.LayerStyleStatus(), "Layer is locked; style not applied.");
    EXPECT_EQ(service->HistoryLen(), entries);
}

TEST_F(LayerStyleViewModelTest, MovingToAnotherLayerDropsThePreviewLeftOnTheFirst) {
    const auto plain = Shown();
    style.LayerStyleEffectRows()[9]->SetIsEnabled(true);
    ASSERT_TRUE(service->Engine().HasPendingLayerEffectsPreview());
    vm.LayersFeature().SelectLayerRow(1);
    EXPECT_FALSE(service->Engine().HasPendingLayerEffectsPreview());
    EXPECT_EQ(Shown(), plain);
    EXPECT_TRUE(style.LayerStyleEffects().empty());
}

TEST_F(LayerStyleViewModelTest, BlendIfWritesRoundHalfToEvenClampAndStayUnsorted) {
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
    EXPECT_EQ(style.ReadBlendIf(Pair::Underlying, Handle::White, true), 255);
    for (const auto& c : cases) {
        style.WriteBlendIf(Pair::Underlying, Handle::White, false, c.Value);
        ASSERT_TRUE(Doc().GetLayerById(Selected())->BlendIf);
        EXPECT_EQ(Doc().GetLayerById(Selected())->BlendIf->Underlying.WhiteStart, c.Stored) << c.Value;
    }
    style.WriteBlendIf(Pair::ThisLayer, Handle::Black, false, 200);
    style.WriteBlendIf(Pair::ThisLayer, Handle::Black, true, 100);
    const BlendIfRange mine = Doc().GetLayerById(Selected())->BlendIf->ThisLayer;
    EXPECT_EQ(mine.BlackStart, 200);
    EXPECT_EQ(mine.BlackEnd, 100);

    style.ResetLayerBlendIf("thislayer");  // names are exact
    EXPECT_EQ(Doc().GetLayerById(Selected())->BlendIf->ThisLayer.BlackStart, 200);
    style.ResetLayerBlendIf("ThisLayer");
    EXPECT_TRUE(Doc().GetLayerById(Selected())->BlendIf->ThisLayer.IsFullRange());
    style.ResetLayerBlendIf("Underlying");  // every range full: none kept
    EXPECT_FALSE(Doc().GetLayerById(Selected())->BlendIf);
}

TEST_F(LayerStyleViewModelTest, PresetsReplaceTheDraftAndTheirIdsAreExact) {
    style.LayerStyleEffectRows()[1]->SetIsEnabled(true);
    style.ApplyLayerStylePreset("Neon");
    EXPECT_EQ(style.LayerStyleEffects().size(), 1u);
    style.ApplyLayerStylePreset("neon");
    ASSERT_EQ(style.LayerStyleEffects().size(), 3u);
    EXPECT_EQ(style.SelectedSectionKind(), "OuterGlow");
    EXPECT_EQ(style.LayerStyleEffects()[1]->Kind(), "DropShadow");
    EXPECT_EQ(style.LayerStyleEffects()[2]->Kind(), "InnerGlow");
    EXPECT_FLOAT_EQ(style.LayerStyleEffects()[0]->Size(), 30);
    EXPECT_EQ(style.LayerStyleStatus(), "Preset \"Neon\" loaded: 3 effect(s). Apply commits one undo step.");
    EXPECT_TRUE(SameEffects(OnLayer(), style.LayerStyleEffects()));
}

TEST_F(LayerStyleViewModelTest, ExtrudePresetsSetTheirFourValuesOnly) {
    style.OpenLayerStyleEffect("DropShadow");
    style.SetLayerExtrudePreset("Long");
    EXPECT_FLOAT_EQ(style.SelectedLayerStyleEffect()->Angle(), 120);  // not an extrusion

    style.OpenLayerStyleEffect("Extrude3D");
    LayerEffect& extrude = *style.SelectedLayerStyleEffect();
    extrude.SetLightX(0.5f);
    style.SetLayerExtrudePreset("Front");
    std::vector<std::string> changes;
    ScopedSubscription heard(extrude.PropertyChanged,
                             [&](const LayerEffect&, std::string_view name) { changes.emplace_back(name); });
    style.SetLayerExtrudePreset("Front");
    style.SetLayerExtrudePreset("front");
    EXPECT_TRUE(changes.empty());
    style.SetLayerExtrudePreset("Long");
    EXPECT_EQ(changes, (std::vector<std::string>{"Depth", "Angle", "Size"}));
    EXPECT_FLOAT_EQ(extrude.Angle(), 135);
    EXPECT_FLOAT_EQ(extrude.Distance(), 0);
    EXPECT_FLOAT_EQ(extrude.LightX(), 0.5f);
    EXPECT_TRUE(SameEffects(OnLayer(), style.LayerStyleEffects()));
}

TEST_F(LayerStyleViewModelTest, ColoursTakeHexTextAndKeepAGradientTheOverlayHolds) {
    EXPECT_FALSE(style.SetSelectedEffectColorHex("Color", "#FF0000"));  // nothing selected
    style.OpenLayerStyleEffect("BevelEmboss");
    EXPECT_TRUE(style.SetSelectedEffectColorHex("HighlightColor", "#80FF0000"));
    EXPECT_EQ(style.SelectedLayerStyleEffect()->HighlightColor(), (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(style.SelectedEffectColorHex("HighlightColor"), "#FF0000");
    EXPECT_FALSE(style.SetSelectedEffectColorHex("ShadowColor", "#12345"));
    EXPECT_EQ(style.SelectedLayerStyleEffect()->ShadowColor(), (Rgba{0, 0, 0, 255}));
    style.SetLayerStyleShadowPresetColor("#FFF");
    EXPECT_EQ(style.SelectedLayerStyleEffect()->ShadowColor(), (Rgba{255, 255, 255, 255}));

    style.OpenLayerStyleEffect("GradientOverlay");
    LayerEffect& overlay = *style.SelectedLayerStyleEffect();
    style.SetLayerStylePresetColor("#336699");
    ASSERT_TRUE(overlay.Gradient());
    EXPECT_EQ(overlay.Gradient()->ColorStops.front().Color, (Rgba{0x33, 0x66, 0x99, 255}));
    auto imported = std::make_shared<GradientDef>(GradientDef::BlackToWhite());
    imported->ColorStops.push_back({2048, Rgba{1, 2, 3, 255}});
    overlay.SetGradient(imported);
    style.SetLayerStylePresetColor("#00FF00");
    EXPECT_EQ(overlay.Gradient(), imported);
    style.SetSelectedEffectField("GradientStyle", 1);
    EXPECT_EQ(overlay.Gradient()->GradientType, 1u);
    EXPECT_EQ(overlay.Gradient()->ColorStops.size(), 3u);
}

TEST_F(LayerStyleViewModelTest, TheGlowSourceIsTheEffectsOwnField) {
    style.OpenLayerStyleEffect("InnerGlow");
    style.SetSelectedGlowSource("Center");
    EXPECT_EQ(style.SelectedLayerStyleEffect()->Source(), 1);
    EXPECT_TRUE(SameEffects(OnLayer(), style.LayerStyleEffects()));
    style.SetSelectedEffectField("Source", 0);
    EXPECT_EQ(style.SelectedGlowSource(), "Edge");
}

TEST_F(LayerStyleViewModelTest, TheModalClosesOnOkAndCancelsOnceWhenClosedOtherwise) {
    test::ScriptedApplicationDialogs dialogs;
    vm.SetApplicationDialogHost(&dialogs);
    const int32_t entries = service->HistoryLen();
    int closeRequests = 0;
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
    style.OnModalClosed();  // Escape or the title bar
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(OnLayer().size(), 1u);
    EXPECT_EQ(style.LayerStyleStatus(), "Layer style changes cancelled.");
    style.OnModalClosed();
    EXPECT_FALSE(style.IsModalOpen());
    vm.SetApplicationDialogHost(nullptr);
}

TEST_F(LayerStyleViewModelTest, WithoutALayerTheEditorSaysWhatItNeeds) {
    vm.LayersFeature().SelectLayerRow(-1);
    style.OpenLayerStyleModal();
    EXPECT_EQ(style.LayerStyleStatus(), "Select an editable renderable layer to edit its style.");
    style.ApplyLayerStylePreset("glass");
    EXPECT_EQ(style.LayerStyleStatus(), "Select a renderable layer to apply a style preset.");
    style.CancelLayerStyleEdit();
    EXPECT_FALSE(style.CanEditLayerBlendIf());
    EXPECT_EQ(style.ReadBlendIf(Pair::ThisLayer, Handle::White, false), 255);
}

}  // namespace
}  // namespace zamo
