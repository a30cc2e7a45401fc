/*
 * Drives image encryption, decryption and the image viewer through a real main view model whose
 * password, save and message dialogs are answered by a scripted host. The tests queue answers on
 * host_ first, start a command, pump the UI queue until its task completes, and then read the
 * status line, tabs, recent list or files on disk. Scripted answers are used up as prompts appear,
 * so their order has to match the order of the dialogs. Statuses are also collected as they
 * change, which lets a test look at messages that were later replaced.
 */
#include <unistd.h>

#include <filesystem>

#include "core/Files.h"
#include "engine/Engine.h"
#include "io/ImageEncryption.h"
#include "shell/documents/EncryptedImagesViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecentFilesService.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/documents/RecoveryDrafts.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/image/ImageViewModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// Adds to the shared fixture what encryption touches: the installed host, a recent files list, a
// scratch folder and a log of status messages. The members declared here are destroyed before the
// base's vm_, so the subscription ends while the view model still exists.
class EncryptedImagesTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        // The base creates vm_, which the lines below dereference, so it has to run first.
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
        vm_->Features().RecentFilesFeature().Attach(recent_);
        // The process id keeps test processes running side by side out of one another's folder.
        // Tests within one process share the name, which works because TearDown deletes the folder
        // after each.
        folder_ = fs::temp_directory_path() / ("zamo-enc-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // The notification carries only the property's name, so the text is read back at that
        // moment, before a later status can replace it.
        statuses_ = ScopedSubscription(vm_->PropertyChanged, [this](std::string_view name) {
            if (name == "StatusMessage") statuses_seen_.push_back(vm_->StatusMessage());
        });
    }
    void TearDown() override { fs::remove_all(folder_); }
    template <typename T>
    void Run(const Task<T>& task) {
        // Tasks finish through work queued on the manual dispatcher, so nothing completes unless
        // the queue is pumped here.
        ui_.RunUntil([&] { return task.IsCompleted(); });
        // A fatal assertion leaves only this helper, not the test that called it. That is why
        // callers wrap Run in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(task.IsCompleted());
    }
    std::shared_ptr<DocumentViewModel> OpenPainted() {
        auto service = engines_.OpenEmpty(5, 3);
        Document& doc = MutableEngine(service).MutableDocument();
        Layer& layer = *doc.Layers.back();
        // Steps one four-byte pixel at a time, setting the first channel to 200 and alpha to 255;
        // the two channels between keep their values.
        for (size_t i = 0; i < layer.Pixels.size(); i += 4) layer.Pixels[i] = 200, layer.Pixels[i + 3] = 255;
        doc.Modified = true;
        // The pixels were written straight into the layer, so the composite is rebuilt before
        // anything exports or compares it.
        service->RefreshComposite();
        auto tab = std::make_shared<DocumentViewModel>(service, std::nullopt);
        vm_->Tabs().AddOpenDocument(tab);
        vm_->Tabs().OnActiveDocumentChanged();
        return tab;
    }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    std::shared_ptr<RecentFilesService> recent_ = std::make_shared<RecentFilesService>();
    fs::path folder_;
    ScopedSubscription statuses_;
    std::vector<std::string> statuses_seen_;
};

// Letter case is ignored and only the end of the file name counts: photo.zamo-enc.png is a PNG,
// and an extension on a folder does not mark the file inside it.
TEST(EncryptedImagePath, TellsEncryptedFilesByTheirLastExtension) {
    struct Case {
        const char* Path;
        bool Encrypted;
    };
    for (const Case& c :
         {Case{"/a/photo.ZAMO-ENC", true}, Case{"old.Durv-Enc", true}, Case{"photo.zamo-enc.png", false},
          Case{"photo.zamoenc", false}, Case{"/a.zamo-enc/photo", false}, Case{"", false}})
        EXPECT_EQ(EncryptedImagesViewModel::IsEncryptedImagePath(c.Path), c.Encrypted) << c.Path;
}

