// The properties panel's shape block, driven as the user drives it, with
// every result read back from the document.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "app/QtTestApplication.h"
#include "app/panels/PanelTestSupport.h"
#include "app/panels/PropertiesPanel.h"
#include "app/widgets/ValueSlider.h"
#include "engine/Engine.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {
namespace {

// Runs each test on a document whose active vector layer holds four shapes. A shape's index in
// Shapes() is also its row in the panel's list: 0 rectangle, 1 star, 2 connector, 3 free path.
// Tests mostly act through the panel's controls and compare the shapes and the history position
// before and after, so a control that changes nothing but its own display is caught.
class PropertiesShapeSectionTest : public test::ToolsViewModelTest {
protected:
    // A vector layer with a rectangle far right of the canvas, a star, a
    // connector and a free path, in that order.
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        engine_ = OpenDocument(*vm_, 120, 80);
        vm_->Tabs().OnActiveDocumentChanged();
        engine_->AddVectorLayer("Diagram");
        RectShape rect;
        // The canvas is 120 wide, so x = 6000 lies fifty widths out and would reveal clamping; the
        // fraction in Y1 reveals whether a rounded display value is written back.
        rect.X1 = 6000, rect.Y1 = 10.4f, rect.X2 = 6100, rect.Y2 = 40, rect.Stroke = 3;
        engine_->AddVectorShape(rect);
        StarShape star;
        star.X1 = 50, star.Y1 = 10, star.X2 = 70, star.Y2 = 30;
        engine_->AddVectorShape(star);
        ConnectorShape link;
        link.X1 = 40, link.Y1 = 20, link.X2 = 50, link.Y2 = 20, link.TargetMarker = ConnectorMarkerKind::Diamond;
        engine_->AddVectorShape(link);
        FreePathShape path;
        path.Pts.resize(24);
        engine_->AddVectorShape(path);
        // The layer and its shapes were added through the engine, so the layer list is refreshed
        // before the panel is built on it.
        vm_->Features().LayersFeature().RefreshLayers();
        panel_.reset(static_cast<PropertiesPanel*>(CreatePropertiesPanel(
            vm_->Features().LayersFeature(), vm_->Features().ShapeInspectorFeature(), vm_->Features().ToolsFeature(),
            vm_->Features().ToolSettingsFeature(), *vm_, nullptr)));
        panel_->resize(280, 1200);
        panel_->show();
    }
    // Returns a reference into the live document, so a test that needs the earlier state copies
    // it. The active layer must be a vector layer: std::get throws for another kind, and a
    // negative index would become a huge one in the cast.
    const std::vector<VectorShape>& Shapes() const {
        const Document& doc = engine_->Engine().GetDocument();
        return std::get<VectorData>(doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)]->Data).Shapes;
    }
    // A position in the history. Tests compare it with an earlier reading, so whatever SetUp
    // recorded does not matter.
    int32_t HistoryEntries() const { return engine_->Engine().GetDocument().History.Current(); }
    std::string LastHistoryEntry() const {
        return engine_->Engine().GetDocument().History.EntryDescription(HistoryEntries()).value_or("");
    }
    // Finds a control by type and object name. EXPECT is used because ASSERT cannot leave a
    // function that returns a value. The name must exist: the test goes on after a failure, and
    // Shown is the one caller that checks for null.
    template <typename T>
    T* Control(const char* name) {
        T* control = panel_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    bool Shown(const char* name) {
        QWidget* widget = Control<QWidget>(name);
        // isVisibleTo also takes in the parents between the widget and the panel, so a control
        // inside a hidden section counts as not shown.
        return widget && widget->isVisibleTo(panel_.get());
    }
    void SelectRow(int row) {
        QListWidget* list = panel_->shapeList();
        // The viewport is the widget that receives a list's mouse events, and visualItemRect gives
        // viewport coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    void Choose(const char* combo, int index) {
        QComboBox* box = Control<QComboBox>(combo);
        box->setCurrentIndex(index);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so it is emitted by
        // hand once the new index is in place.
        emit box->activated(index);
    }

    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    std::unique_ptr<PropertiesPanel> panel_;
};

