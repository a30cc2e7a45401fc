#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/AppTestEnvironment.h"
#include "app/MenuDialogTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/layerstyle/LayerStylePanel.h"
#include "app/main/MainWindow.h"
#include "app/panels/LayersPanel.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/widgets/AngleDial.h"
#include "app/widgets/ValueSlider.h"
#include "engine/Engine.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/EditorLanguage.h"
#include "shell/main/MainViewModel.h"

namespace zamo {
namespace {

const bool homeIsSet = !test::AppTestHome().empty();

// The real window over a 40 x 30 document whose one layer holds a blue
// square; the layer style dialog is opened from Layer > Blending Options.
class LayerStyleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        runtime_->Window()->show();
        tab_ = test::OpenEmptyTab(*runtime_, 40, 30);
        Layer& layer = *Doc().Layers.front();
        for (int y = 8; y < 22; ++y)
            for (int x = 10; x < 28; ++x) layer.SetPixel(x, y, Rgba{30, 120, 200, 255});
        layer.MarkContentChanged();
        Service().NotifyDocumentChanged();
        Service().RefreshComposite();
        QApplication::processEvents();
        layers_ = runtime_->Window()->findChild<LayersPanel*>();
    }
    void TearDown() override {
        if (LayerStylePanel* dialog = OpenDialog()) dialog->window()->close();
        QApplication::processEvents();
        tab_.reset();
        runtime_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The dialog's panel; the window's docked panel is another.
    static LayerStylePanel* OpenDialog() {
        QCoreApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(top) && top->isVisible())
                if (auto* panel = top->findChild<LayerStylePanel*>()) return panel;
        return nullptr;
    }
    void Trigger(const char* command) { TriggerCommand(runtime_->Window(), command); }
    LayerStylePanel* OpenFromMenu() {
        Trigger("OpenLayerStyleModalCommand");
        return OpenDialog();
    }
    template <typename T>
    static T* Find(QWidget* panel, const QString& name) {
        auto* found = panel->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Whether the layers panel's row of the bottom layer shows its effects badge.
    bool ShowsBadge() {
        QApplication::processEvents();
        for (const auto& row : layers_->rowWidgets())
            if (row && row->row()->Id() == Doc().Layers.front()->Id)
                if (auto* badge = row->findChild<QWidget*>(QStringLiteral("LayerEffectsBadge")))
                    return badge->isVisible();
        ADD_FAILURE() << "no badge";
        return false;
    }
    // The editor's own window, opened by a double click on the layer's row
    // (away from its name).
    LayerStylePanel* OpenFloatingFromRow(uint64_t layerId) {
        for (const auto& row : layers_->rowWidgets())
            if (row && row->row()->Id() == layerId) {
                // A bare spot of the row: its buttons take clicks of their own.
                QPoint spot(row->width() - 2, 4);
                while (spot.x() > 0 && row->childAt(spot)) spot.rx() -= 2;
                QTest::mouseDClick(row, Qt::LeftButton, Qt::NoModifier, spot);
            }
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != runtime_->Window() && !qobject_cast<QDialog*>(top))
                if (auto* panel = top->findChild<LayerStylePanel*>()) return panel;
        return nullptr;
    }
    EngineService& Service() { return *tab_->Engine(); }
    zamo::Engine& Core() { return MutableEngine(tab_->Engine()); }
    Document& Doc() { return Core().MutableDocument(); }
    std::vector<uint8_t> Canvas() { return Core().Rendering().GetCompositePixels(); }

    test::NoSplash noSplash_;
    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<DocumentViewModel> tab_;
    LayersPanel* layers_ = nullptr;
};

