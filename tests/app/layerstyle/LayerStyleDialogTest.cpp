/*
 * Drives the layer style dialog through its real Qt widgets and checks each result against the
 * engine's document, composite pixels and history length. The fixture builds a view model, a
 * dialog host and a layers panel around one small painted document, and the tests click the
 * panel's button to open the dialog. Edits travel from a control to the style view model and on to
 * the layer as a preview, which OK turns into a history step and Cancel takes back. Widgets are
 * found by object name, so the names in the strings must match those the panel assigns. Several
 * checks compare English texts and therefore depend on the interface language that is set when
 * they run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/QtTestApplication.h"
#include "app/brush/PerformanceCalibrationDialog.h"
#include "app/layerstyle/LayerStylePanel.h"
#include "app/layerstyle/LayerStylePanelParts.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/panels/LayersPanel.h"
#include "app/startup/QtApplicationDialogs.h"
#include "app/widgets/AngleDial.h"
#include "app/widgets/ValueSlider.h"
#include "document/ContourCurve.h"
#include "document/EffectPixelSource.h"
#include "engine/Engine.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/layerstyle/LayerEffectsMatch.h"
#include "shell/layerstyle/LayerStyleSections.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// Shows dialogs in a window over Owner without blocking, so a test can go on clicking while one is
// open. QtApplicationDialogs is handed a reference to this host, so the host has to live longer;
// the fixture declares it first and resets dialogs_ in TearDown.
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
    // The order matters: the application must exist before any QWidget, and the host and view
    // model before the dialogs object that is given both. The document is opened and painted
    // before the layers panel is created, so the panel starts with a layer to show.
    void SetUp() override {
        QtTestApplication::Ensure();
        host_ = std::make_unique<WindowDialogHost>();
        host_->Owner.show();
        vm_ = MakeViewModel();
        dialogs_ = std::make_unique<QtApplicationDialogs>(vm_->Context(), *vm_, *host_, nullptr);
        engine_ = OpenDocument(*vm_, 40, 30);
        PaintSquare(*engine_);
        vm_->Tabs().OnActiveDocumentChanged();
        layers_.reset(CreateLayersPanel(vm_->Features().LayersFeature(), *vm_, nullptr));
        layers_->show();
    }
    void TearDown() override {
        // A dialog still open ends as a user would end it.
        if (LayerStylePanel* panel = OpenPanel()) panel->window()->close();
        // Closing only posts part of the work. Running the events here, then delivering the
        // deferred deletions explicitly, is needed because processEvents called outside an event
        // loop leaves DeferredDelete events queued.
        QCoreApplication::processEvents();
        // The closed dialog's panel goes before the editor it shows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        layers_.reset();
        dialogs_.reset();
        QCoreApplication::processEvents();
    }
    // The 40 x 30 document's layer holds an opaque square.
    static void PaintSquare(EngineService& service) {
        Document& doc = MutableEngine(service).MutableDocument();
        // Fills columns 10 to 27 and rows 8 to 21, an 18 by 14 square. That leaves 10 empty pixels
        // on the left, 12 on the right and 8 above and below, so effects drawn outside the shape
        // have room to show.
        for (int y = 8; y < 22; ++y)
            for (int x = 10; x < 28; ++x) doc.Layers.front()->SetPixel(x, y, Rgba{30, 120, 200, 255});
        // SetPixel writes straight into the document, so the change is marked by hand and the
        // composite refreshed; otherwise later byte comparisons could start from a picture without
        // the square.
        doc.MarkStructuralChange();
        service.RefreshComposite();
    }
    // Runs pending events first, so a dialog just opened or closed has settled, then searches the
    // visible top-level windows. A closed dialog still waiting for deletion is hidden and
    // therefore skipped, which lets tests read a null result as "the dialog is closed".
    static LayerStylePanel* OpenPanel() {
        QCoreApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* panel = top->findChild<LayerStylePanel*>(); panel && top->isVisible()) return panel;
        return nullptr;
    }
    LayerStylePanel* OpenFromLayersPanel() {
        auto* button = layers_->findChild<QToolButton*>(QStringLiteral("LayerStyleButton"));
        // A fatal gtest assertion needs a function returning void, so this one records the failure
        // and returns null; callers assert the panel they get.
        EXPECT_NE(button, nullptr);
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return OpenPanel();
    }
    // Opened in the language; English comes back after the test.
    LayerStylePanel* OpenIn(const char* language) {
        // The language is set before the click, so the dialog is built in it rather than switched
        // afterwards.
        shownLanguage_.Show(language);
        return OpenFromLayersPanel();
    }
    // Searches by type and object name through all descendants, hidden ones included, so a section
    // or flyout can be found before it is shown. A name that matches nothing is reported with its
    // text and gives null.
    template <typename T>
    static T* Find(QWidget* panel, const QString& name) {
        auto* found = panel->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    uint64_t LayerId() const { return engine_->Engine().GetDocument().Layers.front()->Id; }
    // Reports what the layer holds at this moment, including edits the open dialog only previews,
    // so the same helper serves before and after OK.
    EffectStack OnLayer() const { return engine_->Engine().Effects().GetLayerEffects(LayerId()); }
    // Returns a copy of the bytes, so a picture kept by a test stays as it was when later edits
    // change the canvas.
    std::vector<uint8_t> Shown() const { return *engine_->CompositeBytes(); }

    std::unique_ptr<WindowDialogHost> host_;
    std::unique_ptr<MainViewModel> vm_;
    std::unique_ptr<QtApplicationDialogs> dialogs_;
    std::shared_ptr<EngineService> engine_;
    std::unique_ptr<QWidget> layers_;
    // After the editor, so that English comes back while it still shows.
    test::FixtureLanguage shownLanguage_{I18nService::Instance()};
};

// A value a user can set on the row's control, away from the current one.
double Moved(const StyleRow& row, double current) {
    // Works in the units the effect stores, not those a slider displays. The picture kinds come
    // back unchanged because their rows have nothing to set.
    switch (row.Kind) {
        case StyleRowKind::Check: return current == 0 ? 1 : 0;
        case StyleRowKind::Contour:
        case StyleRowKind::Pattern: return current;
        case StyleRowKind::Choice: {
            // Subtracting 1.0 rather than 1 keeps the arithmetic in double, so an empty list would
            // give -1 instead of wrapping around. Three names give 2, or 0 when 2 is already
            // chosen; a single name gives 0 either way.
            const double last = LayerStyleChoiceNames(row.Field).size() - 1.0;
            return current == last ? 0 : last;
        }
        case StyleRowKind::BlendMode: return current == 2 ? 1 : 2;
        case StyleRowKind::Angle: return current == 200 ? 30 : 200;
        case StyleRowKind::Slider: {
            const double scale = row.Fraction ? 100 : 1;
            // Takes the middle of the range and rounds it to a quarter of the displayed unit. A
            // range of 1 to 2.2 without Fraction gives 1.6, times 4 is 6.4, rounded 6, so 1.5.
            // With Fraction a range of 0 to 1 becomes 50 on display and returns as 0.5. When the
            // slider already stands there, the maximum is used instead.
            const double mid = std::round((row.Min + row.Max) / 2 * scale * 4) / 4 / scale;
            return current == mid ? row.Max : mid;
        }
    }
    // Every case above returns, so control gets here only for a kind outside those listed.
    return current;
}

// Each kind's section, through its own controls: the canvas shows what the
// effect renderer draws for the same values in a document of its own.
TEST_F(LayerStyleDialogTest, EachKindsSectionEditsTheCanvasAsTheRendererDrawsIt) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    // The same document outside the editor, for the renderer's own answer.
    EngineService reference(ui_, 40, 30);
    // Both documents get the same square, so a pixel difference later can come only from the
    // effects or how they are drawn.
    PaintSquare(reference);
    LayerStyleViewModel& style = vm_->Features().LayerStyleFeature();
    for (const std::string& kind : LayerStyleViewModel::LayerEffectKinds()) {
        SCOPED_TRACE(kind);
        const QString k = QString::fromStdString(kind);
        // Ticking the box adds an effect of this kind and selects it. The selection is asserted
        // because the field reads below go through the selected effect and would otherwise test
        // another one.
        Find<QCheckBox>(panel, "EffectCheck." + k)->click();
        ASSERT_EQ(style.SelectedSectionKind(), kind);
        EXPECT_TRUE(Find<QWidget>(panel, "Section." + k)->isVisible());
        EXPECT_FALSE(Find<QWidget>(panel, QStringLiteral("Section.Standard"))->isVisible());
        // Built apart from the dialog and given each value by WriteEffectField, so it says what
        // the edits should add up to without passing through the controls.
        auto expected = LayerStyleViewModel::CreateDefaultLayerEffect(kind);
        for (const StyleRow& row : LayerStyleSectionRows(kind)) {
            const QString name = k + "." + QString::fromUtf8(row.Field.data(), row.Field.size());
            SCOPED_TRACE(name.toStdString());
            // The condition is read from the live effect, so a check box moved earlier in the loop
            // decides whether later rows are tested. A skipped row keeps its default on both
            // sides.
            if (!row.VisibleWhen.empty() && style.Values().SelectedEffectField(row.VisibleWhen) == 0) continue;
            // Pictures edit nothing.
            if (row.Kind == StyleRowKind::Contour || row.Kind == StyleRowKind::Pattern) continue;
            // Starts from the value the effect holds now, so the control gets a real change
            // whenever the row offers a second value.
            const double value = Moved(row, style.Values().SelectedEffectField(row.Field));
            switch (row.Kind) {
                case StyleRowKind::Check: Find<QCheckBox>(panel, name)->click(); break;
                case StyleRowKind::Choice:
                case StyleRowKind::BlendMode:
                    Find<QComboBox>(panel, name)->setCurrentIndex(static_cast<int>(value));
                    break;
                // Raises the signal that moving the dial would raise, which avoids working out
                // mouse positions; the dial's own position is not set.
                case StyleRowKind::Angle: emit Find<AngleDial>(panel, name)->valueChanged(value); break;
                case StyleRowKind::Slider:
                    // The slider's signal carries displayed units: a stored 0.5 on a Fraction row
                    // is sent as 50, and the check below expects 0.5 back.
                    emit Find<ValueSlider>(panel, name)->valueChanged(value * (row.Fraction ? 100 : 1));
                    break;
                case StyleRowKind::Contour:
                case StyleRowKind::Pattern: break;
            }
            // With a single name in the list there is no second index to move to, so the value is
            // not read back for such a field.
            if (LayerStyleChoiceNames(row.Field).size() != 1) {
                EXPECT_DOUBLE_EQ(style.Values().SelectedEffectField(row.Field), value);
            }
            WriteEffectField(*expected, row.Field, value);
        }
        if (kind != "BevelEmboss") {
            // The hex box takes the colour as typed.
            if (auto* hex = panel->findChild<QLineEdit*>(k + ".Color.Hex")) {
                // The text passes through shorter forms that parse as well: "#C83" already means
                // CC, 88, 33. Only the full "#C83214" yields C8, 32, 14, so the expected colour is
                // that of the last keystroke.
                hex->clear();
                QTest::keyClicks(hex, QStringLiteral("#C83214"));
                expected->SetColor(Rgba{0xC8, 0x32, 0x14, 255});
                // For a gradient overlay without a gradient, the typed colour is expected to
                // arrive as a gradient whose stops all carry it.
                if (kind == "GradientOverlay" && !expected->Gradient()) {
                    auto flat = std::make_shared<GradientDef>(GradientDef::BlackToWhite());
                    for (auto& stop : flat->ColorStops) stop.Color = expected->Color();
                    expected->SetGradient(flat);
                }
            }
        }
        // The layer must hold exactly this one effect. Were an earlier kind still there, the
        // single-effect reference below would not match.
        ASSERT_TRUE(SameEffects(OnLayer(), {style.SelectedLayerStyleEffect()}));
        // The gradient objects differ by identity: compare what they draw.
        if (const auto& g = style.SelectedLayerStyleEffect()->Gradient())
            expected->SetGradient(std::make_shared<GradientDef>(*g));
        // The reference layer has an id of its own, so it is looked up there instead of using
        // LayerId().
        reference.CommitLayerEffects(reference.Document().Layers.front()->Id, {expected});
        EXPECT_EQ(MutableEngine(engine_).Rendering().GetCompositePixels(),
                  MutableEngine(reference).Rendering().GetCompositePixels());
        // Compares the bytes the editor displays with a composite requested from the renderer, so
        // a preview that did not reach the display is noticed.
        EXPECT_EQ(Shown(), MutableEngine(engine_).Rendering().GetCompositePixels());
        // The next kind starts from a draft of its own.
        Find<QToolButton>(panel, "EffectAddRemove." + k)->click();
        EXPECT_TRUE(style.LayerStyleEffects().empty());
    }
}

// Keeps the same two slider pointers across the switch to German and back, so the words beside the
// numbers have to change in place, without reopening the dialog.
TEST_F(LayerStyleDialogTest, BlendIfSlidersNameTheirEndsInTheInterfaceLanguage) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    auto* fade = Find<ValueSlider>(panel, QStringLiteral("BlendIf.ThisLayer.BlackFade"));
    auto* end = Find<ValueSlider>(panel, QStringLiteral("BlendIf.Underlying.WhiteEnd"));
    EXPECT_EQ(fade->valueText(), QStringLiteral("0 low"));
    EXPECT_EQ(end->valueText(), QStringLiteral("255 high"));
    test::ScopedLanguage language("de");
    EXPECT_EQ(fade->valueText(), QStringLiteral("0 tief"));
    EXPECT_EQ(end->valueText(), QStringLiteral("255 hoch"));
    language.Switch("en");
    EXPECT_EQ(fade->valueText(), QStringLiteral("0 low"));
    Find<QPushButton>(panel, QStringLiteral("LayerStyleCancel"))->click();
}

// Follows one layer through three openings of the dialog. OK sets the baseline of effects, pixels
// and history length, and both ways of cancelling are then measured against it.
TEST_F(LayerStyleDialogTest, OkRecordsOneStepAndCancelPutsBackTheExactStyles) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Find<QWidget>(panel, QStringLiteral("LayerStyleEmptyState"))->isVisible());
    Find<QPushButton>(panel, QStringLiteral("Preset.glass"))->click();
    EXPECT_EQ(Find<QLabel>(panel, QStringLiteral("LayerStyleEffectHeader"))->text(),
              QString::fromStdString(I18nService::Instance().GetString("Ui.LayerEffectKinds.BevelEmboss")));
    // Counted after the preset is loaded, so the difference below measures the OK click alone.
    const int entries = engine_->HistoryLen();
    Find<QPushButton>(panel, QStringLiteral("LayerStyleOk"))->click();
    EXPECT_EQ(OpenPanel(), nullptr) << "OK closes the dialog";
    EXPECT_EQ(engine_->HistoryLen(), entries + 1);
    const auto committed = OnLayer();
    // The glass preset brings three effects. The count is asserted because this stack is the
    // baseline for every comparison that follows.
    ASSERT_EQ(committed.size(), 3u);
    const auto committedPixels = Shown();

    // Cancel after edits of every kind of value leaves the styles as they were.
    panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    // Three different edits: a field of an existing effect, an additional effect, and a blending
    // range that belongs to the layer itself rather than to an effect.
    emit Find<ValueSlider>(panel, QStringLiteral("BevelEmboss.Depth"))->valueChanged(700);
    Find<QCheckBox>(panel, QStringLiteral("EffectCheck.DropShadow"))->click();
    emit Find<ValueSlider>(panel, QStringLiteral("BlendIf.ThisLayer.BlackFade"))->valueChanged(90);
    // Proves that the edits reached the canvas; without it the checks after Cancel would also pass
    // if nothing had changed.
    EXPECT_NE(Shown(), committedPixels);
    Find<QPushButton>(panel, QStringLiteral("LayerStyleCancel"))->click();
    EXPECT_EQ(OpenPanel(), nullptr);
    EXPECT_TRUE(SameEffects(OnLayer(), committed));
    // The layer must be back to having no BlendIf at all.
    EXPECT_FALSE(engine_->Engine().GetDocument().Layers.front()->BlendIf);
    EXPECT_EQ(Shown(), committedPixels);
    EXPECT_EQ(engine_->HistoryLen(), entries + 1);

    // Escape is a cancel too, and only one.
    panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    Find<QCheckBox>(panel, QStringLiteral("EffectCheck.Stroke"))->click();
    // The key goes to the dialog's window, as a real Escape would, not to a control inside the
    // panel.
    QTest::keyClick(panel->window(), Qt::Key_Escape);
    EXPECT_EQ(OpenPanel(), nullptr);
    EXPECT_TRUE(SameEffects(OnLayer(), committed));
    // Read from the view model because the label that shows it went away with the dialog.
    EXPECT_EQ(vm_->Features().LayerStyleFeature().LayerStyleStatus(), "Layer style changes cancelled.");
}

// The swatch opens its palette flyout: a palette colour applies opaque and
// leaves it open; the hex box applies each keystroke whose text parses.
TEST_F(LayerStyleDialogTest, ThePaletteFlyoutStaysOpenAndItsHexBoxAppliesEachKeystrokeThatParses) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    LayerStyleViewModel& style = vm_->Features().LayerStyleFeature();
    Find<QCheckBox>(panel, QStringLiteral("EffectCheck.DropShadow"))->click();
    auto* flyout = Find<StylePaletteFlyout>(panel, QStringLiteral("DropShadow.Color.Flyout"));
    ASSERT_NE(flyout, nullptr);
    EXPECT_FALSE(flyout->isVisible());
    QTest::mouseClick(Find<QToolButton>(panel, QStringLiteral("DropShadow.Color")), Qt::LeftButton);
    ASSERT_TRUE(flyout->isVisible());
    Find<QPushButton>(flyout, QStringLiteral("DropShadow.Color.Palette.2"))->click();
    // The view model and the layer are checked separately, since a colour could change in the
    // draft without being previewed on the layer.
    EXPECT_EQ(style.SelectedLayerStyleEffect()->Color(), (Rgba{0xE8, 0x4B, 0x4B, 255}));
    EXPECT_EQ(OnLayer().front()->Color(), (Rgba{0xE8, 0x4B, 0x4B, 255})) << "the canvas follows";
    EXPECT_TRUE(flyout->isVisible());
    QLineEdit* hex = flyout->hexBox();
    EXPECT_EQ(hex->text(), QStringLiteral("#E84B4B"));

    // With the old text selected, the first key replaces "#E84B4B" instead of adding to it.
    hex->selectAll();
    // Each row gives the colour after one more key. "#", "#4" and "#4C" do not parse, so the
    // palette colour stays. "#4C9" doubles its digits to 44, CC, 99. In "#4C91" the first digit is
    // the alpha, giving CC, 99, 11 with alpha 44. Five digits do not parse, so that colour stays,
    // and "#4C91D8" is opaque again.
    const struct {
        const char* Key;
        Rgba Applied;
    } keys[] = {
        {"#", {0xE8, 0x4B, 0x4B, 255}}, {"4", {0xE8, 0x4B, 0x4B, 255}},  {"C", {0xE8, 0x4B, 0x4B, 255}},
        {"9", {0x44, 0xCC, 0x99, 255}}, {"1", {0xCC, 0x99, 0x11, 0x44}}, {"D", {0xCC, 0x99, 0x11, 0x44}},
        {"8", {0x4C, 0x91, 0xD8, 255}},
    };
    QString typed;
    for (const auto& k : keys) {
        typed += QString::fromLatin1(k.Key);
        SCOPED_TRACE(typed.toStdString());
        QTest::keyClicks(hex, QString::fromLatin1(k.Key));
        EXPECT_EQ(style.SelectedLayerStyleEffect()->Color(), k.Applied);
        // Applying "#4C9" must not rewrite the box to "#44CC99", or the next key would land behind
        // a different text.
        EXPECT_EQ(hex->text(), typed) << "the box keeps what is typed";
    }

    // The bevel's highlight swatch offers the light palette.
    Find<QCheckBox>(panel, QStringLiteral("EffectCheck.BevelEmboss"))->click();
    QTest::mouseClick(Find<QToolButton>(panel, QStringLiteral("BevelEmboss.HighlightColor")), Qt::LeftButton);
    auto* highlight = Find<StylePaletteFlyout>(panel, QStringLiteral("BevelEmboss.HighlightColor.Flyout"));
    ASSERT_TRUE(highlight->isVisible());
    Find<QPushButton>(highlight, QStringLiteral("BevelEmboss.HighlightColor.Palette.1"))->click();
    // Ticking the bevel moved the selection from the shadow to it, so the selected effect here is
    // the bevel.
    EXPECT_EQ(style.SelectedLayerStyleEffect()->HighlightColor(), (Rgba{0xF2, 0xD5, 0xA0, 255}));
}

// The commit bar's picture is the styled layer as the canvas shows it now.
TEST_F(LayerStyleDialogTest, TheStylePreviewShowsTheCanvasAfterEveryEdit) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    auto* preview = Find<StylePictureFrame>(panel, QStringLiteral("LayerStylePreviewImage"));
    ASSERT_NE(preview, nullptr);
    // The frame is 60 by 60 while the document is 40 by 30. The picture is compared byte for byte
    // with the composite, so it has to keep the composite's size and pixel layout whatever the
    // frame's size.
    EXPECT_EQ(preview->size(), QSize(60, 60));
    // Fetches the picture anew on each call and copies its bytes, so a comparison made after an
    // edit does not look at an earlier image.
    const auto picture = [&] {
        const QImage& image = preview->picture();
        return std::vector<uint8_t>(image.constBits(), image.constBits() + image.sizeInBytes());
    };
    EXPECT_EQ(picture(), Shown());
    Find<QCheckBox>(panel, QStringLiteral("EffectCheck.DropShadow"))->click();
    const auto shadowed = Shown();
    EXPECT_EQ(picture(), shadowed);
    emit Find<ValueSlider>(panel, QStringLiteral("DropShadow.Distance"))->valueChanged(2);
    // Makes sure the new distance really changed the canvas; otherwise a picture left over from
    // the previous edit would pass the next check.
    EXPECT_NE(Shown(), shadowed);
    EXPECT_EQ(picture(), Shown());
}

// A pattern overlay shows its own pattern and name; the bevel its texture,
// while its texture is on; the shadow its contour.
TEST_F(LayerStyleDialogTest, PatternTextureAndContourPicturesShowTheSelectedEffect) {
    auto overlay = LayerStyleViewModel::CreateDefaultLayerEffect("PatternOverlay");
    overlay->SetPatternName("Dots");
    // Four pixels of four bytes each, all different, so swapped channels or pixels would show in
    // the byte comparison.
    overlay->SetPatternSource(std::make_shared<EffectPixelSource>(
        EffectPixelSource{{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255}, 2, 2}));
    auto bevel = LayerStyleViewModel::CreateDefaultLayerEffect("BevelEmboss");
    bevel->SetUseTexture(true);
    bevel->SetTexturePatternName("Grain");
    // Two pixels with one byte each. The thumbnail is expected to spread each over three channels
    // and make it opaque, so 40 becomes 40, 40, 40, 255.
    bevel->SetTextureSource(std::make_shared<EffectPixelSource>(EffectPixelSource{{40, 220}, 2, 1}));
    auto shadow = LayerStyleViewModel::CreateDefaultLayerEffect("DropShadow");
    shadow->SetContour(std::make_shared<const ContourCurve>(ContourCurve{"Cone", {{0, 0}, {0.5f, 1}, {1, 0}}}));
    // Committed before the dialog opens, so the editor has to load these effects from the layer.
    // The order fixes the indexes used later: the overlay is 0, the bevel 1, the shadow 2.
    engine_->CommitLayerEffects(LayerId(), {overlay, bevel, shadow});
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    const auto bytes = [](const QImage& image) {
        return std::vector<uint8_t>(image.constBits(), image.constBits() + image.sizeInBytes());
    };

    // No click comes before this: the dialog is expected to open with the first effect, the
    // overlay, selected.
    auto* pattern = Find<StylePictureFrame>(panel, QStringLiteral("PatternOverlay.PatternName"));
    ASSERT_TRUE(pattern->isVisible());
    // A row of two pixels takes 8 bytes, a multiple of the 4 to which QImage aligns its rows, so
    // no padding gets into the comparison.
    EXPECT_EQ(bytes(pattern->picture()), overlay->PatternSource()->Samples);
    EXPECT_EQ(Find<QLabel>(panel, QStringLiteral("PatternOverlay.PatternName.Name"))->text(), QStringLiteral("Dots"));

    // Clicking the label rather than the check box shows the bevel's section and leaves the effect
    // switched on.
    QTest::mouseClick(Find<QPushButton>(panel, QStringLiteral("EffectLabel.BevelEmboss")), Qt::LeftButton);
    auto* texture = Find<StylePictureFrame>(panel, QStringLiteral("BevelEmboss.TexturePatternName"));
    ASSERT_TRUE(texture->isVisible());
    EXPECT_EQ(bytes(texture->picture()), (std::vector<uint8_t>{40, 40, 40, 255, 220, 220, 220, 255}));
    EXPECT_EQ(Find<QLabel>(panel, QStringLiteral("BevelEmboss.TexturePatternName.Name"))->text(),
              QStringLiteral("Grain"));
    // One click has two results to check: the picture's row disappears, and the bevel on the layer
    // loses its texture flag.
    Find<QCheckBox>(panel, QStringLiteral("BevelEmboss.UseTexture"))->click();
    EXPECT_FALSE(texture->isVisible());
    EXPECT_FALSE(OnLayer()[1]->UseTexture());

    QTest::mouseClick(Find<QPushButton>(panel, QStringLiteral("EffectLabel.DropShadow")), Qt::LeftButton);
    auto* contour = Find<ContourThumb>(panel, QStringLiteral("DropShadow.Contour"));
    ASSERT_TRUE(contour->isVisible());
    // The cone's peak is drawn at the middle of the top; a straight curve
    // would leave that spot to the background.
    const QImage drawn = contour->grab().toImage();
    // Runs at once, after the cone has been grabbed. It clears the contour on the selected effect
    // itself and grabs the same widget again, so both images have the same size and background and
    // differ only by the curve.
    const QImage straight = [&] {
        vm_->Features().LayerStyleFeature().SelectedLayerStyleEffect()->SetContour(nullptr);
        return contour->grab().toImage();
    }();
    EXPECT_NE(drawn.pixel(13, 4), straight.pixel(13, 4));
}

// Undo and redo reached from the window while the editor is open, and a
// switch in the layers panel: the editor shows what the layer now holds.
TEST_F(LayerStyleDialogTest, TheEditorFollowsUndoRedoAndTheLayersPanelWhileOpen) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    Find<QPushButton>(panel, QStringLiteral("Preset.glass"))->click();
    // Commits the preset as a step while the dialog stays open, which gives undo something to take
    // back.
    Find<QPushButton>(panel, QStringLiteral("LayerStyleDefineNew"))->click();
    ASSERT_EQ(OpenPanel(), panel) << "Define New stays open";
    const auto committed = OnLayer();
    // This fourth effect is only previewed, so undo meets a pending edit on top of the committed
    // three.
    Find<QCheckBox>(panel, QStringLiteral("EffectCheck.DropShadow"))->click();
    ASSERT_EQ(OnLayer().size(), 4u);

    // Undo drops the preview and takes back the committed step together: the layer goes from four
    // effects to none, not to three.
    vm_->FindCommand("UndoCommand")->Execute({});
    EXPECT_TRUE(OnLayer().empty());
    EXPECT_FALSE(engine_->Engine().Effects().HasPendingLayerEffectsPreview());
    EXPECT_TRUE(Find<QWidget>(panel, QStringLiteral("LayerStyleEmptyState"))->isVisible());
    EXPECT_FALSE(Find<QCheckBox>(panel, QStringLiteral("EffectCheck.DropShadow"))->isChecked());

    // Redo restores the three committed effects. The shadow was only previewed and does not come
    // back.
    vm_->FindCommand("RedoCommand")->Execute({});
    EXPECT_TRUE(SameEffects(OnLayer(), committed));
    EXPECT_TRUE(Find<QWidget>(panel, QStringLiteral("Section.BevelEmboss"))->isVisible());
    EXPECT_TRUE(Find<QCheckBox>(panel, QStringLiteral("EffectCheck.Stroke"))->isChecked());

    // The layers panel's switch of the stroke: one step, and the editor's
    // row follows.
    QCoreApplication::processEvents();
    // Counted after undo and redo have settled, so only the switch clicked below can add to it.
    const int entries = engine_->HistoryLen();
    QToolButton* strokeSwitch = nullptr;
    // The effect rows share their object names, so the row is recognised by its English label
    // text, and the switch is then looked up under that label's parent.
    for (auto* label : layers_->findChildren<QLabel*>(QStringLiteral("LayerEffectLabel")))
        if (label->text() == QStringLiteral("Stroke"))
            strokeSwitch = label->parentWidget()->findChild<QToolButton*>(QStringLiteral("LayerEffectEyeToggle"));
    ASSERT_NE(strokeSwitch, nullptr);
    strokeSwitch->click();
    EXPECT_EQ(engine_->HistoryLen(), entries + 1);
    // The stroke stays in the stack at index 2 but is disabled. The editor's check box therefore
    // has to show whether the effect is enabled, not just whether it exists.
    EXPECT_FALSE(OnLayer()[2]->Enabled());
    EXPECT_FALSE(Find<QCheckBox>(panel, QStringLiteral("EffectCheck.Stroke"))->isChecked());
    // The switch was recorded as a step of its own from outside the dialog, so cancelling must not
    // restore the state from before it.
    Find<QPushButton>(panel, QStringLiteral("LayerStyleCancel"))->click();
    EXPECT_FALSE(OnLayer()[2]->Enabled()) << "Cancel keeps the step";
}

// Add and remove by kind: a second effect of a kind the draft holds, and
// the selected one goes; OK records the result as one step.
TEST_F(LayerStyleDialogTest, AddAndRemoveByKindEndInOneStep) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    auto* kinds = Find<QComboBox>(panel, QStringLiteral("NewLayerEffectKind"));
    // Looks the entry up by its stored kind name rather than its displayed text, so it works in
    // any interface language.
    kinds->setCurrentIndex(kinds->findData(QStringLiteral("Stroke")));
    EXPECT_EQ(vm_->Features().LayerStyleFeature().NewLayerEffectKind(), "Stroke");
    auto* add = Find<QToolButton>(panel, QStringLiteral("AddLayerEffect"));
    add->click();
    // Marks the first stroke with a size of 3, so that the one left after the removal can be
    // recognised.
    emit Find<ValueSlider>(panel, QStringLiteral("Stroke.Size"))->valueChanged(3);
    add->click();
    ASSERT_EQ(OnLayer().size(), 2u) << "previewed";
    EXPECT_EQ(Find<QLabel>(panel, QStringLiteral("LayerStyleEffectHeader"))->text(),
              QString::fromStdString(I18nService::Instance().GetString("Ui.LayerEffectKinds.Stroke")));
    // The second stroke is selected: removing it keeps the first.
    Find<QToolButton>(panel, QStringLiteral("RemoveLayerEffect"))->click();
    ASSERT_EQ(OnLayer().size(), 1u);
    EXPECT_FLOAT_EQ(OnLayer().front()->Size(), 3);
    // Counted just before OK, so the check below measures the commit itself and not the previewed
    // additions and removal.
    const int entries = engine_->HistoryLen();
    Find<QPushButton>(panel, QStringLiteral("LayerStyleOk"))->click();
    EXPECT_EQ(engine_->HistoryLen(), entries + 1);
    ASSERT_EQ(OnLayer().size(), 1u);
    EXPECT_EQ(OnLayer().front()->Kind(), "Stroke");
}

// The panel's check boxes and rows look as the editor draws them: a ticked
// box is blue, the selected row stands out from the others.
TEST_F(LayerStyleDialogTest, TickedBoxesAreBlueAndTheSelectedRowStandsOut) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    auto* check = Find<QCheckBox>(panel, QStringLiteral("EffectCheck.DropShadow"));
    // A single pixel of exactly this colour is enough, so the tick's position and its smoothed
    // edges do not matter.
    const auto hasBlue = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(0x2E, 0x7D, 0xD1)) return true;
        return false;
    };
    // The unticked box is checked first, since the blue proves something only if it was not there
    // before the click.
    EXPECT_FALSE(hasBlue(check->grab().toImage()));
    check->click();
    EXPECT_TRUE(hasBlue(check->grab().toImage()));
    // Ticking the shadow also selected its row, while the Satin row stays unselected. Both are
    // sampled 30 pixels from their own right edge and 2 from the top, so the same spot is compared
    // even if the widths differ.
    auto* selected = Find<QWidget>(panel, QStringLiteral("EffectRow.DropShadow"));
    auto* other = Find<QWidget>(panel, QStringLiteral("EffectRow.Satin"));
    EXPECT_NE(selected->grab().toImage().pixelColor(selected->width() - 30, 2),
              other->grab().toImage().pixelColor(other->width() - 30, 2));
}

// The preset buttons, their hints and what loading one reports read in the
// user's language, and follow a switch while the dialog is open.
TEST_F(LayerStyleDialogTest, PresetsAndTheirStatusReadInTheUsersLanguage) {
    LayerStylePanel* panel = OpenIn("de");
    ASSERT_NE(panel, nullptr);
    auto* soft = Find<QPushButton>(panel, QStringLiteral("Preset.soft-shadow"));
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->text(), QStringLiteral("Weicher Schatten"));
    EXPECT_TRUE(soft->toolTip().startsWith(QStringLiteral("Breiter Schlagschatten")));
    QTest::mouseClick(soft, Qt::LeftButton);
    auto* status = Find<QLabel>(panel, QStringLiteral("LayerStyleStatus"));
    ASSERT_NE(status, nullptr);
    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and the "c" of the next part is one. The Turkish text below is split before its "a" for the
    // same reason.
    EXPECT_EQ(status->text(), QString::fromUtf8("Vorgabe \xE2\x80\x9EWeicher Schatten\xE2\x80\x9C geladen: 1 Effekt. "
                                                "Anwenden legt einen R\xC3\xBC"
                                                "ckg\xC3\xA4ngig-Schritt an."));
    // The soft pointer from before the switch is read again below, so the button must be
    // relabelled rather than replaced.
    shownLanguage_.Show("tr");
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<QPushButton>(panel, QStringLiteral("Preset.neon"))->text(), QStringLiteral("Neon"));
    EXPECT_EQ(soft->text(), QString::fromUtf8("Yumu\xC5\x9F"
                                              "ak G\xC3\xB6lge"));
}

// The effect list and the preset buttons take the room their texts need in
// every language ("Abgeflachte Kante und Relief", "Degrade Kaplaması",
// "Yumuşak Gölge", "Définir nouveau"): no name is cut, no button is narrower
// than its text or passes the dialog's edge, also after a switch while the
// dialog is open.
TEST_F(LayerStyleDialogTest, EffectNamesAndPresetButtonsShowWholeInEveryLanguage) {
    LayerStylePanel* panel = OpenIn("de");
    ASSERT_NE(panel, nullptr);
    for (const char* language : {"de", "fr", "tr", "es", "it", "en"}) {
        SCOPED_TRACE(language);
        shownLanguage_.Show(language);
        QCoreApplication::processEvents();
        // Counted in each language, so that a changed object name cannot leave the width checks
        // with nothing to test and still pass.
        int names = 0, presets = 0;
        for (auto* button : panel->findChildren<QPushButton*>()) {
            const QString name = button->objectName();
            if (name.startsWith(QStringLiteral("EffectLabel."))) {
                ++names;
                SCOPED_TRACE(name.toStdString());
                // A button needs "&&" to show one ampersand, while the tooltip holds the plain
                // name. Folding the pair makes "Bevel && Emboss" comparable with "Bevel & Emboss",
                // and any shortened label then differs from its tooltip.
                const QString shown = QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
                EXPECT_EQ(shown, button->toolTip()) << "cut";
                // Requires 8 pixels beyond the text. The raw text is measured, so a doubled
                // ampersand counts twice and the check is slightly stricter for such names.
                EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 8);
            } else if (name.startsWith(QStringLiteral("Preset.")) || name == QStringLiteral("LayerStyleOk") ||
                       name == QStringLiteral("LayerStyleCancel") || name == QStringLiteral("LayerStyleDefineNew")) {
                ++presets;
                SCOPED_TRACE(name.toStdString());
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                // Maps the button's right edge into the panel's coordinates, so nested layouts do
                // not matter: a button starting at 300 and 120 wide ends at 420, which must not
                // exceed the panel's width.
                EXPECT_LE(button->mapTo(panel, QPoint(button->width(), 0)).x(), panel->width())
                    << button->text().toStdString();
            }
        }
        EXPECT_GT(names, 10);
        EXPECT_GT(presets, 8);
    }
    // English comes last in the list, so this reads the label after all the switches and expects
    // the full name back.
    auto* bevel = Find<QPushButton>(panel, QStringLiteral("EffectLabel.BevelEmboss"));
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->text(), QStringLiteral("Bevel && Emboss"));
}

// "Bevel & Emboss" shows its "&" as the word, not as a shortcut mark that
// underlines the space after it and drops the "&".
TEST_F(LayerStyleDialogTest, AnAmpersandInAnEffectNameReadsAsTheWord) {
    LayerStylePanel* panel = OpenFromLayersPanel();
    ASSERT_NE(panel, nullptr);
    auto* bevel = Find<QPushButton>(panel, QStringLiteral("EffectLabel.BevelEmboss"));
    ASSERT_NE(bevel, nullptr);
    // Qt takes a doubled ampersand as a literal one and reports no mnemonic for it. A single
    // ampersand would turn the character after it, here the space, into the shortcut.
    EXPECT_TRUE(QKeySequence::mnemonic(bevel->text()).isEmpty()) << bevel->text().toStdString();
    EXPECT_EQ(QString(bevel->text()).replace(QStringLiteral("&&"), QStringLiteral("&")),
              QStringLiteral("Bevel & Emboss"));
}

}  // namespace
}  // namespace zamo
