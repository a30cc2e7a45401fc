/*
 * Builds the fixed description of the toolbox: coloured, collapsible sections, each holding a grid
 * of buttons, some of which open a flyout of sub-tools. Nothing here creates widgets or runs
 * commands. Commands, flags and tools are given by name and family icons by pointers to
 * MainViewModel getters, so the reader of the table must resolve them against the view model.
 * Plain buttons come from a small helper, while family buttons are spelled out in full. The table
 * is built on the first request, and later calls share the same object.
 */
#include "app/toolbox/ToolboxSections.h"

namespace zamo::toolbox {

namespace {

// Rows with this command carry a parameter of the form "slot:tool", and the part after the colon
// is repeated in the row's Tool field. For "6:Eraser" the Tool is "Eraser". Keep the two in step
// when renaming a tool, because nothing here derives one from the other. Rows of one family share
// the same number before the colon.
constexpr const char* Sub = "SelectSubToolCommand";
// Rows with this command pass the bare tool name, so Parameter and Tool are equal, as in
// "VectorStar". The Shapes flyout mixes both commands: its first five rows use this one and the
// other seven use the slot form, so a row moved or copied there needs the parameter form that
// matches its command.
constexpr const char* Pick = "SelectToolCommand";

// Describes a plain tool button. The tool name is passed twice: once as the tool to select and
// once as the list of tools that light the button, a list of one here. Tool("Crop", ...) thus
// selects Crop and is lit by Crop alone. The empty flyout at the end is what marks the entry as a
// tool button and not a family button.
GridEntry Tool(const char* tool, const char* icon, const char* title, const char* shortcut, const char* description) {
    // The values are matched to GridEntry by position, so a change in the order of its fields must
    // be repeated here and in the family entries below. The null is the family icon getter, unused
    // because the icon is fixed.
    return GridEntry{tool, tool, icon, nullptr, title, shortcut, description, {}};
}

}  // namespace

// Gives the sections in display order, so moving an entry moves it on screen. An accent is one
// number with a byte per channel: 0x4A90D9 is red 74, green 144, blue 217. A shortcut here is text
// such as "M / L / W" and registers no key, so it has to be kept in line with the real key
// handling by hand.
const std::vector<SectionEntry>& Sections() {
    // A function-local static is initialised once, on the first call, even if several threads
    // arrive together. Family entries have a null Tool and set exactly one of the fixed icon and
    // the icon getter: Select names a getter and leaves the icon null, Shapes does the reverse.
    // Flyout rows ending in true, "Start/End" and "Input/Output", are shown as literal text; the
    // others leave FixedLabel at its default of false, so their label is looked up as a key.
    static const std::vector<SectionEntry> sections = {
        {"IsMoveSectionExpanded", 0x4A90D9, "Ui.MoveTransformClickToCollapseOrExpand", "Ui.Move",
         {GridEntry{nullptr, "Transform,Symmetry", nullptr, &MainViewModel::TransformFamilyIconSource, "Ui.Transform",
                    "Ctrl+T", "Transforms a layer or selection, or places the painting-symmetry axis. Click for sub-tools.",
                    {{Sub, "29:Transform", "Transform", "/Assets/Icons/transform.svg", "Ui.Transform"},
                     {Sub, "29:Symmetry", "Symmetry", "/Assets/Icons/mirror.svg", "Ui.Symmetry"}}},
          Tool("Move", "/Assets/Icons/move.svg", "Ui.Move", "T", "Moves the active layer or selection.")}},
        {"IsSelectSectionExpanded", 0x7FB069, "Ui.SelectionClickToCollapseOrExpand", "Ui.Select",
         {GridEntry{nullptr, "Select,EllipseSelect,Lasso,PolygonSelect,MagneticLasso,MagicWand", nullptr,
                    &MainViewModel::SelectFamilyIconSource, "Ui.SelectionTools", "M / L / W",
                    "Rectangle, ellipse, lasso, polygon lasso, magnetic lasso and magic wand selection. Click for "
                    "sub-tools.",
                    {{Sub, "1:Select", "Select", "/Assets/Icons/rect_select.svg", "Ui.RectangleSelectM"},
                     {Sub, "1:EllipseSelect", "EllipseSelect", "/Assets/Icons/ellipse_select.svg", "Ui.EllipseSelect"},
                     {Sub, "1:Lasso", "Lasso", "/Assets/Icons/lasso.svg", "Ui.LassoL"},
                     {Sub, "1:PolygonSelect", "PolygonSelect", "/Assets/Icons/vector_polygon.svg", "Ui.PolygonLasso"},
                     {Sub, "1:MagneticLasso", "MagneticLasso", "/Assets/Icons/lasso.svg", "Ui.MagneticLasso"},
                     {Sub, "1:MagicWand", "MagicWand", "/Assets/Icons/magic_wand.svg", "Ui.MagicWandW"}}}}},
        {"IsFrameSectionExpanded", 0xC9A227, "Ui.FrameCropClickToCollapseOrExpand", "Ui.FRAME",
         {Tool("Crop", "/Assets/Icons/crop.svg", "Ui.Crop", "C", "Crop the image to a selected area.")}},
        {"IsPaintSectionExpanded", 0x9B59B6, "Ui.PaintDrawClickToCollapseOrExpand", "Ui.PAINT",
         {Tool("Eyedropper", "/Assets/Icons/eyedropper.svg", "Ui.Eyedropper", "I", "Pick colors from the image."),
          GridEntry{nullptr, "Brush,Eraser,Spray", nullptr, &MainViewModel::PaintFamilyIconSource, "Ui.PaintTools",
                    "B / E", "Art Brush, Eraser and Spray. Click for sub-tools.",
                    {{Sub, "6:Brush", "Brush", "/Assets/Icons/brush.svg", "Ui.ArtBrushB"},
                     {Sub, "6:Eraser", "Eraser", "/Assets/Icons/eraser.svg", "Ui.EraserE"},
                     {Sub, "6:Spray", "Spray", "/Assets/Icons/spray.svg", "Ui.Spray"}}},
          Tool("Recolor", "/Assets/Icons/recolor.svg", "Ui.Recolor", "R", "Change colors locally."),
          Tool("FloodFill", "/Assets/Icons/bucket.svg", "Ui.FloodFill", "F", "Fill an area with color."),
          Tool("Gradient", "/Assets/Icons/gradient.svg", "Ui.Gradient", "G", "Draw gradients."),
          Tool("Text", "/Assets/Icons/text.svg", "Ui.Text", "V", "Add text layers.")}},
        {"IsVectorSectionExpanded", 0x2F9E8F, "Ui.VectorShapesClickToCollapseOrExpand", "Ui.VECTOR",
         {Tool("VectorSelect", "/Assets/Icons/vector_select.svg", "Ui.VectorSelect", "", "Select vector shapes."),
          Tool("Line", "/Assets/Icons/line.svg", "Ui.VectorLine", "", "Draw a straight line."),
          Tool("Rectangle", "/Assets/Icons/vector_rect.svg", "Ui.VectorRectangle", "U", "Draw a rectangle."),
          Tool("Ellipse", "/Assets/Icons/circle.svg", "Ui.VectorCircle", "", "Draw an ellipse."),
          GridEntry{nullptr,
                    "VectorArrow,VectorStar,VectorPolygon,VectorRhombus,VectorHeart,VectorCylinder,VectorBubble,"
                    "VectorGear,VectorCross,VectorCrescent,VectorBolt,VectorArrow4",
                    "/Assets/Icons/vector_gear.svg", nullptr, "Ui.Shapes", "",
                    "Arrow, Star, Polygon, Rhombus, Heart, Cylinder, Bubble, Gear, Cross, Crescent, Bolt and 4-Way "
                    "Arrow. Click to choose one.",
                    {{Pick, "VectorArrow", "VectorArrow", "/Assets/Icons/vector_arrow.svg", "Ui.Arrow"},
                     {Pick, "VectorStar", "VectorStar", "/Assets/Icons/star.svg", "Ui.Star"},
                     {Pick, "VectorPolygon", "VectorPolygon", "/Assets/Icons/vector_polygon.svg", "Ui.Polygon"},
                     {Pick, "VectorRhombus", "VectorRhombus", "/Assets/Icons/vector_rhombus.svg", "Ui.Rhombus"},
                     {Pick, "VectorHeart", "VectorHeart", "/Assets/Icons/vector_heart.svg", "Ui.Heart"},
                     {Sub, "23:VectorCylinder", "VectorCylinder", "/Assets/Icons/vector_cylinder.svg", "Ui.Cylinder"},
                     {Sub, "23:VectorBubble", "VectorBubble", "/Assets/Icons/vector_bubble.svg", "Ui.SpeechBubble"},
                     {Sub, "23:VectorGear", "VectorGear", "/Assets/Icons/vector_gear.svg", "Ui.Gear"},
                     {Sub, "23:VectorCross", "VectorCross", "/Assets/Icons/vector_cross.svg", "Ui.Cross"},
                     {Sub, "23:VectorCrescent", "VectorCrescent", "/Assets/Icons/vector_crescent.svg", "Ui.Crescent"},
                     {Sub, "23:VectorBolt", "VectorBolt", "/Assets/Icons/vector_bolt.svg", "Ui.Bolt"},
                     {Sub, "23:VectorArrow4", "VectorArrow4", "/Assets/Icons/vector_arrow4.svg", "Ui.4WayArrow"}}}}},
        {"IsRetouchSectionExpanded", 0xD98A2B, "Ui.ClassicRetouchToolsNoAIProviderNeededClickToColl", "Ui.Retouch",
         {GridEntry{nullptr, "CloneStamp,SpotRemoval,RedEyeRemoval", nullptr, &MainViewModel::RetouchFamilyIconSource,
                    "Ui.Retouch", "", "Clone stamp, spot removal and red-eye removal. Click for sub-tools.",
                    {{Sub, "24:CloneStamp", "CloneStamp", "/Assets/Icons/clone_stamp.svg", "Ui.CloneStampS"},
                     {Sub, "24:SpotRemoval", "SpotRemoval", "/Assets/Icons/spot.svg", "Ui.SpotRemoval"},
                     {Sub, "24:RedEyeRemoval", "RedEyeRemoval", "/Assets/Icons/redeye.svg", "Ui.RedEyeRemoval_2"}}}}},
        {"IsFlowchartSectionExpanded", 0x5C7CFA, "Ui.FlowchartConnectorsAndNodesClickToCollapseOrExpa", "Ui.FLOW",
         {GridEntry{nullptr, "OrthogonalConnector", "/Assets/Icons/vector_rect.svg", nullptr, "Ui.Flowchart", "",
                    "Connectors and flowchart nodes. Click for sub-tools.",
                    {{Sub, "28:OrthogonalConnector", "OrthogonalConnector", "/Assets/Icons/line.svg",
                      "Ui.OrthogonalConnector"},
                     {Sub, "28:SmoothConnector", "SmoothConnector", "/Assets/Icons/line.svg", "Ui.SmoothConnector"},
                     {Sub, "28:FlowchartStartEnd", "FlowchartStartEnd", "/Assets/Icons/circle.svg", "Start/End", true},
                     {Sub, "28:FlowchartProcess", "FlowchartProcess", "/Assets/Icons/vector_rect.svg", "Ui.Process"},
                     {Sub, "28:FlowchartDecision", "FlowchartDecision", "/Assets/Icons/vector_rhombus.svg",
                      "Ui.Decision"},
                     {Sub, "28:FlowchartInputOutput", "FlowchartInputOutput", "/Assets/Icons/vector_rhombus.svg",
                      "Input/Output", true},
                     {Sub, "28:FlowchartPredefinedProcess", "FlowchartPredefinedProcess",
                      "/Assets/Icons/vector_rect.svg", "Ui.PredefinedProcess"},
                     {Sub, "28:FlowchartDocument", "FlowchartDocument", "/Assets/Icons/vector_rect.svg", "Ui.Document"},
                     {Sub, "28:FlowchartDatabase", "FlowchartDatabase", "/Assets/Icons/vector_cylinder.svg",
                      "Ui.Database"},
                     {Sub, "28:FlowchartManualInput", "FlowchartManualInput", "/Assets/Icons/vector_rhombus.svg",
                      "Ui.ManualInput"},
                     {Sub, "28:FlowchartPreparation", "FlowchartPreparation", "/Assets/Icons/vector_polygon.svg",
                      "Ui.Preparation"},
                     {Sub, "28:FlowchartDelay", "FlowchartDelay", "/Assets/Icons/circle.svg", "Ui.Delay"},
                     {Sub, "28:FlowchartDisplay", "FlowchartDisplay", "/Assets/Icons/vector_rect.svg", "Ui.Display"},
                     {Sub, "28:FlowchartOffPageConnector", "FlowchartOffPageConnector",
                      "/Assets/Icons/vector_arrow.svg", "Ui.OffPageConnector"}}}}},
    };
    // Callers get a reference to the one const table, so pointers to its entries stay valid until
    // static objects are destroyed at exit. The strings inside are literals and need no owner.
    return sections;
}

}  // namespace zamo::toolbox