// The blend-if ranges and the global light change the document while the
// dialog is open; OK's one step takes them back with the effects, and redo
// brings all of it again.
TEST_F(LayerStyleWindowTest, UndoOfOkTakesBackTheBlendIfAndTheGlobalLightWithTheEffects) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    const std::vector<uint8_t> plain = Canvas();
    const int32_t entries = Service().HistoryLen();
    LayerStylePanel* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    Find<QCheckBox>(dialog, QStringLiteral("EffectCheck.DropShadow"))->click();
    Find<QCheckBox>(dialog, QStringLiteral("DropShadow.UseGlobalLight"))->click();
    const std::vector<uint8_t> shadowed = Canvas();
    emit Find<AngleDial>(dialog, QStringLiteral("GlobalLightDial"))->valueChanged(300);
    const std::vector<uint8_t> relit = Canvas();
    EXPECT_NE(relit, shadowed) << "the shadow follows the light";
    emit Find<ValueSlider>(dialog, QStringLiteral("BlendIf.ThisLayer.BlackFade"))->valueChanged(150);
    emit Find<ValueSlider>(dialog, QStringLiteral("BlendIf.ThisLayer.BlackEnd"))->valueChanged(160);
    const std::vector<uint8_t> styled = Canvas();
    EXPECT_NE(styled, relit) << "the square's blue is darker than the ranges let through";
    Find<QPushButton>(dialog, QStringLiteral("LayerStyleOk"))->click();
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_EQ(Service().HistoryLen(), entries + 1);
    const std::optional<BlendIfRanges> ranges = Doc().Layers.front()->BlendIf;
    ASSERT_TRUE(ranges);
    EXPECT_TRUE(ShowsBadge());

    Trigger("UndoCommand");
    EXPECT_FALSE(ShowsBadge());
    EXPECT_TRUE(Doc().Layers.front()->Effects.empty());
    EXPECT_FALSE(Doc().Layers.front()->BlendIf);
    EXPECT_FLOAT_EQ(Doc().GlobalLightAngle(), 120);
    EXPECT_EQ(Canvas(), plain);

    Trigger("RedoCommand");
    EXPECT_TRUE(ShowsBadge());
    EXPECT_EQ(Doc().Layers.front()->Effects.size(), 1u);
    EXPECT_EQ(Doc().Layers.front()->BlendIf, ranges);
    EXPECT_FLOAT_EQ(Doc().GlobalLightAngle(), 300);
    EXPECT_EQ(Canvas(), styled);

    // The dialog opened again shows what the layer holds.
    dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    EXPECT_DOUBLE_EQ(Find<AngleDial>(dialog, QStringLiteral("GlobalLightDial"))->value(), 300);
    EXPECT_DOUBLE_EQ(Find<ValueSlider>(dialog, QStringLiteral("BlendIf.ThisLayer.BlackEnd"))->value(), 160);
    Find<QPushButton>(dialog, QStringLiteral("LayerStyleCancel"))->click();
    EXPECT_EQ(Service().HistoryLen(), entries + 1);
    EXPECT_EQ(Canvas(), styled);
}

// A duplicate carries the effects of its original; switching them off on
// one of the two leaves the other's as they were.
TEST_F(LayerStyleWindowTest, SwitchingOffTheEffectsOfADuplicateLeavesTheOriginalsOn) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    const std::vector<uint8_t> plain = Canvas();
    LayerStylePanel* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    Find<QCheckBox>(dialog, QStringLiteral("EffectCheck.DropShadow"))->click();
    Find<QPushButton>(dialog, QStringLiteral("LayerStyleOk"))->click();
    const std::vector<uint8_t> shadowed = Canvas();
    Trigger("DuplicateLayerCommand");
    ASSERT_EQ(Doc().Layers.size(), 2u);
    auto* toggle = layers_->findChild<QToolButton*>(QStringLiteral("ToggleLayerEffectsButton"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_EQ(Service().ActiveLayerId(), Doc().Layers.back()->Id) << "the copy is active";

    toggle->click();
    QApplication::processEvents();
    EXPECT_FALSE(Doc().Layers.back()->Effects.front()->Enabled());
    EXPECT_TRUE(Doc().Layers.front()->Effects.front()->Enabled());
    EXPECT_NE(Canvas(), plain) << "the original's shadow shows beside the plain copy";

    // The original, chosen in the panel, switches its own.
    for (const auto& row : layers_->rowWidgets())
        if (row && row->row()->Id() == Doc().Layers.front()->Id)
            QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() - 6, 8));
    QApplication::processEvents();
    ASSERT_EQ(Service().ActiveLayerId(), Doc().Layers.front()->Id);
    toggle->click();
    QApplication::processEvents();
    EXPECT_FALSE(Doc().Layers.front()->Effects.front()->Enabled());
    EXPECT_FALSE(Doc().Layers.back()->Effects.front()->Enabled());
    EXPECT_EQ(Canvas(), plain);
    toggle->click();
    QApplication::processEvents();
    EXPECT_TRUE(Doc().Layers.front()->Effects.front()->Enabled());
    EXPECT_FALSE(Doc().Layers.back()->Effects.front()->Enabled());
    EXPECT_EQ(Canvas(), shadowed) << "one shadow, under the copy that covers its own square";
}