TEST_F(PropertiesShapeSectionTest, TheListShowsTheLayersShapesAndSelectsOne) {
    ASSERT_TRUE(Shown("VectorShapeSection"));
    QListWidget* list = panel_->shapeList();
    ASSERT_EQ(list->count(), 4);
    // The number is the row plus one, and the free path's label also gives the 24 points it got in
    // SetUp.
    const char* labels[] = {"Rect #1", "Star #2", "ConnectorShape #3", "Path (24 pts) #4"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->item(i)->text().toStdString(), labels[i]);
    }
    SelectRow(1);
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedVectorShapeIndex(), 1);
    EXPECT_EQ(Control<QLabel>("SelectedVectorShapeName")->text(), QStringLiteral("Star #2"));
    EXPECT_TRUE(Shown("ShapePointsStack"));
    EXPECT_FALSE(Shown("ShapeSidesStack"));
    EXPECT_FALSE(Shown("ConnectorSection"));
    EXPECT_TRUE(Shown("ShapeLabelEditor"));

    // Refreshes with the same rows keep the list's model.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    vm_->SetStatusMessage("refresh");
    vm_->Features().ShapeInspectorFeature().FollowInspectedShape();
    // The spy was made after the list was filled, so 0 means that neither call above rebuilt it. A
    // model reset would drop the current row.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(list->currentRow(), 1);

    // Another layer without shapes hides the block.
    vm_->Features().LayersFeature().SetSelectedLayerIndex(
        vm_->Features().LayersFeature().SelectedLayerIndex() == 0 ? 1 : 0);
    EXPECT_FALSE(Shown("VectorShapeSection"));
}

TEST_F(PropertiesShapeSectionTest, TheDrawOrderButtonsMoveTheSelectedShape) {
    SelectRow(0);
    const int32_t before = HistoryEntries();
    // Index 0 is the back end, so the rectangle cannot go further. The single entry counted below
    // covers both clicks: the refused one records nothing.
    QTest::mouseClick(Control<QPushButton>("ShapeOrderToBack"), Qt::LeftButton);
    EXPECT_EQ(vm_->StatusMessage(), "Shape is already at that end of the draw order");
    QTest::mouseClick(Control<QPushButton>("ShapeOrderToFront"), Qt::LeftButton);
    EXPECT_EQ(vm_->StatusMessage(), "Shape moved to front");
    EXPECT_EQ(HistoryEntries(), before + 1);
    EXPECT_EQ(LastHistoryEntry(), "Reorder Vector Shape");
    // The rectangle goes from index 0 to 3. The selection stays with it, and its label turns from
    // "Rect #1" into "Rect #4" because the number is the position.
    EXPECT_TRUE(std::holds_alternative<RectShape>(Shapes()[3]));
    EXPECT_EQ(panel_->shapeList()->currentRow(), 3);
    EXPECT_EQ(panel_->shapeList()->item(3)->text(), QStringLiteral("Rect #4"));
}

// A changed stroke width changes the shape in the document as one history
// entry; the fields write the shape's own values.
TEST_F(PropertiesShapeSectionTest, ThePaintFieldsEditTheSelectedShape) {
    SelectRow(0);
    EXPECT_DOUBLE_EQ(panel_->shapeSlider(QStringLiteral("Stroke"))->value(), 3);
    const int32_t before = HistoryEntries();
    // The stroke grid starts at its 0.5 minimum.
    test::TypeInto(panel_->shapeSlider(QStringLiteral("Stroke")), QStringLiteral("7.5"));
    EXPECT_FLOAT_EQ(ShapeBase(Shapes()[0]).Stroke, 7.5f);
    // Three typed characters and Return make one entry, not one for each key.
    EXPECT_EQ(HistoryEntries(), before + 1);
    test::TypeInto(panel_->shapeSlider(QStringLiteral("Angle")), QStringLiteral("90"));
    // The field is in degrees and the shape in radians: 90 * pi / 180 = 1.5708.
    EXPECT_NEAR(ShapeBase(Shapes()[0]).Angle, 1.5707964f, 1e-5);
    QCheckBox* fill = Control<QCheckBox>("ShapeFill");
    const bool filled = ShapeBase(Shapes()[0]).Fill;
    fill->click();
    EXPECT_EQ(ShapeBase(Shapes()[0]).Fill, !filled);
    // Sliders keep their ranges.
    test::TypeInto(panel_->shapeSlider(QStringLiteral("Stroke")), QStringLiteral("500"));
    EXPECT_FLOAT_EQ(ShapeBase(Shapes()[0]).Stroke, 200);

    // Accepting lets the shape go and puts the fields back to their defaults.
    const VectorShape edited = Shapes()[0];
    vm_->FindCommand("AcceptVectorShapeChangesCommand")->Execute({});
    EXPECT_EQ(Shapes()[0], edited);
    // The shape still has its stroke of 200 while the field reads 10.5: resetting the fields must
    // not reach the shape that was let go.
    EXPECT_DOUBLE_EQ(panel_->shapeSlider(QStringLiteral("Stroke"))->value(), 10.5);
    EXPECT_DOUBLE_EQ(panel_->shapeSlider(QStringLiteral("Hardness"))->value(), 50);
    EXPECT_DOUBLE_EQ(panel_->shapeSlider(QStringLiteral("Angle"))->value(), 0);
    EXPECT_TRUE(fill->isChecked());
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().ShapeStrokeColor(), 0xFF000000u);
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().ShapeFillColor(), 0x00FFFFFFu);
}

