/*
 * Builds the application's menus as trees of MenuEntry values, without touching a widget or a
 * command object. The MenuEntries helpers fill single entries, the MainMenus functions list them
 * menu by menu, and Build joins the menus in display order. Entries refer to the rest of the
 * program by name: actions by command name and parameter, state by Condition or property name. The
 * filter entries are generated from the filter rows, and the MenuHost argument changes only the
 * File, Image and AI menus. GestureToPortableText stands apart from the builders and respells the
 * gesture texts they store.
 */
#include "shell/menus/MenuModel.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "filter/FilterRows.h"
#include "shell/filters/FilterRowCommands.h"

namespace zamo {

// Gives the flag name for a host capability, as Conditions::Name does for a condition. None has no
// flag and gives an empty text. The switch has no default, so a compiler can warn about a new
// capability that lacks its case; such a value would get the empty text too.
std::string_view HostCapabilityFlag(HostCapability capability) {
    switch (capability) {
        case HostCapability::ModalHost: return "CanShowModalDialogs";
        case HostCapability::Encryption: return "CanEncryptDocuments";
        case HostCapability::LinkedResource: return "CanPlaceLinkedResources";
        case HostCapability::FolderOutput: return "CanWriteFolders";
        case HostCapability::AppExit: return "CanExitApplication";
        case HostCapability::None: break;
    }
    return {};
}

namespace MenuEntries {

namespace {

// A command entry whose header is the given one of the three header forms.
MenuEntry CommandEntry(std::string MenuEntry::*header, std::string text, std::string command, std::string gesture) {
    // The pointer to member picks the field that receives the text, so the three header forms
    // share one body. Kind is left at MenuEntry's default, which makes that default the kind of a
    // command entry.
    MenuEntry e;
    e.*header = std::move(text);
    e.Command = std::move(command);
    e.Gesture = std::move(gesture);
    return e;
}

}  // namespace

// The usual form, with the header given as a key and not as shown text. Custom shortcuts are
// stored under the command and parameter, so a changed header key leaves them intact while a
// changed command name does not.
MenuEntry Item(std::string headerKey, std::string command, std::string gesture) {
    return CommandEntry(&MenuEntry::HeaderKey, std::move(headerKey), std::move(command), std::move(gesture));
}

// For a header without a key: the text is stored as written and does not follow the interface
// language.
MenuEntry LiteralItem(std::string text, std::string command, std::string gesture) {
    return CommandEntry(&MenuEntry::Literal, std::move(text), std::move(command), std::move(gesture));
}

MenuEntry BoundItem(std::string headerProperty, std::string command, std::string gesture, std::string fallback) {
    MenuEntry e =
        CommandEntry(&MenuEntry::BoundHeader, std::move(headerProperty), std::move(command), std::move(gesture));
    // A bound entry ends up with both BoundHeader and Literal set, so a filled Literal alone does
    // not tell a literal entry from a bound one.
    e.Literal = std::move(fallback);
    return e;
}

// A check entry has no Command; it names the property that holds its state. Code that walks the
// menus for commands has to expect an empty name here.
MenuEntry Check(std::string headerKey, std::string checkedProperty, std::string gesture) {
    MenuEntry e;
    e.Kind = MenuEntryKind::Check;
    e.HeaderKey = std::move(headerKey);
    e.CheckedWhen = std::move(checkedProperty);
    e.Gesture = std::move(gesture);
    return e;
}

// Entries with the same group text form one choice. The checked property belongs to the single
// option, while the command can be shared by the group and told apart by the parameter, as
// ApplyImageModeCommand is with "rgb" and "cmyk".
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

// Children are held by value, so a submenu owns its whole branch, and copying the entry copies
// everything below it.
MenuEntry Submenu(std::string headerKey, std::vector<MenuEntry> children) {
    MenuEntry e;
    e.Kind = MenuEntryKind::Submenu;
    e.HeaderKey = std::move(headerKey);
    e.Children = std::move(children);
    return e;
}

// Takes a condition so that a separator can vanish together with the entries it sets apart, as
// PluginItems needs.
MenuEntry Separator(Condition visibleWhen) {
    MenuEntry e;
    e.Kind = MenuEntryKind::Separator;
    e.VisibleWhen = visibleWhen;
    return e;
}

// A submenu generated from a view-model collection.
MenuEntry Generated(std::string headerKey, std::string itemsSource, std::string command) {
    // The entry holds no children, only the name of the collection to list and the command for its
    // items. The kind is PluginItems even for a list such as the recent filters, so this kind
    // stands for generated lists in general.
    MenuEntry e;
    e.Kind = MenuEntryKind::PluginItems;
    e.HeaderKey = std::move(headerKey);
    e.ItemsSource = std::move(itemsSource);
    e.Command = std::move(command);
    return e;
}

// The collection name is put together from menuName: "File" gives "FileMenuPluginItems". The
// condition is passed separately and has to be the one of the same menu, here
// HasFileMenuPluginItems.
std::vector<MenuEntry> PluginItems(std::string_view menuName, Condition whenAny) {
    MenuEntry items =
        Generated("Ui.PluginItems", std::string(menuName) + "MenuPluginItems", "InvokePluginActionCommand");
    items.VisibleWhen = whenAny;
    // Both entries carry the same condition, so a menu without plugin items does not begin with a
    // stray separator. PluginsMenu relies on the separator being the second element.
    return {items, Separator(whenAny)};
}

}  // namespace MenuEntries

// Works part by part: split at "+", translate the part, join with "+" again. "Ctrl+OemSemicolon"
// gives "Ctrl+;" and "Ctrl+Alt+D0" gives "Ctrl+Alt+0". Parts without a rule are copied, and the
// order is kept, so "Alt+Ctrl+C" comes out unchanged. An empty gesture gives an empty text.
std::string GestureToPortableText(std::string_view gesture) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"OemPlus", "="},  {"OemMinus", "-"},        {"OemSemicolon", ";"},     {"OemQuotes", "'"}, {"OemPeriod", "."},
        {"OemComma", ","}, {"OemOpenBrackets", "["}, {"OemCloseBrackets", "]"}, {"Escape", "Esc"},  {"Delete", "Del"},
        {"Add", "+"},      {"Subtract", "-"},        {"Return", "Return"},
    };
    std::string result;
    size_t start = 0;
    // With "Ctrl++" the first search stops at index 4 and yields "Ctrl". Then start is 5, the last
    // index, so the next search begins past the end, finds nothing and leaves "+" as the final
    // part.
    while (start < gesture.size()) {
        // A "+" right after a separator (or at the start) is the plus key itself.
        size_t end = gesture.find('+', start == gesture.size() - 1 ? start + 1 : start + (gesture[start] == '+'));
        if (end == std::string_view::npos) end = gesture.size();
        std::string_view part = gesture.substr(start, end - start);
        std::string text(part);
        // Only a D followed by one digit is a top-row digit key. The length test keeps the letter
        // key "D" and longer names such as "Delete" out of this rule.
        if (part.size() == 2 && part[0] == 'D' && part[1] >= '0' && part[1] <= '9') text = std::string(1, part[1]);
        // The keypad digit stays distinct from the top-row one: "NumPad5" gives "Num+5", "D5"
        // gives "5". The "+" added here is not split again, since the part has already been cut
        // out of the gesture.
        if (part.size() == 7 && part.starts_with("NumPad")) text = std::string("Num+") + part[6];
        // The comparison uses the original part and not the translated text, so a result is not
        // translated a second time.
        for (const auto& [from, to] : names)
            if (part == from) text = std::string(to);
        if (!result.empty()) result += '+';
        result += text;
        // Steps over the separator. A gesture that ends in one, such as "Ctrl+", therefore ends
        // the loop here and gives "Ctrl" with no empty part behind it.
        start = end + 1;
    }
    return result;
}

