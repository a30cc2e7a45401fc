/*
 * Runs the password commands for images as coroutines: ask for a password, pick a file, do the
 * slow work through RunInBackground, then report in the status line. Encryption writes the
 * composited pixels of the active document; decryption builds a detached engine, publishes its
 * prepared presentation and adds it as a new tab. Engines opened that way are remembered by weak
 * pointers, which a duplicate's engine joins as well. The context may be gone after a wait, so its
 * alive flag is copied beforehand and read before the context is used again.
 */
#include <filesystem>

#include "core/Files.h"
#include "core/SecureWipe.h"
#include "core/Unicode.h"
#include "io/ImageEncryption.h"
#include "shell/documents/BatchFailureLine.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/EncryptedImagesViewModel.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/documents/ReplaceFilePrompt.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

const FileTypeFilter EncryptedImageType{"Zamo Encrypted Image (*.zamo-enc;*.durv-enc)", {"*.zamo-enc", "*.durv-enc"}};

// The password goes when the step that used it ends, however it ends.
struct WipedOnExit {
    // A reference, so the caller's own string is wiped and not a copy. The guard must be declared
    // after that string, since locals are destroyed in reverse order.
    std::string& Secret;
    ~WipedOnExit() { SecureWipe(Secret); }
};

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

#define ZAMO_COMMAND_OWNER EncryptedImagesViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_ENCRYPTED_IMAGES_COMMANDS)
#undef ZAMO_COMMAND_OWNER

EncryptedImagesViewModel::EncryptedImagesViewModel(EditorContext& context) : FeatureViewModel(context) {}

void EncryptedImagesViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

IFileCommandHost* EncryptedImagesViewModel::FileDialogs() const {
    IFileCommandHost* host = Context().FileHost();
    return host && host->HasDialogHost() ? host : nullptr;
}

bool EncryptedImagesViewModel::IsEncryptedImagePath(std::string_view path) {
    // Cutting at either separator keeps a dot in a folder's name out of the search:
    // "/a.zamo-enc/photo" leaves "photo", which has no dot and gives false.
    const size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot);
    return EqualsIgnoreCase(extension, ".zamo-enc") || EqualsIgnoreCase(extension, ".durv-enc");
}

bool EncryptedImagesViewModel::HoldsDecryptedContent(const EngineService* service) const {
    // An engine already destroyed leaves an expired entry, whose lock gives null. As service is
    // not null here, such an entry cannot match, even if a new engine lies at the same address.
    return service && std::any_of(decryptedDocuments_.begin(), decryptedDocuments_.end(),
                                  [service](const auto& held) { return held.lock().get() == service; });
}

void EncryptedImagesViewModel::InheritDecryptedContent(const EngineService& original,
                                                       const std::shared_ptr<EngineService>& copy) {
    if (copy && HoldsDecryptedContent(&original)) decryptedDocuments_.push_back(copy);
}

Task<> EncryptedImagesViewModel::EncryptImage() {
    const auto service = Context().ActiveDocument();
    if (!service) co_return;
    if (!FileDialogs()) {
        SetStatusMessage("Encryption needs a dialog host in this environment.");
        co_return;
    }
    if (!Context().FileHost()->HasStorageProvider()) {
        SetStatusMessage("Encryption needs a file picker, which is unavailable in this environment.");
        co_return;
    }
    // The flag has its own shared pointer, so it can still be read when the context no longer
    // exists.
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::optional<std::string> password = co_await Context().FileHost()->AskPassword(PasswordDialogMode::Encrypt);
    if (!*alive || !password || password->empty()) co_return;
    // Set up before the next waits, so a cancelled file picker or a refused replacement wipes the
    // password too.
    WipedOnExit wipe{*password};
    SavePickerRequest request{Context().Translations().GetString("Code.Dialog.SaveEncryptedImage"),
                              "untitled.zamo-enc",
                              "zamo-enc",
                              {EncryptedImageType}};
    const std::optional<std::string> path = co_await Context().FileHost()->PickSaveFile(std::move(request));
    if (!*alive || !path || !Context().FileHost()) co_return;
    if (!co_await MayReplaceFile(Context().FileHost(), *path) || !*alive) co_return;
    // The document may have been closed while the dialogs were up. The local shared pointer keeps
    // the engine in memory but does not keep the document open, so that is asked separately.
    if (!IsDocumentOpen(*service) || !Context().Ui()) co_return;
    try {
        // Pixels and size are read with no wait between them, so they describe the same state of
        // the document.
        const std::vector<uint8_t> pixels = service->CompositePixels();
        const uint32_t width = service->CanvasWidth(), height = service->CanvasHeight();
        // The key derivation takes a while: it runs on a worker, over a copy
        // of the pixels. Only pointers are captured: GCC 12 destroys
        // non-trivial captures of a lambda built inside a co_await twice.
        const std::vector<uint8_t>* flat = &pixels;
        // These point into the coroutine's frame, whose locals stay in place while it is
        // suspended.
        const std::string* secret = &*password;
        const std::string* target = &*path;
        co_await RunInBackground(*Context().Ui(), [flat, width, height, secret, target] {
            // The encryption runs first, as an argument of the write, so if it throws the target
            // file has not been touched.
            AtomicWriteFile(*target, ImageEncryption::EncryptImage(*flat, width, height, *secret));
        });
        if (!*alive) co_return;
        Context().Get<RecentFilesViewModel>().Remember(*path);
        SetStatusMessage(I18n::T("Code.Status.EncryptedAndSavedTo0", FileNameOf(*path)));
    } catch (const std::exception& error) {
        // The error may arrive from the worker after the context has gone, hence the check before
        // the status is set.
        if (*alive) SetStatusMessage(I18n::T("Code.Status.EncryptionFailed0", LocalizedBatchReason(error.what())));
    }
}

