/*
 * Drives the properties panel's layer block and reads the outcome from the document, the view
 * model or the panel itself. The fixture builds the view model and the panel with no document,
 * which is the state the first test checks. The other tests call Open first, because the document
 * helpers need the engine it stores. Tests that alter the document directly then notify the engine
 * before they read the panel.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/panels/PanelTestSupport.h"
#include "app/panels/PropertiesPanel.h"
#include "app/widgets/ValueSlider.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

class PropertiesPanelTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        // Made without a Qt parent, so the unique_ptr is the panel's one owner.
        panel_.reset(static_cast<PropertiesPanel*>(CreatePropertiesPanel(
            vm_->Features().LayersFeature(), vm_->Features().ShapeInspectorFeature(), vm_->Features().ToolsFeature(),
            vm_->Features().ToolSettingsFeature(), *vm_, nullptr)));
        panel_->resize(260, 400);
        panel_->show();
    }
    void Open() {
        engine_ = OpenDocument(*vm_, 64, 48);
        vm_->Tabs().OnActiveDocumentChanged();
    }
    Document& Doc() { return MutableEngine(engine_).MutableDocument(); }
    // Goes back to the document by id on each call, so it gives the layer's current state. Of
    // several layers with one name the first is returned, and null if there is none.
    const Layer* LayerNamed(const std::string& name) {
        for (const auto& info : engine_->Layers())
            if (info.Name == name) return Doc().GetLayerById(info.Id);
        return nullptr;
    }
    // Leaves the selection alone when no row has the name; with a repeated name the last row wins.
    void SelectRow(const std::string& name) {
        const auto& rows = vm_->Features().LayersFeature().Layers();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->Name() == name) vm_->Features().LayersFeature().SetSelectedLayerIndex(static_cast<int32_t>(i));
    }

    // Members are destroyed from the bottom up, so the panel goes before the view model whose
    // features it was given.
    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    std::unique_ptr<PropertiesPanel> panel_;
};

TEST_F(PropertiesPanelTest, WithoutALayerTheBlockShowsDefaultsAndEditsNothing) {
    EXPECT_EQ(panel_->layerName()->text(), "");
    EXPECT_EQ(panel_->layerSize()->text(), "");
    EXPECT_EQ(panel_->opacitySlider()->value(), 100);
    EXPECT_EQ(panel_->fillSlider()->value(), 100);
    EXPECT_FALSE(panel_->visibleBox()->isChecked());
    EXPECT_EQ(panel_->blendModeBox()->currentText(), "Normal");
    // With no layer to receive them, the typed 37 and the click must leave the view model at 100
    // and not visible.
    test::TypeInto(panel_->opacitySlider(), QStringLiteral("37"));
    panel_->visibleBox()->click();
    EXPECT_EQ(vm_->Features().LayersFeature().Properties().SelectedLayerOpacityPercent(), 100.0);
    EXPECT_FALSE(vm_->Features().LayersFeature().Properties().SelectedLayerVisible());
    EXPECT_EQ(panel_->findChild<QScrollArea*>(QStringLiteral("PropertiesScroll")), panel_->propertiesScroll());
}

TEST_F(PropertiesPanelTest, EditsReachTheSelectedLayerOfTheDocument) {
    Open();
    Doc().Layers.front()->Name = "<b>Base</b>";
    engine_->NotifyDocumentChanged();
    EXPECT_EQ(panel_->layerName()->text(), "<b>Base</b>");
    EXPECT_EQ(panel_->layerName()->textFormat(), Qt::PlainText) << "a layer name is never rendered as markup";
    EXPECT_EQ(panel_->layerSize()->text(), "64\u00D748");
    EXPECT_TRUE(panel_->visibleBox()->isChecked());

    test::TypeInto(panel_->opacitySlider(), QStringLiteral("37"));
    EXPECT_FLOAT_EQ(LayerNamed("<b>Base</b>")->Opacity, 0.37f);
    test::TypeInto(panel_->fillSlider(), QStringLiteral("150"));
    EXPECT_FLOAT_EQ(LayerNamed("<b>Base</b>")->FillOpacity, 1.0f) << "the slider stops at 100 %";

    QComboBox* modes = panel_->blendModeBox();
    ASSERT_EQ(modes->count(), 28);
    EXPECT_EQ(modes->itemText(0), "Normal");
    EXPECT_EQ(modes->itemText(27), "Pass Through");
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it to start the edit.
    modes->setCurrentIndex(modes->findText(QStringLiteral("Color Burn")));
    emit modes->activated(modes->currentIndex());
    EXPECT_EQ(LayerNamed("<b>Base</b>")->BlendMode, BlendMode::ColorBurn);
    // The names follow the language and the layer's mode stays chosen.
    test::ScopedLanguage language("de");
    EXPECT_EQ(modes->currentText(), "Farbig nachbelichten");
    EXPECT_EQ(modes->itemText(27), "Hindurchwirken");
    language.Switch("en");
    EXPECT_EQ(modes->currentText(), "Color Burn");
    // Pass-through has no meaning for a pixel layer, so it is refused there.
    modes->setCurrentIndex(27);
    emit modes->activated(27);
    // The refused mode ends in Normal, not in the Color Burn the layer had before.
    EXPECT_EQ(LayerNamed("<b>Base</b>")->BlendMode, BlendMode::Normal);
    EXPECT_EQ(modes->currentText(), "Normal");

    panel_->visibleBox()->click();
    EXPECT_FALSE(LayerNamed("<b>Base</b>")->Visible);
}

TEST_F(PropertiesPanelTest, EveryCaptionFollowsTheLanguage) {
    Open();
    test::ScopedLanguage shown("en");
    for (const char* language : {"tr", "es", "de", "fr", "it", "en"}) {
        shown.Switch(language);
        EXPECT_EQ(panel_->opacitySlider()->label(), Binding::Localised("Ui.Opacity")) << language;
        EXPECT_EQ(panel_->fillSlider()->label(), Binding::Localised("Ui.Fill")) << language;
        EXPECT_EQ(panel_->visibleBox()->text(), Binding::Localised("Ui.Visible")) << language;
    }
    shown.Switch("de");
    // The loop compares one lookup with another; these literal words tie the captions to actual
    // German text.
    EXPECT_EQ(panel_->opacitySlider()->label(), "Deckkraft");
    EXPECT_EQ(panel_->fillSlider()->label(), QString::fromUtf8("F\u00FCllung"));
}

TEST_F(PropertiesPanelTest, HidingAGroupHidesWhatItHolds) {
    Open();
    Doc().Layers.front()->Name = "A";
    const uint64_t group = MutableEngine(engine_).LayerList().AddGroup("G");
    // ReparentLayer works on ids, so the layer's id is first found by its name.
    for (const auto& info : engine_->Layers())
        if (info.Name == "A") MutableEngine(engine_).LayerList().ReparentLayer(info.Id, true, group);
    engine_->NotifyDocumentChanged();
    SelectRow("G");
    ASSERT_EQ(panel_->layerName()->text(), "G");
    panel_->visibleBox()->click();
    EXPECT_FALSE(LayerNamed("G")->Visible);
    // Hiding the group also clears the child's own Visible flag, which is why A's box is unchecked
    // when A is selected by itself below.
    EXPECT_FALSE(LayerNamed("A")->Visible);
    // The same index 27 that a pixel layer refuses is kept by a group.
    panel_->blendModeBox()->setCurrentIndex(27);
    emit panel_->blendModeBox()->activated(27);
    EXPECT_EQ(LayerNamed("G")->BlendMode, BlendMode::PassThrough);

    SelectRow("A");
    EXPECT_EQ(panel_->layerName()->text(), "A") << "the block follows the selection";
    EXPECT_FALSE(panel_->visibleBox()->isChecked());
}

}  // namespace
}  // namespace zamo