// A locked layer, whole or in all three aspects, refuses the style: OK
// leaves the dialog open with the refusal instead of closing over what it
// previewed, and Cancel puts the canvas back.
TEST_F(LayerStyleWindowTest, OkOnALockedLayerStaysOpenWithTheRefusalAndCancelPutsTheCanvasBack) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    const std::vector<uint8_t> plain = Canvas();
    const std::vector<std::vector<const char*>> locks{{"LockAll"}, {"LockTransparency", "LockPaint", "LockPosition"}};
    for (const auto& buttons : locks) {
        SCOPED_TRACE(buttons.front());
        for (const char* name : buttons) Find<QToolButton>(layers_, QString::fromLatin1(name))->click();
        QApplication::processEvents();
        ASSERT_TRUE(Service().IsLayerLocked(Doc().Layers.front()->Id));
        const int32_t entries = Service().HistoryLen();
        LayerStylePanel* dialog = OpenFromMenu();
        ASSERT_NE(dialog, nullptr);
        Find<QCheckBox>(dialog, QStringLiteral("EffectCheck.DropShadow"))->click();
        Find<QPushButton>(dialog, QStringLiteral("LayerStyleOk"))->click();
        ASSERT_EQ(OpenDialog(), dialog);
        EXPECT_EQ(Find<QLabel>(dialog, QStringLiteral("LayerStyleStatus"))->text(),
                  QStringLiteral("Layer is locked; style not applied."));
        EXPECT_EQ(Service().HistoryLen(), entries);
        EXPECT_TRUE(Doc().Layers.front()->Effects.empty() || Service().HasPendingLayerEffectsPreview());

        Find<QPushButton>(dialog, QStringLiteral("LayerStyleCancel"))->click();
        EXPECT_EQ(OpenDialog(), nullptr);
        EXPECT_FALSE(Service().HasPendingLayerEffectsPreview());
        EXPECT_TRUE(Doc().Layers.front()->Effects.empty());
        EXPECT_EQ(Canvas(), plain);
        EXPECT_EQ(Service().HistoryLen(), entries);
        for (const char* name : buttons) Find<QToolButton>(layers_, QString::fromLatin1(name))->click();
        QApplication::processEvents();
        ASSERT_FALSE(Service().IsLayerLocked(Doc().Layers.front()->Id));
    }
}

