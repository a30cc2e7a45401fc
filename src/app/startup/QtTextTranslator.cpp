/*
 * Answers Qt's requests for the texts of its own widgets from the application's localisation. A
 * fixed table maps each context and English source to a localisation key; Keys turns it into a
 * hash on first use, KeyFor searches that hash, and translate asks I18n for the text of the key. A
 * miss at either step gives a null string, on which Qt tries its other translators and then shows
 * the English source. Only the keys are cached, so the text is asked for again on every request.
 */
#include "app/startup/QtTextTranslator.h"

#include <QHash>

#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

// Context and Source have to match what Qt passes to translate byte for byte, including
// ampersands, line breaks and trailing dots. A source that differs in one character is not found
// and stays in English, so "&Open" and "Open" in QFileDialog are separate rows.
struct QtText {
    const char* Context;
    const char* Source;
    // The localised text behind the key goes to Qt unchanged. Where the source holds %1 or %2 the
    // localised text needs them too, because Qt fills them in afterwards, and an ampersand in it
    // marks the shortcut letter.
    const char* Key;
};

// Qt's texts by their context and English source. One key serves where
// contexts word a text alike (the undo of a line and of a text field).
constexpr QtText Texts[] = {
    {"QColorDialog", "Select Color", "Qt.ColorDialog.SelectColor"},
    {"QColorDialog", "Hu&e:", "Qt.ColorDialog.Hue"},
    {"QColorDialog", "&Sat:", "Qt.ColorDialog.Saturation"},
    {"QColorDialog", "&Val:", "Qt.ColorDialog.Value"},
    {"QColorDialog", "&Red:", "Qt.ColorDialog.Red"},
    {"QColorDialog", "&Green:", "Qt.ColorDialog.Green"},
    {"QColorDialog", "Bl&ue:", "Qt.ColorDialog.Blue"},
    {"QColorDialog", "A&lpha channel:", "Qt.ColorDialog.AlphaChannel"},
    {"QColorDialog", "&HTML:", "Qt.ColorDialog.Html"},
    {"QColorDialog", "&Basic colors", "Qt.ColorDialog.BasicColors"},
    {"QColorDialog", "&Custom colors", "Qt.ColorDialog.CustomColors"},
    {"QColorDialog", "&Add to Custom Colors", "Qt.ColorDialog.AddToCustomColors"},
    {"QColorDialog", "&Pick Screen Color", "Qt.ColorDialog.PickScreenColor"},
    {"QColorDialog", "Cursor at %1, %2\nPress ESC to cancel", "Qt.ColorDialog.CursorAt"},
    {"QPlatformTheme", "OK", "Qt.Buttons.Ok"},
    {"QPlatformTheme", "Save", "Qt.Buttons.Save"},
    {"QPlatformTheme", "Save All", "Qt.Buttons.SaveAll"},
    {"QPlatformTheme", "Open", "Qt.Buttons.Open"},
    {"QFileDialog", "Open", "Qt.Buttons.Open"},
    {"QPlatformTheme", "&Yes", "Qt.Buttons.Yes"},
    {"QPlatformTheme", "Yes to &All", "Qt.Buttons.YesToAll"},
    {"QPlatformTheme", "&No", "Qt.Buttons.No"},
    {"QPlatformTheme", "N&o to All", "Qt.Buttons.NoToAll"},
    {"QPlatformTheme", "Abort", "Qt.Buttons.Abort"},
    {"QPlatformTheme", "Retry", "Qt.Buttons.Retry"},
    {"QPlatformTheme", "Ignore", "Qt.Buttons.Ignore"},
    {"QPlatformTheme", "Close", "Qt.Buttons.Close"},
    {"QPlatformTheme", "Cancel", "Qt.Buttons.Cancel"},
    {"QMessageBox", "Cancel", "Qt.Buttons.Cancel"},
    {"QPlatformTheme", "Discard", "Qt.Buttons.Discard"},
    {"QPlatformTheme", "Help", "Qt.Buttons.Help"},
    {"QPlatformTheme", "Apply", "Qt.Buttons.Apply"},
    {"QPlatformTheme", "Reset", "Qt.Buttons.Reset"},
    {"QPlatformTheme", "Restore Defaults", "Qt.Buttons.RestoreDefaults"},
    {"QMessageBox", "Show Details...", "Qt.Buttons.ShowDetails"},
    {"QMessageBox", "Hide Details...", "Qt.Buttons.HideDetails"},
    {"QLineEdit", "&Undo", "Qt.EditMenu.Undo"},
    {"QWidgetTextControl", "&Undo", "Qt.EditMenu.Undo"},
    {"QLineEdit", "&Redo", "Qt.EditMenu.Redo"},
    {"QWidgetTextControl", "&Redo", "Qt.EditMenu.Redo"},
    {"QLineEdit", "Cu&t", "Qt.EditMenu.Cut"},
    {"QWidgetTextControl", "Cu&t", "Qt.EditMenu.Cut"},
    {"QLineEdit", "&Copy", "Qt.EditMenu.Copy"},
    {"QWidgetTextControl", "&Copy", "Qt.EditMenu.Copy"},
    {"QLineEdit", "&Paste", "Qt.EditMenu.Paste"},
    {"QWidgetTextControl", "&Paste", "Qt.EditMenu.Paste"},
    {"QLineEdit", "Delete", "Qt.EditMenu.Delete"},
    {"QWidgetTextControl", "Delete", "Qt.EditMenu.Delete"},
    {"QLineEdit", "Select All", "Qt.EditMenu.SelectAll"},
    {"QWidgetTextControl", "Select All", "Qt.EditMenu.SelectAll"},
    {"QWidgetTextControl", "Copy &Link Location", "Qt.EditMenu.CopyLinkLocation"},
    {"QAbstractSpinBox", "&Select All", "Qt.EditMenu.SelectAllEntry"},
    {"QAbstractSpinBox", "&Step up", "Qt.EditMenu.StepUp"},
    {"QAbstractSpinBox", "Step &down", "Qt.EditMenu.StepDown"},
    {"QFileDialog", "Look in:", "Qt.FileDialog.LookIn"},
    {"QFileDialog", "Back", "Qt.FileDialog.Back"},
    {"QFileDialog", "Go back", "Qt.FileDialog.GoBack"},
    {"QFileDialog", "Forward", "Qt.FileDialog.Forward"},
    {"QFileDialog", "Go forward", "Qt.FileDialog.GoForward"},
    {"QFileDialog", "Parent Directory", "Qt.FileDialog.ParentDirectory"},
    {"QFileDialog", "Go to the parent directory", "Qt.FileDialog.GoToParentDirectory"},
    {"QFileDialog", "Create New Folder", "Qt.FileDialog.CreateNewFolder"},
    {"QFileDialog", "Create a New Folder", "Qt.FileDialog.CreateANewFolder"},
    {"QFileDialog", "List View", "Qt.FileDialog.ListView"},
    {"QFileDialog", "Change to list view mode", "Qt.FileDialog.ChangeToListView"},
    {"QFileDialog", "Detail View", "Qt.FileDialog.DetailView"},
    {"QFileDialog", "Change to detail view mode", "Qt.FileDialog.ChangeToDetailView"},
    {"QFileDialog", "Sidebar", "Qt.FileDialog.Sidebar"},
    {"QFileDialog", "List of places and bookmarks", "Qt.FileDialog.PlacesAndBookmarks"},
    {"QFileDialog", "Files", "Qt.FileDialog.Files"},
    {"QFileDialog", "Files of type:", "Qt.FileDialog.FilesOfType"},
    {"QFileDialog", "&Open", "Qt.FileDialog.OpenEntry"},
    {"QFileDialog", "File &name:", "Qt.FileDialog.FileName"},
    {"QFileDialog", "Save As", "Qt.FileDialog.SaveAs"},
    {"QFileDialog", "&Save", "Qt.FileDialog.SaveEntry"},
    {"QFileDialog", "All Files (*)", "Qt.FileDialog.AllFiles"},
    {"QFileDialog", "&Rename", "Qt.FileDialog.Rename"},
    {"QFileDialog", "&Delete", "Qt.FileDialog.DeleteEntry"},
    {"QFileDialog", "Show &hidden files", "Qt.FileDialog.ShowHiddenFiles"},
    {"QFileDialog", "&New Folder", "Qt.FileDialog.NewFolderEntry"},
    {"QFileDialog", "New Folder", "Qt.FileDialog.NewFolder"},
    {"QFileDialog", "Find Directory", "Qt.FileDialog.FindDirectory"},
    {"QFileDialog", "Directories", "Qt.FileDialog.Directories"},
    {"QFileDialog", "Directory:", "Qt.FileDialog.Directory"},
    {"QFileDialog", "&Choose", "Qt.FileDialog.Choose"},
    {"QFileDialog", "Recent Places", "Qt.FileDialog.RecentPlaces"},
    {"QFileDialog", "Could not delete directory.", "Qt.FileDialog.CouldNotDeleteDirectory"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "Qt.FileDialog.AlreadyExists"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?", "Qt.FileDialog.WriteProtected"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Qt.FileDialog.ConfirmDelete"},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "Qt.FileDialog.DirectoryNotFound"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "Qt.FileDialog.FileNotFound"},
    {"QFileSystemModel", "Name", "Qt.FileDialog.Name"},
    {"QFileSystemModel", "Size", "Qt.FileDialog.Size"},
    {"QFileSystemModel", "Type", "Qt.FileDialog.Type"},
    {"QFileSystemModel", "Date Modified", "Qt.FileDialog.DateModified"},
    {"QFileSystemModel", "Computer", "Qt.FileDialog.Computer"},
    {"QFileSystemModel", "My Computer", "Qt.FileDialog.Computer"},
    {"QAbstractFileIconProvider", "Drive", "Qt.FileDialog.Drive"},
    {"QAbstractFileIconProvider", "Folder", "Qt.FileDialog.Folder"},
    {"QAbstractFileIconProvider", "File", "Qt.FileDialog.File"},
    // The key names of a shortcut's text (QKeySequence::NativeText).
    {"QShortcut", "Ctrl", "Qt.Keys.Ctrl"},
    {"QShortcut", "Shift", "Qt.Keys.Shift"},
    {"QShortcut", "Alt", "Qt.Keys.Alt"},
    {"QShortcut", "Meta", "Qt.Keys.Meta"},
    {"QShortcut", "Num", "Qt.Keys.Num"},
    {"QShortcut", "Space", "Qt.Keys.Space"},
    {"QShortcut", "Esc", "Qt.Keys.Esc"},
    {"QShortcut", "Tab", "Qt.Keys.Tab"},
    {"QShortcut", "Backtab", "Qt.Keys.Backtab"},
    {"QShortcut", "Backspace", "Qt.Keys.Backspace"},
    {"QShortcut", "Return", "Qt.Keys.Return"},
    {"QShortcut", "Enter", "Qt.Keys.Enter"},
    {"QShortcut", "Ins", "Qt.Keys.Ins"},
    {"QShortcut", "Del", "Qt.Keys.Del"},
    {"QShortcut", "Pause", "Qt.Keys.Pause"},
    {"QShortcut", "Print", "Qt.Keys.Print"},
    {"QShortcut", "Home", "Qt.Keys.Home"},
    {"QShortcut", "End", "Qt.Keys.End"},
    {"QShortcut", "Left", "Qt.Keys.Left"},
    {"QShortcut", "Up", "Qt.Keys.Up"},
    {"QShortcut", "Right", "Qt.Keys.Right"},
    {"QShortcut", "Down", "Qt.Keys.Down"},
    {"QShortcut", "PgUp", "Qt.Keys.PgUp"},
    {"QShortcut", "PgDown", "Qt.Keys.PgDown"},
    {"QShortcut", "Menu", "Qt.Keys.Menu"},
};