Task<> EncryptedImagesViewModel::BatchEncryption() {
    if (!FileDialogs()) {
        SetStatusMessage("Batch encryption needs a dialog host in this environment.");
        co_return;
    }
    co_await Context().FileHost()->ShowBatchEncryption();
}

Task<> EncryptedImagesViewModel::DecryptImage() {
    if (!FileDialogs()) {
        SetStatusMessage("Decryption needs a dialog host in this environment.");
        co_return;
    }
    if (!Context().FileHost()->HasStorageProvider()) {
        SetStatusMessage("Decryption needs a file picker, which is unavailable in this environment.");
        co_return;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    OpenPickerRequest request{
        Context().Translations().GetString("Code.Dialog.OpenEncryptedImage"), {EncryptedImageType}, false};
    const std::vector<std::string> picked = co_await Context().FileHost()->PickOpenFiles(std::move(request));
    if (!*alive || picked.empty()) co_return;
    co_await DecryptAndOpenEncryptedFileAsync(picked.front());
}

// The path is taken by value so that it lives in the coroutine's frame across the waits; the
// worker reads it through a pointer.
Task<bool> EncryptedImagesViewModel::DecryptAndOpenEncryptedFileAsync(std::string path) {
    if (!FileDialogs() || !Context().Engines() || !Context().Ui()) {
        SetStatusMessage("Encrypted files need a dialog host in this environment");
        co_return false;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    const std::string name = path.empty() ? "(unknown)" : FileNameOf(path);
    // Any standard exception, not only one for a wrong password, leads to a notice and a new
    // prompt. The loop ends with an opened tab, a cancelled or empty password, or the loss of the
    // context.
    while (true) {
        std::optional<std::string> password = co_await Context().FileHost()->AskPassword(PasswordDialogMode::Decrypt);
        if (!*alive || !password || password->empty()) co_return false;
        // Belongs to one round, so a rejected password is wiped before the next prompt appears.
        WipedOnExit wipe{*password};
        // C++ forbids co_await inside a catch handler, so the text is carried out of it and the
        // notice is shown afterwards.
        std::string failure;
        try {
            struct Opened {
                std::shared_ptr<EngineService> Service;
                PreparedPresentation Presentation;
            };
            EngineManager* engines = Context().Engines();
            const std::string* file = &path;
            const std::string* secret = &*password;
            // Decoding and preparing the presentation both happen on the worker, which leaves only
            // the publishing for after the wait.
            Opened opened = co_await RunInBackground(*Context().Ui(), [engines, file, secret] {
                auto service = engines->OpenEncryptedDetached(*file, *secret);
                PreparedPresentation presentation = service->PrepareFullPresentation();
                return Opened{std::move(service), std::move(presentation)};
            });
            if (!*alive) co_return false;
            // The throw lands in the handler below, so a stale presentation is treated like any
            // other failed attempt.
            if (!opened.Service->PublishPreparedPresentation(opened.Presentation))
                throw InvalidOperationError("The decoded presentation became stale before publication.");
            // "photo.zamo-enc" gives "photo". The tab gets no file path, so its display name comes
            // from this document name.
            const std::string stem = fs::path(name).stem().string();
            opened.Service->SetDocumentName(stem);
            // Marked before the document is adopted, so that whatever reacts to the new tab
            // already finds it among the decrypted ones.
            decryptedDocuments_.push_back(opened.Service);
            Context().AdoptDocument(opened.Service, std::make_shared<DocumentViewModel>(opened.Service, std::nullopt));
            Context().Get<RecentFilesViewModel>().Remember(path);
            SetStatusMessage(I18n::T("Code.Status.Decrypted0", name));
            co_return true;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!*alive) co_return false;
        SetStatusMessage(I18n::T("Code.Status.DecryptionFailed0", LocalizedBatchReason(failure)));
        std::string title = Context().Translations().GetString("Code.Dialog.DecryptionFailed");
        std::string notice = Context().Translations().GetString("Code.Dialog.DecryptionFailedMessage");
        co_await Context().FileHost()->ShowMessage(std::move(title), std::move(notice));
        if (!*alive) co_return false;
    }
}

}  // namespace zamo
