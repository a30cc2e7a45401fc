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

#include "app/RuntimeCanvasTestSupport.h"
#include "app/preferences/PathNumberView.h"
#include "app/svg/SvgPathListsSection.h"
#include "engine/Engine.h"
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
    SvgEditViewModel& svg = vm.Features().SvgEditFeature();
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
    auto* popup = pathButton->findChild<SvgPathListsSection*>();
    ASSERT_NE(popup, nullptr);
    pathButton->click();
    ASSERT_TRUE(popup->isVisible());
    auto* subPaths = popup->findChild<QListWidget*>("SvgSubPathList");
    auto* nodes = popup->findChild<QListWidget*>("SvgNodeList");
    ASSERT_TRUE(subPaths && nodes);
    ASSERT_EQ(subPaths->count(), 2);
    EXPECT_EQ(subPaths->item(1)->text(), QString::fromUtf8("Path 2 · 3 nodes · closed"));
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
    button("SvgPathScissors")->click();
    EXPECT_EQ(vm.StatusMessage(), "Path cut at node");
    std::vector<svg::SvgSubPath> expected = svg::PathNodeOps::ScissorsAtNode((*cutFrom->SubPaths)[0], 1);
    expected.push_back((*cutFrom->SubPaths)[1]);
    ASSERT_EQ(session->Document()->SubPaths->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(*(*session->Document()->SubPaths)[i].Nodes == *expected[i].Nodes) << i;
    EXPECT_EQ(subPaths->count(), 3) << "the list follows the edit";
    EXPECT_EQ(nodes->currentRow(), -1);
    EXPECT_FALSE(button("SvgPathScissors")->isEnabled());

    // The triangle: its first node's arriving segment is the closing line.
    subPaths->setCurrentRow(2);
    nodes->setCurrentRow(0);
    EXPECT_TRUE(button("SvgPathOpenPath")->isEnabled());
    button("SvgPathSegmentToCurve")->click();
    EXPECT_EQ(vm.StatusMessage(), "Segment curved");
    EXPECT_EQ((*(*session->Document()->SubPaths)[2].Nodes)[0].SegmentKind, svg::SvgSegmentKind::Cubic);
    EXPECT_TRUE(button("SvgPathSegmentToLine")->isEnabled());
    EXPECT_FALSE(button("SvgPathSegmentToCurve")->isEnabled());
    EXPECT_EQ(nodes->item(0)->text(), QString::fromUtf8("Node 1 · curve"));

    // Offset opens the number dialog; its value is what is applied.
    const auto offsetFrom = session->Document();
    button("SvgPathOffset")->click();
    PathNumberView* dialog = OpenNumberDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->window()->windowTitle(), "Offset Path");
    EXPECT_EQ(dialog->valueBox()->value(), 4.0) << "5% of the 80-unit extent";
    dialog->valueBox()->setValue(1.5);
    dialog->findChild<QPushButton*>("ApplyButton")->click();
    EXPECT_EQ(vm.StatusMessage(), "Offset path applied");
    const auto offset = svg::PathOffsetOps::Offset(offsetFrom, 1.5f);
    ASSERT_EQ(session->Document()->SubPaths->size(), offset->SubPaths->size());
    EXPECT_TRUE(*(*session->Document()->SubPaths)[0].Nodes == *(*offset->SubPaths)[0].Nodes);

    // Accepting writes the session's path into the layer's shape.
    const int32_t shapeIndex = session->Origin().ShapeIndex();
    vm.FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(svg.IsSvgEditMode());
    const Layer* layer = nullptr;
    for (const auto& candidate : tab->Engine()->Engine().GetDocument().Layers)
        if (candidate->Name == "SVG Path") layer = candidate.get();
    ASSERT_NE(layer, nullptr);
    // The layer made for the edit is kept as its own step, before the path's.
    const auto& history = tab->Engine()->Engine().GetDocument().History;
    ASSERT_GE(history.EntryCount(), 2);
    EXPECT_EQ(history.EntryDescription(history.EntryCount() - 2), "Create SVG Path (SVG Path)");
    const auto& shapes = std::get<VectorData>(layer->Data).Shapes;
    const SvgShape& stored = std::get<SvgShape>(shapes.at(shapeIndex));
    const auto parsed = svg::SvgDocumentParser::Parse(stored.Svg);
    ASSERT_TRUE(parsed) << stored.Svg;
    const auto& written = *parsed->SubPaths;
    // The straight pieces read back node for node; the curved triangle (its
    // closing curve written out) covers the same box.
    ASSERT_EQ(written.size(), offset->SubPaths->size());
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(*written[i].Nodes == *(*offset->SubPaths)[i].Nodes) << i;
    const svg::SvgBounds a = svg::SvgGeometry::GetBounds({written[2]});
    const svg::SvgBounds b = svg::SvgGeometry::GetBounds({(*offset->SubPaths)[2]});
    EXPECT_NEAR(a.MinX, b.MinX, 1e-3);
    EXPECT_NEAR(a.MaxX, b.MaxX, 1e-3);
    EXPECT_NEAR(a.MinY, b.MinY, 1e-3);
    EXPECT_NEAR(a.MaxY, b.MaxY, 1e-3);
}

}  // namespace
}  // namespace zamo