namespace MainMenus {

using namespace MenuEntries;

// Both hosts share this list. The editor view lacks the print entries and puts a capability need
// on three others.
std::vector<MenuEntry> FileMenu(MenuHost host) {
    const bool editor = host == MenuHost::EditorView;
    std::vector<MenuEntry> menu = PluginItems("File", Condition::HasFileMenuPluginItems);
    // Filled in by hand, as none of the helpers makes this kind. The condition goes into
    // EnabledWhen and not VisibleWhen, so it turns the entry on and off without hiding it.
    MenuEntry recent;
    recent.Kind = MenuEntryKind::RecentFiles;
    recent.HeaderKey = "Ui.RecentFiles";
    recent.ItemsSource = "RecentFiles";
    recent.EnabledWhen = Condition::HasRecentFiles;
    // New, Open, Save, Save As and Save a Copy have rows with the same gestures in the
    // MenuGestures table of KeyDispatch. A gesture changed here needs the same change there, and
    // IsFileGesture decides whether it also works from a text box.
    menu.insert(menu.end(), {
                                Item("Ui.New", "NewDocumentCommand", "Ctrl+N"),
                                Item("Ui.New720p", "New720pCommand"),
                                Item("Ui.New4k", "New4kCommand"),
                                Item("Ui.Open", "OpenFileCommand", "Ctrl+O"),
                                recent,
                                Separator(),
                                Item("Ui.Save", "SaveDocumentCommand", "Ctrl+S"),
                                Item("Ui.SaveAs", "SaveAsExecuteCommand", "Ctrl+Shift+S"),
                                Item("Ui.SaveACopy", "SaveCopyExecuteCommand", "Ctrl+Alt+S"),
                                Item("Ui.QuickExportAsPNG", "QuickExportPngCommand", "Ctrl+Alt+Shift+S"),
                            });
    // The editor view has no print entries; the main window prints.
    if (!editor) {
        menu.push_back(Item("Ui.PrintOpen", "OpenPrintDialogCommand").Id("FilePrint"));
        menu.push_back(Item("Ui.ContactSheetOpen", "OpenContactSheetDialogCommand").Id("FileContactSheet"));
    }
    // These three are built apart from the list so that a need can be added for one host only.
    // They have to be complete before the insert below, which copies them.
    MenuEntry assets = Item("Ui.GenerateAssets", "GenerateAssetsCommand").Id("FileGenerateAssets");
    MenuEntry linked = Item("Ui.PlaceLinked", "PlaceLinkedSmartObjectCommand").Enabled(Condition::HasOpenDocument);
    MenuEntry exit = Item("Ui.Exit", "ExitCommand");
    // Only the editor view puts these needs on the entries. In the main window the same entries
    // are added without them.
    if (editor) {
        assets.Needs(HostCapability::FolderOutput);
        linked.Needs(HostCapability::LinkedResource);
        exit.Needs(HostCapability::AppExit);
    }
    // The SVG path entry has the command and gesture of the SVG editor entry in the Tools menu.
    // CustomShortcutTable::EntryKey joins command and parameter, so the two have one key, and a
    // custom shortcut set for one holds for both.
    menu.insert(menu.end(),
                {
                    assets,
                    Item("Ui.SaveBackupSettings", "OpenSaveBackupSettingsCommand"),
                    Item("Ui.Preferences", "OpenPreferencesCommand"),
                    Separator(),
                    Item("Ui.ImportBrushesAbrKpp", "ImportBrushesCommand"),
                    Item("Ui.PlaceEmbedded", "PlaceEmbeddedSmartObjectCommand").Enabled(Condition::HasOpenDocument),
                    linked,
                    Item("Ui.ImportSVGAsVectorShape", "ImportSvgCommand"),
                    Item("Ui.EditSVGPath", "EnterSvgEditCommand", "Ctrl+Shift+E"),
                    Separator(),
                    Item("Ui.CloseDocument", "CloseDocumentCommand", "Ctrl+W"),
                    exit,
                });
    return menu;
}

// The host is not looked at, so both hosts get the same menu. The parameter keeps the signature in
// line with the builders that do use it.
std::vector<MenuEntry> EditMenu(MenuHost) {
    std::vector<MenuEntry> menu = PluginItems("Edit", Condition::HasEditMenuPluginItems);
    // The keys behind these gestures are handled in different places: undo and redo in
    // DispatchCtrlKeys, Delete and Shift+F5 in DispatchEditorKeys, cut, copy and the three pastes
    // in the MenuGestures table. A changed gesture has to be matched in the right one. Transform
    // Again and Step and Repeat share one condition, so their enabled state changes together.
    menu.insert(menu.end(),
                {
                    Item("Ui.Undo", "UndoCommand", "Ctrl+Z").Enabled(Condition::CanUndo),
                    Item("Ui.Redo", "RedoCommand", "Ctrl+Shift+Z").Enabled(Condition::CanRedo),
                    BoundItem("FadeMenuHeader", "OpenFadeDialogCommand", "Ctrl+Shift+F", "Fade\xE2\x80\xA6")
                        .Enabled(Condition::CanFade)
                        .Id("EditFade"),
                    Separator(),
                    Item("Ui.Cut", "CutCommand", "Ctrl+X").Id("EditCut"),
                    Item("Ui.Copy", "CopyCommand", "Ctrl+C").Id("EditCopy"),
                    Item("Ui.CopyAsSVG", "CopySvgToClipboardCommand").Id("EditCopyAsSvg"),
                    Item("Ui.Paste", "PasteCommand", "Ctrl+V").Id("EditPaste"),
                    Item("Ui.PasteInPlace", "PasteInPlaceCommand", "Ctrl+Shift+V").Id("EditPasteInPlace"),
                    Item("Ui.PasteAsRaster", "PasteAsRasterCommand", "Ctrl+Alt+V").Id("EditPasteAsRaster"),
                    Item("Ui.PasteStyle", "PasteSvgStyleCommand").Id("EditPasteStyle"),
                    Item("Ui.PasteSize", "PasteSvgSizeCommand").Id("EditPasteSize"),
                    Item("Ui.DuplicateWithOffset", "DuplicateWithOffsetCommand").Id("EditDuplicateWithOffset"),
                    Item("Ui.DefineCustomShape", "DefineCustomShapeCommand").Id("EditDefineCustomShape"),
                    Separator(),
                    Item("Ui.FillSelection", "FillSelectionCommand", "Shift+F5")
                        .Enabled(Condition::CanFillActiveLayerOrSelection),
                    Item("Ui.StrokeSelection", "StrokeSelectionCommand").Enabled(Condition::CanStrokeActiveSelection),
                    Item("Ui.FreeTransform", "FreeTransformCommand", "Ctrl+T")
                        .Enabled(Condition::CanFreeTransform)
                        .Id("EditFreeTransform"),
                    Item("Ui.TransformAgain", "TransformAgainCommand", "Ctrl+Shift+T")
                        .Enabled(Condition::CanTransformAgain)
                        .Id("EditTransformAgain"),
                    Item("Ui.StepAndRepeat", "StepAndRepeatCommand", "Ctrl+Alt+Shift+T")
                        .Enabled(Condition::CanTransformAgain)
                        .Id("EditStepAndRepeat"),
                    Item("Ui.NumericTransform", "OpenSvgTransformDialogCommand").Id("EditNumericTransform"),
                    Item("Ui.SVGFilters", "OpenSvgFilterSurfaceCommand").Id("EditSvgFilters"),
                    Separator(),
                    Item("Ui.ClearLayer", "ClearLayerCommand", "Delete").Enabled(Condition::CanClearActiveLayer),
                });
    return menu;
}

// Has neither children nor an ItemsSource, so its kind alone tells the code that shows the menu
// what belongs inside.
MenuEntry WorkspaceSubmenu() {
    MenuEntry workspace;
    workspace.Kind = MenuEntryKind::WorkspacePresets;
    workspace.HeaderKey = "Ui.Workspace";
    workspace.AutomationId = "WindowMenuWorkspace";
    return workspace;
}

namespace {

// Tool choices pass a tool name as the command parameter.
MenuEntry ToolItem(std::string headerKey, std::string tool, std::string gesture = {}) {
    // The parameter is what keeps the tools apart, as they share one command: the shortcut key of
    // the lasso entry is SelectToolCommand, NUL, "Lasso". If a tool name changes here, a shortcut
    // stored under the old name no longer finds its entry.
    return Item(std::move(headerKey), "SelectToolCommand", std::move(gesture)).WithParameter(std::move(tool));
}

// The third argument is the id, while in Check that place belongs to the gesture. Both are
// strings, so the compiler does not notice when they are swapped.
MenuEntry CheckId(std::string headerKey, std::string property, std::string id, std::string gesture = {}) {
    return Check(std::move(headerKey), std::move(property), std::move(gesture)).Id(std::move(id));
}

// The entries are taken by value, so they can be moved behind the plugin items without copying
// their children. The plugin list and its separator come first.
std::vector<MenuEntry> WithPluginItems(std::string_view menuName, Condition whenAny, std::vector<MenuEntry> entries) {
    std::vector<MenuEntry> menu = PluginItems(menuName, whenAny);
    menu.insert(menu.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    return menu;
}

}  // namespace

std::vector<MenuEntry> ToolsMenu(MenuHost) {
    // The pen entry has a literal text and so goes around ToolItem, but it passes the same command
    // with a tool name and is a tool choice like its neighbours. Shift+M for mirror drawing is
    // handled in DispatchEditorKeys with the same ToggleMirrorCommand, so the key and the entry
    // have to be changed together.
    return WithPluginItems(
        "Tools", Condition::HasToolsMenuPluginItems,
        {
            Item("Ui.KeyboardShortcuts_2", "OpenKeyboardShortcutsCommand").Id("ToolsMenuKeyboardShortcuts"),
            Item("Ui.CalibrateCanvasPerformance", "OpenPerformanceCalibrationDialogCommand")
                .Id("ToolsMenuCalibratePerformance"),
            Item("Ui.SVGEditor", "EnterSvgEditCommand", "Ctrl+Shift+E"),
            Item("Ui.HUDColorPicker", "OpenHudColorPickerCommand", "Shift+Alt+C").Id("ToolsMenuHudColorPicker"),
            Separator(),
            ToolItem("Ui.RectSelection", "Select", "M"),
            ToolItem("Ui.Lasso", "Lasso", "L"),
            ToolItem("Ui.MagicWand", "MagicWand", "W"),
            ToolItem("Ui.Move", "Move", "T"),
            Separator(),
            ToolItem("Ui.Eyedropper", "Eyedropper", "I"),
            LiteralItem("Pencil / Pen", "SelectToolCommand", "P").WithParameter("Pen"),
            ToolItem("Ui.ArtBrush", "Brush", "B"),
            ToolItem("Ui.Eraser", "Eraser", "E"),
            ToolItem("Ui.Spray", "Spray"),
            ToolItem("Ui.FloodFill", "FloodFill", "F"),
            ToolItem("Ui.Gradient", "Gradient", "G"),
            ToolItem("Ui.Text", "Text", "V"),
            ToolItem("Ui.PerspectiveCrop", "PerspectiveCrop").Id("ToolsPerspectiveCrop"),
            ToolItem("Ui.PuppetWarp", "PuppetWarp").Id("ToolsPuppetWarp"),
            Separator(),
            LiteralItem("\xF0\x9F\xAA\x9E Symmetry / Mirror Drawing", "ToggleMirrorCommand", "Shift+M"),
            Separator(),
            Item("Ui.Toggle2ColumnToolbox", "ToggleToolboxExpandedCommand"),
        });
}

std::vector<MenuEntry> ImageMenu(MenuHost host) {
    const bool editor = host == MenuHost::EditorView;
    // This lambda and the ones after it fix the command and leave label and parameter to the row.
    // The parameter selects the operation, so it has to be a name the command knows, while the
    // label can change freely.
    auto simple = [](std::string key, std::string filter) {
        return Item(std::move(key), "ApplySimpleImageFilterCommand").WithParameter(std::move(filter));
    };
    auto adjust = [](std::string key, std::string kind) {
        return Item(std::move(key), "OpenAdjustmentsDialogCommand").WithParameter(std::move(kind));
    };
    // Runs the same command as adjust and differs only in taking the label as written text and not
    // as a key.
    auto literalAdjust = [](std::string text, std::string kind) {
        return LiteralItem(std::move(text), "OpenAdjustmentsDialogCommand").WithParameter(std::move(kind));
    };
    // Group and command are the same for the five modes; flag and name are the mode's own. "rgb",
    // for example, is marked by IsImageModeRgb and applied by ApplyImageModeCommand.
    auto mode = [](std::string key, std::string flag, std::string name) {
        return Radio(std::move(key), "ImageMode", std::move(flag), "ApplyImageModeCommand", std::move(name));
    };
    MenuEntry modes = Submenu("Ui.Mode_2", {
                                               mode("Ui.RGBColor", "IsImageModeRgb", "rgb"),
                                               mode("Ui.Grayscale", "IsImageModeGrayscale", "grayscale"),
                                               mode("Ui.IndexedColor", "IsImageModeIndexed", "indexed"),
                                               mode("Ui.Bitmap", "IsImageModeBitmap", "bitmap"),
                                               mode("Ui.CMYKColor", "IsImageModeCmyk", "cmyk"),
                                           });
    // Rows made by adjust and literalAdjust share one dialog command and pass the kind. Curves,
    // Match Color, Color Lookup and HDR Toning have commands of their own and pass nothing. Invert
    // has the same command and parameter as the literal Invert / Negative row further down the
    // menu, so the two have one shortcut key.
    MenuEntry adjustments =
        Submenu("Ui.Adjustments",
                {
                    literalAdjust("Brightness / Contrast\xE2\x80\xA6", "brightness_contrast"),
                    adjust("Ui.Levels", "levels"),
                    literalAdjust("Hue / Saturation\xE2\x80\xA6", "hue_saturation"),
                    adjust("Ui.BlackWhite", "black_and_white"),
                    Item("Ui.Curves", "OpenCurvesDialogCommand"),
                    Item("Ui.MatchColor", "OpenMatchColorDialogCommand").Id("ImageAdjustmentsMatchColor"),
                    Item("Ui.ColorLookup_2", "OpenColorLookupDialogCommand").Id("ImageAdjustmentsColorLookup"),
                    LiteralItem("HDR Toning\xE2\x80\xA6", "OpenHdrToningDialogCommand").Id("ImageAdjustmentsHdrToning"),
                    Separator(),
                    simple("Ui.Invert", "invert"),
                    adjust("Ui.Posterize", "posterize"),
                    adjust("Ui.Threshold", "threshold"),
                });
    // These commands carry the direction in their names and take no parameter. The two flip rows
    // use the header keys of the flip entries in the View menu, but those are check entries on
    // view properties and not commands on the document.
    MenuEntry rotate = Submenu("Ui.RotateCanvas", {
                                                      Item("Ui.Rotate90CW", "RotateClockwiseCommand"),
                                                      Item("Ui.Rotate90CCW", "RotateCounterClockwiseCommand"),
                                                      Item("Ui.Rotate180", "Rotate180Command"),
                                                      Item("Ui.FlipHorizontal", "FlipHorizontalCommand"),
                                                      Item("Ui.FlipVertical", "FlipVerticalCommand"),
                                                  });
    // The menu is built in pieces because the calculations entry stands in the middle and is added
    // for the main window only. The gestures for canvas size, image size and trim are handled by
    // fixed checks in DispatchEditorKeys and have no rows in the MenuGestures table.
    std::vector<MenuEntry> menu =
        WithPluginItems("Image", Condition::HasImageMenuPluginItems,
                        {
                            modes,
                            adjustments,
                            simple("Ui.AutoTone", "auto_tone"),
                            simple("Ui.AutoContrast", "auto_contrast"),
                            simple("Ui.AutoColor", "auto_color"),
                            Separator(),
                            adjust("Ui.ReduceColors", "reduce_colors"),
                            Item("Ui.VectorizeBitmap", "OpenVectorizeDialogCommand"),
                            Item("Ui.Wavelet", "OpenWaveletDialogCommand"),
                            Separator(),
                            Item("Ui.CanvasSize", "OpenCanvasSizeDialogCommand", "Alt+Ctrl+C"),
                            Item("Ui.ImageSize", "OpenImageSizeDialogCommand", "Alt+Ctrl+I"),
                            Item("Ui.DocumentProperties", "OpenSvgDocumentPropertiesDialogCommand"),
                            Separator(),
                            Item("Ui.CropToSelection", "CropToSelectionCommand"),
                            Item("Ui.Trim", "OpenTrimDialogCommand", "Ctrl+."),
                            Item("Ui.RevealAll", "RevealAllCommand"),
                            Separator(),
                            rotate,
                            Separator(),
                            Item("Ui.FlattenImage", "FlattenLayersCommand"),
                            Separator(),
                            LiteralItem("Invert / Negative", "ApplySimpleImageFilterCommand").WithParameter("invert"),
                            Item("Ui.Duplicate", "DuplicateDocumentCommand"),
                            Item("Ui.ApplyImage", "OpenApplyImageDialogCommand"),
                        });
    // The editor view offers no channel calculations.
    if (!editor)
        menu.push_back(
            LiteralItem("Calculations\xE2\x80\xA6", "OpenCalculationsDialogCommand").Id("ImageCalculations"));
    MenuEntry batch = LiteralItem("Batch Encrypt / Decrypt\xE2\x80\xA6", "BatchEncryptionCommand");
    // The need is put on the batch entry alone; the single encrypt and decrypt entries below carry
    // none in either host.
    if (editor) batch.Needs(HostCapability::Encryption);
    menu.insert(menu.end(), {
                                Item("Ui.Variables", "OpenVariablesDialogCommand"),
                                Separator(),
                                Item("Ui.EncryptImage", "EncryptImageCommand"),
                                Item("Ui.DecryptImage", "DecryptImageCommand"),
                                batch,
                                Separator(),
                                Item("Ui.ImageInformation", "OpenImageInformationCommand"),
                            });
    return menu;
}

// Returns the bare list without a submenu around it, so the caller chooses the heading. LayerMenu
// puts it under its new adjustment layer entry.
std::vector<MenuEntry> NewAdjustmentLayerItems() {
    auto adjustmentLayer = [](std::string key, std::string kind) {
        return Item(std::move(key), "NewAdjustmentLayerCommand").WithParameter(std::move(kind));
    };
    // Curves is a kind like the others here, though the Image menu opens it by a command of its
    // own. Kinds that occur in both menus, such as "hue_saturation", are spelled alike.
    return {
        adjustmentLayer("Ui.BrightnessContrast", "brightness_contrast"),
        adjustmentLayer("Ui.Curves", "curves"),
        adjustmentLayer("Ui.HueSaturation", "hue_saturation"),
        adjustmentLayer("Ui.VibranceDialog", "vibrance"),
        adjustmentLayer("Ui.BlackWhite", "black_and_white"),
        adjustmentLayer("Ui.ColorBalanceDialog", "color_balance"),
        adjustmentLayer("Ui.PhotoFilterDialog", "photo_filter"),
        adjustmentLayer("Ui.GradientMapLayer", "gradient_map"),
        adjustmentLayer("Ui.ChannelMixerLayer", "channel_mixer"),
        adjustmentLayer("Ui.SelectiveColorLayer", "selective_color"),
    };
}

std::vector<MenuEntry> LayerMenu(MenuHost) {
    // Align and Distribute use one command each and pass the edge or direction, while the moves in
    // the layer order have a command per direction. The flatten entry runs the same command as the
    // one in the Image menu, also without a parameter, so a custom shortcut belongs to both. Edit
    // Contents and Replace Contents share one condition, as do the two entries that remove an
    // artboard.
    return WithPluginItems(
        "Layer", Condition::HasLayerMenuPluginItems,
        {
            Item("Ui.NewLayer", "NewLayerCommand", "Ctrl+Shift+N"),
            Item("Ui.DuplicateLayer", "DuplicateLayerCommand", "Ctrl+J"),
            Item("Ui.NewGroup", "NewGroupCommand").Id("LayerMenuNewGroup"),
            Submenu("Ui.NewAdjustmentLayer", NewAdjustmentLayerItems()),
            Item("Ui.EditAdjustment", "EditAdjustmentLayerCommand"),
            Item("Ui.GroupLayers", "GroupLayersCommand", "Ctrl+G"),
            Item("Ui.UngroupLayers", "UngroupLayersCommand", "Ctrl+Shift+G"),
            Item("Ui.AddArtboard", "AddArtboardCommand").Id("LayerMenuAddArtboard"),
            Item("Ui.RemoveLastArtboard", "RemoveLastArtboardCommand")
                .Enabled(Condition::IsArtboardDocument)
                .Id("LayerMenuRemoveLastArtboard"),
            Item("Ui.RemoveArtboard", "OpenRemoveArtboardCommand")
                .Enabled(Condition::IsArtboardDocument)
                .Id("LayerMenuRemoveArtboard"),
            Item("Ui.LinkLayers", "LinkLayersCommand")
                .Enabled(Condition::CanLinkSelectedLayer)
                .Id("LayerMenuLinkLayers"),
            Item("Ui.UnlinkLayers", "UnlinkLayersCommand")
                .Enabled(Condition::CanUnlinkSelectedLayer)
                .Id("LayerMenuUnlinkLayers"),
            Item("Ui.DeleteLayer", "DeleteLayerCommand"),
            Submenu("Ui.LayerMask",
                    {
                        Item("Ui.AddLayerMask", "AddLayerMaskCommand"),
                        Item("Ui.ApplyLayerMask", "ApplyLayerMaskCommand"),
                        Item("Ui.DeleteLayerMask", "DeleteLayerMaskCommand"),
                        Item("Ui.EditLayerMask", "EditLayerMaskCommand"),
                        Item("Ui.ShowLayerMaskAlone", "ShowLayerMaskAloneCommand"),
                    }),
            Separator(),
            Item("Ui.RasterizeLayer", "RasterizeLayerCommand"),
            Item("Ui.EditContents", "EditPlacedGraphicContentsCommand")
                .Enabled(Condition::SelectedLayerHasPlacedGraphic),
            Item("Ui.ReplaceContents", "ReplacePlacedGraphicContentsCommand")
                .Enabled(Condition::SelectedLayerHasPlacedGraphic),
            Item("Ui.ConvertToSmartObject", "ConvertLayerToSmartObjectCommand")
                .Enabled(Condition::SelectedLayerCanConvertToSmartObject),
            Item("Ui.BlendingOptions_2", "OpenLayerStyleModalCommand").Id("LayerMenuBlendingOptions"),
            Item("Ui.CopyLayerStyle", "CopyLayerStyleCommand"),
            Item("Ui.PasteLayerStyle", "PasteLayerStyleCommand"),
            Item("Ui.ClearLayerStyle", "ClearLayerStyleCommand"),
            Separator(),
            Item("Ui.LockTransparency", "ToggleSelectedLayerLockTransparencyCommand").Id("LayerMenuLockTransparency"),
            Separator(),
            Item("Ui.MergeDown", "MergeDownCommand", "Ctrl+E"),
            Item("Ui.MergeVisible", "MergeVisibleCommand"),
            Item("Ui.FlattenAllLayers", "FlattenLayersCommand"),
            Separator(),
            Submenu("Ui.Arrange",
                    {
                        Item("Ui.BringToFront", "MoveLayerToTopCommand"),
                        Item("Ui.SendToBack", "MoveLayerToBottomCommand"),
                    }),
            Submenu("Ui.Align",
                    {
                        Item("Ui.LeftEdges", "AlignLayersCommand").WithParameter("Left"),
                        Item("Ui.HorizontalCenters", "AlignLayersCommand").WithParameter("HorizontalCenter"),
                        Item("Ui.RightEdges", "AlignLayersCommand").WithParameter("Right"),
                        Separator(),
                        Item("Ui.TopEdges", "AlignLayersCommand").WithParameter("Top"),
                        Item("Ui.VerticalCenters", "AlignLayersCommand").WithParameter("VerticalCenter"),
                        Item("Ui.BottomEdges", "AlignLayersCommand").WithParameter("Bottom"),
                    }),
            Submenu("Ui.Distribute",
                    {
                        Item("Ui.HorizontallyEqualGaps", "DistributeLayersCommand").WithParameter("Horizontal"),
                        Item("Ui.VerticallyEqualGaps", "DistributeLayersCommand").WithParameter("Vertical"),
                    }),
            Item("Ui.MoveLayerUp", "MoveLayerUpCommand"),
            Item("Ui.MoveLayerDown", "MoveLayerDownCommand"),
        });
}

std::vector<MenuEntry> SelectMenu(MenuHost) {
    // Quick Mask is a check entry on the QuickMaskEnabled property, while the Q key runs
    // ToggleQuickMaskCommand in DispatchEditorKeys, so a change to one does not reach the other.
    // In the Modify submenu the labels and command names differ: Expand runs the Grow command and
    // Contract the Shrink command.
    return WithPluginItems("Select", Condition::HasSelectMenuPluginItems,
                           {
                               Item("Ui.SelectAll", "SelectAllCommand", "Ctrl+A"),
                               Item("Ui.Deselect", "DeselectCommand", "Ctrl+D"),
                               Item("Ui.Reselect", "ReselectCommand", "Ctrl+Shift+D"),
                               Item("Ui.InvertSelection", "InvertSelectionCommand", "Ctrl+Shift+I"),
                               Item("Ui.ColorRange_2", "OpenColorRangeCommand"),
                               Separator(),
                               Check("Ui.QuickMask", "QuickMaskEnabled", "Q"),
                               Separator(),
                               Submenu("Ui.Modify",
                                       {
                                           Item("Ui.Border", "OpenBorderSelectionCommand"),
                                           Item("Ui.Smooth", "OpenSmoothSelectionCommand"),
                                           Separator(),
                                           Item("Ui.Expand", "OpenGrowSelectionCommand"),
                                           Item("Ui.Contract", "OpenShrinkSelectionCommand"),
                                           Item("Ui.Feather", "OpenFeatherSelectionCommand"),
                                       }),
                               Item("Ui.TransformSelection", "TransformSelectionCommand")
                                   .Enabled(Condition::CanTransformSelection)
                                   .Id("SelectTransformSelection"),
                               Separator(),
                               Item("Ui.SaveSelection", "OpenSaveSelectionCommand"),
                               Item("Ui.LoadSelection", "OpenLoadSelectionCommand"),
                           });
}

// The items of a filter group, from the filter rows in their menu places,
// with a separator between sections; each runs the command of its filter.
std::vector<MenuEntry> FilterGroupItems(FilterMenuGroup group) {
    // Pointers spare a copy of each row. They require the storage behind FilterRows::All() to last
    // until this function returns.
    std::vector<const FilterRow*> rows;
    for (const FilterRow& row : FilterRows::All())
        if (row.Menu.Group == group) rows.push_back(&row);
    // The section decides first and the position only within a section: (1, 2), (2, 1), (1, 1)
    // becomes (1, 1), (1, 2), (2, 1). std::sort is not stable, so rows of a group need different
    // pairs to come out in a fixed order.
    std::sort(rows.begin(), rows.end(), [](const FilterRow* a, const FilterRow* b) {
        return std::pair(a->Menu.Section, a->Menu.Position) < std::pair(b->Menu.Section, b->Menu.Position);
    });
    std::vector<MenuEntry> items;
    for (size_t i = 0; i < rows.size(); ++i) {
        const FilterRow& row = *rows[i];
        // A separator goes in where the section changes, not before the first row. Sections 1, 1,
        // 3 give two items, a separator and one item, so gaps in the numbering do no harm.
        if (i > 0 && rows[i - 1]->Menu.Section != row.Menu.Section) items.push_back(Separator());
        const std::string command(FilterCommandName(row.Id));
        // A row without a label key falls back to its literal text. Both are copied into strings,
        // so the finished entries do not depend on the rows.
        MenuEntry item = row.Menu.LabelKey.empty() ? LiteralItem(std::string(row.Menu.Literal), command)
                                                   : Item(std::string(row.Menu.LabelKey), command);
        // The id serves twice, as the source of the command name and as the parameter. Filters
        // that share a command therefore still have different shortcut keys.
        items.push_back(item.WithParameter(std::string(row.Id)));
    }
    return items;
}

std::vector<MenuEntry> FilterMenu(MenuHost) {
    using Group = FilterMenuGroup;
    // No command is named here, unlike in the plugin list below, so the entry itself does not say
    // what choosing a recent filter runs.
    MenuEntry recent = Generated("Ui.Recent", "RecentFilters", {});
    // This list and the plugin list are enabled by their conditions and not shown by them, so the
    // flags do not shift the entries that follow.
    recent.EnabledWhen = Condition::HasRecentFilters;
    // The source has no menu name in front, so this is a different collection from the ones
    // PluginItems names for the File or Edit menu.
    MenuEntry plugins = Generated("Ui.PluginFilters", "PluginMenuItems", "InvokePluginActionCommand");
    plugins.EnabledWhen = Condition::HasPluginMenuItems;
    std::vector<MenuEntry> colour = FilterGroupItems(Group::ColorAdjust);
    // The example sepia plugin's filter sits with the colour filters.
    colour.push_back(Item("Ui.Sepia", "ApplyFilterCommand").WithParameter("sepia"));
    // The options entry does not come from a filter row, so it is placed by hand ahead of the
    // generated items.
    std::vector<MenuEntry> borders{
        Item("Ui.BorderOptions", "OpenBorderFilterDialogCommand").WithParameter("border"),
        Separator(),
    };
    // The temporary vector lives until the loop ends, so its items can be bound by reference and
    // moved out.
    for (MenuEntry& item : FilterGroupItems(Group::Border)) borders.push_back(std::move(item));
    // A new filter row turns up in the submenu of its group without a change here, but a new group
    // needs a line of its own. Retouch is the exception among the submenus: its one entry is
    // written by hand and no group is read for it.
    return {
        Item("Ui.RepeatLastFilter", "RepeatLastFilterCommand", "Ctrl+F").Id("FilterRepeatLast"),
        recent,
        plugins,
        Separator(),
        Submenu("Ui.Blur", FilterGroupItems(Group::Blur)),
        Submenu("Ui.Sharpen", FilterGroupItems(Group::Sharpen)),
        Submenu("Ui.ColorAdjust", std::move(colour)),
        Submenu("Ui.Stylize", FilterGroupItems(Group::Stylize)),
        Submenu("Ui.Retouch",
                {
                    Item("Ui.FrequencySeparation", "FrequencySeparationCommand").Id("FilterRetouchFrequencySeparation"),
                }),
        Submenu("Ui.Distort", FilterGroupItems(Group::Distort)),
        Submenu("Ui.Border_2", std::move(borders)),
    };
}

MenuEntry LanguageSubmenu() {
    auto language = [](std::string name, std::string flag, std::string code) {
        // The header key stays empty and Literal is set afterwards, so a language is listed under
        // its own name whatever the interface language is.
        MenuEntry e = Radio({}, "UiLanguage", std::move(flag), "SwitchLanguageCommand", std::move(code));
        e.Literal = std::move(name);
        return e;
    };
    // The names are written as UTF-8 bytes. Two of them are split into adjacent literals because a
    // hexadecimal escape takes in the hex digits that follow it: joined to the text, the e or a
    // after A7 would be read as part of the escape.
    return Submenu("Menu.View_Language", {
                                             language("English", "IsLanguageEn", "en"),
                                             language("T\xC3\xBCrk\xC3\xA7"
                                                      "e",
                                                      "IsLanguageTr", "tr"),
                                             Separator(),
                                             language("Espa\xC3\xB1ol", "IsLanguageEs", "es"),
                                             language("Deutsch", "IsLanguageDe", "de"),
                                             language("Fran\xC3\xA7"
                                                      "ais",
                                                      "IsLanguageFr", "fr"),
                                             language("Italiano", "IsLanguageIt", "it"),
                                         });
}

MenuEntry ThemesSubmenu() {
    // Themes are plain command entries without a checked property, so this menu has nothing to
    // mark the current theme with, unlike the languages, which are radio entries.
    auto theme = [](std::string key, std::string preset) {
        return Item(std::move(key), "SetThemeCommand").WithParameter(std::move(preset));
    };
    // The preset name need not follow the header key: "Ui.KDEOrange" passes "kde_dark_orange" and
    // "Ui.KDEDeep" passes "kde_darker". Go by the parameter when looking for a preset.
    return Submenu("Ui.Themes", {
                                    theme("Ui.Dark", "dark"),
                                    theme("Ui.Classic", "classic"),
                                    theme("Ui.ProDark", "pro_dark"),
                                    theme("Ui.AMOLED", "amoled"),
                                    Separator(),
                                    theme("Ui.ClassicLight", "classic_light"),
                                    theme("Ui.ProLight", "pro_light"),
                                    Separator(),
                                    theme("Ui.BreezeDark", "breeze_dark"),
                                    theme("Ui.BreezeLight", "breeze_light"),
                                    theme("Ui.BreezeHighContrast", "breeze_high_contrast"),
                                    Separator(),
                                    theme("Ui.KDEBlender", "kde_blender"),
                                    theme("Ui.KDEBright", "kde_bright"),
                                    theme("Ui.KDEDark", "kde_dark"),
                                    theme("Ui.KDEOrange", "kde_dark_orange"),
                                    theme("Ui.KDEDeep", "kde_darker"),
                                    theme("Ui.KDENeutral", "kde_neutral"),
                                });
}

std::vector<MenuEntry> ViewMenu(MenuHost) {
    // Numbers travel as text, since a parameter is a string: "25" for the grid spacing, "5" for
    // the snap distance. The automatic snap distance is passed as "0".
    auto valued = [](std::string key, std::string command, std::string value, std::string id) {
        return Item(std::move(key), std::move(command)).WithParameter(std::move(value)).Id(std::move(id));
    };
    // The two densities share the group and the command; the flag marks the one in use.
    auto density = [](std::string key, std::string flag, std::string name) {
        return Radio(std::move(key), "UiDensity", std::move(flag), "SetUiDensityCommand", std::move(name));
    };
    MenuEntry panels = Generated("Ui.PluginPanels", "PluginPanels", "TogglePluginPanelCommand");
    // Here the condition hides the list, while the plugin list in the Filter menu stays in place
    // and is only disabled.
    panels.VisibleWhen = Condition::HasPluginPanels;
    // "Ctrl+Alt++" and "Ctrl++" end in the plus key itself, the case GestureToPortableText takes
    // care of. DispatchCtrlKeys handles the zoom gestures, with Alt for the image and without it
    // for the interface. Rulers, guides and grid are check entries on properties, while their keys
    // run toggle commands from the MenuGestures table, so a changed gesture has to be entered in
    // both places.
    return WithPluginItems(
        "View", Condition::HasViewMenuPluginItems,
        {
            Item("Ui.ImageViewer", "OpenViewerCommand", "Shift+V"),
            panels,
            Separator(),
            Item("Ui.ZoomIn", "ZoomInCommand", "Ctrl+Alt++").Id("ViewZoomIn"),
            Item("Ui.ZoomOut", "ZoomOutCommand", "Ctrl+Alt+-").Id("ViewZoomOut"),
            Item("Ui.FitToScreen", "ZoomFitCommand", "Ctrl+Alt+D0").Id("ViewZoomFit"),
            Item("Ui.ActualPixels100", "ZoomActualPixelsCommand", "Ctrl+Alt+D1").Id("ViewZoomActualPixels"),
            Separator(),
            Item("Ui.RotateViewLeft", "RotateViewLeftCommand").Id("ViewRotateLeft"),
            Item("Ui.RotateViewRight", "RotateViewRightCommand").Id("ViewRotateRight"),
            Item("Ui.ResetViewRotation", "ResetViewRotationCommand").Id("ViewRotateReset"),
            Separator(),
            Item("Ui.InterfaceZoomIn", "UiScaleIncreaseCommand", "Ctrl++").Id("ViewUiZoomIn"),
            Item("Ui.InterfaceZoomOut", "UiScaleDecreaseCommand", "Ctrl+-").Id("ViewUiZoomOut"),
            Item("Ui.ResetInterfaceZoom100", "UiScaleResetCommand", "Ctrl+D0").Id("ViewUiZoomReset"),
            Separator(),
            Submenu("Ui.Density",
                    {
                        density("Ui.Comfortable", "IsUiDensityComfortable", "Comfortable"),
                        density("Ui.Compact", "IsUiDensityCompact", "Compact"),
                    }),
            LanguageSubmenu(),
            CheckId("Ui.FullScreen", "IsFullScreenActive", "ViewFullScreen"),
            CheckId("Ui.Rulers", "RulersEnabled", "ViewRulers", "Ctrl+R"),
            CheckId("Ui.Guides", "GuidesEnabled", "ViewGuides", "Ctrl+OemSemicolon"),
            CheckId("Ui.Grid", "GridEnabled", "ViewGrid", "Ctrl+OemQuotes"),
            Submenu("Ui.GridSpacing",
                    {
                        valued("Ui.10Px", "SetGridSpacingCommand", "10", "ViewGridSpacing10"),
                        valued("Ui.25Px", "SetGridSpacingCommand", "25", "ViewGridSpacing25"),
                        valued("Ui.50Px", "SetGridSpacingCommand", "50", "ViewGridSpacing50"),
                        valued("Ui.100Px", "SetGridSpacingCommand", "100", "ViewGridSpacing100"),
                    }),
            CheckId("Ui.Snap", "SnapEnabled", "ViewSnap"),
            Submenu("Ui.SnapOptions",
                    {
                        CheckId("Ui.SnapToGrid", "SnapToGrid", "ViewSnapToGrid"),
                        CheckId("Ui.SnapToAnchors", "SnapToAnchors", "ViewSnapToAnchors"),
                        CheckId("Ui.SnapToCanvas", "SnapToCanvas", "ViewSnapToCanvas"),
                        CheckId("Ui.SnapToObjects", "SnapToObjects", "ViewSnapToObjects"),
                        Separator(),
                        Submenu("Ui.SnapDistance",
                                {
                                    valued("Ui.AutoScreen", "SetSnapDistanceCommand", "0", "ViewSnapDistanceAuto"),
                                    valued("Ui.1Unit", "SetSnapDistanceCommand", "1", "ViewSnapDistance1"),
                                    valued("Ui.2Units", "SetSnapDistanceCommand", "2", "ViewSnapDistance2"),
                                    valued("Ui.5Units", "SetSnapDistanceCommand", "5", "ViewSnapDistance5"),
                                    valued("Ui.10Units", "SetSnapDistanceCommand", "10", "ViewSnapDistance10"),
                                }),
                    })
                .Id("ViewSnapOptions"),
            CheckId("Ui.FlipHorizontal", "ViewFlipHorizontal", "ViewFlipHorizontal"),
            CheckId("Ui.FlipVertical", "ViewFlipVertical", "ViewFlipVertical"),
            CheckId("Ui.FlickPanning", "FlickPanningEnabled", "ViewFlickPanning"),
            Separator(),
            Item("Ui.DarkTheme", "SetDarkThemeCommand"),
            Item("Ui.LightTheme", "SetLightThemeCommand"),
            Separator(),
            ThemesSubmenu(),
        });
}

std::vector<MenuEntry> WindowMenu(MenuHost) {
    // Forwards to Item unchanged; the name only marks the rows that toggle a panel.
    auto panel = [](std::string key, std::string command, std::string gesture = {}) {
        return Item(std::move(key), std::move(command), std::move(gesture));
    };
    // F4 to F7 are tied to the same commands by fixed checks in DispatchEditorKeys, so a key
    // changed here has to be changed there as well. The panel rows are plain commands without a
    // checked property, so the entries do not tell which panels are open.
    return WithPluginItems(
        "Window", Condition::HasWindowMenuPluginItems,
        {
            WorkspaceSubmenu(),
            Separator(),
            Submenu("Ui.TogglePanels",
                    {
                        panel("Ui.BrushesTips", "ToggleBrushesPanelCommand", "F5"),
                        panel("Ui.ToolSettings", "ToggleToolSettingsPanelCommand", "F4"),
                        panel("Ui.Properties", "TogglePropertiesPanelCommand"),
                        panel("Ui.Filters", "ToggleFiltersPanelCommand"),
                        panel("Ui.ColorPalette_2", "ToggleColorPaletteCommand", "F6"),
                        panel("Ui.Layers", "ToggleLayersCommand", "F7"),
                        panel("Ui.History", "ToggleHistoryCommand"),
                        panel("Ui.Navigator", "ToggleNavigatorCommand"),
                        panel("Ui.Paths", "TogglePathsCommand"),
                        panel("Ui.Slices", "ToggleSlicesCommand"),
                        panel("Ui.Resources", "ToggleResourcesCommand"),
                        panel("Ui.Timeline", "ToggleTimelineCommand"),
                        panel("Ui.LayerComps.Title", "ToggleLayerCompsCommand"),
                        LiteralItem("Notes\xE2\x80\xA6", "OpenNotesDialogCommand").Id("WindowMenuNotes"),
                    }),
            Separator(),
            Item("Ui.ResetAllPanelsToDefault", "ApplyDefaultWorkspaceCommand"),
        });
}

// The smart selection passes the same command and parameter in both hosts and differs only in its
// header. Its shortcut key is therefore the same in both, and a stored shortcut fits either.
std::vector<MenuEntry> AiMenu(MenuHost host) {
    // The editor view names the smart selection after what its host can run.
    MenuEntry smartSelect = host == MenuHost::EditorView
                                ? BoundItem("SmartSelectToolTitle", "SelectToolCommand", {}, "Smart Object Select (AI)")
                                      .WithParameter("SmartSelect")
                                : ToolItem("Ui.SmartObjectSelectAI", "SmartSelect");
    // The rows made by ToolItem are tool choices like those of the Tools menu and are told apart
    // by their parameter alone. "SpotRemoval" is also compared by name in StepToolSize, where it
    // sets the upper size limit, so a new name has to be entered there too.
    return {
        Submenu("Ui.Generation",
                {
                    // Ctrl+Shift+F is Fade's; a key that may send the image to a
                    // remote service is not shared with a local edit.
                    Item("Ui.GenerativeFill_2", "ExecuteGenerativeFillCommand"),
                    Item("Ui.AIInpaint", "OpenAiPixelPanelCommand"),
                }),
        Submenu("Ui.RemoveRetouch",
                {
                    Item("Ui.AISmartPatch", "OpenAiSmartPatchCommand"),
                    ToolItem("Ui.AIObjectRemovalTool", "AiObjectRemoval"),
                    ToolItem("Ui.SpotRemovalToolNoAI", "SpotRemoval"),
                }),
        Submenu("Ui.Select",
                {
                    ToolItem("Ui.AIVisionSelect", "VisionSelect"),
                    smartSelect,
                }),
        Separator(),
        Submenu("Ui.Assistant",
                {
                    Item("Ui.AIAssistant", "OpenAiChatPanelCommand"),
                    Item("Ui.AnalyzeSelectionWithOllama", "AnalyzeSelectionWithOllamaCommand"),
                    Item("Ui.VisionAnalytics", "VisionAnalyticsCommand"),
                }),
        Submenu("Ui.Script",
                {
                    Item("Ui.ZAMOScript", "OpenScriptPanelCommand"),
                }),
        Separator(),
        Submenu("Ui.Connections",
                {
                    Item("Ui.ConnectComfyUIServer", "ConnectComfyServerCommand"),
                    Item("Ui.FetchOpenAIModels", "FetchOpenAiModelsCommand"),
                    Item("Ui.ForgetOpenAIKey", "ForgetOpenAiKeyCommand"),
                }),
    };
}

std::vector<MenuEntry> PluginsMenu(MenuHost) {
    std::vector<MenuEntry> menu = PluginItems("Plugins", Condition::HasPluginsMenuPluginItems);
    // Index 1 is the separator that PluginItems put in. Its condition is replaced by that of the
    // filter list added below, so it shows when there are filters to set apart and not whenever
    // there are plugin items.
    menu[1].VisibleWhen = Condition::HasPluginFilters;
    // Plugin filters run as every filter does.
    MenuEntry filters = Generated("Ui.Filters_2", "PluginFilters", "ApplyFilterCommand");
    filters.VisibleWhen = Condition::HasPluginFilters;
    menu.push_back(filters);
    return menu;
}

std::vector<MenuEntry> MoreMenu(MenuHost) {
    // The build label is a line of text, never a command.
    MenuEntry label = BoundItem("BuildLabel", {});
    // The calibration entry has the command of the one in the Tools menu and no parameter either,
    // so the two have one shortcut key. The label at the end has an empty command, which code that
    // runs entries has to expect.
    return {
        Item("Ui.BenchmarkCanvasCalibration", "OpenPerformanceCalibrationDialogCommand"),
        Item("Ui.AboutZAMO", "OpenAboutDialogCommand"),
        Separator(),
        label,
    };
}

// Each call builds a new tree and returns it by value, so a caller can change its copy without
// affecting another. The order of the list below is the order of the menus.
std::vector<MenuEntry> Build(MenuHost host) {
    // Built apart from the list so that a condition can be put on it. Without plugin content the
    // whole menu is hidden, where a menu such as File hides only its plugin items.
    MenuEntry plugins = Submenu("Ui.Plugins", PluginsMenu(host));
    plugins.VisibleWhen = Condition::HasPluginsMenuContent;
    return {
        Submenu("Menu.File", FileMenu(host)),
        Submenu("Menu.Edit", EditMenu(host)),
        Submenu("Ui.Tools", ToolsMenu(host)),
        Submenu("Menu.Image", ImageMenu(host)),
        Submenu("Menu.Layer", LayerMenu(host)),
        Submenu("Menu.Select", SelectMenu(host)),
        Submenu("Menu.Filter", FilterMenu(host)),
        Submenu("Menu.View", ViewMenu(host)),
        Submenu("Menu.Window", WindowMenu(host)),
        Submenu("Menu.AI", AiMenu(host)),
        plugins,
        Submenu("Menu.More", MoreMenu(host)),
    };
}

// Leaves out lists whose items are filled in elsewhere, and check entries, which name a property
// and not a command. The kind PluginItems takes in the recent filters and the plugin panels too,
// since Generated gives it to them. Only the entry itself is judged: a submenu passes, and its
// children have to be tested one by one.
bool IsExcludedFromCommandSearch(const MenuEntry& entry) {
    return entry.Kind == MenuEntryKind::PluginItems || entry.Kind == MenuEntryKind::RecentFiles ||
           entry.Kind == MenuEntryKind::Check;
}

}  // namespace MainMenus

}  // namespace zamo