// Layer > Copy Layer Style takes the selected layer's effects, Paste Layer
// Style gives another layer its own copy of them and Clear Layer Style
// takes them off, each one step; the menu says what it did or why not.
TEST_F(LayerStyleWindowTest, CopyPasteAndClearLayerStyleFromTheLayerMenu) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    QAction* paste = CommandAction(runtime_->Window(), "PasteLayerStyleCommand");
    ASSERT_NE(paste, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(paste->isEnabled()) << "nothing copied yet";
    const uint64_t bottom = Doc().Layers.front()->Id;
    auto status = [&] { return runtime_->ViewModel().StatusMessage(); };
    Trigger("CopyLayerStyleCommand");
    EXPECT_EQ(status(), "The layer has no layer style to copy.");

    LayerStylePanel* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    Find<QCheckBox>(dialog, QStringLiteral("EffectCheck.DropShadow"))->click();
    Find<QPushButton>(dialog, QStringLiteral("LayerStyleOk"))->click();
    Trigger("CopyLayerStyleCommand");
    EXPECT_EQ(status(), "Layer style copied.");
    EXPECT_TRUE(paste->isEnabled());

    Trigger("NewLayerCommand");
    ASSERT_EQ(Doc().Layers.size(), 2u);
    const uint64_t top = Doc().Layers.back()->Id;
    ASSERT_EQ(Service().ActiveLayerId(), top);
    const int32_t entries = Service().HistoryLen();
    Trigger("PasteLayerStyleCommand");
    EXPECT_EQ(status(), "Layer style pasted.");
    EXPECT_EQ(Service().HistoryLen(), entries + 1);
    const auto& pasted = Doc().GetLayerById(top)->Effects;
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted.front()->Kind(), Doc().GetLayerById(bottom)->Effects.front()->Kind());
    EXPECT_NE(pasted.front(), Doc().GetLayerById(bottom)->Effects.front()) << "effects of its own";
    Trigger("UndoCommand");
    EXPECT_TRUE(Doc().GetLayerById(top)->Effects.empty());
    EXPECT_EQ(Doc().GetLayerById(bottom)->Effects.size(), 1u);

    // Cleared on the bottom layer, in one step; a second clear says there is none.
    for (const auto& row : layers_->rowWidgets())
        if (row && row->row()->Id() == bottom)
            QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() - 6, 8));
    QApplication::processEvents();
    ASSERT_EQ(Service().ActiveLayerId(), bottom);
    const std::vector<uint8_t> styled = Canvas();
    Trigger("ClearLayerStyleCommand");
    EXPECT_EQ(status(), "Layer style cleared.");
    EXPECT_TRUE(Doc().GetLayerById(bottom)->Effects.empty());
    EXPECT_NE(Canvas(), styled);
    Trigger("ClearLayerStyleCommand");
    EXPECT_EQ(status(), "The layer has no layer style to clear.");
    Trigger("UndoCommand");
    EXPECT_EQ(Doc().GetLayerById(bottom)->Effects.size(), 1u);
    EXPECT_EQ(Canvas(), styled);

    // A locked layer keeps its style, and says so.
    Doc().GetLayerByIdMut(bottom)->Locked = true;
    Trigger("ClearLayerStyleCommand");
    EXPECT_EQ(status(), "Layer is locked; style not applied.");
    EXPECT_EQ(Doc().GetLayerById(bottom)->Effects.size(), 1u);
}

// The editor's window stays open while the layer stack changes. A new layer
// above the edited one, or the edited one deleted, keeps the row chosen in
// the layers panel but chooses another layer: the editor moves to it as it
// does when another row is clicked, taking back what it showed on the
// first, and OK styles the layer now chosen, not the one before.
TEST_F(LayerStyleWindowTest, TheEditorMovesToTheLayerAStackEditChoosesAndLeavesNothingOnTheFirst) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    const uint64_t square = Doc().Layers.front()->Id;
    const struct {
        const char* Name;
        std::vector<const char*> Before;  // the square's layer stays on top
        const char* StackEdit;
    } cases[] = {
        {"new layer above", {}, "NewLayerCommand"},
        {"edited layer deleted", {"NewLayerCommand", "MoveLayerDownCommand"}, "DeleteLayerCommand"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* command : c.Before) Trigger(command);
        ASSERT_EQ(Doc().Layers.back()->Id, square);
        const std::vector<uint8_t> plain = Canvas();
        LayerStylePanel* editor = OpenFloatingFromRow(square);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(Service().ActiveLayerId(), square);
        Find<QCheckBox>(editor, QStringLiteral("EffectCheck.DropShadow"))->click();
        emit Find<ValueSlider>(editor, QStringLiteral("BlendIf.ThisLayer.BlackFade"))->valueChanged(150);
        emit Find<ValueSlider>(editor, QStringLiteral("BlendIf.ThisLayer.BlackEnd"))->valueChanged(160);
        emit Find<AngleDial>(editor, QStringLiteral("GlobalLightDial"))->valueChanged(300);
        ASSERT_NE(Canvas(), plain);

        Trigger(c.StackEdit);
        const uint64_t chosen = Service().ActiveLayerId();
        ASSERT_NE(chosen, square);
        EXPECT_FALSE(Service().HasPendingLayerEffectsPreview());
        if (const Layer* first = Doc().GetLayerById(square)) {
            EXPECT_TRUE(first->Effects.empty()) << "the preview left on the first layer";
            EXPECT_FALSE(first->BlendIf) << "its blend-if ranges, which no step holds";
        }
        EXPECT_FLOAT_EQ(Doc().GlobalLightAngle(), 120);

        const int32_t entries = Service().HistoryLen();
        Find<QPushButton>(editor, QStringLiteral("LayerStyleOk"))->click();
        EXPECT_EQ(Service().HistoryLen(), entries + 1);
        EXPECT_TRUE(Doc().GetLayerById(chosen)->Effects.empty()) << "the chosen layer had no style";
        if (const Layer* first = Doc().GetLayerById(square)) EXPECT_TRUE(first->Effects.empty());
        EXPECT_FALSE(Service().HasPendingLayerEffectsPreview());
        // Back to the square alone for the next case.
        while (Doc().Layers.size() > 1) Trigger("UndoCommand");
    }
}

