/*
 * Drives the toolbox through simulated clicks and checks the outcome on both sides: the tool,
 * colour and dock state in the view model, and the buttons, icons, flyouts and swatches that
 * mirror it. The fixture builds one view model and a panel on top of it, and its tests look
 * buttons up by a section's flag name plus a position in that section. The section tables supply
 * the expected tools, so the broad loops follow the tables while fixed totals catch entries that
 * go missing. Widgets need the application object first, and the panel must go before the view
 * model it refers to. The last test uses no fixture: it starts the whole application runtime, so
 * that labels are measured under the real window's style.
 */
#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/main/MainWindow.h"
#include "app/main/WorkspaceHost.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/tools/ToolboxColorArea.h"
#include "app/tools/ToolboxPanel.h"
#include "app/tools/ToolboxSections.h"
#include "app/widgets/SvgIcon.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Turns a name from the section tables into its enum value by a linear scan, with an exact,
// case-sensitive match. An unknown name records a failure without stopping the test. The returned
// Move is only there so the caller can go on, and the test fails even if a later comparison with
// Move happens to hold.
ToolKind KindNamed(std::string_view name) {
    for (ToolKind kind : ToolKinds::All())
        if (ToolKinds::MemberName(kind) == name) return kind;
    ADD_FAILURE() << "no tool " << name;
    return ToolKind::Move;
}

// Searches direct children only. A family button also has its flyout beneath it, and a recursive
// search could return an icon from one of the flyout's rows instead of the button's own.
SvgIcon* IconOf(QWidget* button) { return button->findChild<SvgIcon*>(QString(), Qt::FindDirectChildrenOnly); }

class ToolboxPanelTest : public test::ToolsViewModelTest {
protected:
    // The order matters: the application object must exist before any widget, the language is set
    // before the panel creates its texts because tests compare English titles such as "- Move",
    // and the view model must exist before the panel takes its features. The width of 62 is also
    // the one the collapse test expects for the expanded strip.
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        engine_ = OpenDocument(*vm_);
        panel_ = std::make_unique<ToolboxPanel>(vm_->Features().ToolsFeature(), vm_->Features().DockFeature(),
                                                vm_->Features().CustomShapesFeature(), vm_->Capabilities(), *vm_);
        panel_->resize(62, 900);
        panel_->show();
    }
    // Drops the panel while the view model it was built on is still alive.
    void TearDown() override { panel_.reset(); }

    // Members are destroyed in reverse order, so keeping the panel declared after the view model
    // preserves the right order even if TearDown changes.
    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    std::unique_ptr<ToolboxPanel> panel_;
};

