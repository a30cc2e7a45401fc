/*
 * Holds the toolbox's contents as constant tables: the sections of buttons for normal mode and one
 * grid for SVG edit mode. Small builder functions fill in the repeated parts of a button or flyout
 * row, and Sections() and SvgTools() assemble them once, on the first call, and then return the
 * same vectors. Texts, commands and conditions are held as keys, names or pointers to member
 * functions, so whoever reads a table resolves them against its own objects. SearchEntries reads
 * Sections() this way, so a row added there becomes searchable too, unless a menu already selects
 * its tool.
 */
#include "app/tools/ToolboxSections.h"

#include "shell/tools/SmartSelectWording.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo::toolbox {

namespace {

// Takes a parameter of the form number:tool, such as "6:Eraser". In each row that uses it the text
// after the colon equals the row's Tool, so the two have to be changed together.
constexpr const char* Sub = "SelectSubToolCommand";
// Takes the bare tool name, as in "VectorStar". ToolboxSearch.cpp spells out the same command
// name, both to recognise tools the menus select and to run plain buttons, so a rename has to be
// made there as well.
constexpr const char* Pick = "SelectToolCommand";

// A plain button: one tool and no flyout. The name goes in twice, as the tool to select and as the
// whole active list, so the button is highlighted for that tool alone. The empty flyout is what
// makes SearchEntries list the button itself instead of looking for rows, and an empty shortcut
// stands for a tool without a key.
GridEntry Tool(const char* tool, const char* icon, const char* title, const char* shortcut, const char* description) {
    // The values are placed by position, so they depend on the order in which GridEntry declares
    // its first eight members. Later members, such as Command and EnabledWhen, keep their
    // defaults; a caller that needs one sets it on the returned entry, as SvgTools() does.
    return GridEntry{tool, tool, icon, nullptr, title, shortcut, description, {}};
}

// A family whose flyout scrolls beyond `height`.
GridEntry Scrolling(int height, GridEntry entry) {
    // The entry comes in by value, so a temporary built in the table can be wrapped directly and
    // is passed on with just this member changed.
    entry.FlyoutMaxHeight = height;
    return entry;
}

// A row of the AI selection family. Its label is a pointer to a member function of
// ISmartSelectWording instead of a key, so the text is asked for when the row is read:
// SearchEntries calls it on the wording object it was given and translates the result. enabledWhen
// is the name of a condition, not its value.
FlyoutEntry AiEntry(const char* parameter, const char* tool, const char* icon, ViewModelText label,
                    const char* enabledWhen) {
    // Named initialisers have to follow the order in which FlyoutEntry declares its members, and a
    // member left out takes its default. Label is null here because LabelOf supplies the text;
    // SearchEntries tests LabelOf first and reads Label only when that is null.
    return FlyoutEntry{.Command = Sub,
                       .Parameter = parameter,
                       .Tool = tool,
                       .Icon = icon,
                       .Label = nullptr,
                       .LabelOf = label,
                       .EnabledWhen = enabledWhen,
                       .AiColours = true,
                       .TooltipOf = &ISmartSelectWording::AiSelectionToolTip};
}

// The retouch rows show their state by their colours alone.
FlyoutEntry AiRetouchEntry(const char* parameter, const char* tool, const char* icon, const char* label) {
    // Unlike in AiEntry, label and tooltip are fixed keys, so LabelOf stays unset and
    // SearchEntries falls back to Label. The condition is written in because both retouch rows use
    // it; their family button in Sections() names the same one, so a change belongs in both
    // places.
    return FlyoutEntry{.Command = Sub,
                       .Parameter = parameter,
                       .Tool = tool,
                       .Icon = icon,
                       .Label = label,
                       .EnabledWhen = "AreAiRetouchToolsAvailable",
                       .AiColours = true,
                       .ActiveBackground = false,
                       .TooltipKey = "Ui.RequiresAConfiguredAIProviderPreferencesAIVision"};
}

// The 22 built-in shapes by their index in the shape templates' list, the
// closed polygons and curves after the divider.
std::vector<FlyoutEntry> CustomShapes() {
    // Only what differs between the shapes; the loop below adds the command, the parameter and the
    // divider.
    struct Shape {
        const char* Icon;
        const char* Label;
    };
    // A shape's position in this array becomes its command parameter: the arrow at 0 gives "0",
    // the triangle at 12 gives "12". Moving or inserting a line would shift the later shapes onto
    // other templates, so the order has to stay that of the templates' list. Rhombus and diamond
    // share an icon but are separate entries, 2 and 3.
    static const Shape shapes[] = {
        {"/Assets/Icons/vector_arrow.svg", "Ui.Arrow"},
        {"/Assets/Icons/star.svg", "Ui.Star"},
        {"/Assets/Icons/vector_rhombus.svg", "Ui.Rhombus"},
        {"/Assets/Icons/vector_rhombus.svg", "Ui.Diamond"},
        {"/Assets/Icons/vector_cylinder.svg", "Ui.Cylinder"},
        {"/Assets/Icons/vector_heart.svg", "Ui.Heart"},
        {"/Assets/Icons/vector_bubble.svg", "Ui.SpeechBubble"},
        {"/Assets/Icons/vector_gear.svg", "Ui.Gear"},
        {"/Assets/Icons/vector_cross.svg", "Ui.Cross"},
        {"/Assets/Icons/vector_crescent.svg", "Ui.Crescent"},
        {"/Assets/Icons/vector_bolt.svg", "Ui.Bolt"},
        {"/Assets/Icons/vector_arrow4.svg", "Ui.4WayArrow"},
        {"/Assets/Icons/custom_triangle.svg", "Ui.Triangle"},
        {"/Assets/Icons/custom_right_triangle.svg", "Ui.RightTriangle"},
        {"/Assets/Icons/custom_pentagon.svg", "Ui.Pentagon"},
        {"/Assets/Icons/custom_hexagon.svg", "Ui.Hexagon"},
        {"/Assets/Icons/custom_octagon.svg", "Ui.Octagon"},
        {"/Assets/Icons/custom_parallelogram.svg", "Ui.Parallelogram"},
        {"/Assets/Icons/custom_trapezoid.svg", "Ui.Trapezoid"},
        {"/Assets/Icons/custom_semicircle.svg", "Ui.Semicircle"},
        {"/Assets/Icons/custom_oval.svg", "Ui.Oval"},
        {"/Assets/Icons/custom_ring.svg", "Ui.Ring"},
    };
    // FlyoutEntry keeps a bare pointer to its parameter, so the digits need an owner that outlives
    // the rows. Strings local to the call would leave each Parameter dangling once the function
    // returned.
    static const std::vector<std::string> indices = [] {
        // The vector is filled completely before a pointer into it is taken. A growing vector
        // moves its strings, and short strings usually keep their characters inside the string
        // object, so pointers taken earlier could go stale.
        std::vector<std::string> v;
        // The count has to cover the shapes array: with 23 shapes and still 22 strings, the loop
        // below would read indices[22], past the end.
        for (int i = 0; i < 22; ++i) v.push_back(std::to_string(i));
        return v;
    }();
    std::vector<FlyoutEntry> rows;
    // The rows leave Tool null because they all run one command and differ by index alone. The
    // divider goes on index 11, the 4-way arrow, which is the twelfth and last shape of the first
    // group; the ten from the triangle at 12 to the ring at 21 come after it. A new shape in the
    // first group would move that index.
    for (size_t i = 0; i < std::size(shapes); ++i)
        rows.push_back(FlyoutEntry{.Command = "SelectCustomShapeToolCommand",
                                   .Parameter = indices[i].c_str(),
                                   .Tool = nullptr,
                                   .Icon = shapes[i].Icon,
                                   .Label = shapes[i].Label,
                                   .DividerAfter = i == 11 ? 9 : 0});
    // The one caller is the static grid in SvgTools(), so the rows are built once.
    return rows;
}

}  // namespace

