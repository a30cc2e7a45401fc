/*
 * Puts dialog views into real windows, works them through their named child widgets and checks
 * what each one answers. A view is wrapped in an EditorDialog, which ShowInWindow or a host shows
 * in a QDialog; when that ends, the task returned to the caller completes from the event loop, so
 * tests call Spin before they read it. The answer stays in the view, which outlives its window and
 * is deleted by the test that made it. Prompts whose logic needs no window are used bare, by
 * clicking their buttons or sending them keys.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/documents/FilePrompts.h"
#include "app/mvvm/CommonPrompts.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorDialogView.h"
#include "app/mvvm/EditorHosts.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

// Runs several passes because handling one event may post another, as when a closing window leads
// to a task being completed. processEvents returns once nothing is pending, so this does not wait
// for time to pass.
void Spin(int times = 3) {
    for (int i = 0; i < times; ++i) QCoreApplication::processEvents();
}

// Republishes two members of the base as public so that the tests can call them. It adds no
// behaviour, so what is observed is the base class's own.
class PlainView final : public EditorDialogView {
public:
    using EditorDialogView::RequestClose;
    using EditorDialogView::RestoreOpenerFocus;
};

// A host that shows every dialog in a window of its own, as the main window does.
class WindowHost final : public IEditorDialogHost {
public:
    explicit WindowHost(QWidget* owner) : owner_(owner) {}
    // The interface returns nothing, so the task from ShowInWindow is dropped here.
    void ShowDialogAsync(EditorDialog* dialog) override { ShowInWindow(owner_, dialog); }

private:
    QWidget* owner_;
};

// Created before the widgets of the fixture.
struct WithApplication {
    WithApplication() {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
    }
};

// WithApplication is a base class and not a member because bases are constructed before members:
// the owner is a QWidget, and Qt aborts when a widget is created without an application object.
class EditorDialogsTest : public ::testing::Test, private WithApplication {
protected:
    EditorDialogsTest() {
        owner.resize(800, 600);
        owner.show();
        Spin();
    }
    // window() climbs to the nearest ancestor that is a window. The cast gives null when that is
    // not a QDialog, for instance for a body that is in no dialog.
    QDialog* WindowOf(QWidget* body) { return qobject_cast<QDialog*>(body->window()); }

    // Declared before the host, which keeps a bare pointer to it, so that it is also destroyed
    // after the host.
    QWidget owner;
    WindowHost host{&owner};
};

TEST_F(EditorDialogsTest, WindowsTakeTheDialogsSizeWithAFloorAndGiveTheBodyBack) {
    struct Case {
        int Width, Height;
        QSize Minimum;
    };
    // The minimum size is capped at 320 by 240. A dialog of 200 by 150 lies below that and keeps
    // its own size as the minimum, while one of 800 by 600 can be shrunk to 320 by 240.
    for (const Case& c : {Case{200, 150, {200, 150}}, Case{800, 600, {320, 240}}}) {
        PlainView body;
        // The last argument makes the dialog modal to its owner. True gives a parent and window
        // modality here; the modeless test below passes false and gets neither.
        EditorDialog dialog(&body, QStringLiteral("Sized"), c.Width, c.Height, true, true);
        const Task<> shown = ShowInWindow(&owner, &dialog);
        QDialog* window = WindowOf(&body);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->minimumSize(), c.Minimum);
        EXPECT_EQ(window->parentWidget(), &owner);
        EXPECT_EQ(window->windowModality(), Qt::WindowModal);
        // The request comes from the view, and the dialog is closed by the time the call returns.
        // The body must lose its parent as well: it lives on the stack, and a window that still
        // owned it would delete it when destroyed.
        body.RequestClose();
        EXPECT_TRUE(dialog.IsClosed());
        // The body is free again, and the task ends from the event loop.
        EXPECT_EQ(body.parentWidget(), nullptr);
        EXPECT_FALSE(shown.IsCompleted());
        Spin();
        EXPECT_TRUE(shown.IsCompleted());
        // The same view in a second dialog; the old one no longer listens.
        EditorDialog again(&body, QStringLiteral("Again"), c.Width, c.Height, false, true);
        ShowInWindow(&owner, &again);
        EXPECT_EQ(WindowOf(&body)->windowTitle(), "Again");
        EXPECT_EQ(WindowOf(&body)->size(), QSize(c.Width, c.Height));
        // Closed from the window's side this time, not by the view, and the dialog has to learn of
        // that as well.
        WindowOf(&body)->close();
        EXPECT_TRUE(again.IsClosed());
    }
}

TEST_F(EditorDialogsTest, AModelessDialogHasNoOwnerAndEndsOnlyWithItsWindow) {
    PlainView body;
    EditorDialog dialog(&body, QStringLiteral("Free"), 400, 300, true, false);
    const Task<> shown = ShowInWindow(&owner, &dialog);
    QDialog* window = WindowOf(&body);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    // Bringing the owner to the front must leave the dialog open, so the task is still pending
    // after the events have run.
    owner.activateWindow();
    Spin();
    EXPECT_FALSE(shown.IsCompleted());
    window->close();
    Spin();
    EXPECT_TRUE(shown.IsCompleted());
}

TEST_F(EditorDialogsTest, MissingPartsAreArgumentErrorsAndCloseActsOnce) {
    EXPECT_THROW(EditorDialog(nullptr, {}, 10, 10, false, true), ArgumentNullError);
    PlainView body;
    EditorDialog dialog(&body, {}, 10, 10, false, true);
    // Written with try and catch, not EXPECT_THROW, because the name of the offending parameter is
    // checked too.
    try {
        ShowInWindow(nullptr, &dialog);
        FAIL();
    } catch (const ArgumentNullError& error) {
        EXPECT_EQ(error.ParamName(), "owner");
    }
    try {
        ShowInWindow(&owner, nullptr);
        FAIL();
    } catch (const ArgumentNullError& error) {
        EXPECT_EQ(error.ParamName(), "dialog");
    }
    int closed = 0;
    QObject::connect(&dialog, &EditorDialog::Closed, [&] { ++closed; });
    // Both calls above threw, so this dialog has never been in a window. Close works without one
    // and sends Closed for the first call only.
    dialog.Close();
    dialog.Close();
    EXPECT_EQ(closed, 1);
}

TEST_F(EditorDialogsTest, FocusGoesBackToTheOpenerOnlyWhileItCanTakeIt) {
    auto* opener = new QLineEdit(&owner);
    opener->show();
    auto* other = new QLineEdit(&owner);
    other->show();
    PlainView view;
    view.CaptureOpenerFocus(opener);
    view.CaptureOpenerFocus(nullptr);  // keeps the earlier one
    EXPECT_EQ(view.OpenerFocus(), opener);
    // Moves the focus away first, so that restoring it has a visible effect.
    other->setFocus();
    view.RestoreOpenerFocus();
    EXPECT_TRUE(opener->hasFocus());
    EXPECT_EQ(view.OpenerFocus(), nullptr);
    other->setFocus();
    view.RestoreOpenerFocus();  // acts once
    EXPECT_TRUE(other->hasFocus());

    view.CaptureOpenerFocus(opener);
    // A hidden widget cannot take the focus. It stays where it is, and the remembered opener is
    // forgotten all the same, so showing it again later would not pull the focus back.
    opener->hide();
    view.RestoreOpenerFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(view.OpenerFocus(), nullptr);
}

TEST_F(EditorDialogsTest, MessageDialogShowsItsTextsAsGivenAndEndsWithOk) {
    MessageDialogView defaults;
    EXPECT_EQ(defaults.NoticeTitle(), "Notice");
    EXPECT_EQ(defaults.NoticeMessage(), "Message text");
    // No text exists under this key, so the second argument is used.
    EXPECT_EQ(MessageDialogView::ResolveLocalizedText("Ui.NoSuchKeyAnywhere", "Fallback"), "Fallback");

    // An empty title is a title as given: it must not be replaced by the default "Notice". The
    // tags in the message must appear as characters, which is why the label is expected to be
    // plain text.
    const Task<> shown = ShowMessageAsync(host, "", "<b>not markup</b>");
    Spin();
    QDialog* window = nullptr;
    // The view is created inside ShowMessageAsync, so its window has to be found among the
    // top-level widgets. The test for visibility passes over a window of the same name that has
    // been closed but still exists.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "MessageDialogView" && top->isVisible()) window = qobject_cast<QDialog*>(top);
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<MessageDialogView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->NoticeTitle(), "");
    EXPECT_EQ(window->windowTitle(), "");
    EXPECT_EQ(window->size(), QSize(420, 170));
    EXPECT_EQ(window->findChild<QLabel*>("MessageBlock")->textFormat(), Qt::PlainText);
    window->findChild<QPushButton*>("OkButton")->click();
    Spin();
    EXPECT_TRUE(shown.IsCompleted());

    // Without an owner the notice stays up and the task is already over.
    const Task<> free = ShowMessageAsync(static_cast<QWidget*>(nullptr), "Done", "All files written.");
    EXPECT_TRUE(free.IsCompleted());
    // This window goes by another object name than the hosted one. No task waits for it, so the
    // test closes it itself to keep it from staying up during later tests.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "MessageDialog") top->close();
}

// A batch's failures or a list of files are taller than the fixed notice:
// the message scrolls, every line within reach, and a short one does not.
TEST_F(EditorDialogsTest, AMessageTallerThanTheNoticeScrolls) {
    QStringList lines;
    // Sixteen lines do not fit into a window 170 pixels high, whereas the single sentence does.
    for (int i = 1; i <= 16; ++i) lines << QStringLiteral("IMG_%1.jpg: The file ended early.").arg(i);
    for (const QString& message : {lines.join('\n'), QStringLiteral("Successfully processed 3 images.")}) {
        const Task<> shown = ShowMessageAsync(host, "Batch Finished With Errors", message);
        Spin();
        QDialog* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "MessageDialogView" && top->isVisible()) window = qobject_cast<QDialog*>(top);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->size(), QSize(420, 170));
        auto* block = window->findChild<QLabel*>("MessageBlock");
        auto* scroll = window->findChild<QScrollArea*>("MessageScroll");
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->widget(), block);
        // The whole wrapped text is laid out: nothing is cut off.
        EXPECT_GE(block->height(), block->heightForWidth(block->width()));
        // Only the joined list contains a line break, so this tells the two messages apart. A
        // scroll bar whose maximum is 0 has nothing to scroll.
        const bool tall = message.contains('\n');
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, tall) << message.toStdString();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // With the bar at its end, the label's bottom row of pixels is mapped into the viewport
        // and must lie inside it. Rows count from 0, so the last one is height minus 1.
        const QPoint lastLine = block->mapTo(scroll->viewport(), QPoint(0, block->height() - 1));
        EXPECT_LT(lastLine.y(), scroll->viewport()->height());
        window->findChild<QPushButton*>("OkButton")->click();
        Spin();
        EXPECT_TRUE(shown.IsCompleted());
    }
}

TEST_F(EditorDialogsTest, PasswordPromptChecksWhatWasTyped) {
    struct Case {
        PasswordDialogMode Mode;
        const char* First;
        const char* Second;
        const char* Error;  // nullptr: accepted
    };
    // Decrypting ignores the second box, so "secret" passes beside "ignored". Encrypting compares
    // exactly, so a capital letter is a mismatch. Three blanks count as empty even when both boxes
    // agree, but blanks around real text are part of the password: " two words " is returned with
    // both of them.
    const Case cases[] = {
        {PasswordDialogMode::Decrypt, "secret", "ignored", nullptr},
        {PasswordDialogMode::Encrypt, "Secret", "secret", "Passwords do not match."},
        {PasswordDialogMode::Encrypt, "   ", "   ", "Password cannot be empty."},
        {PasswordDialogMode::Decrypt, "   ", "", "Password cannot be empty."},
        {PasswordDialogMode::Encrypt, " two words ", " two words ", nullptr},
    };
    for (const Case& c : cases) {
        PasswordDialogView view(c.Mode);
        int closes = 0;
        // The view sits in no dialog here, so a request to close has no effect beyond this count.
        QObject::connect(&view, &EditorDialogView::CloseRequested, [&] { ++closes; });
        const bool decrypt = c.Mode == PasswordDialogMode::Decrypt;
        // The view is never shown, so isVisible would be false for all its children. isVisibleTo
        // asks whether the child would appear if the view did.
        EXPECT_EQ(view.findChild<QWidget*>("ConfirmPanel")->isVisibleTo(&view), !decrypt);
        EXPECT_EQ(view.findChild<QLabel*>("TitleBlock")->text(),
                  decrypt ? "Enter Decryption Password" : "Enter Encryption Password");
        view.findChild<QLineEdit*>("PasswordBox")->setText(c.First);
        view.findChild<QLineEdit*>("ConfirmPasswordBox")->setText(c.Second);
        view.findChild<QPushButton*>("OkButton")->click();
        auto* error = view.findChild<QLabel*>("ErrorText");
        if (c.Error) {
            EXPECT_EQ(error->text(), c.Error) << c.First;
            EXPECT_TRUE(error->isVisibleTo(&view));
            EXPECT_FALSE(view.Confirmed());
            EXPECT_EQ(closes, 0);
            continue;
        }
        EXPECT_TRUE(view.Confirmed());
        EXPECT_EQ(view.Password(), std::string(c.First));
        EXPECT_EQ(closes, 1);
        // Nothing of it stays in the boxes, and Forget drops the copy.
        EXPECT_TRUE(view.findChild<QLineEdit*>("PasswordBox")->text().isEmpty());
        view.Forget();
        EXPECT_FALSE(view.Password().has_value());
    }
    // A refused OK, then a good one; Cancel leaves no password.
    PasswordDialogView retry(PasswordDialogMode::Encrypt);
    retry.findChild<QLineEdit*>("PasswordBox")->setText("a");
    // Refused, because the confirmation is still empty. The first box keeps its "a", so filling in
    // the second one is enough for the next OK.
    retry.OkClick();
    retry.findChild<QLineEdit*>("ConfirmPasswordBox")->setText("a");
    retry.OkClick();
    EXPECT_TRUE(retry.Confirmed());
    PasswordDialogView cancelled(PasswordDialogMode::Decrypt);
    cancelled.findChild<QLineEdit*>("PasswordBox")->setText("typed");
    cancelled.findChild<QPushButton*>("CancelButton")->click();
    EXPECT_FALSE(cancelled.Confirmed());
    EXPECT_FALSE(cancelled.Password().has_value());
}

TEST_F(EditorDialogsTest, NamePromptsRefuseEmptyLongAndTakenNames) {
    struct Case {
        const char* Typed;
        const char* Error;  // nullptr: accepted as Result
        const char* Result;
    };
    // These strings must live as long as the table below, which keeps only pointers into them.
    const std::string longest(64, 'n');
    const std::string tooLong(65, 'n');
    // Names are trimmed before they are judged: "  Warm  " becomes "Warm", and " All " collides
    // with the existing "All". The comparison respects case, so "all" is free. The limit is
    // inclusive: 64 characters pass and 65 do not.
    const Case cases[] = {
        {"   ", "Enter a name for the swatch set.", nullptr},
        {"  Warm  ", nullptr, "Warm"},
        {longest.c_str(), nullptr, longest.c_str()},
        {tooLong.c_str(), "The name must be at most 64 characters.", nullptr},
        {" All ", "That name is already used by another swatch set.", nullptr},
        {"all", nullptr, "all"},
    };
    for (const Case& c : cases) {
        SwatchSetNameDialogView view("", {"All", "Earth"});
        view.NameBox()->setText(c.Typed);
        view.findChild<QPushButton*>("OkButton")->click();
        if (c.Error) {
            EXPECT_EQ(view.ErrorText()->text(), c.Error) << c.Typed;
            EXPECT_FALSE(view.Result().has_value());
            // A refusal leaves the box as it was typed, outer blanks included, so the user can
            // correct the text.
            EXPECT_EQ(view.NameBox()->text(), c.Typed);
        } else {
            EXPECT_TRUE(view.Confirmed());
            EXPECT_EQ(view.Result(), std::string(c.Result));
        }
    }
    WorkspacePresetNameView preset("Workspace 2", {"Workspace 1"});
    preset.NameBox()->setText("Workspace 1");
    preset.OkClick();
    EXPECT_EQ(preset.ErrorText()->text(), "That name is already used by another preset.");
    // Leaving after a refused name gives no result, although the box still holds text.
    QTest::keyClick(&preset, Qt::Key_Escape);
    EXPECT_FALSE(preset.Result().has_value());
    EXPECT_FALSE(preset.Confirmed());
}

TEST_F(EditorDialogsTest, TheNamePromptOpensWithTheSuggestionSelected) {
    // Created on the heap and deleted at the end of the test: the window hands the view back
    // instead of destroying it, and the result is read from it after the window has closed.
    auto* view = new WorkspacePresetNameView("Workspace 3", {});
    const Task<> shown = ShowEditorDialog(host, view, "Save Workspace", 360, 190);
    Spin();
    // A selected suggestion is replaced by the first character typed. Return in the box then does
    // the work of the OK button.
    EXPECT_EQ(view->NameBox()->selectedText(), "Workspace 3");
    view->NameBox()->setText("Mine");
    QTest::keyClick(view->NameBox(), Qt::Key_Return);
    Spin();
    EXPECT_TRUE(shown.IsCompleted());
    EXPECT_EQ(view->Result(), "Mine");
    delete view;
}

TEST_F(EditorDialogsTest, UnsavedChangesPromptAnswersCancelUnlessAButtonSaysOtherwise) {
    // A name of nothing but blanks is replaced by a neutral phrase.
    ConfirmSaveView blank("  ");
    EXPECT_EQ(blank.DocumentName(), "this document");
    EXPECT_EQ(blank.findChild<QLabel*>("QuestionText")->text(), "Save changes to <b>this document</b>?");
    // The question is rich text with the name in bold, so markup characters in a file name have to
    // be escaped. Otherwise this name would lose its tags and be shown in italics.
    ConfirmSaveView marked("<i>a</i>.png");
    EXPECT_EQ(marked.findChild<QLabel*>("QuestionText")->text(), "Save changes to <b>&lt;i&gt;a&lt;/i&gt;.png</b>?");

    struct Case {
        const char* Button;
        SaveChoice Choice;
    };
    for (const Case& c : {Case{"SaveButton", SaveChoice::Save}, Case{"DontSaveButton", SaveChoice::Discard},
                          Case{"CancelButton", SaveChoice::Cancel}}) {
        auto* view = new ConfirmSaveView("a.png");
        view->Answer(SaveChoice::Save);  // the last answer before closing wins
        const Task<> shown = ShowEditorDialog(host, view, "Unsaved Changes", 480, 210);
        view->findChild<QAbstractButton*>(c.Button)->click();
        Spin();
        EXPECT_TRUE(shown.IsCompleted());
        EXPECT_EQ(view->Choice(), c.Choice) << c.Button;
        delete view;
    }
    ConfirmSaveView escaped("a.png");
    // An earlier answer does not survive Escape or the view's close button: both set Cancel,
    // whether Discard or Save was chosen before.
    escaped.Answer(SaveChoice::Discard);
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_EQ(escaped.Choice(), SaveChoice::Cancel);
    ConfirmSaveView crossed("a.png");
    crossed.Answer(SaveChoice::Save);
    crossed.findChild<QAbstractButton*>("CloseButton")->click();
    EXPECT_EQ(crossed.Choice(), SaveChoice::Cancel);

    // Closed by the window's own button: the default answers.
    auto* view = new ConfirmSaveView("a.png");
    auto* remove = new ConfirmRemoveView("Remove?");
    ShowEditorDialog(host, view, "Unsaved Changes", 480, 210);
    // Closing the window presses none of the view's buttons, so both views keep the answer they
    // were created with, Cancel and not confirmed.
    WindowOf(view)->close();
    ShowEditorDialog(host, remove, "Confirm Removal", 420, 150);
    WindowOf(remove)->close();
    Spin();
    EXPECT_EQ(view->Choice(), SaveChoice::Cancel);
    EXPECT_FALSE(remove->Confirmed());
    // The view still works after its window has gone, and the click shows that the false above was
    // not a fixed value.
    remove->findChild<QPushButton*>("YesButton")->click();
    EXPECT_TRUE(remove->Confirmed());
    remove->SetMessage(QString());
    EXPECT_EQ(remove->Message(), "");
    delete view;
    delete remove;
}

TEST_F(EditorDialogsTest, FlatSaveWarningVariants) {
    // The list of losses selects the variant: with entries the dialog names what will be lost, one
    // label for each, and offers SaveAsZamoButton; with an empty list it warns only that the file
    // will be replaced, and hides that button.
    FlatSaveWarningView losses("PNG", {"Layers", "Blend modes"});
    EXPECT_EQ(losses.Kind(), FlatSaveWarningView::Variant::Losses);
    EXPECT_EQ(losses.FormatLabel(), "Saving as PNG will flatten the image. The following will be lost:");
    EXPECT_EQ(losses.findChildren<QLabel*>("Reason").size(), 2);
    EXPECT_TRUE(losses.findChild<QPushButton*>("SaveAsZamoButton")->isVisibleTo(&losses));
    EXPECT_FALSE(losses.findChild<QCheckBox*>("SuppressForFile")->isVisibleTo(&losses));

    FlatSaveWarningView overwrite("PNG", {});
    EXPECT_EQ(overwrite.Kind(), FlatSaveWarningView::Variant::Overwrite);
    EXPECT_EQ(overwrite.FormatLabel(),
              "The existing file will be replaced by a flattened PNG image. This cannot be undone.");
    EXPECT_FALSE(overwrite.findChild<QPushButton*>("SaveAsZamoButton")->isVisibleTo(&overwrite));
    // The box has to be ticked before the click, just as a user would do it; the view then reports
    // the wish along with the choice to go on.
    overwrite.findChild<QCheckBox*>("SuppressForFile")->setChecked(true);
    overwrite.findChild<QPushButton*>("ContinueButton")->click();
    EXPECT_EQ(overwrite.Choice(), WarningChoice::ProceedFlat);
    EXPECT_TRUE(overwrite.SuppressForSession());

    FlatSaveWarningView conversion("PSD", {"Live text"});
    // Turns a view that lists losses into the conversion wording. The format is passed again for
    // the new label, and SaveAsZamoButton disappears although there are losses to list.
    conversion.MakeConversion("PSD");
    EXPECT_EQ(conversion.FormatLabel(), "Saving as PSD will drop the following:");
    EXPECT_FALSE(conversion.findChild<QPushButton*>("SaveAsZamoButton")->isVisibleTo(&conversion));
    // No button of this view was pressed, so it answers with its default.
    EXPECT_EQ(conversion.Choice(), WarningChoice::Cancel);
    EXPECT_NE(conversion.Heading(), overwrite.Heading());
}

}  // namespace
}  // namespace zamo
