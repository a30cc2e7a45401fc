/*
 * Moves layer pixels between the active document, a process-wide buffer and the system clipboard.
 * Copy and Cut store the region in the buffer under a new token and then offer it to the system
 * through PublishToSystemClipboard, which remembers the token and hash of what was accepted.
 * PasteCore asks IsInternalClipboard whether the system clipboard still holds that copy; if so it
 * pastes from the buffer, which also knows the source position, otherwise it prefers the system's
 * picture. The buffer and the two remembered values are shared by all view models, so a copy made
 * in one can be pasted in another.
 */
#include <algorithm>
#include <string>

#include "shell/EngineService.h"
#include "shell/MainViewModel.h"

namespace zamo {

ClipboardBuffer& MainViewModel::Clipboard() {
    static ClipboardBuffer buffer;
    return buffer;
}

namespace {

// The token and the hash of the last copy the desktop accepted (process-wide,
// like the buffer): a paste compares the clipboard's with them.
Guid lastExportedToken;
// Zero means that no copy has been accepted yet, and IsInternalClipboard then refuses a match by
// picture.
uint64_t lastExportedHash = 0;

std::string Size(uint32_t width, uint32_t height) { return std::to_string(width) + "\u00D7" + std::to_string(height); }

}  // namespace

void MainViewModel::RegisterClipboard() {
    // The buffer is a static that can outlive this view model, and the handler captures this, so
    // the subscription has to be held in a member.
    clipboardChanged_ = ScopedSubscription(Clipboard().Changed, [this] { OnPropertyChanged("HasClipboardContent"); });
    RegisterComputedProperty("HasClipboardContent", [this] { return ComputedValue(HasClipboardContent()); });
}

void MainViewModel::PublishToSystemClipboard(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                             const Guid& token) {
    if (!clipboardHost_) return;
    // Never fails the copy: the internal buffer already holds it.
    try {
        // The cleaned pixels are what gets published and hashed, which is why IsInternalClipboard
        // cleans the buffer's pixels before comparing them with a picture read back.
        const std::vector<uint8_t> cleaned = ClipboardPixels::Cleaned(pixels);
        const std::vector<uint8_t> bmp =
            ClipboardPixels::EncodeBmp(cleaned, static_cast<int32_t>(width), static_cast<int32_t>(height));
        // The token and hash change only after the host accepts the copy; a refusal or an
        // exception leaves those of the last accepted one.
        if (!clipboardHost_->Publish(cleaned, width, height, bmp, token)) return;
        lastExportedToken = token;
        lastExportedHash = ClipboardPixels::Hash(cleaned, width, height);
    } catch (const std::exception&) {}
}

// Tries the cheapest evidence first: the host's own claim, then the token, then the picture.
// Without a host the buffer is the only clipboard, so having content is enough.
bool MainViewModel::IsInternalClipboard() const {
    const ClipboardBuffer& buffer = Clipboard();
    if (!buffer.HasContent()) return false;
    if (!clipboardHost_) return true;
    try {
        if (clipboardHost_->HoldsOwnData()) return true;
        // The size test guards the copy into the Guid's 16 bytes below.
        if (const auto token = clipboardHost_->Token(); token && token->size() == 16) {
            Guid read;
            std::copy(token->begin(), token->end(), read.Bytes.begin());
            // Both must match: the token has to belong to the last accepted export and also to
            // what the buffer holds now.
            if (read == lastExportedToken && read == buffer.InternalToken()) return true;
        }
        // A copy whose token was lost on the way is still ours when its
        // picture comes back the same. The hash samples, so a retouched copy
        // could match it: every byte is compared before the buffer wins.
        if (const auto image = clipboardHost_->Image())
            return lastExportedHash != 0 &&
                   ClipboardPixels::Hash(image->Pixels, image->Width, image->Height) == lastExportedHash &&
                   image->Width == buffer.Width() && image->Height == buffer.Height() &&
                   image->Pixels == ClipboardPixels::Cleaned(buffer.Pixels());
        return true;  // no picture there is no reason to ignore the buffer
    } catch (const std::exception&) {
        // A system clipboard that cannot be read does not block pasting from the buffer.
        return buffer.HasContent();
    }
}

Task<> MainViewModel::Copy() {
    const auto engine = ActiveEngine();
    if (!engine) co_return;
    const Guid token = Guid::NewGuid();
    const auto region = engine->Engine().CopyActiveLayerRegion();
    // Checked before anything is stored, so a copy that finds nothing leaves the earlier clipboard
    // content in place.
    if (!region || region->Width == 0 || region->Height == 0) {
        SetStatusMessage("Nothing to copy (no active layer or empty selection).");
        co_return;
    }
    Clipboard().StoreRaster(region->Pixels, region->Width, region->Height, region->X, region->Y, token);
    SetStatusMessage("Copied " + Size(region->Width, region->Height) + " px to clipboard.");
    PublishToSystemClipboard(region->Pixels, region->Width, region->Height, token);
}

Task<> MainViewModel::Cut() {
    const auto engine = ActiveEngine();
    if (!engine) co_return;
    const Guid token = Guid::NewGuid();
    const auto region = engine->Engine().CutActiveLayerRegion();
    // The view is refreshed before the result is checked, so the early return below also leaves
    // the canvas and selection up to date.
    engine->RefreshComposite();
    engine->NotifySelectionChanged();
    if (!region || region->Width == 0 || region->Height == 0) {
        SetStatusMessage("Nothing to cut (no active layer or empty selection).");
        co_return;
    }
    Clipboard().StoreRaster(region->Pixels, region->Width, region->Height, region->X, region->Y, token);
    SetStatusMessage("Cut " + Size(region->Width, region->Height) + " px to clipboard.");
    PublishToSystemClipboard(region->Pixels, region->Width, region->Height, token);
}

Task<> MainViewModel::PasteCore(bool inPlace, bool forceRaster) {
    const auto engine = ActiveEngine();
    if (!engine) co_return;
    const ClipboardBuffer& buffer = Clipboard();
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    bool fromBuffer = false;
    std::optional<ClipboardImage> system;
    if (IsInternalClipboard()) {
        fromBuffer = true;
    } else if (clipboardHost_ && (system = clipboardHost_->Image())) {
        pixels = std::move(system->Pixels), width = system->Width, height = system->Height;
    } else if (buffer.HasContent()) {
        // Reached when the buffer was not recognised as current but the system offers no picture
        // either; older content is better than none.
        fromBuffer = true;
    }
    if (fromBuffer) pixels = buffer.Pixels(), width = buffer.Width(), height = buffer.Height();
    if (pixels.empty() || width == 0 || height == 0) {
        SetStatusMessage("Clipboard is empty.");
        co_return;
    }
    const Document& doc = engine->Engine().GetDocument();
    // Centres the picture, but never at a negative offset: a 400-pixel picture on a 1000-pixel
    // document starts at 300, a 1400-pixel one at 0.
    float x = std::max(0.0f, (static_cast<float>(doc.Width) - static_cast<float>(width)) * 0.5f);
    float y = std::max(0.0f, (static_cast<float>(doc.Height) - static_cast<float>(height)) * 0.5f);
    // Only the buffer records where its pixels came from, so a picture from the system stays
    // centred even when pasting in place.
    if (fromBuffer && inPlace) x = buffer.SourceOffsetX(), y = buffer.SourceOffsetY();
    // The name is built before the layer is added: with three layers in the document the paste is
    // called "Pasted Layer 4".
    const std::string name =
        std::string(forceRaster ? "Pasted Raster " : "Pasted Layer ") + std::to_string(doc.Layers.size() + 1);
    engine->Engine().AddLayerFromPixels(name, std::move(pixels), width, height, x, y);
    engine->Engine().ClearSelection();
    engine->RefreshComposite();
    engine->NotifySelectionChanged();
    RefreshLayers();
    SetCurrentTool(ToolKind::Transform);
    SetStatusMessage("Pasted " + Size(width, height) + " px as '" + name + "'.");
}

}  // namespace zamo
