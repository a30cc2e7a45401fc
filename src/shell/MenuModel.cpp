/*
 * Builds the application's menus as plain data: small factories fill in MenuEntry values, and the
 * MainMenus functions assemble them into nested vectors with Build at the top. Entries refer to
 * commands, enabling conditions and item sources by string name, so nothing is executed or looked
 * up here. The host passed to Build decides which File entries exist and which carry a capability
 * requirement. GestureToPortableText stands apart from the tree and rewrites a gesture's key names
 * token by token.
 */
#include "shell/MenuModel.h"

#include <utility>

namespace zamo {

namespace MenuEntries {

namespace {

// A command entry whose header is the given one of the three header forms.
MenuEntry CommandEntry(std::string MenuEntry::*header, std::string text, std::string command, std::string gesture) {
    // Kind is left at MenuEntry's own default, which makes that default the kind of every entry
    // built through Item, LiteralItem and BoundItem.
    MenuEntry e;
    // The member pointer picks which header field receives the text, so one body serves all three
    // forms and the other two fields stay untouched.
    e.*header = std::move(text);
    e.Command = std::move(command);
    e.Gesture = std::move(gesture);
    return e;
}

}  // namespace

MenuEntry Item(std::string headerKey, std::string command, std::string gesture) {
    return CommandEntry(&MenuEntry::HeaderKey, std::move(headerKey), std::move(command), std::move(gesture));
}

MenuEntry LiteralItem(std::string text, std::string command, std::string gesture) {
    return CommandEntry(&MenuEntry::Literal, std::move(text), std::move(command), std::move(gesture));
}

// Fills two header fields: BoundHeader names the property that supplies the text, and Literal
// carries the fallback. An entry with a non-empty Literal is therefore not necessarily a
// LiteralItem; test BoundHeader as well.
MenuEntry BoundItem(std::string headerProperty, std::string command, std::string gesture, std::string fallback) {
    MenuEntry e = CommandEntry(&MenuEntry::BoundHeader, std::move(headerProperty), std::move(command), std::move(gesture));
    e.Literal = std::move(fallback);
    return e;
}

// Sets no Command: the entry is tied to its state only through the property named in CheckedWhen.
MenuEntry Check(std::string headerKey, std::string checkedProperty, std::string gesture) {
    MenuEntry e;
    e.Kind = MenuEntryKind::Check;
    e.HeaderKey = std::move(headerKey);
    e.CheckedWhen = std::move(checkedProperty);
    e.Gesture = std::move(gesture);
    return e;
}

// Unlike Check, a radio entry carries a command plus a parameter, so several entries of one group
// can share a command and differ only in Parameter. It takes no gesture.
MenuEntry Radio(std::string headerKey, std::string group, std::string checkedProperty, std::string command,
                std::string parameter) {
    MenuEntry e;
    e.Kind = MenuEntryKind::Radio;
    e.HeaderKey = std::move(headerKey);
    e.RadioGroup = std::move(group);
    e.CheckedWhen = std::move(checkedProperty);
    e.Command = std::move(command);
    e.Parameter = std::move(parameter);
    return e;
}

MenuEntry Submenu(std::string headerKey, std::vector<MenuEntry> children) {
    MenuEntry e;
    e.Kind = MenuEntryKind::Submenu;
    e.HeaderKey = std::move(headerKey);
    e.Children = std::move(children);
    return e;
}

// An empty visibleWhen attaches no condition; PluginItems passes a flag so that the line is tied
// to the same condition as the rows above it.
MenuEntry Separator(std::string visibleWhen) {
    MenuEntry e;
    e.Kind = MenuEntryKind::Separator;
    e.VisibleWhen = std::move(visibleWhen);
    return e;
}

// Returns two entries, the plugin placeholder and a separator, in that order. For "File" the
// source is "FileMenuPluginItems" and the flag is "HasFileMenuPluginItems", so the menu name must
// match the spelling used in those property names.
std::vector<MenuEntry> PluginItems(std::string_view menuName) {
    std::string flag = "Has" + std::string(menuName) + "MenuPluginItems";
    MenuEntry items;
    items.Kind = MenuEntryKind::PluginItems;
    items.HeaderKey = "Ui.PluginItems";
    items.ItemsSource = std::string(menuName) + "MenuPluginItems";
    items.Command = "InvokePluginActionCommand";
    // Copied rather than moved, because the separator below needs the same flag.
    items.VisibleWhen = flag;
    return {items, Separator(flag)};
}

}  // namespace MenuEntries

// Splits on '+', translates each token and joins the results with '+' again. "Ctrl+OemPlus"
// becomes "Ctrl+=", and "Ctrl+Shift+S" passes through unchanged. Empty input gives an empty
// string, and a token with no mapping is kept as it is.
std::string GestureToPortableText(std::string_view gesture) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"OemPlus", "="},          {"OemMinus", "-"},          {"OemSemicolon", ";"}, {"OemQuotes", "'"},
        {"OemPeriod", "."},        {"OemComma", ","},          {"OemOpenBrackets", "["},
        {"OemCloseBrackets", "]"}, {"Escape", "Esc"},          {"Delete", "Del"},     {"Add", "+"},
        {"Subtract", "-"},         {"Return", "Return"},
    };
    std::string result;
    size_t start = 0;
    while (start < gesture.size()) {
        // A "+" right after a separator (or at the start) is the plus key itself.
        size_t end = gesture.find('+', start == gesture.size() - 1 ? start + 1 : start + (gesture[start] == '+'));
        // No further separator means the token runs to the end; start then becomes size + 1 and
        // the loop stops. In "Ctrl++" the first token ends at 4, start becomes 5, and the last '+'
        // is taken as a token of its own.
        if (end == std::string_view::npos) end = gesture.size();
        std::string_view part = gesture.substr(start, end - start);
        std::string text(part);
        // Digit-row keys are spelled with a leading D, so "D1" becomes "1". The length check
        // leaves the plain letter "D" and names such as "Delete" alone.
        if (part.size() == 2 && part[0] == 'D' && part[1] >= '0' && part[1] <= '9') text = std::string(1, part[1]);
        // "NumPad7" becomes "Num+7", so one input token can add an extra '+' to the output.
        if (part.size() == 7 && part.starts_with("NumPad")) text = std::string("Num+") + part[6];
        // Compares the original token, not the rewritten text, so a replacement is never
        // translated a second time.
        for (const auto& [from, to] : names)
            if (part == from) text = std::string(to);
        if (!result.empty()) result += '+';
        result += text;
        start = end + 1;
    }
    return result;
}

