#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/documents/FileCommandHost.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

// The File menu's encrypted images.
#define ZAMO_ENCRYPTED_IMAGES_COMMANDS(C)                              \
    C(AsyncRelayCommand<>, EncryptImageCommand, EncryptImage, nullptr) \
    C(AsyncRelayCommand<>, DecryptImageCommand, DecryptImage, nullptr) \
    C(AsyncRelayCommand<>, BatchEncryptionCommand, BatchEncryption, nullptr)

// Encrypted images: a flat image sealed with a password, and the documents
// opened from one, which are never written back unencrypted nor kept in a
// recovery draft.
class EncryptedImagesViewModel final : public FeatureViewModel {
public:
    explicit EncryptedImagesViewModel(EditorContext& context);

    ZAMO_COMMAND_PROPERTIES(ZAMO_ENCRYPTED_IMAGES_COMMANDS, EncryptedImagesViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // ".zamo-enc" or ".durv-enc" in any letter case.
    static bool IsEncryptedImagePath(std::string_view path);
    // Encrypts the active document's flattened image into a chosen file;
    // the document keeps its unsaved mark, since its layers are not saved.
    Task<> EncryptImage();
    // Picks an encrypted file and opens it after asking for its password.
    Task<> DecryptImage();
    // Asks for the password until it fits or the user cancels; true when a
    // tab was added. The tab has no path (saving asks where, and never
    // writes unencrypted pixels over the encrypted file) and is never kept
    // in a recovery draft.
    Task<bool> DecryptAndOpenEncryptedFileAsync(std::string path);
    bool HoldsDecryptedContent(const EngineService* service) const;
    // A document made from one that holds decrypted content (Duplicate)
    // holds it too.
    void InheritDecryptedContent(const EngineService& original, const std::shared_ptr<EngineService>& copy);
    // Shows the batch encryption dialog and waits until it closes.
    Task<> BatchEncryption();

private:
    // The file host when it can show dialogs, else none.
    IFileCommandHost* FileDialogs() const;
    std::vector<std::weak_ptr<EngineService>> decryptedDocuments_;
};

}  // namespace zamo