// Walks the section tables and the real buttons side by side. Plain entries are clicked directly;
// family entries have their flyout opened and one row picked, once for each row.
TEST_F(ToolboxPanelTest, EveryToolButtonAndFlyoutRowSelectsItsTool) {
    vm_->Features().ToolsFeature().SetIsAiProviderReady(true);
    int tools = 0;
    for (const toolbox::SectionEntry& section : toolbox::Sections()) {
        const std::vector<QToolButton*> buttons = panel_->gridButtons(section.Flag);
        // Buttons and table entries are paired by index below, so a differing count must stop the
        // test before the loop reads past the end or compares the wrong pair.
        ASSERT_EQ(buttons.size(), section.Buttons.size()) << section.Flag;
        for (size_t i = 0; i < buttons.size(); ++i) {
            const toolbox::GridEntry& entry = section.Buttons[i];
            QToolButton* button = buttons[i];
            // The lens-correction entry opens a dialog; it has its own test.
            if (entry.Command != nullptr) continue;
            if (entry.Flyout.empty()) {
                // Going back to Pen before each click means a tool left over from the previous
                // round cannot satisfy the check.
                vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Pen);
                QTest::mouseClick(button, Qt::LeftButton);
                EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), KindNamed(entry.Tool)) << entry.Tool;
                EXPECT_TRUE(button->property("active").toBool()) << entry.Tool;
                // A second press on the current tool keeps it lit.
                QTest::mouseClick(button, Qt::LeftButton);
                EXPECT_TRUE(button->property("active").toBool()) << entry.Tool;
                ++tools;
                continue;
            }
            auto* flyout = button->findChild<ToolFlyout*>();
            ASSERT_NE(flyout, nullptr);
            for (const toolbox::FlyoutEntry& row : entry.Flyout) {
                vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Pen);
                // With Pen current the family must be dark, which makes the lit state checked
                // after the pick a real change.
                EXPECT_FALSE(button->property("active").toBool()) << row.Parameter;
                // Opening and picking are separate steps: this click may only show the flyout, and
                // the current tool changes when a row is clicked.
                button->click();
                ASSERT_TRUE(flyout->isVisible()) << row.Parameter;
                EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::Pen)
                    << "opening a flyout picks nothing";
                // Rows are found by object name, which equals the table's parameter string, for
                // example "1:Lasso".
                auto* sub = flyout->findChild<QToolButton*>(QString::fromLatin1(row.Parameter));
                ASSERT_NE(sub, nullptr) << row.Parameter;
                sub->click();
                EXPECT_FALSE(flyout->isVisible()) << row.Parameter;
                EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), KindNamed(row.Tool)) << row.Parameter;
                // The flow family lights only for its first connector.
                EXPECT_EQ(button->property("active").toBool(),
                          std::string_view(entry.ActiveList).find(row.Tool) != std::string_view::npos)
                    << row.Parameter;
                EXPECT_TRUE(sub->property("active").toBool()) << row.Parameter;
                // Only families with a family icon take on the icon of the picked tool; for the
                // others the icon is not compared.
                if (entry.FamilyIcon != nullptr) {
                    EXPECT_EQ(IconOf(button)->source().toStdString(),
                              ToolFamiliesViewModel::FamilyIconSource(KindNamed(row.Tool)))
                        << row.Parameter;
                }
                ++tools;
            }
        }
    }
    // The loops take their expectations from the tables, so a lost table entry would pass
    // unnoticed without this fixed total. It counts plain buttons plus flyout rows, 55 in all, and
    // leaves out entries that run a command. Adding or removing a tool means changing the sum.
    EXPECT_EQ(tools, 3 + 6 + 1 + 8 + 16 + 3 + 14 + 4);
}

// A family button carries two separate things: whether it is lit, which follows the current tool,
// and its icon, which follows the last tool picked from that family. Picking Move must clear the
// first and leave the second on the lasso.
TEST_F(ToolboxPanelTest, AFamilyKeepsItsLastToolAfterAnotherToolIsPicked) {
    QToolButton* family = panel_->gridButtons("IsSelectSectionExpanded")[0];
    EXPECT_NE(IconOf(family)->source().indexOf(QLatin1String("rect_select")), -1) << "rectangle select before any use";
    family->click();
    family->findChild<QToolButton*>(QStringLiteral("1:Lasso"))->click();
    QToolButton* move = panel_->gridButtons("IsMoveSectionExpanded")[1];
    QTest::mouseClick(move, Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::Move);
    EXPECT_TRUE(move->property("active").toBool());
    EXPECT_FALSE(family->property("active").toBool());
    EXPECT_NE(IconOf(family)->source().indexOf(QLatin1String("lasso")), -1);
}

TEST_F(ToolboxPanelTest, AFamilyButtonTogglesItsFlyout) {
    QToolButton* family = panel_->gridButtons("IsPaintSectionExpanded")[1];
    auto* flyout = family->findChild<ToolFlyout*>();
    // Text is set beforehand so that the final check can tell that neither opening nor closing the
    // flyout picked a tool.
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    family->click();
    EXPECT_TRUE(flyout->isVisible());
    family->click();
    EXPECT_FALSE(flyout->isVisible());
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::Text);
}

