/*
 * Opens the application's dialogs without putting them on screen and checks their frame, title and
 * task. QtApplicationDialogs hands each dialog to a recording host, from which the test takes it,
 * inspects it and closes it. Closing is what lets the task returned by the Show call complete, so
 * the tests follow the order open, take, check, close, run the event loop, look at the task. The
 * fixture starts each test in English, and the second test then switches to German.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QPointer>

#include "app/QtTestApplication.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/startup/QtApplicationDialogs.h"
#include "shell/filters/FilterValueDialogs.h"
#include "shell/i18n/I18nService.h"
#include "shell/image/TrimDialogViewModel.h"
#include "shell/preferences/AboutDialogViewModel.h"
#include "shell/preferences/KeyboardShortcutsViewModel.h"
#include "shell/preferences/PathNumberDialogViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// Keeps what it is asked to show, shown nowhere.
class RecordingHost final : public IEditorDialogHost {
public:
    // A QPointer turns null when its dialog is destroyed, so an entry neither owns the dialog nor
    // dangles.
    std::vector<QPointer<EditorDialog>> Shown;
    void ShowDialogAsync(EditorDialog* dialog) override { Shown.emplace_back(dialog); }
};

class QtApplicationDialogsTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        dialogs_ = std::make_unique<QtApplicationDialogs>(vm_->Context(), *vm_, host_, nullptr);
    }
    void TearDown() override {
        // The dialogs go first, while the view model and the host they were built with still
        // exist; the event loop then runs what they left queued.
        dialogs_.reset();
        QCoreApplication::processEvents();
    }
    // The one dialog the last call showed.
    EditorDialog* Shown() {
        // EXPECT rather than ASSERT, because ASSERT can only return from a void function; the next
        // line therefore has to cope with an empty list, and gives nullptr.
        EXPECT_EQ(host_.Shown.size(), 1u);
        EditorDialog* dialog = host_.Shown.empty() ? nullptr : host_.Shown.back().data();
        // Emptied on each call, so the count of one holds again for the next dialog; without this
        // a second dialog in the same test would count as two.
        host_.Shown.clear();
        return dialog;
    }

    RecordingHost host_;
    std::unique_ptr<MainViewModel> vm_;
    std::unique_ptr<QtApplicationDialogs> dialogs_;
};

// Each title source of the frame table: a key in the current language, the
// model's title translated or as it is, and a fixed name; every dialog is
// modal, closes once and ends its task.
TEST_F(QtApplicationDialogsTest, EachDialogOpensInItsFrameAndEndsWhenClosed) {
    const struct {
        const char* Name;
        std::function<Task<>()> Open;
        const char* Title;
        int Width, Height;
        bool Resizes;
    } cases[] = {
        {"TrimDialog", [&] { return dialogs_->ShowTrim(std::make_shared<TrimDialogViewModel>()); }, "Trim", 360, 340,
         false},
        {"WaveletDialog", [&] { return dialogs_->ShowWavelet(std::make_shared<WaveletDialogViewModel>()); },
         "Wavelet Denoise", 340, 280, false},
        {"PathNumberDialog",
         [&] {
             // The operation passed here decides the title: Simplify is expected to give "Simplify
             // Path".
             return dialogs_->ShowPathNumber(
                 std::make_shared<PathNumberDialogViewModel>(PathNumberOperation::Simplify, 2.0));
         },
         "Simplify Path", 360, 220, false},
        {"AboutDialog", [&] { return dialogs_->ShowAbout(std::make_shared<AboutDialogViewModel>()); }, "About Zamo",
         500, 480, false},
        {"SvgFiltersDialog", [&] { return dialogs_->ShowSvgFilters(); }, "SVG Filters", 300, 420, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The dialog must reach the host before this call returns, as no events are processed
        // before Shown looks for it.
        Task<> shown = c.Open();
        EditorDialog* dialog = Shown();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(c.Name));
        EXPECT_EQ(dialog->Title(), QString::fromUtf8(c.Title));
        EXPECT_EQ(QSize(dialog->Width(), dialog->Height()), QSize(c.Width, c.Height));
        EXPECT_EQ(dialog->CanResize(), c.Resizes);
        EXPECT_TRUE(dialog->IsModal());
        // Still pending while the dialog is open; the same check turns true only after Close and a
        // turn of the event loop, which may deliver the completion.
        EXPECT_FALSE(shown.IsCompleted());
        dialog->Close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown.IsCompleted());
        EXPECT_FALSE(shown.IsFaulted());
    }
}

// A title follows the language the dialog opens in.
TEST_F(QtApplicationDialogsTest, TitlesAreInTheCurrentLanguage) {
    // A named local, so that it lives until the end of the test; an unnamed temporary would be
    // gone before the first dialog opened.
    const test::ScopedLanguage language("de");
    Task<> trim = dialogs_->ShowTrim(std::make_shared<TrimDialogViewModel>());
    EditorDialog* dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Title(), QStringLiteral("Zuschneiden"));
    dialog->Close();
    // The shortcut editor's title is an English text of the tables; About
    // keeps the product's own name in every language.
    Task<> about = dialogs_->ShowAbout(std::make_shared<AboutDialogViewModel>());
    dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Title(), QStringLiteral("About Zamo"));
    dialog->Close();
    Task<> keys = dialogs_->ShowKeyboardShortcuts(std::make_shared<KeyboardShortcutsViewModel>());
    dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    // The bytes C3 BC are "ü" in UTF-8, hence fromUtf8; the "r" after them is no hex digit, so it
    // ends the escape.
    EXPECT_EQ(dialog->Title(), QString::fromUtf8("Tastenk\xC3\xBCrzel"));
    dialog->Close();
    Task<std::optional<PressureCurve>> curve = dialogs_->ShowPressureCurve(std::nullopt);
    dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("PressureCurveDialog"));
    EXPECT_EQ(dialog->Title(), QStringLiteral("Druckkurve"));
    EXPECT_EQ(QSize(dialog->Width(), dialog->Height()), QSize(460, 440));
    dialog->Close();
    QCoreApplication::processEvents();
    // ASSERT, because the next line reads the result, which needs a completed task.
    ASSERT_TRUE(curve.IsCompleted());
    EXPECT_EQ(curve.Result(), std::nullopt) << "closed without confirming";
}

}  // namespace
}  // namespace zamo
