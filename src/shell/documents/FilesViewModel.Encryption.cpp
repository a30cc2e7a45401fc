/*
 * Encrypts the active document's flattened pixels into a password-protected image file and opens
 * such files back into tabs; it also starts the batch dialog and shows or closes the viewer
 * window. Commands that need a dialog or picker check for one first and otherwise leave a line in
 * the status. Key derivation, decoding and file access run on a worker, and the coroutine resumes
 * to adopt the result and report it. Since a dialog or worker may outlast the view model, the
 * shared alive flag is read before members are touched again. Services opened by decryption are
 * recorded in decryptedDocuments_, which HoldsDecryptedContent searches.
 */
#include <filesystem>

#include "core/Files.h"
#include "core/SecureWipe.h"
#include "core/Unicode.h"
#include "io/ImageEncryption.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

const FileTypeFilter EncryptedImageType{"Zamo Encrypted Image (*.zamo-enc;*.durv-enc)", {"*.zamo-enc", "*.durv-enc"}};

// The password goes when the step that used it ends, however it ends.
struct WipedOnExit {
    // The guard holds a reference, so it has to be declared after the string it wipes: locals are
    // destroyed in reverse order, and the string must still exist when the destructor runs.
    std::string& Secret;
    ~WipedOnExit() { SecureWipe(Secret); }
};

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

// Judges by the name alone, without touching the disk. Folders are cut off first, so
// "a.zamo-enc/photo" is false because "photo" has no dot, while "a/Photo.ZAMO-ENC" is true because
// case is ignored.
bool FilesViewModel::IsEncryptedImagePath(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot);
    return EqualsIgnoreCase(extension, ".zamo-enc") || EqualsIgnoreCase(extension, ".durv-enc");
}

// Compares by identity. A document that is already destroyed locks to null and so matches no live
// service; the null test up front keeps a null argument from matching such an expired entry.
bool FilesViewModel::HoldsDecryptedContent(const EngineService* service) const {
    return service && std::any_of(decryptedDocuments_.begin(), decryptedDocuments_.end(),
                                  [service](const auto& held) { return held.lock().get() == service; });
}