TEST_F(EncryptedImagesTest, EncryptingWritesTheFlattenedPixelsAndKeepsTheDocumentUnsaved) {
    auto tab = OpenPainted();
    const std::string path = PathOf("secret.zamo-enc");
    // The spaces at both ends are part of the password. Decrypting below with the same spaces
    // succeeds only if the prompt's answer was not trimmed.
    host_.Passwords = {std::string(" pass word ")};
    host_.SavePaths = {path};
    ASSERT_NO_FATAL_FAILURE(Run(vm_->Features().FilesFeature().EncryptedImages().EncryptImage()));
    EXPECT_EQ(vm_->StatusMessage(), "Encrypted and saved to secret.zamo-enc");
    EXPECT_EQ(host_.SaveRequests.back().SuggestedFileName, "untitled.zamo-enc");
    EXPECT_EQ(host_.PasswordModes.back(), PasswordDialogMode::Encrypt);
    // Only a flat copy was written: closing must still ask.
    EXPECT_TRUE(tab->IsDirty());
    EXPECT_EQ(recent_->Entries().front(), path);
    // Decrypts with the library directly instead of the view model, so the file is checked apart
    // from the command that wrote it.
    const RgbaImage image = ImageEncryption::DecryptImage(ReadFileBytes(path, 1 << 20), " pass word ");
    EXPECT_EQ(image.Width, 5u);
    EXPECT_EQ(image.Rgba, MutableEngine(tab->Engine()).Rendering().GetCompositePixels());

    // A cancelled prompt or picker writes nothing and says nothing.
    statuses_seen_.clear();
    host_.Passwords = {std::nullopt};
    ASSERT_NO_FATAL_FAILURE(Run(vm_->Features().FilesFeature().EncryptedImages().EncryptImage()));
    // The password is given this time, but the one scripted save path went to the first run, so it
    // is the picker that ends the command.
    host_.Passwords = {std::string("x")};
    ASSERT_NO_FATAL_FAILURE(Run(vm_->Features().FilesFeature().EncryptedImages().EncryptImage()));
    EXPECT_TRUE(statuses_seen_.empty());
    host_.DialogHost = false;
    ASSERT_NO_FATAL_FAILURE(Run(vm_->Features().FilesFeature().EncryptedImages().EncryptImage()));
    EXPECT_EQ(vm_->StatusMessage(), "Encryption needs a dialog host in this environment.");
}

TEST_F(EncryptedImagesTest, AWrongPasswordIsReportedAndAskedAgainUntilItFits) {
    const std::string path = PathOf("photo.zamo-enc");
    const std::vector<uint8_t> rgba = {1, 2, 3, 255, 4, 5, 6, 255};
    AtomicWriteFile(path, ImageEncryption::EncryptImage(rgba, 2, 1, "right", 1000));
    // Taken before any attempt, so a failed open that leaves a tab behind shows up as a higher
    // count.
    const size_t tabs = vm_->Tabs().OpenDocuments().size();

    // One wrong answer, then a cancel. The second prompt proves the question is repeated, and
    // cancelling it leaves the failure on the status line.
    host_.Passwords = {std::string("wrong"), std::nullopt};
    ASSERT_NO_FATAL_FAILURE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(path)));
    EXPECT_EQ(host_.PasswordModes.size(), 2u);
    EXPECT_EQ(vm_->StatusMessage(), "Decryption failed: Failed to decrypt image: invalid password or corrupted data.");
    EXPECT_EQ(host_.Messages, std::vector<std::string>{
                                  "Decryption Failed: The password you entered is incorrect, or the encrypted file is "
                                  "corrupted.\n\nPlease check your password and try again."});
    EXPECT_EQ(vm_->Tabs().OpenDocuments().size(), tabs);
    EXPECT_TRUE(recent_->Entries().empty());
    // The notice is in the user's language, as the status line is.
    language_.Show("de");
    // Messages accumulate over the test, and the comparison below is against the whole list.
    host_.Messages.clear();
    host_.Passwords = {std::string("wrong"), std::nullopt};
    ASSERT_NO_FATAL_FAILURE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(path)));
    EXPECT_EQ(host_.Messages, std::vector<std::string>{
                                  "Entschlüsselung fehlgeschlagen: Das eingegebene Passwort ist falsch oder die "
                                  "verschlüsselte Datei ist beschädigt.\n\nBitte prüfen Sie Ihr Passwort und versuchen "
                                  "Sie es erneut."});
    language_.Show("en");

    host_.Passwords = {std::string("wrong"), std::string("right")};
    // Kept in a variable because the result is read after the queue has been pumped.
    const Task<bool> opened = vm_->Features().FilesFeature().OpenDocumentAsync(path);
    ASSERT_NO_FATAL_FAILURE(Run(opened));
    EXPECT_TRUE(opened.Result());
    EXPECT_EQ(vm_->StatusMessage(), "Decrypted photo.zamo-enc");
    const auto tab = vm_->Tabs().FindDocumentForEngine(vm_->ActiveEngine().get());
    ASSERT_NE(tab, nullptr);
    // Both pixels are opaque, so compositing leaves their bytes as they were encrypted and the two
    // buffers can be compared directly.
    EXPECT_EQ(MutableEngine(tab->Engine()).Rendering().GetCompositePixels(), rgba);
    // No path: a save never writes plain pixels over the encrypted file.
    EXPECT_FALSE(tab->FilePath().has_value());
    EXPECT_EQ(tab->TabTitle(), "photo");
    EXPECT_TRUE(vm_->Features().FilesFeature().EncryptedImages().HoldsDecryptedContent(tab->Engine().get()));
    EXPECT_EQ(recent_->Entries().front(), path);

    // Edited, it is still never captured as a recovery draft.
    MutableEngine(tab->Engine()).MutableDocument().Modified = true;
    ASSERT_TRUE(tab->IsDirty());
    // Starts from no stored draft, so a pending one found below could only come from the tick that
    // follows.
    vm_->Features().FilesFeature().Recovery().RecoveryService().ClearRecovery();
    vm_->Features().FilesFeature().Recovery().RecoveryService().OnTimerTick();
    // The capture may still be running after the tick returns. Asking for a draft before it ends
    // would find none whatever the service did.
    ui_.RunUntil([&] { return !vm_->Features().FilesFeature().Recovery().RecoveryService().IsCaptureRunning(); });
    std::optional<RecoveryDraftMetadata> draft;
    EXPECT_FALSE(vm_->Features().FilesFeature().Recovery().RecoveryService().HasPendingRecovery(draft));
    // Nor is a duplicate of it, edited in its own tab.
    vm_->Features().ImageFeature().DuplicateDocumentCommand().Execute({});
    const auto copy = vm_->Tabs().FindDocumentForEngine(vm_->ActiveEngine().get());
    ASSERT_NE(copy, nullptr);
    // The copy has an engine of its own, so a mark held for the first engine does not cover it by
    // itself.
    ASSERT_NE(copy->Engine(), tab->Engine());
    MutableEngine(copy->Engine()).MutableDocument().Modified = true;
    ASSERT_TRUE(copy->IsDirty());
    vm_->Features().FilesFeature().Recovery().RecoveryService().OnTimerTick();
    ui_.RunUntil([&] { return !vm_->Features().FilesFeature().Recovery().RecoveryService().IsCaptureRunning(); });
    EXPECT_FALSE(vm_->Features().FilesFeature().Recovery().RecoveryService().HasPendingRecovery(draft));
    // Goes through every status the test produced, the failed attempts included: no message may
    // repeat a password that was typed.
    for (const std::string& status : statuses_seen_) {
        EXPECT_EQ(status.find("right"), std::string::npos) << status;
        EXPECT_EQ(status.find("wrong"), std::string::npos) << status;
    }
}