// The nine sections of normal mode, in the order SearchEntries walks them. Each starts with the
// name of its expansion flag, the key by which ToolboxPanel looks up a section's grid and header.
// A button with a flyout has no Tool of its own; its ActiveList says for which tools it is
// highlighted. Its picture is either a fixed Icon or, where Icon is null, a FamilyIcon obtained
// through ToolFamiliesViewModel. Lens correction sets both Tool and Command, and SearchEntries
// then takes the command.
const std::vector<SectionEntry>& Sections() {
    // Built on the first call, which C++ guards against concurrent callers, and kept until the
    // program ends. Short rows give command, parameter, tool, icon and label by position; rows
    // that need a later member, such as DividerAfter or AiColours, name their members. In the
    // shapes family the first five rows run Pick with a bare name and the other seven run Sub with
    // a "23:" parameter; the divider sits at that change, after the heart.
    static const std::vector<SectionEntry> sections = {
        {"IsMoveSectionExpanded",
         0x4A90D9,
         "Ui.MoveTransformClickToCollapseOrExpand",
         "Ui.Move",
         {GridEntry{nullptr,
                    "Transform,Symmetry",
                    nullptr,
                    &ToolFamiliesViewModel::TransformFamilyIconSource,
                    "Ui.Transform",
                    "Ctrl+T",
                    "Toolbox.TransformDescription",
                    {{Sub, "29:Transform", "Transform", "/Assets/Icons/transform.svg", "Ui.Transform"},
                     {Sub, "29:Symmetry", "Symmetry", "/Assets/Icons/mirror.svg", "Ui.Symmetry"}}},
          Tool("Move", "/Assets/Icons/move.svg", "Ui.Move", "T", "Toolbox.MoveDescription")}},
        {"IsSelectSectionExpanded",
         0x7FB069,
         "Ui.SelectionClickToCollapseOrExpand",
         "Ui.Select",
         {GridEntry{nullptr,
                    "Select,EllipseSelect,Lasso,PolygonSelect,MagneticLasso,MagicWand",
                    nullptr,
                    &ToolFamiliesViewModel::SelectFamilyIconSource,
                    "Ui.SelectionTools",
                    "M / L / W",
                    "Toolbox.SelectionDescription",
                    {{Sub, "1:Select", "Select", "/Assets/Icons/rect_select.svg", "Ui.RectangleSelectM"},
                     {Sub, "1:EllipseSelect", "EllipseSelect", "/Assets/Icons/ellipse_select.svg", "Ui.EllipseSelect"},
                     {Sub, "1:Lasso", "Lasso", "/Assets/Icons/lasso.svg", "Ui.LassoL"},
                     {Sub, "1:PolygonSelect", "PolygonSelect", "/Assets/Icons/vector_polygon.svg", "Ui.PolygonLasso"},
                     {Sub, "1:MagneticLasso", "MagneticLasso", "/Assets/Icons/lasso.svg", "Ui.MagneticLasso"},
                     {Sub, "1:MagicWand", "MagicWand", "/Assets/Icons/magic_wand.svg", "Ui.MagicWandW"}}}}},
        {"IsFrameSectionExpanded",
         0xC9A227,
         "Ui.FrameCropClickToCollapseOrExpand",
         "Ui.FRAME",
         {Tool("Crop", "/Assets/Icons/crop.svg", "Ui.Crop", "C", "Toolbox.CropDescription")}},
        {"IsFilterSectionExpanded",
         0xD35400,
         "Ui.LensCorrection",
         "Ui.FILTER",
         {GridEntry{.Tool = "LensCorrection",
                    .ActiveList = "LensCorrection",
                    .Icon = "/Assets/Icons/panel-filters.svg",
                    .FamilyIcon = nullptr,
                    .TitleKey = "Ui.LensCorrection",
                    .Shortcut = "",
                    .Description = "Ui.LensCorrectionDescription",
                    .Flyout = {},
                    .Command = "OpenLensCorrectionCommand"}}},
        {"IsPaintSectionExpanded",
         0x9B59B6,
         "Ui.PaintDrawClickToCollapseOrExpand",
         "Ui.PAINT",
         {Tool("Eyedropper", "/Assets/Icons/eyedropper.svg", "Ui.Eyedropper", "I", "Toolbox.EyedropperDescription"),
          GridEntry{nullptr,
                    "Brush,Eraser,Spray",
                    nullptr,
                    &ToolFamiliesViewModel::PaintFamilyIconSource,
                    "Ui.PaintTools",
                    "B / E",
                    "Toolbox.PaintDescription",
                    {{Sub, "6:Brush", "Brush", "/Assets/Icons/brush.svg", "Ui.ArtBrushB"},
                     {Sub, "6:Eraser", "Eraser", "/Assets/Icons/eraser.svg", "Ui.EraserE"},
                     {Sub, "6:Spray", "Spray", "/Assets/Icons/spray.svg", "Ui.Spray"}}},
          Tool("Recolor", "/Assets/Icons/recolor.svg", "Ui.Recolor", "R", "Toolbox.RecolorDescription"),
          Tool("FloodFill", "/Assets/Icons/bucket.svg", "Ui.FloodFill", "F", "Toolbox.FloodFillDescription"),
          Tool("Gradient", "/Assets/Icons/gradient.svg", "Ui.Gradient", "G", "Toolbox.GradientDescription"),
          Tool("Text", "/Assets/Icons/text.svg", "Ui.Text", "V", "Toolbox.TextDescription")}},
        {"IsVectorSectionExpanded",
         0x2F9E8F,
         "Ui.VectorShapesClickToCollapseOrExpand",
         "Ui.VECTOR",
         {Tool("VectorSelect", "/Assets/Icons/vector_select.svg", "Ui.VectorSelect", "",
               "Toolbox.VectorSelectDescription"),
          Tool("Line", "/Assets/Icons/line.svg", "Ui.VectorLine", "", "Toolbox.LineDescription"),
          Tool("Rectangle", "/Assets/Icons/vector_rect.svg", "Ui.VectorRectangle", "U", "Toolbox.RectangleDescription"),
          Tool("Ellipse", "/Assets/Icons/circle.svg", "Ui.VectorCircle", "", "Toolbox.EllipseDescription"),
          Scrolling(
              420,
              GridEntry{
                  nullptr,
                  "VectorArrow,VectorStar,VectorPolygon,VectorRhombus,VectorHeart,VectorCylinder,VectorBubble,"
                  "VectorGear,VectorCross,VectorCrescent,VectorBolt,VectorArrow4",
                  "/Assets/Icons/vector_gear.svg",
                  nullptr,
                  "Ui.Shapes",
                  "",
                  "Toolbox.ShapesDescription",
                  {{Pick, "VectorArrow", "VectorArrow", "/Assets/Icons/vector_arrow.svg", "Ui.Arrow"},
                   {Pick, "VectorStar", "VectorStar", "/Assets/Icons/star.svg", "Ui.Star"},
                   {Pick, "VectorPolygon", "VectorPolygon", "/Assets/Icons/vector_polygon.svg", "Ui.Polygon"},
                   {Pick, "VectorRhombus", "VectorRhombus", "/Assets/Icons/vector_rhombus.svg", "Ui.Rhombus"},
                   FlyoutEntry{.Command = Pick,
                               .Parameter = "VectorHeart",
                               .Tool = "VectorHeart",
                               .Icon = "/Assets/Icons/vector_heart.svg",
                               .Label = "Ui.Heart",
                               .DividerAfter = 7},
                   {Sub, "23:VectorCylinder", "VectorCylinder", "/Assets/Icons/vector_cylinder.svg", "Ui.Cylinder"},
                   {Sub, "23:VectorBubble", "VectorBubble", "/Assets/Icons/vector_bubble.svg", "Ui.SpeechBubble"},
                   {Sub, "23:VectorGear", "VectorGear", "/Assets/Icons/vector_gear.svg", "Ui.Gear"},
                   {Sub, "23:VectorCross", "VectorCross", "/Assets/Icons/vector_cross.svg", "Ui.Cross"},
                   {Sub, "23:VectorCrescent", "VectorCrescent", "/Assets/Icons/vector_crescent.svg", "Ui.Crescent"},
                   {Sub, "23:VectorBolt", "VectorBolt", "/Assets/Icons/vector_bolt.svg", "Ui.Bolt"},
                   {Sub, "23:VectorArrow4", "VectorArrow4", "/Assets/Icons/vector_arrow4.svg", "Ui.4WayArrow"}}})}},
        {"IsRetouchSectionExpanded",
         0xD98A2B,
         "Ui.ClassicRetouchToolsNoAIProviderNeededClickToColl",
         "Ui.Retouch",
         {GridEntry{nullptr,
                    "CloneStamp,SpotRemoval,RedEyeRemoval",
                    nullptr,
                    &ToolFamiliesViewModel::RetouchFamilyIconSource,
                    "Ui.Retouch",
                    "",
                    "Toolbox.RetouchDescription",
                    {{Sub, "24:CloneStamp", "CloneStamp", "/Assets/Icons/clone_stamp.svg", "Ui.CloneStampS"},
                     FlyoutEntry{.Command = Sub,
                                 .Parameter = "24:SpotRemoval",
                                 .Tool = "SpotRemoval",
                                 .Icon = "/Assets/Icons/spot.svg",
                                 .Label = "Ui.SpotRemoval",
                                 .AiColours = true},
                     {Sub, "24:RedEyeRemoval", "RedEyeRemoval", "/Assets/Icons/redeye.svg", "Ui.RedEyeRemoval_2"}}}}},
        {"IsFlowchartSectionExpanded",
         0x5C7CFA,
         "Ui.FlowchartConnectorsAndNodesClickToCollapseOrExpa",
         "Ui.FLOW",
         {Scrolling(
             340,
             GridEntry{
                 nullptr,
                 "OrthogonalConnector",
                 "/Assets/Icons/vector_rect.svg",
                 nullptr,
                 "Ui.Flowchart",
                 "",
                 "Toolbox.FlowchartDescription",
                 {{Sub, "28:OrthogonalConnector", "OrthogonalConnector", "/Assets/Icons/line.svg",
                   "Ui.OrthogonalConnector"},
                  {Sub, "28:SmoothConnector", "SmoothConnector", "/Assets/Icons/line.svg", "Ui.SmoothConnector"},
                  {Sub, "28:FlowchartStartEnd", "FlowchartStartEnd", "/Assets/Icons/circle.svg", "Toolbox.StartEnd"},
                  {Sub, "28:FlowchartProcess", "FlowchartProcess", "/Assets/Icons/vector_rect.svg", "Ui.Process"},
                  {Sub, "28:FlowchartDecision", "FlowchartDecision", "/Assets/Icons/vector_rhombus.svg", "Ui.Decision"},
                  {Sub, "28:FlowchartInputOutput", "FlowchartInputOutput", "/Assets/Icons/vector_rhombus.svg",
                   "Toolbox.InputOutput"},
                  {Sub, "28:FlowchartPredefinedProcess", "FlowchartPredefinedProcess", "/Assets/Icons/vector_rect.svg",
                   "Ui.PredefinedProcess"},
                  {Sub, "28:FlowchartDocument", "FlowchartDocument", "/Assets/Icons/vector_rect.svg", "Ui.Document"},
                  {Sub, "28:FlowchartDatabase", "FlowchartDatabase", "/Assets/Icons/vector_cylinder.svg",
                   "Ui.Database"},
                  {Sub, "28:FlowchartManualInput", "FlowchartManualInput", "/Assets/Icons/vector_rhombus.svg",
                   "Ui.ManualInput"},
                  {Sub, "28:FlowchartPreparation", "FlowchartPreparation", "/Assets/Icons/vector_polygon.svg",
                   "Ui.Preparation"},
                  {Sub, "28:FlowchartDelay", "FlowchartDelay", "/Assets/Icons/circle.svg", "Ui.Delay"},
                  {Sub, "28:FlowchartDisplay", "FlowchartDisplay", "/Assets/Icons/vector_rect.svg", "Ui.Display"},
                  {Sub, "28:FlowchartOffPageConnector", "FlowchartOffPageConnector", "/Assets/Icons/vector_arrow.svg",
                   "Ui.OffPageConnector"}}})}},
        {AiSectionFlag.data(),
         0xE91E8C,
         "Ui.AIToolsSelectionAndRetouchRequiresAConfiguredAIP",
         "Ui.AI",
         {GridEntry{.Tool = nullptr,
                    .ActiveList = "SmartSelect,VisionSelect",
                    .Icon = "/Assets/Icons/smart_select.svg",
                    .FamilyIcon = nullptr,
                    .TitleKey = "Ui.SmartAISelection",
                    .Shortcut = "",
                    .Description = nullptr,
                    .Flyout = {AiEntry("27:SmartSelect", "SmartSelect", "/Assets/Icons/smart_select.svg",
                                       &ISmartSelectWording::SmartSelectToolTitle, "AreSelectionToolsAvailable"),
                               AiEntry("27:VisionSelect", "VisionSelect", "/Assets/Icons/smart_select.svg",
                                       &ISmartSelectWording::VisionSelectToolTitle, "AreSelectionToolsAvailable")},
                    .DescriptionOf = &ISmartSelectWording::SmartSelectToolDescription,
                    .EnabledWhen = "AreSelectionToolsAvailable",
                    .AiColours = true,
                    .NoteOf = &ISmartSelectWording::AiSelectionToolTip,
                    .AutomationId = "AiSelectionToolButton"},
          GridEntry{
              .Tool = nullptr,
              .ActiveList = "SmartPatch,AiObjectRemoval",
              .Icon = "/Assets/Icons/ai_retouch.svg",
              .FamilyIcon = nullptr,
              .TitleKey = "Ui.AIRetouch",
              .Shortcut = "",
              .Description = "Toolbox.AiRetouchDescription",
              .Flyout = {AiRetouchEntry("26:SmartPatch", "SmartPatch", "/Assets/Icons/spot.svg", "Ui.AISmartPatch_2"),
                         AiRetouchEntry("26:AiObjectRemoval", "AiObjectRemoval", "/Assets/Icons/smart_select.svg",
                                        "Ui.AIObjectRemoval")},
              .EnabledWhen = "AreAiRetouchToolsAvailable",
              .AiColours = true,
              .NoteKey = "Ui.AIRetouchToolsRequiresAConfiguredAIProviderPrefe",
              .AutomationId = "AiRetouchToolButton"}}},
    };
    // The vector is const and never grows, so pointers to its entries stay valid for as long as
    // the program runs. That matters to a holder of GridEntry pointers such as ToolboxPanel's list
    // of unbuilt flyouts; pointers into a temporary copy would not last.
    return sections;
}