// Asks for the password first and the target second; cancelling either, or giving an empty
// password, ends the command without a message. Only the flattened image is written, so layers are
// not part of the encrypted file.
Task<> FilesViewModel::EncryptImage() {
    const auto service = Context().ActiveDocument();
    if (!service) co_return;
    if (!HasDialogHost()) {
        SetStatusMessage("Encryption needs a dialog host in this environment.");
        co_return;
    }
    if (!Host()->HasStorageProvider()) {
        SetStatusMessage("Encryption needs a file picker, which is unavailable in this environment.");
        co_return;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::optional<std::string> password = co_await Host()->AskPassword(PasswordDialogMode::Encrypt);
    if (!*alive || !password || password->empty()) co_return;
    // Placed after the check that a password exists, and alive until the coroutine ends, so the
    // wipe covers a cancelled picker, success and an exception alike.
    WipedOnExit wipe{*password};
    SavePickerRequest request{Context().Translations().GetString("Code.Dialog.SaveEncryptedImage"),
                              "untitled.zamo-enc",
                              "zamo-enc",
                              {EncryptedImageType}};
    const std::optional<std::string> path = co_await Host()->PickSaveFile(std::move(request));
    if (!*alive || !path || !IsDocumentOpen(*service) || !Context().Ui()) co_return;
    try {
        // Pixels and size are read together before the worker starts, so the buffer and its
        // dimensions belong to the same state whatever is edited meanwhile.
        const std::vector<uint8_t> pixels = service->CompositePixels();
        const uint32_t width = service->CanvasWidth(), height = service->CanvasHeight();
        // The key derivation takes a while: it runs on a worker, over a copy
        // of the pixels. Only pointers are captured: GCC 12 destroys
        // non-trivial captures of a lambda built inside a co_await twice.
        const std::vector<uint8_t>* flat = &pixels;
        // The pointed-to locals live in the coroutine frame, which stays in place while the
        // co_await is suspended.
        const std::string* secret = &*password;
        const std::string* target = &*path;
        co_await RunInBackground(*Context().Ui(), [flat, width, height, secret, target] {
            // The encrypted bytes are complete before AtomicWriteFile is called, so a failure
            // while encrypting leaves an existing target as it was.
            AtomicWriteFile(*target, ImageEncryption::EncryptImage(*flat, width, height, *secret));
        });
        if (!*alive) co_return;
        RememberRecentFile(*path);
        SetStatusMessage(I18n::T("Code.Status.EncryptedAndSavedTo0", FileNameOf(*path)));
    } catch (const std::exception& error) {
        if (*alive) SetStatusMessage(I18n::T("Code.Status.EncryptionFailed0", std::string(error.what())));
    }
}

Task<> FilesViewModel::BatchEncryption() {
    if (!HasDialogHost()) {
        SetStatusMessage("Batch encryption needs a dialog host in this environment.");
        co_return;
    }
    co_await Host()->ShowBatchEncryption();
}

void FilesViewModel::OpenViewer() {
    if (!HasDialogHost()) {
        SetStatusMessage("Image Viewer needs a dialog host in this environment.");
        return;
    }
    if (Host()->IsViewerOpen()) {
        Host()->CloseViewer();
        return;
    }
    std::string initialPath;
    if (const auto service = Context().ActiveDocument())
        if (const auto tab = Context().TabOf(service.get()); tab && tab->FilePath()) {
            std::error_code error;
            // Only a regular file that exists now is handed over; an untitled document or a moved
            // file leaves initialPath empty, which opens an empty viewer.
            if (!tab->FilePath()->empty() && fs::is_regular_file(*tab->FilePath(), error))
                initialPath = *tab->FilePath();
        }
    Host()->ShowViewer(std::move(initialPath));
}

void FilesViewModel::OpenViewerImageInEditor(const std::string& path) {
    if (path.empty()) return;
    OpenDocumentAsync(path);
}

Task<> FilesViewModel::DecryptImage() {
    if (!HasDialogHost()) {
        SetStatusMessage("Decryption needs a dialog host in this environment.");
        co_return;
    }
    if (!Host()->HasStorageProvider()) {
        SetStatusMessage("Decryption needs a file picker, which is unavailable in this environment.");
        co_return;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    OpenPickerRequest request{
        Context().Translations().GetString("Code.Dialog.OpenEncryptedImage"), {EncryptedImageType}, false};
    const std::vector<std::string> picked = co_await Host()->PickOpenFiles(std::move(request));
    if (!*alive || picked.empty()) co_return;
    co_await DecryptAndOpenEncryptedFileAsync(picked.front());
}

// Repeats until the file opens or the user gives up. True is returned only once the document has
// been adopted; a cancelled or empty password gives false.
Task<bool> FilesViewModel::DecryptAndOpenEncryptedFileAsync(std::string path) {
    if (!HasDialogHost() || !Context().Engines() || !Context().Ui()) {
        SetStatusMessage("Encrypted files need a dialog host in this environment");
        co_return false;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    const std::string name = path.empty() ? "(unknown)" : FileNameOf(path);
    while (true) {
        std::optional<std::string> password = co_await Host()->AskPassword(PasswordDialogMode::Decrypt);
        if (!*alive || !password || password->empty()) co_return false;
        // Declared inside the loop, so each attempted password is wiped before the next prompt.
        WipedOnExit wipe{*password};
        // Carries the error text out of the handler, because co_await is not allowed inside a
        // catch block and the message dialog has to be awaited.
        std::string failure;
        try {
            struct Opened {
                std::shared_ptr<EngineService> Service;
                PreparedPresentation Presentation;
            };
            EngineManager* engines = Context().Engines();
            const std::string* file = &path;
            const std::string* secret = &*password;
            Opened opened = co_await RunInBackground(*Context().Ui(), [engines, file, secret] {
                auto service = engines->OpenEncryptedDetached(*file, *secret);
                PreparedPresentation presentation = service->PrepareFullPresentation();
                return Opened{std::move(service), std::move(presentation)};
            });
            if (!*alive) co_return false;
            // A refused publication is thrown so that it takes the same way as a wrong password:
            // nothing is adopted and the user is asked again.
            if (!opened.Service->PublishPreparedPresentation(opened.Presentation))
                throw InvalidOperationError("The decoded presentation became stale before publication.");
            const std::string stem = fs::path(name).stem().string();
            opened.Service->SetDocumentName(stem);
            // Recorded before the tab exists, so HoldsDecryptedContent is already true when the
            // document first appears among the open ones.
            decryptedDocuments_.push_back(opened.Service);
            // The tab gets no file path, so a later Save asks for a target instead of writing over
            // the encrypted file.
            Context().AdoptDocument(opened.Service, std::make_shared<DocumentViewModel>(opened.Service, std::nullopt));
            RememberRecentFile(path);
            SetStatusMessage(I18n::T("Code.Status.Decrypted0", name));
            co_return true;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!*alive) co_return false;
        SetStatusMessage(I18n::T("Code.Status.DecryptionFailed0", failure));
        co_await Host()->ShowMessage("Decryption Failed",
                                     "The password you entered is incorrect, or the encrypted file is corrupted.\n\n"
                                     "Please check your password and try again.");
        if (!*alive) co_return false;
    }
}

}  // namespace zamo