// A shape far outside a small range loads as it is and an edit of one
// coordinate moves only that edge.
TEST_F(PropertiesShapeSectionTest, CoordinatesShowTheShapesBoxWithoutClampingIt) {
    SelectRow(0);
    ASSERT_TRUE(Shown("ShapeCoordinates"));
    EXPECT_FALSE(Shown("ShapeCoordinateCells")) << "the expander starts collapsed";
    Control<QToolButton>("ShapeCoordinatesHeader")->click();
    QDoubleSpinBox* x1 = Control<QDoubleSpinBox>("SelectedShapeX1");
    EXPECT_EQ(x1->value(), 6000);
    const std::vector<VectorShape> loaded = Shapes();
    EXPECT_EQ(Shapes(), loaded) << "loading wrote nothing back";
    QDoubleSpinBox* y2 = Control<QDoubleSpinBox>("SelectedShapeY2");
    y2->setFocus();
    // Typed keys go in at the cursor, so the old text is selected first and 60 replaces it.
    y2->selectAll();
    QTest::keyClicks(y2, QStringLiteral("60"));
    QTest::keyClick(y2, Qt::Key_Return);
    EXPECT_EQ(vm_->StatusMessage(), "Shape Y2 updated");
    // Y2 alone may change, from 40 to 60. Writing all the fields back would put a rounded number
    // in place of the 10.4 in Y1.
    EXPECT_FLOAT_EQ(ShapeBase(Shapes()[0]).X1, 6000);
    EXPECT_FLOAT_EQ(ShapeBase(Shapes()[0]).Y1, 10.4f) << "the rounded display is not written back";
    EXPECT_FLOAT_EQ(ShapeBase(Shapes()[0]).Y2, 60);

    SelectRow(3);
    EXPECT_FALSE(Shown("ShapeCoordinates")) << "a free path has no box to type";
}