// Joins the pair into one hash key. The control character between the parts does not occur in
// these texts, so different pairs cannot run together: without it "ab" with "c" and "a" with "bc"
// would give the same bytes. Neither argument may be null; KeyFor checks that first.
QByteArray Lookup(const char* context, const char* source) { return QByteArray(context) + '\x04' + QByteArray(source); }

// The hash compares the bytes of the texts. Comparing the pointers would not do, since Qt passes
// its own string literals and not the ones in the table.
const QHash<QByteArray, const char*>& Keys() {
    // Built once, on the first request, and not changed after that. The language initialises a
    // local static just once even when several threads arrive together.
    static const QHash<QByteArray, const char*> keys = [] {
        QHash<QByteArray, const char*> byText;
        // insert replaces an earlier entry, so if a context and source were listed twice the later
        // row would win without notice. The values point to string literals, which live as long as
        // the program.
        for (const QtText& text : Texts) byText.insert(Lookup(text.Context, text.Source), text.Key);
        return byText;
    }();
    return keys;
}

}  // namespace

// Finds the localisation key of a Qt text, or null when the table does not list it. For example,
// "QLineEdit" with "&Undo" gives Qt.EditMenu.Undo, and "QWidgetTextControl" with "&Undo" gives the
// same key. The caller does not own the returned pointer.
const char* QtTextTranslator::KeyFor(const char* context, const char* sourceText) {
    if (!context || !sourceText) return nullptr;
    // The second argument is what an unlisted text yields, so a miss is a plain null and adds
    // nothing to the hash.
    return Keys().value(Lookup(context, sourceText), nullptr);
}

// The unnamed parameters are Qt's disambiguation and plural count. Neither takes part in the
// lookup, so one context and source always lead to the same key, whatever the count.
QString QtTextTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
    const char* key = KeyFor(context, sourceText);
    // Texts outside the table end here. This default QString is null, which is Qt's sign that a
    // translator has nothing to offer.
    if (!key) return {};
    const std::string text = I18n::Get(key);
    // Getting the key itself back is taken to mean that no text exists for it. If Qt.Keys.Esc came
    // back as "Qt.Keys.Esc", the null string returned here would let Qt show its own "Esc" instead
    // of the raw key. The comparison is by content, as text is a std::string.
    return text == key ? QString() : QString::fromStdString(text);
}

}  // namespace zamo
