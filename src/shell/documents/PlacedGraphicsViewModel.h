#pragma once

// Placed graphics (smart objects): placing a file embedded or linked,
// converting a raster layer, rasterizing, exporting and replacing the source,
// and editing it in the desktop's own application. The engine makes every
// change and records its history entry; these commands pick the files, read
// and decode them off the user-interface thread and report each outcome in
// the status line. All act on the engine's active layer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/PlacedGraphicSource.h"
#include "engine/PlacedGraphicStatus.h"
#include "shell/documents/ExternalEditorHost.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class EngineService;
class IFileWatch;
class LayerItemViewModel;

#define ZAMO_PLACED_GRAPHICS_COMMANDS(C)                                                                    \
    C(RelayCommand<>, RasterizeLayerCommand, RasterizeLayer, nullptr)                                       \
    C(RelayCommand<>, ConvertLayerToSmartObjectCommand, ConvertLayerToSmartObject, nullptr)                 \
    C(AsyncRelayCommand<>, PlaceEmbeddedSmartObjectCommand, PlaceEmbeddedSmartObjectAsync, nullptr)         \
    C(AsyncRelayCommand<>, PlaceLinkedSmartObjectCommand, PlaceLinkedSmartObjectAsync, nullptr)             \
    C(AsyncRelayCommand<>, ExportPlacedGraphicContentsCommand, ExportPlacedGraphicContentsAsync, nullptr)   \
    C(AsyncRelayCommand<>, ReplacePlacedGraphicContentsCommand, ReplacePlacedGraphicContentsAsync, nullptr) \
    C(AsyncRelayCommand<>, EditPlacedGraphicContentsCommand, EditPlacedGraphicContentsAsync, nullptr)

// One external edit: the file the desktop's application edits, the layer
// (in the document it was started in) that each saved version is applied
// to, and the bytes last applied, which a save must differ from.
struct PlacedGraphicEdit {
    std::string EditPath;
    std::string OriginalFileName;
    std::vector<uint8_t> OriginalBytes;
    // The file is a private copy of an embedded source, removed with its
    // folder when the edit ends; a linked source is edited in place.
    bool CreatedTemp = false;
    std::string TempFolder;
    std::weak_ptr<EngineService> Engine;
    uint64_t LayerId = 0;
    std::unique_ptr<IFileWatch> Watch;
};

// A source file the user picked, read and decoded; Failure holds the read
// error's text when it could not be read.
struct PickedPlacedGraphicSource {
    std::string FileName;
    std::vector<uint8_t> Bytes;
    DecodedPlacedGraphicSource Decoded;
    std::string Failure;
};

// The Layer menu's smart object commands and the external edits they start,
// on the layers panel's selected layer (ILayerSelection). The layer rows and
// the history follow each edit as a change of its document; a rasterized
// layer has no vector shape left to select (IShapeSelection).
class PlacedGraphicsViewModel final : public FeatureViewModel {
public:
    explicit PlacedGraphicsViewModel(EditorContext& context);
    ~PlacedGraphicsViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_PLACED_GRAPHICS_COMMANDS, PlacedGraphicsViewModel)

