/*
 * Opens the layer style dialog from the layers panel's button, works its controls and compares the
 * engine's effects, pixels and history with what is expected. The fixture ties a view model, a
 * dialog host and a painted document together, and each test reaches the dialog's panel by
 * clicking that button. One test edits the effect kinds in turn and replays the same values on a
 * second engine, whose composite must match. The other follows a single layer through OK, Cancel
 * and Escape, using the committed effects and pixels as the baseline.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/EditorDialog.h"
#include "app/EditorHosts.h"
#include "app/QtTestApplication.h"
#include "app/dialogs/PerformanceCalibrationDialog.h"
#include "app/panels/LayerStylePanel.h"
#include "app/panels/LayersPanel.h"
#include "app/widgets/AngleDial.h"
#include "app/widgets/ValueSlider.h"
#include "engine/Engine.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/layerstyle/LayerEffectsMatch.h"
#include "shell/layerstyle/LayerStyleSections.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// Dialogs are shown in the window of Owner, so Owner has to be visible before the first one opens;
// SetUp shows it for that reason.
class WindowDialogHost final : public IEditorDialogHost {
public:
    QWidget Owner;
    void ShowDialogAsync(EditorDialog* dialog) override { ShowInWindow(&Owner, dialog); }
};

using test::SameEffects;

// The layer style dialog opened from the layers panel's button, driven as
// a user drives it; the checks read the engine's document.
class LayerStyleDialogTest : public test::ToolsViewModelTest {
protected:
    // The application comes first because no widget can exist without it. The square is painted
    // before the view model hears of the document and before the layers panel is built over it.
    void SetUp() override {
        QtTestApplication::Ensure();
        host_ = std::make_unique<WindowDialogHost>();
        host_->Owner.show();
        vm_ = MakeViewModel();
        dialogs_ = std::make_unique<QtApplicationDialogs>(*vm_, *host_, nullptr);
        engine_ = OpenDocument(*vm_, 40, 30);
        PaintSquare(*engine_);
        vm_->OnActiveDocumentChanged();
        layers_.reset(CreateLayersPanel(vm_->LayersFeature(), *vm_, nullptr));
        layers_->show();
    }
    void TearDown() override {
        // A dialog still open ends as a user would end it.
        if (LayerStylePanel* panel = OpenPanel()) panel->window()->close();
        // processEvents does not carry out deferred deletions when called outside an event loop,
        // so the posted DeferredDelete events are sent separately after it.
        QCoreApplication::processEvents();
        // The closed dialog's panel goes before the editor it shows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The panel and the dialogs go while the view model and host they were built from are
        // still alive.
        layers_.reset();
        dialogs_.reset();
        QCoreApplication::processEvents();
    }
    // The 40 x 30 document's layer holds an opaque square.
    static void PaintSquare(EngineService& service) {
        Document& doc = MutableEngine(service).MutableDocument();
        // The square spans x 10 to 27 and y 8 to 21, 18 by 14 pixels, which leaves at least 8
        // clear pixels on each side for effects that draw outside the edge.
        for (int y = 8; y < 22; ++y)
            for (int x = 10; x < 28; ++x) doc.Layers.front()->SetPixel(x, y, Rgba{30, 120, 200, 255});
        // The pixels were written straight into the document, so the change is marked and the
        // composite refreshed by hand.
        doc.MarkStructuralChange();
        service.RefreshComposite();
    }
    static LayerStylePanel* OpenPanel() {
        // Pending events run first, so a dialog just opened or closed is seen in its new state. A
        // closed dialog can remain among the top-level widgets until it is deleted, hence the
        // visibility test; null means none is open.
        QCoreApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* panel = top->findChild<LayerStylePanel*>(); panel && top->isVisible()) return panel;
        return nullptr;
    }
    LayerStylePanel* OpenFromLayersPanel() {
        auto* button = layers_->findChild<QToolButton*>(QStringLiteral("LayerStyleButton"));
        // ASSERT macros need a void function, so a missing button is recorded with EXPECT and then
        // answered with null, which the tests assert on.
        EXPECT_NE(button, nullptr);
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return OpenPanel();
    }
    template <typename T>
    static T* Find(QWidget* panel, const QString& name) {
        auto* found = panel->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    uint64_t LayerId() const { return engine_->Engine().GetDocument().Layers.front()->Id; }
    Engine::EffectStack OnLayer() const { return engine_->Engine().GetLayerEffects(LayerId()); }
    // Returns a copy, so pixels saved by a test do not change with later edits.
    std::vector<uint8_t> Shown() const { return *engine_->CompositeBytes(); }

    // Members are destroyed in reverse order, so the host and view model outlast the dialogs that
    // refer to them.
    std::unique_ptr<WindowDialogHost> host_;
    std::unique_ptr<MainViewModel> vm_;
    std::unique_ptr<QtApplicationDialogs> dialogs_;
    std::shared_ptr<EngineService> engine_;
    std::unique_ptr<QWidget> layers_;
};

// A value a user can set on the row's control, away from the current one.
double Moved(const StyleRow& row, double current) {
    switch (row.Kind) {
        case StyleRowKind::Check: return current == 0 ? 1 : 0;
        case StyleRowKind::Contour:
        case StyleRowKind::Pattern: return current;
        case StyleRowKind::Choice: {
            // With three names the last index is 2: a current 2 gives 0, anything else gives 2.
            // With a single name the result is 0 whatever the current value.
            const double last = LayerStyleChoiceNames(row.Field).size() - 1.0;
            return current == last ? 0 : last;
        }
        case StyleRowKind::BlendMode: return current == 2 ? 1 : 2;
        case StyleRowKind::Angle: return current == 200 ? 30 : 200;
        case StyleRowKind::Slider: {
            const double scale = row.Fraction ? 100 : 1;
            // The midpoint is rounded to a quarter of a shown unit: a plain range of 0.1 to 10.5
            // has its middle at 5.3, which becomes 5.25. A fraction is scaled to percent for the
            // rounding and back again.
            const double mid = std::round((row.Min + row.Max) / 2 * scale * 4) / 4 / scale;
            return current == mid ? row.Max : mid;
        }
    }
    return current;
}

// Each kind's section, through its own controls: the canvas shows what the
// effect renderer draws for the same values in a document of its own.
TEST_F(LayerStyleDialogTest, EachKindsSectionEditsTheCanvasAsTheRendererDrawsIt) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    // The same document outside the editor, for the renderer's own answer.
    EngineService reference(ui_, 40, 30);
    PaintSquare(reference);
    LayerStyleViewModel& style = vm_->LayerStyleFeature();
    for (const std::string& kind : LayerStyleViewModel::LayerEffectKinds()) {
        SCOPED_TRACE(kind);
        const QString k = QString::fromStdString(kind);
        Find<QCheckBox>(panel, "EffectCheck." + k)->click();
        // The later reads and writes go through the selected effect, so the loop cannot usefully
        // go on if the click selected another section.
        ASSERT_EQ(style.SelectedSectionKind(), kind);
        EXPECT_TRUE(Find<QWidget>(panel, "Section." + k)->isVisible());
        EXPECT_FALSE(Find<QWidget>(panel, QStringLiteral("Section.Standard"))->isVisible());
        // Starts from the kind's defaults and receives the same values as the controls, so a
        // control that writes a wrong or extra field shows up as a pixel difference.
        auto expected = LayerStyleViewModel::CreateDefaultLayerEffect(kind);
        for (const StyleRow& row : LayerStyleSectionRows(kind)) {
            const QString name = k + "." + QString::fromUtf8(row.Field.data(), row.Field.size());
            SCOPED_TRACE(name.toStdString());
            // The condition is read when the row's turn comes, so a check toggled earlier in this
            // loop decides whether the rows depending on it are edited.
            if (!row.VisibleWhen.empty() && style.SelectedEffectField(row.VisibleWhen) == 0) continue;
            // Pictures edit nothing.
            if (row.Kind == StyleRowKind::Contour || row.Kind == StyleRowKind::Pattern) continue;
            const double value = Moved(row, style.SelectedEffectField(row.Field));
            switch (row.Kind) {
                case StyleRowKind::Check: Find<QCheckBox>(panel, name)->click(); break;
                case StyleRowKind::Choice:
                case StyleRowKind::BlendMode:
                    Find<QComboBox>(panel, name)->setCurrentIndex(static_cast<int>(value));
                    break;
                case StyleRowKind::Angle: emit Find<AngleDial>(panel, name)->valueChanged(value); break;
                case StyleRowKind::Slider:
                    // The slider speaks in shown units: a fraction of 0.5 is sent as 50, while the
                    // field must read back 0.5.
                    emit Find<ValueSlider>(panel, name)->valueChanged(value * (row.Fraction ? 100 : 1));
                    break;
                case StyleRowKind::Contour:
                case StyleRowKind::Pattern: break;
            }
            // A list of one name offers no other value to move to, so its read-back is not
            // checked.
            if (LayerStyleChoiceNames(row.Field).size() != 1) {
                EXPECT_DOUBLE_EQ(style.SelectedEffectField(row.Field), value);
            }
            WriteEffectField(*expected, row.Field, value);
        }
        // The box is looked up with findChild rather than Find because a kind without one is not a
        // failure.
        if (kind != "BevelEmboss") {
            // The hex box takes the colour as typed.
            if (auto* hex = panel->findChild<QLineEdit*>(k + ".Color.Hex")) {
                hex->clear();
                QTest::keyClicks(hex, QStringLiteral("#C83214"));
                expected->SetColor(Rgba{0xC8, 0x32, 0x14, 255});
                // A gradient overlay with no gradient yet is expected to draw a typed colour as a
                // gradient whose stops all have that colour.
                if (kind == "GradientOverlay" && !expected->Gradient()) {
                    auto flat = std::make_shared<GradientDef>(GradientDef::BlackToWhite());
                    for (auto& stop : flat->ColorStops) stop.Color = expected->Color();
                    expected->SetGradient(flat);
                }
            }
        }
        ASSERT_TRUE(SameEffects(OnLayer(), {style.SelectedLayerStyleEffect()}));
        // The gradient objects differ by identity: compare what they draw.
        if (const auto& g = style.SelectedLayerStyleEffect()->Gradient())
            expected->SetGradient(std::make_shared<GradientDef>(*g));
        // The reference is not cleared between kinds, so this relies on the commit replacing the
        // effect left by the previous one.
        reference.Apply([&](Engine& e) { e.CommitLayerEffects(e.GetDocument().Layers.front()->Id, {expected}); });
        EXPECT_EQ(MutableEngine(engine_).GetCompositePixels(), MutableEngine(reference).GetCompositePixels());
        EXPECT_EQ(Shown(), MutableEngine(engine_).GetCompositePixels());
        // The next kind starts from a draft of its own.
        Find<QToolButton>(panel, "EffectAddRemove." + k)->click();
        EXPECT_TRUE(style.LayerStyleEffects().empty());
    }
}

TEST_F(LayerStyleDialogTest, OkRecordsOneStepAndCancelPutsBackTheExactStyles) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Find<QWidget>(panel, QStringLiteral("LayerStyleEmptyState"))->isVisible());
    Find<QPushButton>(panel, QStringLiteral("Preset.glass"))->click();
    EXPECT_EQ(Find<QLabel>(panel, QStringLiteral("LayerStyleEffectHeader"))->text(),
              QString::fromStdString(I18nService::Instance().GetString("Ui.LayerEffectKinds.BevelEmboss")));
    // Counted with the preset already applied in the dialog, so the one extra step below is the
    // one OK records.
    const int entries = engine_->HistoryLen();
    Find<QPushButton>(panel, QStringLiteral("LayerStyleOk"))->click();
    EXPECT_EQ(OpenPanel(), nullptr) << "OK closes the dialog";
    EXPECT_EQ(engine_->HistoryLen(), entries + 1);
    const auto committed = OnLayer();
    ASSERT_EQ(committed.size(), 3u);
    const auto committedPixels = Shown();

    // Cancel after edits of every kind of value leaves the styles as they were.
    panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    emit Find<ValueSlider>(panel, QStringLiteral("BevelEmboss.Depth"))->valueChanged(700);
    Find<QCheckBox>(panel, QStringLiteral("EffectCheck.DropShadow"))->click();
    emit Find<ValueSlider>(panel, QStringLiteral("BlendIf.ThisLayer.BlackFade"))->valueChanged(90);
    // Without a visible change here, the comparison after Cancel would prove nothing.
    EXPECT_NE(Shown(), committedPixels);
    Find<QPushButton>(panel, QStringLiteral("LayerStyleCancel"))->click();
    EXPECT_EQ(OpenPanel(), nullptr);
    EXPECT_TRUE(SameEffects(OnLayer(), committed));
    // Blend If is kept on the layer apart from its effects, so comparing the effects alone would
    // miss a leftover.
    EXPECT_FALSE(engine_->Engine().GetDocument().Layers.front()->BlendIf);
    EXPECT_EQ(Shown(), committedPixels);
    EXPECT_EQ(engine_->HistoryLen(), entries + 1);

    // Escape is a cancel too, and only one.
    panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    Find<QCheckBox>(panel, QStringLiteral("EffectCheck.Stroke"))->click();
    QTest::keyClick(panel->window(), Qt::Key_Escape);
    EXPECT_EQ(OpenPanel(), nullptr);
    EXPECT_TRUE(SameEffects(OnLayer(), committed));
    EXPECT_EQ(vm_->LayerStyleFeature().LayerStyleStatus(), "Layer style changes cancelled.");
}

}  // namespace
}  // namespace zamo
