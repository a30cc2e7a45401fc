// The SVG Inspector panel in the running window: with an SVG layer in edit
// mode and an object selected, each field writes through into the session's
// scene and, after accept, into the layer's SVG; a reload writes nothing.
#include <optional>

#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "app/AppTestEnvironment.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/color/ColorSwatchButton.h"
#include "app/panels/PanelTestSupport.h"
#include "app/svg/SvgInspectorPanel.h"
#include "app/widgets/ValueSlider.h"
#include "engine/Engine.h"
#include "shell/dock/DockViewModel.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgFilterInspectorViewModel.h"
#include "shell/svg/SvgGradientInspectorViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "svg/SvgScene.h"
#include "svg/SvgSceneSupport.h"

namespace zamo {
namespace {

// Every test gets its own window with the file open, the edit mode on and the inspector panel in
// front. Tests change fields through the panel, read the live result through Session and Node, and
// read the committed result through StoredScene and NodeIn once the edit is accepted.
class SvgInspectorPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
        // Keys typed into the fields reach them only without the splash.
        noSplash_.emplace();
        runtime_ = test::StartShownRuntime();
        MainViewModel& vm = runtime_->ViewModel();
        Task<bool> open = vm.Features().FilesFeature().OpenDocumentAsync(std::string(ZAMO_TEST_DATA_DIR) +
                                                                         "/shell/svg-inspector.svg");
        // The wait keeps the event loop running between checks, so work queued to this thread can
        // go on while the file loads. The result is read after the task has completed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.IsCompleted(); }, 20000));
        ASSERT_TRUE(open.Result()) << vm.StatusMessage();
        vm.FindCommand("EnterSvgEditCommand")->Execute({});
        QCoreApplication::processEvents();
        ASSERT_TRUE(vm.Features().SvgEditFeature().IsSvgEditMode()) << vm.StatusMessage();
        // The panel is brought forward and events are run before it is looked up. A fatal failure
        // or a skip in SetUp passes over the test body, but TearDown still runs.
        vm.Features().DockFeature().DockFactory()->ActivatePanel("SvgInspector");
        QCoreApplication::processEvents();
        panel_ = runtime_->Window()->findChild<SvgInspectorPanel*>();
        ASSERT_NE(panel_, nullptr) << "the dock shows the inspector";
    }
    MainViewModel& Vm() { return runtime_->ViewModel(); }
    // Use this while the mode is on. After accept the tests read StoredScene instead.
    SvgEditSession& Session() { return *Vm().Features().SvgEditFeature().ActiveSvgSession(); }
    // Walks the session's current scene on each call, so a check after an edit sees the new state
    // and not a node fetched earlier. The result is null when no element has that id; callers here
    // dereference it at once, so the id must exist in the test file.
    svg::SvgNodePtr Node(const char* svgId) {
        svg::SvgNodePtr found;
        const svg::SvgScenePtr scene = Session().Scene();
        scene->Visit([&](const svg::SvgSceneNode& node) {
            if (node.SvgId == svgId) found = scene->FindNode(node.NodeId);
        });
        return found;
    }
    // Selects the object and presses the panel's Reload button.
    void Select(const char* svgId) {
        // The selection is set on the session by NodeId, the scene's own key, and not by the id
        // written in the file. No canvas click is involved, so the Reload click then fills the
        // panel's fields from the new selection.
        Session().SetSelectedObjects({Node(svgId)->NodeId});
        auto* reload = panel_->findChild<QPushButton*>("SvgRefreshSvgInspectorReload");
        ASSERT_NE(reload, nullptr);
        reload->click();
        QCoreApplication::processEvents();
    }
    // ASSERT macros need a function that returns void, so a missing widget is reported with EXPECT
    // and returned as null. Callers that go on to use the pointer should check it first.
    template <typename T>
    T* Field(const char* name) {
        T* field = panel_->findChild<T*>(name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    void Click(const char* name) {
        auto* button = Field<QPushButton>(name);
        // A click on a disabled button does nothing in Qt, so without this check a disabled button
        // would show up later as a puzzling wrong status message.
        ASSERT_TRUE(button && button->isEnabled()) << name;
        button->click();
        QCoreApplication::processEvents();
    }
    void Type(QDoubleSpinBox* box, double value) {
        // No keys are sent: the value is set directly and the box emits its change signal. Setting
        // the value it already holds emits nothing and so would write nothing.
        box->setValue(value);
        QCoreApplication::processEvents();
    }
    void Choose(QComboBox* combo, const QString& text) {
        // The text must match an entry in full, including case; an unknown text gives -1.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so it is sent by
        // hand. It also goes out when the entry was already the current one.
        emit combo->activated(index);
        QCoreApplication::processEvents();
    }
    // The layer's stored scene, as the document keeps it.
    svg::SvgScenePtr StoredScene() {
        const Document& document = Vm().ActiveEngine()->Engine().GetDocument();
        // Expects the SVG to be the first shape of the first layer, which must be a vector layer;
        // another content type makes std::get throw and fails the test.
        const auto& shape = std::get<SvgShape>(std::get<VectorData>(document.Layers.at(0)->Data).Shapes.at(0));
        std::optional<std::string_view> identity;
        // The view borrows the shape's string, which the document keeps alive during the parse. A
        // shape without an identity passes none.
        if (shape.SceneIdentity) identity = *shape.SceneIdentity;
        return svg::SvgSceneSupport::ParseShapeScene(shape.Scene.value_or(""), identity).Scene;
    }
    // The same search as Node, but over a scene handed in, so it needs no open session. An id that
    // is not found gives null.
    static svg::SvgNodePtr NodeIn(const svg::SvgScenePtr& scene, const char* svgId) {
        svg::SvgNodePtr found;
        scene->Visit([&](const svg::SvgSceneNode& node) {
            if (node.SvgId == svgId) found = scene->FindNode(node.NodeId);
        });
        return found;
    }

    void TearDown() override {
        // The window goes first and the splash guard last, the reverse of SetUp, so the guard
        // covers the window's whole life.
        runtime_.reset();
        noSplash_.reset();
    }
    std::optional<test::NoSplash> noSplash_;
    std::unique_ptr<ApplicationRuntime> runtime_;
    // Not owned: the panel is a child in the window's widget tree and dies with runtime_.
    SvgInspectorPanel* panel_ = nullptr;
};

TEST_F(SvgInspectorPanelTest, FieldsWriteThroughToTheSessionAndTheAcceptedLayer) {
    Select("box");
    auto* x = Field<QDoubleSpinBox>("SvgObjectX");
    auto* width = Field<QDoubleSpinBox>("SvgObjectWidth");
    ASSERT_TRUE(x && width);
    // Asks whether the field would show if the panel did, so the answer does not depend on the
    // state of the window around it.
    EXPECT_TRUE(x->isVisibleTo(panel_));
    EXPECT_DOUBLE_EQ(x->value(), 20);
    EXPECT_DOUBLE_EQ(width->value(), 80);
    // A reload of the same selection writes nothing.
    const int32_t revision = Session().Revision();
    // Qt boxes can also signal a change when code fills them. A panel that took its own refill for
    // an edit would raise the revision here.
    Select("box");
    EXPECT_EQ(Session().Revision(), revision);

    Type(x, 50);
    Type(width, 40);
    // The box spans 20 to 100 at first. After X 50 and width 40 it must span 50 to 90, so the
    // width change has to leave the left edge where it is.
    svg::SvgBounds box = SvgEditViewModel::SvgSelectionBounds(Session());
    EXPECT_FLOAT_EQ(box.MinX, 50);
    EXPECT_FLOAT_EQ(box.MaxX - box.MinX, 40);

    // Blend mode, a drop shadow that changes the render, a gradient with a
    // stop added, and the pattern on the outline.
    Choose(Field<QComboBox>("SvgObjectBlendMode"), QStringLiteral("multiply"));
    EXPECT_EQ(Node("box")->BlendMode, svg::SvgBlendMode::Multiply);
    // A copy, taken before the filter is assigned. The layer's pixels follow the open edit, so
    // they can be compared without accepting.
    const std::vector<uint8_t> before = Vm().ActiveEngine()->Engine().GetDocument().Layers.at(0)->Pixels;
    Choose(Field<QComboBox>("SvgFilterKindIndex"), QStringLiteral("Drop shadow"));
    Click("SvgAssignSvgFilterAssign");
    EXPECT_EQ(Vm().StatusMessage(), "Assigned drop shadow filter");
    auto* dx = Field<ValueSlider>("SvgFilterShadowDx");
    ASSERT_TRUE(dx && dx->isVisibleTo(panel_));
    EXPECT_EQ(dx->minimum(), -200);
    EXPECT_EQ(dx->maximum(), 200);
    const std::vector<uint8_t> shadowed = Vm().ActiveEngine()->Engine().GetDocument().Layers.at(0)->Pixels;
    EXPECT_NE(shadowed, before);
    test::TypeInto(dx, QStringLiteral("12"));
    QCoreApplication::processEvents();
    // The test types dx alone; the other values in the summary are those the filter got when it
    // was assigned.
    EXPECT_EQ(Vm().Features().SvgInspectorFeature().Filter().SvgFilterSummary(),
              "Drop shadow, dx 12 dy 4, \xCF\x83 2, opacity 50%");
    // Compared with the first shadow and not with the plain box, so this shows that the new dx
    // itself was drawn.
    EXPECT_NE(Vm().ActiveEngine()->Engine().GetDocument().Layers.at(0)->Pixels, shadowed);

    Click("SvgCreateSvgGradientApply");
    EXPECT_EQ(Vm().StatusMessage(), "Gradient applied to the selection");
    Click("SvgAddSvgGradientStopAddStop");
    // One stop was added, so the applied gradient starts with two. The next check counts the
    // offset boxes, as the panel must show a row for the new stop too.
    EXPECT_EQ(Vm().Features().SvgInspectorFeature().Gradient().SvgGradientStops().size(), 3u);
    EXPECT_EQ(Field<QWidget>("SvgGradientStops")->findChildren<QDoubleSpinBox*>("SvgGradientStopOffset").size(), 3);

    // The role decides which paint the assignment replaces. With Stroke chosen, the outline
    // becomes a pattern and the fill must keep its gradient.
    Choose(Field<QComboBox>("SvgPatternAssignRoleIndex"), QStringLiteral("Stroke"));
    Click("SvgAssignSvgSelectedPatternAssign");
    EXPECT_EQ(Vm().StatusMessage(), "Assigned pattern 'dots' to the stroke");
    EXPECT_EQ(Node("box")->Style.Stroke.Kind, svg::SvgPaintKind::Pattern);
    EXPECT_EQ(Node("box")->Style.Fill.Kind, svg::SvgPaintKind::LinearGradient);

    // The wire takes the marker at its end.
    Select("wire");
    Choose(Field<QComboBox>("SvgMarkerSlotIndex"), QStringLiteral("End"));
    Click("SvgAssignSvgSelectedMarkerAssign");
    EXPECT_EQ(Vm().StatusMessage(), "Assigned marker 'arrow' to the end slot");
    // The text's first run turns bold, then the text becomes outlines.
    Select("label");
    Choose(Field<QComboBox>("SvgSelectedTextRunWeight"), QStringLiteral("bold"));
    // The cast to a reference throws if the node is not a text, so this must run before the
    // conversion to paths.
    EXPECT_EQ((*dynamic_cast<const svg::SvgTextSceneNode&>(*Node("label")).Runs)[0].FontWeight, "bold");
    Click("SvgConvertSvgTextToPathConverttopaths");
    // Finding the prefix at position 0 means the message starts with it; whatever follows is left
    // open.
    EXPECT_EQ(Vm().StatusMessage().rfind("Text converted to paths", 0), 0u) << Vm().StatusMessage();

    Vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    ASSERT_FALSE(Vm().Features().SvgEditFeature().IsSvgEditMode());
    const svg::SvgScenePtr stored = StoredScene();
    ASSERT_TRUE(stored);
    const svg::SvgNodePtr storedBox = NodeIn(stored, "box");
    ASSERT_TRUE(storedBox);
    EXPECT_EQ(storedBox->BlendMode, svg::SvgBlendMode::Multiply);
    EXPECT_EQ(storedBox->Style.Fill.Kind, svg::SvgPaintKind::LinearGradient);
    // The outline names the pattern the session made for it.
    const auto* outline = stored->Resources->Find(storedBox->Style.Stroke.ResourceId.value_or(""));
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->ElementKind, "pattern");
    const svg::SvgNodePtr storedWire = NodeIn(stored, "wire");
    ASSERT_TRUE(storedWire);
    EXPECT_TRUE(storedWire->MarkerEndId.has_value());
    const svg::SvgNodePtr storedLabel = NodeIn(stored, "label");
    ASSERT_TRUE(storedLabel);
    // The node was found by its old id, so the conversion must keep the id while it changes the
    // kind.
    EXPECT_NE(storedLabel->Kind(), svg::SvgElementKind::Text);
}

// The Object Paint rows: each change writes the selected object's outline or
// fill at once, and an object the rows cannot paint hides them with a reason.
TEST_F(SvgInspectorPanelTest, TheObjectPaintRowsWriteTheSelectedObjectsPaint) {
    Select("wire");
    auto* width = Field<QDoubleSpinBox>("SvgObjectStrokeWidth");
    ASSERT_TRUE(width && width->isVisibleTo(panel_));
    EXPECT_DOUBLE_EQ(width->value(), 2);
    Type(width, 5);
    EXPECT_EQ(Node("wire")->Style.StrokeWidth, 5);
    EXPECT_EQ(Session().HistoryLabel(), "Set object paint");
    EXPECT_EQ(Vm().StatusMessage(), "Object paint updated");

    auto* dashes = Field<QLineEdit>("SvgObjectDashArrayText");
    auto* preset = Field<QComboBox>("SvgObjectDashPresetIndex");
    ASSERT_TRUE(dashes && preset);
    Choose(preset, QStringLiteral("Dashed"));
    // The preset must fill the text field as well as the scene: Dashed gives "6 4" in one and {6,
    // 4} in the other.
    EXPECT_EQ(dashes->text(), QStringLiteral("6 4"));
    EXPECT_EQ(*Node("wire")->Style.DashArray, (std::vector<float>{6, 4}));
    dashes->setText(QStringLiteral("3, 1"));
    // setText does not emit editingFinished, which normally comes with Enter or loss of focus, so
    // it is sent by hand to commit the text. The comma form "3, 1" must read as {3, 1}, and the
    // preset then falls back to Custom.
    emit dashes->editingFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(*Node("wire")->Style.DashArray, (std::vector<float>{3, 1}));
    EXPECT_EQ(preset->currentText(), QStringLiteral("Custom"));
    Choose(Field<QComboBox>("SvgObjectLineCapIndex"), QStringLiteral("Round"));
    EXPECT_EQ(Node("wire")->Style.LineCap, svg::SvgLineCap::Round);

    // The fill colour through its swatch's dialog.
    Select("box");
    auto* swatch = Field<ColorSwatchButton>("SvgObjectFillColor");
    ASSERT_TRUE(swatch && swatch->isVisibleTo(panel_));
    swatch->click();
    ASSERT_NE(swatch->dialog(), nullptr);
    // The dialog is still open here, so the fill has to follow the current colour before the
    // dialog is accepted.
    swatch->dialog()->setCurrentColor(QColor(0, 128, 0));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Node("box")->Style.Fill.Color);
    EXPECT_EQ(*Node("box")->Style.Fill.Color, (Rgba{0, 128, 0, 255}));
    swatch->dialog()->accept();
    QCoreApplication::processEvents();