// A locked layer keeps its shapes, and each field says so instead of the
// status of an edit that did not happen.
TEST_F(PropertiesShapeSectionTest, TheFieldsOfAShapeOnALockedLayerSayTheLayerIsLocked) {
    engine_->SetLayerLocked(engine_->ActiveLayerId(), true);
    SelectRow(1);
    ASSERT_TRUE(std::holds_alternative<StarShape>(Shapes()[1]));
    Control<QToolButton>("ShapeCoordinatesHeader")->click();
    const std::vector<VectorShape> before = Shapes();
    const int32_t entries = HistoryEntries();
    // The edits are stored as callables so that one loop can make the same three checks after
    // each: the status, the shapes and the history position.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"points", [&] { test::TypeInto(panel_->shapeSlider(QStringLiteral("Points")), QStringLiteral("9")); }},
        {"stroke", [&] { test::TypeInto(panel_->shapeSlider(QStringLiteral("Stroke")), QStringLiteral("7.5")); }},
        {"fill", [&] { Control<QCheckBox>("ShapeFill")->click(); }},
        {"coordinate",
         [&] {
             QDoubleSpinBox* y2 = Control<QDoubleSpinBox>("SelectedShapeY2");
             y2->setFocus();
             y2->selectAll();
             QTest::keyClicks(y2, QStringLiteral("60"));
             QTest::keyClick(y2, Qt::Key_Return);
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // Cleared before each edit, so the message left by the previous one cannot pass for this
        // one's.
        vm_->SetStatusMessage(std::string());
        edit();
        EXPECT_EQ(vm_->StatusMessage(), "The active layer is locked");
        EXPECT_EQ(Shapes(), before);
        EXPECT_EQ(HistoryEntries(), entries);
    }
}

TEST_F(PropertiesShapeSectionTest, TheConnectorSectionEditsRoutingAndMarker) {
    SelectRow(2);
    ASSERT_TRUE(Shown("ConnectorSection"));
    EXPECT_TRUE(Shown("ShapeLabelEditor"));
    EXPECT_EQ(Control<QComboBox>("ConnectorTargetMarker")->currentText(), QStringLiteral("Diamond"));
    // Saves a picture when ZAMO_SCREENSHOT_DIR is set and otherwise returns at once, so the checks
    // do not depend on it.
    test::SaveScreenshot(panel_.get(), QStringLiteral("properties-connector"));
    const int32_t before = HistoryEntries();
    Choose("ConnectorRouting", 1);
    EXPECT_EQ(std::get<ConnectorShape>(Shapes()[2]).Routing, ConnectorRoutingKind::Smooth);
    Choose("ConnectorRouting", 0);
    EXPECT_EQ(std::get<ConnectorShape>(Shapes()[2]).Routing, ConnectorRoutingKind::Orthogonal);
    // Changing to Smooth and then to Orthogonal counts as two edits; they are neither merged nor
    // cancelled out.
    EXPECT_EQ(HistoryEntries(), before + 2);
    EXPECT_EQ(LastHistoryEntry(), "Set Connector Routing");
    Choose("ConnectorTargetMarker", 1);
    EXPECT_EQ(std::get<ConnectorShape>(Shapes()[2]).TargetMarker, ConnectorMarkerKind::OpenArrow);

    SelectRow(1);
    EXPECT_FALSE(Shown("ConnectorSection"));
}

TEST_F(PropertiesShapeSectionTest, TheLabelEditorAndTheLayerFieldsWriteThrough) {
    SelectRow(1);
    QPlainTextEdit* text = Control<QPlainTextEdit>("ShapeLabelText");
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("up"));
    // Return adds a line break in this editor instead of committing. No commit key follows, so the
    // text has to reach the shape as it is typed.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("down"));
    EXPECT_EQ(ShapeBase(Shapes()[1]).Label.Text, "up\ndown");
    EXPECT_EQ(Control<QComboBox>("ShapeLabelPosition")->currentText(), QStringLiteral("Center"));
    Choose("ShapeLabelPosition", 2);
    EXPECT_EQ(ShapeBase(Shapes()[1]).Label.Position, LabelPosition::Bottom);
    // 2 is below the slider's minimum, so 6 is stored.
    test::TypeInto(panel_->shapeSlider(QStringLiteral("Label Size")), QStringLiteral("2"));
    EXPECT_FLOAT_EQ(ShapeBase(Shapes()[1]).Label.FontSize, 6);

    // The block's fill slider is the layer's fill, as the top block shows it.
    test::TypeInto(panel_->shapeSlider(QStringLiteral("Fill Opacity")), QStringLiteral("40"));
    EXPECT_NEAR(panel_->fillSlider()->value(), 40, 1e-4);
    // Now the value is set from the other slider, so the two have to follow each other in both
    // directions.
    test::TypeInto(panel_->fillSlider(), QStringLiteral("70"));
    EXPECT_NEAR(panel_->shapeSlider(QStringLiteral("Fill Opacity"))->value(), 70, 1e-4);

    QCheckBox* connectable = Control<QCheckBox>("LayerConnectable");
    // Read before the click, so the check holds for either starting value.
    const bool was = engine_->Engine().Vectors().GetLayerConnectable(engine_->Engine().LayerList().ActiveLayerId());
    connectable->click();
    EXPECT_EQ(engine_->Engine().Vectors().GetLayerConnectable(engine_->Engine().LayerList().ActiveLayerId()), !was);
}

}  // namespace
}  // namespace zamo