// Clicks the collapse button twice. The panel starts expanded, so the collapsed row has to come
// first in the list; swapping the rows would fail at the first state check.
TEST_F(ToolboxPanelTest, CollapsingNarrowsTheStripToOneColumnAndSmallerSwatches) {
    struct Expect {
        bool Expanded;
        int Width, Columns, Front, Back, Grid;
        const char* Arrow;
    };
    ToolboxColorArea* colors = panel_->colorArea();
    for (const Expect& e : {Expect{false, 34, 1, 16, 12, 24, "▶"}, Expect{true, 62, 2, 28, 22, 44, "◀"}}) {
        QTest::mouseClick(panel_->collapseButton(), Qt::LeftButton);
        // The sizes below depend on this state, so a wrong state ends the test instead of
        // producing a string of misleading size failures.
        ASSERT_EQ(vm_->Features().DockFeature().ToolboxColumn().IsToolboxExpanded(), e.Expanded);
        EXPECT_EQ(panel_->width(), e.Width);
        EXPECT_EQ(panel_->collapseButton()->text(), QString::fromUtf8(e.Arrow));
        auto* grid = qobject_cast<QGridLayout*>(panel_->sectionGrid("IsPaintSectionExpanded")->layout());
        EXPECT_EQ(grid->columnCount(), e.Columns);
        // Rounds up the rows needed for the six paint buttons: one column gives (6 + 1 - 1) / 1 =
        // 6 rows, and two columns give (6 + 2 - 1) / 2 = 3 by integer division.
        EXPECT_EQ(grid->rowCount(), (6 + e.Columns - 1) / e.Columns);
        EXPECT_EQ(colors->foregroundSwatch()->width(), e.Front);
        EXPECT_EQ(colors->backgroundSwatch()->width(), e.Back);
        EXPECT_EQ(colors->swatchGrid()->width(), e.Grid);
        // A QRect's right and bottom are the last pixels inside it, hence the minus one. Expanded,
        // the back swatch ends at (43, 43) in a 44-pixel grid and, being 22 wide, starts at x =
        // 22; collapsed, it ends at 23 and starts at 12.
        EXPECT_EQ(colors->backgroundSwatch()->geometry().bottomRight(), QPoint(e.Grid - 1, e.Grid - 1));
        EXPECT_EQ(colors->resetSwapRow()->isVisible(), e.Expanded);
        // The header shows its glyph alone on the rail.
        EXPECT_EQ(panel_->sectionHeader("IsMoveSectionExpanded")->text(), e.Expanded ? "- Move" : "-");
    }
}

// Checks both directions of the link between header and flag: a click on the header clears the
// flag and hides the grid, and setting the flag from code shows the grid and checks the header
// again.
TEST_F(ToolboxPanelTest, ClosingASectionHidesOnlyItsGrid) {
    QToolButton* header = panel_->sectionHeader("IsFrameSectionExpanded");
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_FALSE(vm_->Features().ToolsFeature().IsFrameSectionExpanded());
    EXPECT_FALSE(panel_->sectionGrid("IsFrameSectionExpanded")->isVisible());
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(header->text(), "+ Frame");
    EXPECT_TRUE(panel_->sectionGrid("IsPaintSectionExpanded")->isVisible());
    // The flag set elsewhere opens the section again.
    vm_->Features().ToolsFeature().SetIsFrameSectionExpanded(true);
    EXPECT_TRUE(panel_->sectionGrid("IsFrameSectionExpanded")->isVisible());
    EXPECT_TRUE(header->isChecked());
}

// The list is split at commas and whole names are compared. "Mov" therefore does not match Move,
// and Ellipse does not match the entry "EllipseSelect" although it is the start of it. An empty
// list matches no tool.
TEST_F(ToolboxPanelTest, ActiveListsMatchIgnoringCaseAndSpaces) {
    struct Case {
        const char* List;
        ToolKind Tool;
        bool Match;
    };
    for (const Case& c :
         {Case{"Move", ToolKind::Move, true}, Case{"move", ToolKind::Move, true},
          Case{"Transform, Symmetry", ToolKind::Symmetry, true}, Case{"Select,EllipseSelect", ToolKind::Ellipse, false},
          Case{"Brush,Eraser,Spray", ToolKind::Spray, true}, Case{"", ToolKind::Move, false},
          Case{"Mov", ToolKind::Move, false}})
        EXPECT_EQ(ToolboxPanel::MatchesTool(c.List, c.Tool), c.Match) << c.List;
}