TEST_F(EncryptedImagesTest, WithoutADialogHostEncryptedFilesAreRefused) {
    host_.DialogHost = false;
    // The file is never created. Getting this message, not a read error, shows that the name alone
    // decides the refusal.
    ASSERT_NO_FATAL_FAILURE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(PathOf("a.durv-enc"))));
    EXPECT_EQ(vm_->StatusMessage(), "Encrypted files need a dialog host in this environment");
    ASSERT_NO_FATAL_FAILURE(Run(vm_->Features().FilesFeature().EncryptedImages().DecryptImage()));
    EXPECT_EQ(vm_->StatusMessage(), "Decryption needs a dialog host in this environment.");
    ASSERT_TRUE(vm_->DroppedFileOpener);
    vm_->DroppedFileOpener(PathOf("b.zamo-enc"));
    // The opener gives the test no task to wait for, so the queued work is run before the status
    // is read.
    ui_.RunPending();
    EXPECT_EQ(vm_->StatusMessage(), "Cannot open encrypted file without a dialog host: b.zamo-enc");
}

TEST_F(EncryptedImagesTest, TheViewerCommandOpensAtASavedFileAndClosesOnTheSecondRun) {
    auto tab = OpenPainted();
    vm_->Features().FilesFeature().OpenViewer();
    ASSERT_TRUE(host_.ViewerPath);
    EXPECT_EQ(*host_.ViewerPath, "");  // an unsaved document has no file to show
    vm_->Features().FilesFeature().OpenViewer();
    EXPECT_FALSE(host_.ViewerPath);

    const std::string path = PathOf("shown.png");
    tab->SetFilePath(path);
    vm_->Features().FilesFeature().OpenViewer();
    // A closed viewer would read as a question mark here, so this also proves that the viewer is
    // open.
    EXPECT_EQ(host_.ViewerPath.value_or("?"), "");  // not on disk yet
    // Closes the viewer again; the command toggles, and without this run the one after the write
    // would close it instead of opening it.
    vm_->Features().FilesFeature().OpenViewer();
    // Three bytes are no PNG, yet the path is handed over: the command looks for a file, not for a
    // readable image.
    AtomicWriteFile(path, std::vector<uint8_t>{1, 2, 3});
    vm_->Features().FilesFeature().OpenViewer();
    EXPECT_EQ(host_.ViewerPath.value_or("?"), path);

    host_.DialogHost = false;
    vm_->Features().FilesFeature().OpenViewer();
    EXPECT_EQ(vm_->StatusMessage(), "Image Viewer needs a dialog host in this environment.");
}

}  // namespace
}  // namespace zamo
