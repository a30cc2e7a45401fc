// The Select menu's dialogs in the running window say in the status line
// what they did once they close with OK, in the interface's language; the
// text of the command before them stayed there.
#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MenuDialogTestSupport.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "shell/engine/EngineService.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

class SelectMenuStatusUiTest : public test::KeyedRuntimeCanvasTest {
protected:
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime->Window() && widget->isVisible()) widget->close();
        QCoreApplication::processEvents();
        test::KeyedRuntimeCanvasTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Runs the menu item once its command may run again (a dialog's flow
    // ends from the event loop after its window has gone).
    void Trigger(const char* command) {
        QAction* action = CommandAction(runtime->Window(), command);
        ASSERT_NE(action, nullptr) << command;
        ASSERT_TRUE(SpinUntil([&] { return action->isEnabled() && vm().FindCommand(command)->CanExecute({}); }))
            << command;
        action->trigger();
    }
    // The dialog opened by the command, confirmed with OK; the status line
    // then reads expected.
    void ConfirmAndExpect(const char* command, const char* view, const std::string& expected,
                          const char* ok = "OkButton") {
        SCOPED_TRACE(command);
        Trigger(command);
        QWidget* body = OpenDialogView(view);
        ASSERT_NE(body, nullptr) << vm().StatusMessage();
        Click(body, ok);
        ASSERT_TRUE(DialogGone(view));
        EXPECT_TRUE(SpinUntil([&] { return vm().StatusMessage() == expected; })) << vm().StatusMessage();
    }
    std::vector<uint8_t> Square() const {
        std::vector<uint8_t> mask(size_t{120} * 80, 0);
        for (int y = 10; y < 30; ++y)
            for (int x = 20; x < 50; ++x) mask[static_cast<size_t>(y) * 120 + x] = 255;
        return mask;
    }
};

TEST_F(SelectMenuStatusUiTest, SaveLoadAndColorRangeReportWhatTheyDid) {
    struct Case {
        const char* Language;
        const char* Saved;
        const char* Loaded;
        const char* Ranged;
    };
    // The second round saves under the next free name; the load dialog
    // offers the first stored one.
    const Case cases[] = {
        {"en", "Selection saved as \"Selection 1\"", "Selection \"Selection 1\" loaded",
         "Selection made from the color range"},
        {"de", "Auswahl als \u201ESelection 2\u201C gespeichert", "Auswahl \u201ESelection 1\u201C geladen",
         "Auswahl aus dem Farbbereich erstellt"},
    };
    size_t saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Language);
        const test::ScopedLanguage language(c.Language);
        engine().SetSelectionMask(Square());
        // What the last command said, which each dialog must replace.
        vm().SetStatusMessage("Selected all");
        ConfirmAndExpect("OpenSaveSelectionCommand", "NamedSelectionView", c.Saved);
        EXPECT_EQ(engine().NamedSelectionNames().size(), ++saved);

        engine().SetSelectionMask(std::vector<uint8_t>(size_t{120} * 80, 0));
        vm().SetStatusMessage("Selected all");
        ConfirmAndExpect("OpenLoadSelectionCommand", "NamedSelectionView", c.Loaded);
        EXPECT_EQ(*engine().GetSelectionMask(), Square());

        vm().SetStatusMessage("Selected all");
        ConfirmAndExpect("OpenColorRangeCommand", "ColorRangeView", c.Ranged);
        EXPECT_NE(engine().GetSelectionMask(), nullptr);
    }
}

// Select > Modify: each dialog's Apply names what it did and by how much
// (the amount the dialog opens with, 5 px).
TEST_F(SelectMenuStatusUiTest, TheModifyDialogsReportWhatTheyDid) {
    const struct {
        const char* Command;
        const char* English;
        const char* German;
    } cases[] = {
        {"OpenGrowSelectionCommand", "Selection expanded by 5 px", "Auswahl um 5 px erweitert"},
        {"OpenShrinkSelectionCommand", "Selection contracted by 5 px", "Auswahl um 5 px verkleinert"},
        {"OpenFeatherSelectionCommand", "Selection feathered by 5 px", "Auswahlkante um 5 px weichgezeichnet"},
        {"OpenBorderSelectionCommand", "Selection turned into a border of 5 px",
         "Auswahl in einen Rand von 5 px umgewandelt"},
        {"OpenSmoothSelectionCommand", "Selection smoothed by 5 px", "Auswahl um 5 px gegl\u00E4ttet"},
    };
    for (const auto& c : cases) {
        for (const bool german : {false, true}) {
            SCOPED_TRACE(german ? "de" : "en");
            const test::ScopedLanguage language(german ? "de" : "en");
            engine().SetSelectionMask(Square());
            vm().SetStatusMessage("Selected all");
            ConfirmAndExpect(c.Command, "SelectionModifierView", german ? c.German : c.English, "ApplyButton");
        }
    }
}

// Cancel leaves what was there: the dialog did nothing to report.
TEST_F(SelectMenuStatusUiTest, CancelLeavesTheStatusAsItWas) {
    engine().SetSelectionMask(Square());
    for (const auto& [command, view] : {std::pair{"OpenSaveSelectionCommand", "NamedSelectionView"},
                                        std::pair{"OpenColorRangeCommand", "ColorRangeView"}}) {
        SCOPED_TRACE(command);
        vm().SetStatusMessage("Selected all");
        Trigger(command);
        QWidget* body = OpenDialogView(view);
        ASSERT_NE(body, nullptr);
        Click(body, "CancelButton");
        ASSERT_TRUE(DialogGone(view));
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(vm().StatusMessage(), "Selected all");
    }
    EXPECT_TRUE(engine().NamedSelectionNames().empty());
    EXPECT_EQ(*engine().GetSelectionMask(), Square());
}

}  // namespace
}  // namespace zamo