TEST_F(ToolboxPanelTest, SwatchesResetSwapAndEditTheirOwnColour) {
    ToolboxColorArea* colors = panel_->colorArea();
    auto* reset = colors->findChild<QToolButton*>(QStringLiteral("ToolboxResetColorsButton"));
    auto* swap = colors->findChild<QToolButton*>(QStringLiteral("ToolboxSwapColorsButton"));
    // Colours are packed as 0xAARRGGBB. The two values differ in alpha as well as in colour, so a
    // swap that dropped or mixed up the alpha would show.
    vm_->Features().ColorsFeature().SetBrushColor(0xFF123456u);
    vm_->Features().ColorsFeature().SetSecondaryColor(0x80ABCDEFu);
    QTest::mouseClick(swap, Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0x80ABCDEFu);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFF123456u);
    // A second swap must restore both values exactly. The style sheet then spells the brush colour
    // in decimal: 0x12, 0x34, 0x56 are 18, 52, 86, with alpha 255.
    QTest::mouseClick(swap, Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF123456u);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0x80ABCDEFu);
    EXPECT_NE(colors->foregroundSwatch()->styleSheet().indexOf(QLatin1String("rgba(18,52,86,255)")), -1);

    // Reset gives an opaque black brush and an opaque white secondary colour, whatever was set
    // before.
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF000000u);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFFFFFFFFu);
    EXPECT_NE(colors->foregroundSwatch()->styleSheet().indexOf(QLatin1String("rgba(0,0,0,255)")), -1);
    EXPECT_NE(colors->backgroundSwatch()->styleSheet().indexOf(QLatin1String("rgba(255,255,255,255)")), -1);

    // The foreground flyout edits the brush colour only, alpha included,
    // and painting then uses it.
    QTest::mouseClick(colors->foregroundSwatch(), Qt::LeftButton);
    EXPECT_TRUE(colors->foregroundFlyout()->isVisible());
    // The components pack as alpha 128 = 0x80, red 10 = 0x0A, green 200 = 0xC8 and blue 30 = 0x1E,
    // giving 0x800AC81E.
    colors->foregroundEditor()->setCurrentColor(QColor(10, 200, 30, 128));
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0x800AC81Eu);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFFFFFFFFu);
    EXPECT_NE(colors->foregroundSwatch()->styleSheet().indexOf(QLatin1String("rgba(10,200,30,128)")), -1);
    // A QColor made from three components is opaque, so the secondary colour gets alpha 0xFF. The
    // editor is set without opening its flyout, so the link does not depend on the editor being
    // visible.
    colors->backgroundEditor()->setCurrentColor(QColor(1, 2, 3));
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFF010203u);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0x800AC81Eu);
    // A colour set on the view model moves the editor too.
    vm_->Features().ColorsFeature().SetBrushColor(0xFF00FF00u);
    EXPECT_EQ(colors->foregroundEditor()->currentColor(), QColor(0, 255, 0));
}

// Escape in a swatch's colour editor closes its flyout and keeps the colour
// edited; the flyout opens again with its editor, each time.
TEST_F(ToolboxPanelTest, EscapeInAColourEditorClosesItsFlyoutAndKeepsTheEditor) {
    ToolboxColorArea* colors = panel_->colorArea();
    // Two rounds are needed: the second shows that the editor survived the first Escape and can
    // still change the colour. qRgb yields alpha 255, so each value can be compared directly with
    // the packed brush colour.
    for (const QRgb edited : {qRgb(10, 200, 30), qRgb(200, 10, 30)}) {
        SCOPED_TRACE(edited);
        QTest::mouseClick(colors->foregroundSwatch(), Qt::LeftButton);
        ASSERT_TRUE(colors->foregroundFlyout()->isVisible());
        // Escape makes a QDialog hide itself, not just the flyout around it. On the second round
        // this check catches a flyout that opens with its editor still hidden.
        ASSERT_TRUE(colors->foregroundEditor()->isVisible());
        colors->foregroundEditor()->setCurrentColor(QColor(edited));
        QTest::keyClick(colors->foregroundEditor(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(colors->foregroundFlyout()->isVisible());
        EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), edited);
    }
}

