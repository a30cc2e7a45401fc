#pragma once

// Copy, cut and paste: the process-wide clipboard buffer and the desktop's
// clipboard behind it.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "document/VectorShape.h"
#include "io/svg/SvgExportProfile.h"
#include "shell/documents/ClipboardBuffer.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class IShapeSelection;

// The clipboard's commands (Edit menu).
#define ZAMO_CLIPBOARD_COMMANDS(C)                                       \
    C(AsyncRelayCommand<>, CopyCommand, Copy, nullptr)                   \
    C(AsyncRelayCommand<>, CutCommand, Cut, nullptr)                     \
    C(AsyncRelayCommand<>, PasteCommand, Paste, nullptr)                 \
    C(AsyncRelayCommand<>, PasteInPlaceCommand, PasteInPlace, nullptr)   \
    C(AsyncRelayCommand<>, PasteAsRasterCommand, PasteAsRaster, nullptr) \
    C(RelayCommand<>, CopySvgToClipboardCommand, CopySvgToClipboard, nullptr)

// The last SVG markup Copy as SVG built, kept whether or not a clipboard
// took it.
#define ZAMO_CLIPBOARD_PROPERTIES(P) P(std::string, SvgClipboardText, std::string(), NoHook, NoAction)

// Copy, cut and paste of the active layer, its selection or its vector
// shapes: the shape chosen on the canvas (IShapeSelection) is the one copied
// or cut, a pasted picture is placed with the transform tool
// (IToolSelection), and SVG is written with the save's profile
// (IDocumentFileOptions).
class ClipboardViewModel final : public FeatureViewModel {
public:
    explicit ClipboardViewModel(EditorContext& context);
    ~ClipboardViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_CLIPBOARD_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_CLIPBOARD_COMMANDS, ClipboardViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Shared by every view model of the process: content copied in one
    // document can be pasted into another.
    static ClipboardBuffer& Clipboard();
    bool HasClipboardContent() const { return Clipboard().HasContent(); }
    // The shapes of the buffer's vector copy; null when it holds none.
    static const std::vector<VectorShape>* ClipboardVectorShapes();
    // The desktop's clipboard; none keeps copies inside the editor.
    void SetClipboardHost(IClipboardHost* host) { clipboardHost_ = host; }
    Task<> Copy();
    Task<> Cut();
    Task<> Paste() { return PasteCore(false, false); }
    Task<> PasteInPlace() { return PasteCore(true, false); }
    Task<> PasteAsRaster() { return PasteCore(false, true); }
    // The active document as SVG markup, as a save as SVG writes it, kept in
    // SvgClipboardText and put on the desktop's clipboard as text; the status
    // counts its elements and the known losses.
    void CopySvgToClipboard();
    // The number of elements (start tags) in SVG markup.
    static size_t CountSvgElements(std::string_view markup);
    // Whether the desktop's clipboard still holds this process's last copy.
    bool IsInternalClipboard() const;

private:
    Task<> PasteCore(bool inPlace, bool forceRaster);
    void PublishToSystemClipboard(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                  const Guid& token);

    IShapeSelection* Shapes() const;
    // The layer whose shapes the active tab's open SVG edit holds.
    bool EditedBySvgSession(uint64_t layerId) const;
    IClipboardHost* clipboardHost_ = nullptr;
    ScopedSubscription clipboardChanged_;
};

}  // namespace zamo