// The grid for SVG edit mode: six plain tools and the custom shapes family. It is separate from
// Sections(), so SearchEntries does not list these buttons. VectorSelect stands in both tables
// under different titles, here as "Ui.DirectSelect", so a change to that tool may concern two
// buttons.
const std::vector<GridEntry>& SvgTools() {
    // Builds on Tool(), so the name again serves as tool and active list. The shortcut goes in
    // empty; a path tool that has a key gets it after the grid is filled.
    const auto pathTool = [](const char* tool, const char* icon, const char* title, const char* description) {
        GridEntry entry = Tool(tool, icon, title, "", description);
        // Held by name like the other conditions. The direct select and custom shapes buttons do
        // not set it, so they do not depend on whether path nodes can be edited.
        entry.EnabledWhen = "SvgCanEditPathNodes";
        return entry;
    };
    // The lambda runs at once and only on the first call. Capturing pathTool by reference is
    // enough, since nothing holds that reference after the vector has been filled.
    static const std::vector<GridEntry> tools = [&] {
        std::vector<GridEntry> grid = {
            Tool("VectorSelect", "/Assets/Icons/vector_select.svg", "Ui.DirectSelect", "",
                 "Toolbox.DirectSelectDescription"),
            pathTool("SvgAddAnchor", "/Assets/Icons/pen.svg", "Ui.AddAnchor", "Toolbox.AddAnchorDescription"),
            pathTool("SvgDeleteAnchor", "/Assets/Icons/eraser.svg", "Ui.DeleteAnchor",
                     "Toolbox.DeleteAnchorDescription"),
            pathTool("SvgConvertAnchor", "/Assets/Icons/vector_select.svg", "Ui.ConvertAnchor",
                     "Toolbox.ConvertAnchorDescription"),
            pathTool("SvgFreeform", "/Assets/Icons/sketch.svg", "Ui.FreeformPath", "Toolbox.FreeformDescription"),
            pathTool("Pen", "/Assets/Icons/pen.svg", "Toolbox.PenAddAnchor", "Toolbox.PenDescription"),
        };
        // Has to come before the next push_back: at this point the last entry is the pen, which
        // gets the key P. One step later back() would be the custom shapes button, and the key
        // would land there.
        grid.back().Shortcut = "P";
        // Neither this button nor its built-in rows name a tool, so the highlight rests on the
        // "CustomShape" entry of the active list. FlyoutMaxHeight is set directly, with the same
        // effect as wrapping the entry in Scrolling(420, ...).
        grid.push_back(GridEntry{.Tool = nullptr,
                                 .ActiveList = "CustomShape",
                                 .Icon = "/Assets/Icons/custom_shape.svg",
                                 .FamilyIcon = nullptr,
                                 .TitleKey = "Ui.CustomShapes",
                                 .Shortcut = "",
                                 .Description = "Toolbox.CustomShapesDescription",
                                 .Flyout = CustomShapes(),
                                 .FlyoutMaxHeight = 420,
                                 .ListsCustomShapes = true});
        return grid;
    }();
    // The same lifetime holds as for Sections(): one vector, unchanged after the first call, so
    // callers can keep references to its entries.
    return tools;
}

}  // namespace zamo::toolbox