namespace MainMenus {

using namespace MenuEntries;

std::vector<MenuEntry> FileMenu(MenuHost host) {
    const bool editor = host == MenuHost::EditorView;
    // Starting from the plugin pair puts plugin rows and their separator at the top of the menu,
    // ahead of the built-in entries.
    std::vector<MenuEntry> menu = PluginItems("File");
    MenuEntry recent;
    recent.Kind = MenuEntryKind::RecentFiles;
    recent.HeaderKey = "Ui.RecentFiles";
    recent.ItemsSource = "RecentFiles";
    recent.EnabledWhen = "HasRecentFiles";
    menu.insert(menu.end(), {
        Item("Ui.New", "NewDocumentCommand", "Ctrl+N"),
        Item("Ui.Open", "OpenFileCommand", "Ctrl+O"),
        recent,
        Separator(),
        Item("Ui.Save", "SaveDocumentCommand", "Ctrl+S"),
        Item("Ui.SaveAs", "SaveAsExecuteCommand", "Ctrl+Shift+S"),
        Item("Ui.SaveACopy", "SaveCopyExecuteCommand", "Ctrl+Alt+S"),
        Item("Ui.QuickExportAsPNG", "QuickExportPngCommand", "Ctrl+Alt+Shift+S"),
    });
    // The editor view has no print entry; the main window prints.
    if (!editor) menu.push_back(Item("Ui.PrintOpen", "OpenPrintDialogCommand").Id("FilePrint"));
    // These three are named variables because their requirements depend on the host. They must be
    // complete before the insert below, which copies them into the menu.
    MenuEntry assets = Item("Ui.GenerateAssets", "GenerateAssetsCommand").Id("FileGenerateAssets");
    MenuEntry linked = Item("Ui.PlaceLinked", "PlaceLinkedSmartObjectCommand").Enabled("HasOpenDocument");
    MenuEntry exit = Item("Ui.Exit", "ExitCommand");
    if (editor) {
        assets.Needs(HostCapability::FolderOutput);
        linked.Needs(HostCapability::LinkedResource);
        exit.Needs(HostCapability::AppExit);
    }
    menu.insert(menu.end(), {
        assets,
        Item("Ui.SaveBackupSettings", "OpenSaveBackupSettingsCommand"),
        Item("Ui.Preferences", "OpenPreferencesCommand"),
        Separator(),
        Item("Ui.ImportBrushesAbrKpp", "ImportBrushesCommand"),
        Item("Ui.PlaceEmbedded", "PlaceEmbeddedSmartObjectCommand").Enabled("HasOpenDocument"),
        linked,
        Item("Ui.ImportSVGAsVectorShape", "ImportSvgCommand"),
        Item("Ui.EditSVGPath", "EnterSvgEditCommand", "Ctrl+Shift+E"),
        Separator(),
        Item("Ui.CloseDocument", "CloseDocumentCommand", "Ctrl+W"),
        exit,
    });
    return menu;
}

// The host is unnamed because both hosts get the same Edit menu; the parameter keeps the signature
// parallel to FileMenu.
std::vector<MenuEntry> EditMenu(MenuHost) {
    std::vector<MenuEntry> menu = PluginItems("Edit");
    menu.insert(menu.end(), {
        Item("Ui.Undo", "UndoCommand", "Ctrl+Z").Enabled("CanUndo"),
        Item("Ui.Redo", "RedoCommand", "Ctrl+Shift+Z").Enabled("CanRedo"),
        BoundItem("FadeMenuHeader", "OpenFadeDialogCommand", "Ctrl+Shift+F", "Fade\xE2\x80\xA6")
            .Enabled("CanFade")
            .Id("EditFade"),
        Separator(),
        Item("Ui.Cut", "CutCommand", "Ctrl+X").Id("EditCut"),
        Item("Ui.Copy", "CopyCommand", "Ctrl+C").Id("EditCopy"),
        Item("Ui.Paste", "PasteCommand", "Ctrl+V").Id("EditPaste"),
        Item("Ui.PasteInPlace", "PasteInPlaceCommand", "Ctrl+Shift+V").Id("EditPasteInPlace"),
        Item("Ui.PasteAsRaster", "PasteAsRasterCommand", "Ctrl+Alt+V").Id("EditPasteAsRaster"),
        Item("Ui.PasteStyle", "PasteSvgStyleCommand").Id("EditPasteStyle"),
        Item("Ui.PasteSize", "PasteSvgSizeCommand").Id("EditPasteSize"),
        Item("Ui.DuplicateWithOffset", "DuplicateWithOffsetCommand").Id("EditDuplicateWithOffset"),
        Separator(),
        Item("Ui.FillSelection", "FillSelectionCommand", "Shift+F5").Enabled("CanFillActiveLayerOrSelection"),
        Item("Ui.StrokeSelection", "StrokeSelectionCommand").Enabled("CanStrokeActiveSelection"),
        Item("Ui.FreeTransform", "FreeTransformCommand", "Ctrl+T").Enabled("CanFreeTransform").Id("EditFreeTransform"),
        Item("Ui.TransformAgain", "TransformAgainCommand", "Ctrl+Shift+T")
            .Enabled("CanTransformAgain")
            .Id("EditTransformAgain"),
        Item("Ui.StepAndRepeat", "StepAndRepeatCommand", "Ctrl+Alt+Shift+T")
            .Enabled("CanTransformAgain")
            .Id("EditStepAndRepeat"),
        Item("Ui.NumericTransform", "OpenSvgTransformDialogCommand").Id("EditNumericTransform"),
        Item("Ui.SVGFilters", "OpenSvgFilterSurfaceCommand").Id("EditSvgFilters"),
        Separator(),
        Item("Ui.ClearLayer", "ClearLayerCommand", "Delete").Enabled("CanClearActiveLayer"),
    });
    return menu;
}

// Has its own kind and no Children, so code walking the tree must handle WorkspacePresets
// separately from Submenu.
MenuEntry WorkspaceSubmenu() {
    MenuEntry workspace;
    workspace.Kind = MenuEntryKind::WorkspacePresets;
    workspace.HeaderKey = "Ui.Workspace";
    workspace.AutomationId = "WindowMenuWorkspace";
    return workspace;
}

std::vector<MenuEntry> Build(MenuHost host) {
    // The menus after Edit are filled by their own owners; their headers and
    // places in the bar are fixed here so the bar never reorders.
    MenuEntry plugins = Submenu("Ui.Plugins", {});
    // Set on a named variable because Submenu takes no visibility condition. The entry keeps its
    // slot between AI and More whatever the flag says.
    plugins.VisibleWhen = "HasPluginsMenuContent";
    return {
        Submenu("Menu.File", FileMenu(host)),
        Submenu("Menu.Edit", EditMenu(host)),
        Submenu("Ui.Tools", {}),
        Submenu("Menu.Image", {}),
        Submenu("Menu.Layer", {}),
        Submenu("Menu.Select", {}),
        Submenu("Menu.Filter", {}),
        Submenu("Menu.View", {}),
        Submenu("Menu.Window", {WorkspaceSubmenu()}),
        Submenu("Menu.AI", {}),
        plugins,
        Submenu("Menu.More", {}),
    };
}

// Decides by kind alone. A plugin placeholder is excluded although it has a Command, while Radio
// entries stay in. Separators and submenus also yield false, so a false result does not promise
// that the entry has a command to run.
bool IsExcludedFromCommandSearch(const MenuEntry& entry) {
    return entry.Kind == MenuEntryKind::PluginItems || entry.Kind == MenuEntryKind::RecentFiles ||
           entry.Kind == MenuEntryKind::Check;
}

}  // namespace MainMenus

}  // namespace zamo
