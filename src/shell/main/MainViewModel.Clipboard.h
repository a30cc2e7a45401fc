#pragma once

// Copy, cut and paste on MainViewModel (MainViewModel.Clipboard.cpp): the
// process-wide clipboard buffer and the desktop's clipboard behind it.

#define ZAMO_MAIN_VIEW_MODEL_CLIPBOARD_COMMANDS(C)                     \
    C(AsyncRelayCommand<>, CopyCommand, Copy, nullptr)                 \
    C(AsyncRelayCommand<>, CutCommand, Cut, nullptr)                   \
    C(AsyncRelayCommand<>, PasteCommand, Paste, nullptr)               \
    C(AsyncRelayCommand<>, PasteInPlaceCommand, PasteInPlace, nullptr) \
    C(AsyncRelayCommand<>, PasteAsRasterCommand, PasteAsRaster, nullptr)

#define ZAMO_MAIN_VIEW_MODEL_CLIPBOARD_MEMBERS                                                         \
public:                                                                                                \
    /* Shared by every view model of the process: content copied in one                                \
       document can be pasted into another. */                                                         \
    static ClipboardBuffer& Clipboard();                                                               \
    bool HasClipboardContent() const { return Clipboard().HasContent(); }                              \
    /* The shapes of the buffer's vector copy; null when it holds none. */                             \
    static const std::vector<VectorShape>* ClipboardVectorShapes();                                    \
    /* The desktop's clipboard; none keeps copies inside the editor. */                                \
    void SetClipboardHost(IClipboardHost* host) { clipboardHost_ = host; }                             \
    Task<> Copy();                                                                                     \
    Task<> Cut();                                                                                      \
    Task<> Paste() { return PasteCore(false, false); }                                                 \
    Task<> PasteInPlace() { return PasteCore(true, false); }                                           \
    Task<> PasteAsRaster() { return PasteCore(false, true); }                                          \
    /* Whether the desktop's clipboard still holds this process's last copy. */                        \
    bool IsInternalClipboard() const;                                                                  \
                                                                                                       \
private:                                                                                               \
    Task<> PasteCore(bool inPlace, bool forceRaster);                                                  \
    void PublishToSystemClipboard(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, \
                                  const Guid& token);                                                  \
    void RegisterClipboard();                                                                          \
    IClipboardHost* clipboardHost_ = nullptr;                                                          \
    ScopedSubscription clipboardChanged_;