// The swatches sit at the bottom of the toolbox: their colour editors open
// beside them but slide up to stay on the screen, so the whole editor can be
// reached; a flyout with no room at the right opens at the left.
TEST_F(ToolboxPanelTest, ColourFlyoutsFromTheSwatchesStayOnTheScreen) {
    ToolboxColorArea* colors = panel_->colorArea();
    const QRect screen = panel_->screen()->availableGeometry();
    // Making the panel as tall as the usable screen pushes the swatches down to where an editor
    // aligned with their top would overflow.
    panel_->resize(62, screen.height());
    panel_->move(screen.topLeft());
    QCoreApplication::processEvents();
    // This is a precondition of the test. If the editor fitted below the swatch anyway, the checks
    // that follow would pass without the flyout ever having to slide up.
    ASSERT_GT(
        colors->foregroundSwatch()->mapToGlobal(QPoint(0, 0)).y() + colors->foregroundFlyout()->sizeHint().height(),
        screen.bottom())
        << "the swatch is low enough for its editor to run past the screen";
    for (QToolButton* swatch : {colors->foregroundSwatch(), colors->backgroundSwatch()}) {
        QTest::mouseClick(swatch, Qt::LeftButton);
        auto* flyout = swatch->findChild<ToolFlyout*>();
        ASSERT_TRUE(flyout && flyout->isVisible());
        EXPECT_TRUE(screen.contains(flyout->frameGeometry())) << swatch->objectName().toStdString();
        // The flyout may move vertically but must still begin at or beyond the swatch's right
        // edge, so it does not cover the swatch.
        EXPECT_GE(flyout->x(), swatch->mapToGlobal(QPoint(swatch->width(), 0)).x()) << "still at the right";
        flyout->hide();
    }
    // Puts the panel flush with the right screen edge. QRect's right is the last pixel inside,
    // hence the plus one: with a last column of 1919 and a width of 62 the panel starts at 1858
    // and ends at 1919.
    panel_->move(screen.right() - panel_->width() + 1, screen.top());
    QCoreApplication::processEvents();
    QTest::mouseClick(colors->foregroundSwatch(), Qt::LeftButton);
    EXPECT_TRUE(screen.contains(colors->foregroundFlyout()->frameGeometry()));
    EXPECT_LE(colors->foregroundFlyout()->frameGeometry().right(),
              colors->foregroundSwatch()->mapToGlobal(QPoint(0, 0)).x());
    colors->foregroundFlyout()->hide();
}

// In German the toolbox speaks German: its section titles written as the
// other panels write their section labels, and its tooltips with each tool's
// description and its keys as the menus name them.
TEST_F(ToolboxPanelTest, SpeaksTheInterfaceLanguage) {
    // The panel was already built in English by SetUp, so the German texts below show that
    // existing headers and tooltips are translated again, not just created in the right language.
    const test::ScopedLanguage german("de");
    struct Case {
        const char* Section;
        size_t Button;
        const char* Header;
        const char* Tooltip;
    };
    // A tooltip is the tool's name, then two spaces and the keys in brackets, then a line break
    // and the description. Where a tool has no keys listed, as with "Vektorlinie", the bracketed
    // part and its spaces are left out.
    const Case cases[] = {
        {"IsMoveSectionExpanded", 0, "- Verschieben",
         "Transformieren  (Strg+T)\nTransformiert eine Ebene oder Auswahl oder setzt die Achse der Malsymmetrie. "
         "Klicken für Unterwerkzeuge."},
        {"IsSelectSectionExpanded", 0, "- Auswahl",
         "Auswahlwerkzeuge  (M / L / W)\nRechteck-, Ellipsen-, Lasso-, Polygonlasso-, Magnetlasso- und "
         "Zauberstabauswahl. Klicken für Unterwerkzeuge."},
        {"IsFrameSectionExpanded", 0, "- Rahmen",
         "Zuschneiden  (C)\nDas Bild auf einen gewählten Bereich zuschneiden."},
        {"IsPaintSectionExpanded", 1, "- Malen",
         "Malwerkzeuge  (B / E)\nKunstpinsel, Radiergummi und Sprühdose. Klicken für Unterwerkzeuge."},
        {"IsVectorSectionExpanded", 1, "- Vektor", "Vektorlinie\nEine gerade Linie zeichnen."},
        {"IsFlowchartSectionExpanded", 0, "- Fluss",
         "Flussdiagramm\nVerbinder und Flussdiagrammknoten. Klicken für Unterwerkzeuge."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panel_->sectionHeader(c.Section)->text().toStdString(), c.Header);
        EXPECT_EQ(panel_->gridButtons(c.Section).at(c.Button)->toolTip().toStdString(), c.Tooltip) << c.Section;
    }
}