// The layers panel lists a layer's effects by name in the interface's
// language, and names them anew when the language changes.
TEST_F(LayerStyleWindowTest, TheLayersPanelNamesTheEffectsInTheInterfaceLanguage) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    LayerStylePanel* dialog = OpenFromMenu();
    ASSERT_NE(dialog, nullptr);
    Find<QCheckBox>(dialog, QStringLiteral("EffectCheck.DropShadow"))->click();
    Find<QCheckBox>(dialog, QStringLiteral("EffectCheck.BevelEmboss"))->click();
    Find<QPushButton>(dialog, QStringLiteral("LayerStyleOk"))->click();
    QApplication::processEvents();
    const auto shown = [&] {
        QApplication::processEvents();
        QStringList names;
        for (auto* label : layers_->findChildren<QLabel*>(QStringLiteral("LayerEffectLabel")))
            if (label->isVisibleTo(layers_)) names << label->text();
        return names;
    };
    for (auto* disclosure : layers_->findChildren<QToolButton*>(QStringLiteral("LayerEffectsDisclosure")))
        if (disclosure->isVisible()) QTest::mouseClick(disclosure, Qt::LeftButton);
    ASSERT_EQ(shown(), (QStringList{"Drop Shadow", "Bevel & Emboss"}));

    const struct {
        const char* Language;
        QStringList Names;
    } cases[] = {
        {"de", {"Schlagschatten", "Abgeflachte Kante und Relief"}},
        {"fr", {"Ombre portée", "Biseautage et estampage"}},
        {"es", {"Sombra paralela", "Bisel y relieve"}},
        {"it", {"Ombra esterna", "Smusso ed effetto rilievo"}},
        {"tr", {"Alt Gölge", "Eğim ve Kabartma"}},
        {"en", {"Drop Shadow", "Bevel & Emboss"}},
    };
    EditorLanguage& language = runtime_->ViewModel().Features().Language();
    // English comes back whatever fails.
    const std::unique_ptr<EditorLanguage, void (*)(EditorLanguage*)> restore(
        &language, [](EditorLanguage* l) { l->SetCurrentLanguage("en"); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        language.SetCurrentLanguage(c.Language);
        EXPECT_EQ(shown(), c.Names);
    }
}

// A layer deleted while the editor previews a style on it comes back with
// undo as the history holds it: without the style that was never applied,
// which no step could take away.
TEST_F(LayerStyleWindowTest, UndoOfDeletingALayerUnderEditBringsItBackWithoutThePreview) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    const uint64_t square = Doc().Layers.front()->Id;
    Trigger("NewLayerCommand");
    Trigger("MoveLayerDownCommand");
    ASSERT_EQ(Doc().Layers.back()->Id, square);
    const std::vector<uint8_t> plain = Canvas();
    LayerStylePanel* editor = OpenFloatingFromRow(square);
    ASSERT_NE(editor, nullptr);
    Find<QCheckBox>(editor, QStringLiteral("EffectCheck.DropShadow"))->click();
    ASSERT_NE(Canvas(), plain);
    const int32_t entries = Service().HistoryLen();

    Trigger("DeleteLayerCommand");
    ASSERT_EQ(Doc().GetLayerById(square), nullptr);
    EXPECT_EQ(Service().HistoryLen(), entries + 1);
    EXPECT_FALSE(Service().HasPendingLayerEffectsPreview());
    Trigger("UndoCommand");
    ASSERT_NE(Doc().GetLayerById(square), nullptr);
    EXPECT_TRUE(Doc().GetLayerById(square)->Effects.empty());
    EXPECT_EQ(Canvas(), plain);
    Trigger("RedoCommand");
    Trigger("UndoCommand");
    EXPECT_TRUE(Doc().GetLayerById(square)->Effects.empty());
    EXPECT_EQ(Canvas(), plain);
}

}  // namespace
}  // namespace zamo
