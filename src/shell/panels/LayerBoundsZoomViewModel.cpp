/*
 * Zooms the canvas to one layer: selects the layer's row, measures its opaque pixels through the
 * active document, raises ZoomToBoundsRequested with the rectangle and words the status line.
 */
#include "shell/panels/LayerBoundsZoomViewModel.h"

#include <algorithm>
#include <string>

#include "core/NumberText.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

LayerBoundsZoomViewModel::LayerBoundsZoomViewModel(EditorContext& context, LayersViewModel& layers)
    : FeatureViewModel(context), layers_(layers) {}

void LayerBoundsZoomViewModel::ZoomToLayerBounds(LayerItemViewModel& row) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    const auto& rows = layers_.Layers();
    // Rows are matched by address, so a row that is not in the list leaves the selection as it
    // was.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].get() == &row) layers_.SetSelectedLayerIndex(static_cast<int32_t>(i));
    const Layer* layer = engine->Document().GetLayerById(row.Id());
    if (!layer) return;
    RectF bounds = layer->GetOpaqueBounds();
    // The negated tests also catch NaN sizes. A fully transparent 0 x 0 layer at offset (30, 40)
    // gives the rectangle 30, 40, 1, 1, so the canvas is never asked to fit an empty area.
    if (!(bounds.Width > 0) || !(bounds.Height > 0))
        bounds = {layer->OffsetX, layer->OffsetY, std::max(1.0f, static_cast<float>(layer->Width)),
                  std::max(1.0f, static_cast<float>(layer->Height))};
    ZoomToBoundsRequested(CanvasRect{bounds.X, bounds.Y, bounds.Width, bounds.Height});
    const std::string parts[] = {layer->Name, FormatFixed(bounds.Width, 0), FormatFixed(bounds.Height, 0)};
    SetStatusMessage(Context().Translations().GetString("Code.Status.ZoomedToBoundsOf01X2", parts));
}

}  // namespace zamo