// The swatches' colour editors are Qt's colour view: its own labels and
// buttons follow the interface language too, and come back in English.
TEST_F(ToolboxPanelTest, TheSwatchColourEditorsSpeakTheInterfaceLanguage) {
    QColorDialog* editor = panel_->colorArea()->foregroundEditor();
    // Collects the texts afresh on each call, because the same buttons are read before and after
    // each language switch. The ampersand marking the shortcut letter is part of the text and must
    // be in the compared string.
    const auto buttonTexts = [editor] {
        QStringList texts;
        for (const QPushButton* button : editor->findChildren<QPushButton*>()) texts << button->text();
        return texts;
    };
    // Confirms the English label first; otherwise the check after switching back could not be read
    // as a return to the starting state.
    ASSERT_TRUE(buttonTexts().contains(QStringLiteral("&Pick Screen Color")));
    test::ScopedLanguage language("de");
    // Qt can deliver language changes to widgets through the event queue, so the queue is emptied
    // before the button texts are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(buttonTexts().contains(QString::fromUtf8("&Farbe vom Bildschirm w\xC3\xA4hlen")))
        << buttonTexts().join(' ').toStdString();
    language.Switch("en");
    QCoreApplication::processEvents();
    EXPECT_TRUE(buttonTexts().contains(QStringLiteral("&Pick Screen Color")));
}

// Two panels share one view model here: the fixture's own and the one placed in the host. The
// click goes to the installed panel only, and the matching button in the fixture's panel must
// light as well.
TEST_F(ToolboxPanelTest, InstallsIntoTheWorkspaceAndDrivesTheSameViewModel) {
    WorkspaceHost host(*vm_);
    host.resize(800, 600);
    // The host is already showing when the toolbox is added, so the visibility check below also
    // covers a panel installed into a live window.
    host.show();
    ToolboxPanel* installed = InstallToolbox(host, *vm_);
    ASSERT_NE(installed, nullptr);
    EXPECT_TRUE(host.isAncestorOf(installed));
    EXPECT_TRUE(installed->isVisible());
    QTest::mouseClick(installed->gridButtons("IsFrameSectionExpanded")[0], Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::Crop);
    EXPECT_TRUE(panel_->gridButtons("IsFrameSectionExpanded")[0]->property("active").toBool())
        << "every toolbox follows the one view model";
}