    // A text is painted by its runs: the rows step aside with the reason.
    Select("label");
    // The same width box that was visible for the wire must now be hidden.
    EXPECT_FALSE(width->isVisibleTo(panel_));
    auto* why = Field<QLabel>("SvgObjectPaintExplanation");
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(why->text(), QStringLiteral("Text objects cannot be painted independently."));

    Vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    const svg::SvgNodePtr storedWire = NodeIn(StoredScene(), "wire");
    ASSERT_TRUE(storedWire);
    EXPECT_EQ(storedWire->Style.StrokeWidth, 5);
    EXPECT_EQ(storedWire->Style.LineCap, svg::SvgLineCap::Round);
}

// The number boxes follow the language's decimal mark and read back both
// that and a point; typing a group separator is refused.
TEST_F(SvgInspectorPanelTest, NumberBoxesShowAndReadTheLanguagesDecimalMark) {
    // The language of this run only: the saved preference stays as it was.
    const std::string was = I18nService::Instance().CurrentLanguage();
    // The panel was built in SetUp under the earlier language, so its existing boxes have to
    // follow the switch.
    test::ScopedLanguage language("de");
    QCoreApplication::processEvents();
    Select("box");
    auto* x = Field<QDoubleSpinBox>("SvgObjectX");
    ASSERT_NE(x, nullptr);
    auto typeInto = [&](const QString& text) {
        // Selecting everything makes the typed text replace the old value. Real key events pass
        // through the box's validation, which setValue would skip, and Return commits the text.
        x->setFocus();
        x->selectAll();
        QTest::keyClicks(x, text);
        QTest::keyClick(x, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    typeInto(QStringLiteral("30,5"));
    EXPECT_FLOAT_EQ(SvgEditViewModel::SvgSelectionBounds(Session()).MinX, 30.5f);
    EXPECT_EQ(x->text(), QStringLiteral("30,5"));
    typeInto(QStringLiteral("31.25"));
    EXPECT_FLOAT_EQ(SvgEditViewModel::SvgSelectionBounds(Session()).MinX, 31.25f);
    // The point is accepted as typed, but the box shows the value again with the German comma.
    EXPECT_EQ(x->text(), QStringLiteral("31,25"));
    // In German this would be 1234.5 with a point between the groups. Since the boxes also read a
    // point as a decimal mark, "1.234" could mean two numbers, so grouping is refused outright.
    // The variables exist because validate takes both arguments by reference.
    QString grouped = QStringLiteral("1.234,5");
    int at = 0;
    EXPECT_EQ(x->validate(grouped, at), QValidator::Invalid);
    language.Switch(was);
    QCoreApplication::processEvents();
    // Nothing was typed since 31,25: the same value is merely shown anew. This expects the run to
    // start in a language that uses a decimal point.
    EXPECT_EQ(x->text(), QStringLiteral("31.25"));
}

}  // namespace
}  // namespace zamo
