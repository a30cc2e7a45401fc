// The flat path's tools in the running window: the status bar's Path button
// opens the sub-path and node lists with their buttons; rows picked in the
// lists enable the node buttons, each button edits the session's path as the
// path operation computes, the offset button opens the number dialog whose
// value is applied, and accepting writes the result into the layer's SVG.
#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>

#include "RuntimeCanvasTestSupport.h"
#include "app/dialogs/PathNumberView.h"
#include "app/panels/SvgPathListsSection.h"
#include "shell/svg/SvgEditViewModel.h"
#include "svg/PathNodeOps.h"
#include "svg/PathOffsetOps.h"
#include "svg/SvgFlatDocument.h"

namespace zamo {
namespace {

PathNumberView* OpenNumberDialog() {
    PathNumberView* found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* view = top->findChild<PathNumberView*>(); view && top->isVisible()) found = view;
            return found != nullptr;
        },
        20000));
    return found;
}

TEST(SvgPathToolsUiTest, ThePathPopupsButtonsEditTheSessionPathAndAcceptWritesIt) {
    if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
    auto runtime = test::StartShownRuntime();
    MainViewModel& vm = runtime->ViewModel();
    auto tab = test::OpenEmptyTab(*runtime, 100, 100);
    QWidget& window = *runtime->Window();
    vm.FindCommand("EnterSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    SvgEditViewModel& svg = vm.SvgEditFeature();
    const auto session = svg.ActiveSvgSession();
    ASSERT_TRUE(session && !session->Scene()) << vm.StatusMessage();
    // An open three-node line and a closed triangle.
    ASSERT_TRUE(session->ReplaceDocument(
        svg::SvgDocumentParser::Parse(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
                                      R"(<path d="M10 10 L30 10 L50 10 M20 40 L80 40 L50 90 Z"/></svg>)")));
    svg.RaiseModeChanged();
    QCoreApplication::processEvents();

    auto* pathButton = window.findChild<QPushButton*>("SvgPathPopupButton");
    ASSERT_NE(pathButton, nullptr);
    ASSERT_TRUE(pathButton->isVisible());
    QTest::mouseClick(pathButton, Qt::LeftButton);
    auto* popup = window.findChild<SvgPathListsSection*>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 5000));
    auto* subPaths = popup->findChild<QListWidget*>("SvgSubPathList");
    auto* nodes = popup->findChild<QListWidget*>("SvgNodeList");
    ASSERT_TRUE(subPaths && nodes);
    ASSERT_EQ(subPaths->count(), 2);
    EXPECT_EQ(subPaths->item(1)->text(), QString::fromUtf8("Path 2 · 3 node(s) · closed"));
    const auto button = [&](const char* name) {
        auto* found = popup->findChild<QPushButton*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    EXPECT_FALSE(button("SvgPathScissors")->isEnabled()) << "no node selected";

    // The middle node of the open line: scissors cuts it in two.
    subPaths->setCurrentRow(0);
    ASSERT_EQ(nodes->count(), 3);
    nodes->setCurrentRow(1);
    EXPECT_TRUE(button("SvgPathScissors")->isEnabled());
    EXPECT_FALSE(button("SvgPathOpenPath")->isEnabled());
    EXPECT_TRUE(button("SvgPathSegmentToCurve")->isEnabled());
    EXPECT_FALSE(button("SvgPathSegmentToLine")->isEnabled());
    const auto cutFrom = session->Document();
    QTest::mouseClick(button("SvgPathScissors"), Qt::LeftButton);
    EXPECT_EQ(vm.StatusMessage(), "Path cut at node");
    std::vector<svg::SvgSubPath> expected = svg::PathNodeOps::ScissorsAtNode((*cutFrom->SubPaths)[0], 1);
    expected.push_back((*cutFrom->SubPaths)[1]);
    ASSERT_EQ(session->Document()->SubPaths->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(*(*session->Document()->SubPaths)[i].Nodes, *expected[i].Nodes) << i;
    EXPECT_EQ(subPaths->count(), 3) << "the list follows the edit";
    EXPECT_EQ(nodes->currentRow(), -1);
    EXPECT_FALSE(button("SvgPathScissors")->isEnabled());

    // The triangle: its first node's arriving segment is the closing line.
    subPaths->setCurrentRow(2);
    nodes->setCurrentRow(0);
    EXPECT_TRUE(button("SvgPathOpenPath")->isEnabled());
    QTest::mouseClick(button("SvgPathSegmentToCurve"), Qt::LeftButton);
    EXPECT_EQ(vm.StatusMessage(), "Segment curved");
    EXPECT_EQ((*(*session->Document()->SubPaths)[2].Nodes)[0].SegmentKind, svg::SvgSegmentKind::Cubic);
    EXPECT_TRUE(button("SvgPathSegmentToLine")->isEnabled());
    EXPECT_FALSE(button("SvgPathSegmentToCurve")->isEnabled());
    EXPECT_EQ(nodes->item(0)->text(), QString::fromUtf8("Node 1 · curve"));

    // Offset opens the number dialog; its value is what is applied.
    const auto offsetFrom = session->Document();
    QTest::mouseClick(button("SvgPathOffset"), Qt::LeftButton);
    PathNumberView* dialog = OpenNumberDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->window()->windowTitle(), "Offset Path");
    EXPECT_EQ(dialog->valueBox()->value(), 4.0) << "5% of the 80-unit extent";
    dialog->valueBox()->setValue(1.5);
    QTest::mouseClick(dialog->findChild<QPushButton*>("ApplyButton"), Qt::LeftButton);
    EXPECT_EQ(vm.StatusMessage(), "Offset path applied");
    const auto offset = svg::PathOffsetOps::Offset(offsetFrom, 1.5f);
    ASSERT_EQ(session->Document()->SubPaths->size(), offset->SubPaths->size());
    EXPECT_EQ(*(*session->Document()->SubPaths)[0].Nodes, *(*offset->SubPaths)[0].Nodes);

    // Accepting writes the session's path into the layer's shape.
    const uint64_t layer = session->LayerId();
    const int32_t shapeIndex = session->ShapeIndex();
    vm.FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(svg.IsSvgEditMode());
    const auto& shapes = std::get<VectorData>(tab->Engine()->Engine().GetDocument().GetLayerById(layer)->Data).Shapes;
    const auto& written = *svg::SvgDocumentParser::Parse(std::get<SvgShape>(shapes.at(shapeIndex)).Svg)->SubPaths;
    ASSERT_EQ(written.size(), offset->SubPaths->size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(*written[i].Nodes, *(*offset->SubPaths)[i].Nodes) << i;
        EXPECT_EQ(written[i].Closed, (*offset->SubPaths)[i].Closed) << i;
    }
}

}  // namespace
}  // namespace zamo