// The editor's own start-up builds a family's flyout only when it is first
// opened; the rows then work and light as if built with the toolbox.
TEST_F(ToolboxPanelTest, AFlyoutBuiltOnItsFirstOpeningSelectsAndLightsItsTools) {
    // The switch is static and so reaches panels built elsewhere too. It is turned on just for
    // this one construction and off again straight after; the panel built in between stays
    // deferred, as the null checks below show.
    ToolboxPanel::SetDeferFlyouts(true);
    auto deferred = std::make_unique<ToolboxPanel>(vm_->Features().ToolsFeature(), vm_->Features().DockFeature(),
                                                   vm_->Features().CustomShapesFeature(), vm_->Capabilities(), *vm_);
    ToolboxPanel::SetDeferFlyouts(false);
    deferred->resize(62, 900);
    deferred->show();
    QToolButton* select = deferred->gridButtons("IsSelectSectionExpanded")[0];
    QToolButton* paint = deferred->gridButtons("IsPaintSectionExpanded")[1];
    EXPECT_EQ(select->findChild<ToolFlyout*>(), nullptr);
    EXPECT_EQ(paint->findChild<ToolFlyout*>(), nullptr);

    // The current tool was chosen before the flyout existed: its row lights
    // as soon as it is built.
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Lasso);
    // Three clicks follow on the same button: the first builds and opens the flyout, the second
    // closes it, and the third must reopen the same object, which is why the earlier flyout
    // pointer can still be used.
    select->click();
    auto* flyout = select->findChild<ToolFlyout*>();
    ASSERT_NE(flyout, nullptr);
    EXPECT_TRUE(flyout->isVisible());
    auto* lasso = flyout->findChild<QToolButton*>(QStringLiteral("1:Lasso"));
    ASSERT_NE(lasso, nullptr);
    EXPECT_TRUE(lasso->property("active").toBool());
    select->click();
    EXPECT_FALSE(flyout->isVisible());
    select->click();
    EXPECT_EQ(select->findChildren<ToolFlyout*>().size(), 1u) << "opened again, not built again";
    auto* ellipse = flyout->findChild<QToolButton*>(QStringLiteral("1:EllipseSelect"));
    ASSERT_NE(ellipse, nullptr);
    ellipse->click();
    EXPECT_FALSE(flyout->isVisible());
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::EllipseSelect);
    EXPECT_TRUE(ellipse->property("active").toBool());
    EXPECT_FALSE(lasso->property("active").toBool());

    // Building the rest gives every family its flyout, once.
    deferred->realizeFlyouts();
    for (const toolbox::SectionEntry& section : toolbox::Sections()) {
        const std::vector<QToolButton*> buttons = deferred->gridButtons(section.Flag);
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->findChildren<ToolFlyout*>(QString(), Qt::FindDirectChildrenOnly).size(),
                      section.Buttons[i].Flyout.empty() ? 0u : 1u)
                << section.Flag << " " << i;
    }
}

// In the styled window every row of every flyout shows its whole label beside its icon.
TEST(ToolboxFlyoutLabelsTest, EveryRowShowsItsWholeLabelInTheStyledWindow) {
    // There is no fixture here, so the application object has to be ensured by the test itself
    // before the runtime creates its window.
    QtTestApplication::Ensure();
    ApplicationRuntime runtime([](int) {});
    runtime.Start({});
    runtime.Window()->show();
    QApplication::processEvents();
    auto* panel = runtime.Window()->findChild<ToolboxPanel*>();
    ASSERT_NE(panel, nullptr);
    int rows = 0;
    for (const toolbox::SectionEntry& section : toolbox::Sections()) {
        for (QToolButton* button : panel->gridButtons(section.Flag)) {
            auto* flyout = button->findChild<ToolFlyout*>();
            // Plain tool buttons have no flyout, and a disabled button would ignore the click and
            // fail the visibility check below, so both are passed over.
            if (!flyout || !button->isEnabled()) continue;
            button->click();
            // Lets pending layout and style work run, so that the widths measured below are the
            // ones the rows really get.
            QApplication::processEvents();
            ASSERT_TRUE(flyout->isVisible()) << button->objectName().toStdString();
            for (auto* sub : flyout->findChildren<QToolButton*>()) {
                // isVisibleTo asks whether a row would show whenever its flyout does, which passes
                // over rows hidden on purpose. Buttons without text have no label to cut off.
                if (!sub->isVisibleTo(flyout) || sub->text().isEmpty()) continue;
                ++rows;
                // Measures the label in the row's own font, so the window's style counts, and adds
                // 26 pixels for the space beside the text. A label 80 pixels wide needs a row of
                // at least 106.
                const int needed = sub->fontMetrics().horizontalAdvance(sub->text()) + 26;
                EXPECT_GE(sub->width(), needed) << sub->text().toStdString();
            }
            flyout->hide();
        }
    }
    // The skips above could leave few rows or none, and the loop would then pass without testing
    // anything. Requiring more than 40 measured rows prevents that.
    EXPECT_GT(rows, 40);
}

}  // namespace
}  // namespace zamo