public:
    void Register(BindingRegistry& registry) override;
    // Ends every external edit: nothing watches or applies after the close.
    void Detach() override { EndPlacedGraphicEdits(); }

    // The prefix of the private copy an external edit opens.
    static constexpr std::string_view PlacedGraphicEditPrefix = "durv_so_edit_";
    void SetExternalEditorHost(IExternalEditorHost* host) { externalEditor_ = host; }
    bool CanEditContentsWithExternalEditor() const { return externalEditor_ != nullptr; }
    bool SelectedLayerHasPlacedGraphic() const;
    // A plain raster layer that is not yet placed; locks and emptiness are
    // the command's to refuse.
    bool SelectedLayerCanConvertToSmartObject() const;
    void RasterizeLayer();
    void ConvertLayerToSmartObject();
    Task<> PlaceEmbeddedSmartObjectAsync();
    Task<> PlaceLinkedSmartObjectAsync();
    Task<> ExportPlacedGraphicContentsAsync();
    Task<> ReplacePlacedGraphicContentsAsync();
    // Opens the source in the desktop's application and applies every saved
    // version to the layer it was started on, until the document closes,
    // the same layer is edited again or EndPlacedGraphicEdits.
    Task<> EditPlacedGraphicContentsAsync();
    // Stops watching every external edit and removes the private copies.
    void EndPlacedGraphicEdits();
    const std::vector<std::shared_ptr<PlacedGraphicEdit>>& PlacedGraphicEdits() const { return placedGraphicEdits_; }

    static std::string_view PlacedGraphicSourceExtension(PlacedGraphicSourceKind kind);
    std::string PlacedGraphicExportStatus(const PlacedGraphicSource& source, std::string_view targetName) const;
    bool TryWritePlacedGraphicContents(const PlacedGraphicSource& source, const std::string& targetPath,
                                       std::string& status);
    bool TryPlaceEmbeddedSmartObject(std::span<const uint8_t> sourceData, std::string_view fileName,
                                     std::string& status);
    bool TryPlaceLinkedSmartObject(const std::string& filePath, std::string& status);
    bool TryApplyPlacedGraphicContents(std::span<const uint8_t> sourceData, std::string_view fileName,
                                       bool editContents, std::string& status);
    bool TryReplacePlacedGraphicContents(std::span<const uint8_t> sourceData, std::string_view fileName,
                                         std::string& status) {
        return TryApplyPlacedGraphicContents(sourceData, fileName, false, status);
    }
    bool TryEditPlacedGraphicContents(std::span<const uint8_t> sourceData, std::string_view fileName,
                                      std::string& status) {
        return TryApplyPlacedGraphicContents(sourceData, fileName, true, status);
    }
    // The file an external edit opens, for the active layer: a private copy
    // of an embedded source, or the linked file itself once it passed the
    // checks for a path the document names.
    bool TryPreparePlacedGraphicEdit(PlacedGraphicEdit& edit, std::string& status);
    // Applies the file as it is now to the edit's own layer and document.
    bool TryApplyEditedPlacedGraphicFile(PlacedGraphicEdit& edit, std::string& status);

    // Ends the external edits of documents that are no longer open.
    void EndPlacedGraphicEditsOfClosedDocuments();

private:
    std::string PlacedText(std::string_view key, std::vector<std::string> arguments = {}) const;
    std::string ReplaceStatusText(PlacedGraphicReplaceStatus status, std::string_view fileName, bool edit) const;
    std::string PlacedStatusText(PlacedGraphicPlaceStatus status, std::string_view name, bool linked) const;
    bool ApplyPlacedGraphicContents(EngineService& engine, uint64_t layerId, std::span<const uint8_t> sourceData,
                                    std::string_view fileName, bool editContents,
                                    const DecodedPlacedGraphicSource* decoded, std::string& status);
    bool PlaceEmbeddedSmartObject(std::span<const uint8_t> sourceData, std::string_view fileName,
                                  const DecodedPlacedGraphicSource* decoded, std::string& status);
    bool FinishPlaceLinked(const PreparedLinkedPlacedGraphic& prepared, const std::string& filePath,
                           std::string& status);
    // Ends a transform open before placing, and opens one on the layer placed.
    void EndOpenTransform();
    void TransformPlacedLayer(EngineService& engine);
    bool PrepareLinkedPlacedGraphicEdit(EngineService& engine, uint64_t layerId, PlacedGraphicEdit& edit,
                                        std::string& status);
    // Picks one source file and reads and decodes it off the thread.
    Task<std::optional<PickedPlacedGraphicSource>> PickPlacedGraphicSource(std::string titleKey);
    void WatchPlacedGraphicEdit(const std::shared_ptr<PlacedGraphicEdit>& edit);
    void OnPlacedGraphicEditSaved(const std::weak_ptr<PlacedGraphicEdit>& edit);
    void EndPlacedGraphicEdit(const std::shared_ptr<PlacedGraphicEdit>& edit);
    // The layers panel's selected row; none without one.
    const LayerItemViewModel* SelectedLayer() const;
    IExternalEditorHost* externalEditor_ = nullptr;
    std::vector<std::shared_ptr<PlacedGraphicEdit>> placedGraphicEdits_;
    // Link targets the user picked here, which need no confirmation.
    std::set<std::string> pickedLinkPaths_;
};

}  // namespace zamo
