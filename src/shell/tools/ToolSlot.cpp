/*
 * Holds the toolbox's fixed table of buttons and works out what each button shows. All() turns a
 * list of literal rows into slots on its first call and hands out a view of that same storage on
 * every later one. Title and FeaturedImage go through Primary(), the front of the slot's tool
 * list, while IconSource uses the slot's own icon file. The order of kinds within a row therefore
 * decides the button's shortcut and featured image, and the order of rows decides the slot
 * indices.
 */
#include "shell/tools/ToolSlot.h"

#include "core/Errors.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

std::string ToolTitle(const std::string& label, const std::string& shortcut) {
    return shortcut.empty() ? label : label + " (" + shortcut + ")";
}

// The tool list comes as a shared pointer and is only moved in, so copies of a slot keep pointing
// to the same list and still compare equal.
ToolSlot::ToolSlot(int32_t index, std::string label, std::string iconFile, std::string description,
                   std::shared_ptr<const std::vector<ToolKind>> tools)
    : Index(index),
      Label(std::move(label)),
      IconFile(std::move(iconFile)),
      Description(std::move(description)),
      Tools(std::move(tools)) {}

ToolKind ToolSlot::Primary() const {
    // A missing list and an empty one fail alike, and before front(), which is undefined on an
    // empty vector. Title and FeaturedImage pass the error on to their callers.
    if (Tools == nullptr || Tools->empty()) {
        throw ArgumentOutOfRangeError("index", "Index was outside the bounds of the array.");
    }
    return Tools->front();
}

std::string ToolSlot::IconSource() const { return ToolKinds::IconSource(IconFile); }

std::string ToolSlot::FeaturedImage() const { return ToolKinds::FeaturedImage(Primary()); }

// Only the primary's shortcut is shown: the Rect Selection button carries that of Select, not that
// of EllipseSelect.
std::string ToolSlot::Title() const { return ToolTitle(Label, ToolKinds::Shortcut(Primary())); }

std::span<const ToolSlot> ToolSlot::All() {
    using K = ToolKind;
    // A local static is built once, even when several threads make the first call. The vector
    // never changes afterwards, so spans over it stay valid and repeated calls give slots with the
    // same list pointers, which their comparison needs.
    static const std::vector<ToolSlot> slots = [] {
        struct Row {
            const char* Label;
            const char* Icon;
            const char* Description;
            std::vector<K> Tools;
        };
        std::vector<K> flowchart{K::OrthogonalConnector, K::SmoothConnector};
        // The nodes are taken by enum value, both ends included, so a kind inserted between these
        // two joins the Flowchart button by itself. Each value in the range has to be a real kind.
        for (int32_t node = static_cast<int32_t>(K::FlowchartStartEnd);
             node <= static_cast<int32_t>(K::FlowchartOffPageConnector); ++node) {
            flowchart.push_back(static_cast<K>(node));
        }
        // A row's position becomes its slot's Index: Move is 0 and Rect Selection is 1. A row
        // inserted in the middle shifts the index of each one after it.
        const std::vector<Row> rows{
            {"Move", "move", "Moves the selected pixels or layer.", {K::Move}},
            {"Rect Selection", "rect_select", "Selects a rectangular area.", {K::Select, K::EllipseSelect}},
            {"Lasso", "lasso", "Make freehand selections.", {K::Lasso, K::PolygonSelect, K::MagneticLasso}},
            {"Magic Wand", "magic_wand", "Select similarly colored areas.", {K::MagicWand}},
            {"Crop", "crop", "Crop the image to a selected area.", {K::Crop}},
            {"Eyedropper", "eyedropper", "Pick colors from the image.", {K::Eyedropper}},
            {"Brush", "brush", "Paint with brush strokes.", {K::Brush}},
            {"Pen", "pen", "Draw sharp lines.", {K::Pen}},
            {"Spray", "spray", "Airbrush effect.", {K::Spray}},
            {"Eraser", "eraser", "Erase pixels to background.", {K::Eraser}},
            {"Recolor", "recolor", "Change colors locally.", {K::Recolor}},
            {"Flood Fill", "bucket", "Fill an area with color.", {K::FloodFill}},
            {"Gradient", "gradient", "Draw gradients.", {K::Gradient}},
            {"Text", "text", "Add text layers.", {K::Text}},
            {"Vector Select", "vector_select", "Select vector shapes.", {K::VectorSelect}},
            {"Vector Line", "line", "Draw a straight line.", {K::Line}},
            {"Vector Rectangle", "vector_rect", "Draw a rectangle.", {K::Rectangle}},
            {"Vector Circle", "circle", "Draw an ellipse.", {K::Ellipse}},
            {"Arrow", "vector_arrow", "Draw an arrow.", {K::VectorArrow}},
            {"Star", "star", "Draw a star.", {K::VectorStar}},
            {"Polygon", "vector_polygon", "Draw a polygon.", {K::VectorPolygon}},
            {"Rhombus", "vector_rhombus", "Draw a rhombus.", {K::VectorRhombus}},
            {"Heart", "vector_heart", "Draw a heart.", {K::VectorHeart}},
            {"Other Shapes",
             "vector_gear",
             "Draw other shapes.",
             {K::VectorCylinder, K::VectorBubble, K::VectorGear, K::VectorCross, K::VectorCrescent, K::VectorBolt,
              K::VectorArrow4}},
            {"Retouch",
             "spot",
             "Retouch tools: clone stamp, spot removal, red-eye removal.",
             {K::CloneStamp, K::SpotRemoval, K::RedEyeRemoval}},
            {"Custom Shapes", "custom_shape", "Draw predefined shapes.", {K::CustomShape}},
            {"AI Retouch",
             "ai_retouch",
             "AI retouch tools: smart patch, object removal.",
             {K::SmartPatch, K::AiObjectRemoval}},
            {"AI Selection",
             "smart_select",
             "AI selection tools: smart object select, vision select.",
             {K::SmartSelect, K::VisionSelect}},
            {"Flowchart", "vector_rect", "Flowchart connectors and nodes.", flowchart},
            {"Transform",
             "transform",
             "Transforms a layer or a selection, or places the painting-symmetry axis.",
             {K::Transform, K::Symmetry}},
            {"Filter", "panel-filters", "Lens correction and filter tools.", {K::LensCorrection}},
        };
        std::vector<ToolSlot> built;
        built.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // Each slot gets a list of its own, so two rows with the same kinds would still differ
            // when compared.
            built.emplace_back(static_cast<int32_t>(i), rows[i].Label, rows[i].Icon, rows[i].Description,
                               std::make_shared<const std::vector<K>>(rows[i].Tools));
        }
        return built;
    }();
    return slots;
}

}  // namespace zamo
