/*
 * Drives the batch edit and rename dialog model without a window, mostly on real image files, and
 * checks its status texts, notices, written files and events. A run begins with
 * StartBatchEditAsync or StartBatchRenameAsync; the test then pumps the dispatcher with RunUntil,
 * usually until IsBusy clears, before it reads results. Notices go to a callback that records them
 * as "title|message" and can hold one open, which lets a test look at the state in between. Counts
 * and status texts stay in English inside the model, so the language tests translate them before
 * comparing, while failure reasons already arrive in the selected language.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "ViewerTestFolder.h"
#include "io/ImageCodecs.h"
#include "shell/documents/BatchFailureLine.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/viewer/BatchDialogViewModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so the notices, the counter and the hold flag
// start fresh. The callbacks capture this fixture, so a model may only run while it is alive.
class BatchDialog : public ::testing::Test {
protected:
    std::shared_ptr<BatchDialogViewModel> Make(std::vector<std::string> files, std::string workingDirectory = {}) {
        // This lambda is a coroutine, and its captures live in the closure rather than in the
        // coroutine frame. The closure therefore has to outlive a notice that is still waiting.
        auto vm = std::make_shared<BatchDialogViewModel>(ui, std::move(files), std::move(workingDirectory),
                                                         [this](std::string title, std::string message) -> Task<> {
                                                             // Recorded before the wait, so a held notice can
                                                             // already be seen in the list.
                                                             notices.push_back(title + "|" + message);
                                                             if (holdNotices) co_await open.GetTask();
                                                         });
        vm->BatchCompleted.Subscribe([this] { ++completed; });
        return vm;
    }
    // Names count from 1 while the loop counts from 0: Images(3) gives IMG_0001.png to
    // IMG_0003.png. A second call with the same stem would reuse those names, so tests that need
    // two sets pass different stems.
    std::vector<std::string> Images(int count, const std::string& stem = "IMG_") {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%04d.png", stem.c_str(), i + 1);
            files.push_back(folder.Image(name, 4, 4, uint8_t(i)));
        }
        return files;
    }

    ManualUiDispatcher ui;
    ViewerTestFolder folder;
    std::vector<std::string> notices;
    // Set before a run to keep its notice open until the test completes the task source below.
    bool holdNotices = false;
    TaskSource<bool> open;
    // Counts BatchCompleted over all models made in one test, not per model.
    int completed = 0;
};

// Uses TEST and its own suite name because the conversions are static and need no fixture, and
// GoogleTest doesn't allow TEST and TEST_F in one suite.
TEST(BatchDialogInputs, ClearedBoxesAndFractionsReachTheConfig) {
    BatchEditInputs cleared;
    // A cleared box gives nullopt, which falls back to a default for that field: 1920 by 1080,
    // gamma 1.0 and quality 92, but 0 for the adjustments.
    cleared.ResizeWidth = cleared.ResizeHeight = cleared.Gamma = cleared.JpegQuality = std::nullopt;
    cleared.Brightness = cleared.Contrast = cleared.Saturation = cleared.Temperature = std::nullopt;
    auto c = BatchDialogViewModel::ToConfig(cleared);
    EXPECT_EQ(c.ResizeWidth, 1920u);
    EXPECT_EQ(c.ResizeHeight, 1080u);
    EXPECT_EQ(c.Gamma, 1.0);
    EXPECT_EQ(c.JpegQuality, 92);
    EXPECT_EQ(c.Brightness, 0);
    EXPECT_EQ(c.Temperature, 0);

    BatchEditInputs typed;
    // Whole-number settings are cut toward zero, not rounded: 12.9 becomes 12, 640.6 becomes 640,
    // and -2.7 becomes -2 where rounding down would give -3. Gamma keeps its fraction.
    typed.Brightness = 12.9;
    typed.Contrast = -2.7;
    typed.Gamma = 2.5;
    typed.ResizeWidth = 640.6;
    typed.RotateFlip = 5;
    typed.CropMode = 4;
    typed.OutputFormat = 11;
    // Turning resizing off doesn't clear the width: 640 still reaches the config, so the flag has
    // to be read along with it.
    typed.EnableResize = false;
    typed.BackupOriginals = false;
    c = BatchDialogViewModel::ToConfig(typed);
    EXPECT_EQ(c.Brightness, 12);
    EXPECT_EQ(c.Contrast, -2);
    EXPECT_EQ(c.Gamma, 2.5);
    EXPECT_EQ(c.ResizeWidth, 640u);
    EXPECT_EQ(c.RotateFlip, 5);
    EXPECT_EQ(c.CropMode, 4);
    EXPECT_EQ(c.OutputFormat, 11);
    EXPECT_FALSE(c.BackupOriginals);

    RenameInputs rename;
    // With both boxes cleared, numbering starts at 1 with three digits, so the first file would
    // get 001.
    rename.NumberingStart = rename.NumberingDigits = std::nullopt;
    const auto p = BatchDialogViewModel::ToPattern(rename);
    EXPECT_EQ(p.NumberingStart, 1);
    EXPECT_EQ(p.NumberingDigits, 3);
    EXPECT_TRUE(p.Numbering);
}

// Refusals need no pumping: the notices are there as soon as the start calls return, the model
// isn't busy, and BatchCompleted isn't raised.
TEST_F(BatchDialog, RefusesToStartWithoutFilesOrFolder) {
    auto none = Make({}, "");
    none->StartBatchEditAsync({});
    none->StartBatchRenameAsync({}, true);
    auto spaces = Make({folder.File("a.png")});
    // A directory of spaces counts as missing, but the text stays as typed instead of being
    // replaced by a default.
    spaces->SetOutputDirectory("   ");
    spaces->StartBatchEditAsync({});
    EXPECT_EQ(notices,
              (std::vector<std::string>{"Notice|No files selected to process.", "Notice|No files selected to rename.",
                                        "Notice|Please select an output directory."}));
    EXPECT_FALSE(spaces->IsBusy());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(spaces->OutputDirectory(), "   ");
    // With no working directory given, the output directory starts as the folder that holds the
    // image.
    EXPECT_EQ(Make({folder.File("a.png")})->OutputDirectory(), folder.Path().string());
}

TEST_F(BatchDialog, FileListShowsFifteenNames) {
    std::vector<std::string> files;
    // Sixteen is one more than the list shows: f0 to f14 are named, and f15 is covered by "... and
    // 1 more".
    for (int i = 0; i < 16; ++i) files.push_back("/x/f" + std::to_string(i) + ".png");
    auto vm = Make(files, "/x");
    EXPECT_EQ(vm->FilesCountText(), "16 files selected for batch processing.");
    vm->ShowFileListAsync();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].substr(0, notices[0].find('\n')), "Selected Files|f0.png");
    // Steps back seven characters from the last line break, the length of "f14.png", to compare
    // the final name and the closing line together.
    EXPECT_EQ(notices[0].substr(notices[0].rfind('\n') - 7), "f14.png\n... and 1 more");
    // The model's own text keeps the plural even for one file; the singular appears only once the
    // text is translated.
    EXPECT_EQ(Make({"/x/a.png"}, "/x")->FilesCountText(), "1 files selected for batch processing.");
}

TEST_F(BatchDialog, PreviewShowsTheNamesTheRenameUses) {
    auto pattern = [](const char* prefix, const char* find, const char* replace, bool numbering, int32_t caseMode) {
        RenameInputs r;
        r.Prefix = prefix, r.Find = find, r.Replace = replace, r.Numbering = numbering, r.CaseMode = caseMode;
        return r;
    };
    // The search ignores case and replaces each match, so "img" turns IMG_IMG into pic_pic. It
    // sees only the stem: looking for "jpg" leaves photo.jpg alone, and .JPG keeps its capitals.
    // For IMG_1234.JPG, removing "img_" leaves 1234, the prefix gives trip_1234, and the number
    // makes it trip_1234_001.JPG.
    const struct {
        const char* file;
        RenameInputs inputs;
        int index;
        const char* expected;
    } cases[] = {
        {"/p/a.png", RenameInputs{}, 2, "a_003.png"},
        {"/p/IMG_1234.JPG", pattern("trip_", "img_", "", true, 1), 0, "trip_1234_001.JPG"},
        {"/p/IMG_IMG.png", pattern("", "img", "pic", false, 0), 0, "pic_pic.png"},
        {"/p/MY holiday.png", pattern("", "", "", false, 3), 0, "My Holiday.png"},
        {"/p/photo.jpg", pattern("", "jpg", "x", false, 0), 0, "photo.jpg"},
        {"/p/b.png", pattern("a/", "", "", true, 0), 0, "a/b_001.png"},
    };
    for (const auto& c : cases) {
        // Repeats the file so that a row exists at the wanted index. The number is the start plus
        // that index, so index 2 with the default start of 1 gives 003.
        std::vector<std::string> files(size_t(c.index) + 1, c.file);
        auto rows = Make(files, "/p")->Preview(c.inputs);
        EXPECT_EQ(rows[size_t(c.index)].NewName, c.expected) << c.file;
        EXPECT_EQ(rows[0].OldName, fs::path(c.file).filename().string());
    }
    // A typed 0 is kept as the start, unlike a cleared box, which means 1. The digit count is a
    // minimum width, so with one digit the eleventh row still reads n_10 in full.
    RenameInputs fromZero;
    fromZero.NumberingStart = 0;
    fromZero.NumberingDigits = 1;
    auto rows = Make(std::vector<std::string>(11, "/p/n.png"), "/p")->Preview(fromZero);
    EXPECT_EQ(rows[0].NewName, "n_0.png");
    EXPECT_EQ(rows[10].NewName, "n_10.png");
}

// Default inputs ask for no change, so the source bytes stay the same and no backup folder
// appears, yet each file still counts as a success.
TEST_F(BatchDialog, DefaultRunTouchesNothingAndReportsEverySuccess) {
    auto files = Images(3);
    const auto before = folder.Read("IMG_0001.png");
    auto vm = Make(files);
    vm->StartBatchEditAsync({});
    // Asserted because a run that hasn't ended would make the texts and counts below meaningless.
    ASSERT_TRUE(ui.RunUntil([&] { return !vm->IsBusy(); }));
    EXPECT_EQ(vm->EditStatusText(), "Success: All 3 files processed.");
    EXPECT_EQ(notices, (std::vector<std::string>{"Batch Complete|Successfully processed 3 images."}));
    EXPECT_EQ(folder.Read("IMG_0001.png"), before);
    EXPECT_FALSE(fs::exists(folder.Path() / "_backup"));
    EXPECT_EQ(completed, 1);
}

TEST_F(BatchDialog, FailuresAreCountedAndFiveAreShownAfterTheRun) {
    auto files = Images(13);
    // Three bytes can't be a PNG, whose signature alone takes eight. The bad files follow the good
    // ones, so the third progress text names a good image.
    for (int i = 0; i < 7; ++i) files.push_back(folder.Bytes("bad" + std::to_string(i) + ".png", {1, 2, 3}));
    auto vm = Make(files);
    std::vector<std::string> progress;
    // Copies the text at each change, since the property holds only the latest one. Subscribing
    // before the start is what makes progress[2] the third file.
    vm->PropertyChanged.Subscribe([&](std::string_view name) {
        if (name == "EditStatusText") progress.push_back(vm->EditStatusText());
    });
    BatchEditInputs png;
    png.OutputFormat = 1;
    png.Grayscale = true;
    // The spaces around the path are dropped before use; the file looked for in "out" at the end
    // depends on it.
    vm->SetOutputDirectory(" " + (folder.Path() / "out").string() + " ");
    holdNotices = true;
    vm->StartBatchEditAsync(png);
    EXPECT_TRUE(vm->IsBusy());
    // Waits for the notice and not for IsBusy, which stays true while the notice is held and would
    // never end the wait.
    ASSERT_TRUE(ui.RunUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(progress[2], "Processing (3/20): IMG_0003.png...");
    EXPECT_EQ(vm->EditStatusText(), "Finished with 7 error(s).");
    EXPECT_EQ(vm->EditProgress(), 100.0);
    const std::string& notice = notices[0];
    // A rfind that starts at 0 is a prefix test. The decoder's reason after the file name is left
    // unchecked.
    EXPECT_EQ(notice.rfind("Batch Finished With Errors|13 succeeded, 7 failed:\n\nbad0.png: ", 0), 0u) << notice;
    // Six breaks mean five failures: two form the blank line after the heading and four separate
    // the lines. The remaining two failures appear only in the count.
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 6);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(vm->IsBusy());
    // Closing the notice resumes the run at once, without pumping, and only then is BatchCompleted
    // raised and the busy state cleared.
    open.SetResult(true);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(vm->IsBusy());
    EXPECT_TRUE(fs::exists(folder.Path() / "out" / "IMG_0013.png"));
}

// An in-place edit over an image the user made read-only leaves it as it is,
// goes on with the others, and the notice names it in the user's language.
TEST_F(BatchDialog, AReadOnlyImageFailsInTheUsersLanguageAndTheRestGoOn) {
    auto files = Images(2);
    // Leaves only the owner's read permission, so replacing this image in place has to fail while
    // the second one can still be edited.
    fs::permissions(files[0], fs::perms::owner_read);
    const auto before = folder.Read("IMG_0001.png");
    auto vm = Make(files);
    BatchEditInputs turn;
    turn.RotateFlip = 3;
    std::string shown;
    bool done = false;
    {
        const test::ScopedLanguage language("de");
        vm->StartBatchEditAsync(turn);
        done = ui.RunUntil([&] { return !vm->IsBusy(); });
        shown = notices.empty() ? std::string() : I18n::Text(notices[0].substr(notices[0].find('|') + 1));
    }
    ASSERT_TRUE(done);
    ASSERT_EQ(notices.size(), 1u);
    const std::string line = "IMG_0001.png: " + files[0] + " ist schreibgeschützt und wurde nicht ersetzt";
    // The raw notice mixes an English heading with a German reason; translating the message turns
    // the counts German and leaves the reason as it is.
    EXPECT_EQ(notices[0], "Batch Finished With Errors|1 succeeded, 1 failed:\n\n" + line);
    EXPECT_EQ(shown, "1 erfolgreich, 1 fehlgeschlagen:\n\n" + line);
    EXPECT_EQ(folder.Read("IMG_0001.png"), before);
    // A backup exists only for the image that was replaced, and it differs from the edited file,
    // which shows that it holds the earlier content.
    EXPECT_FALSE(fs::exists(folder.Path() / "_backup" / "IMG_0001.png"));
    EXPECT_TRUE(fs::exists(folder.Path() / "_backup" / "IMG_0002.png"));
    EXPECT_NE(folder.Read("IMG_0002.png"), folder.Read("_backup/IMG_0002.png"));
}

// Every reason a batch gives for a file it could not do reads in the user's
// language, as the read-only one does; these were left in English.
TEST_F(BatchDialog, FailureReasonsReadInTheUsersLanguage) {
    auto files = Images(2);
    const fs::path out = folder.Path() / "out";
    fs::create_directories(out);
    // These two files occupy the names that the first image would get from a conversion into "out"
    // and from a rename with the prefix "x_".
    const std::string taken = folder.Image("out/IMG_0001.png", 4, 4);
    folder.Image("x_IMG_0001.png", 4, 4);
    const std::string gone = (folder.Path() / "gone.png").string();
    // A picture whose file ended early, and how far it arrived.
    std::vector<uint8_t> noise(64 * 64 * 4);
    // A fixed seed makes the same picture on each run. Noise hardly compresses, so half of the
    // encoded file still holds some rows but not all 64.
    std::mt19937 random(7);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> png = ImageCodecs::EncodePng(noise, 64, 64);
    png.resize(png.size() / 2);
    const std::string cut = folder.Bytes("cut.png", png);
    // The row count is taken from the decoder because it depends on how the data was compressed.
    // Loading a cut file succeeds and reports the count, whereas the batch treats the same file as
    // a failure.
    const std::optional<int32_t> rows = ImageCodecs::LoadRgbaFromPath(cut).RowsDecoded;
    ASSERT_TRUE(rows);
    struct Case {
        const char* Name;
        std::vector<std::string> Files;
        std::function<void(BatchDialogViewModel&)> Run;
        std::string Line;
    };
    const auto edit = [&](int32_t format) {
        // The format is captured by value because the parameter is gone once edit returns; the
        // output path outlives the cases and can be held by reference.
        return [&, format](BatchDialogViewModel& vm) {
            BatchEditInputs inputs;
            inputs.OutputFormat = format;
            vm.SetOutputDirectory(out.string());
            vm.StartBatchEditAsync(inputs);
        };
    };
    const auto rename = [](std::string prefix) {
        return [prefix](BatchDialogViewModel& vm) {
            RenameInputs inputs;
            inputs.Prefix = prefix;
            inputs.Numbering = false;
            vm.StartBatchRenameAsync(inputs, false);
        };
    };
    // Each case is meant to fail and leave its source in place, which is why the same two images
    // can serve several cases.
    const std::vector<Case> cases{
        {"an output already there", {files[0]}, edit(1), "IMG_0001.png: Die Ausgabedatei existiert bereits: " + taken},
        {"an image gone", {gone}, edit(1), "gone.png: Datei nicht gefunden."},
        {"an image that ended early",
         {cut},
         edit(1),
         "cut.png: Die Datei endet vorzeitig: " + std::to_string(*rows) +
             " von 64 Zeilen wurden vollständig dekodiert; der Rest ist transparent oder unvollständig."},
        {"no password",
         {files[1]},
         edit(11),
         "IMG_0002.png: Für die verschlüsselte ZAMO-Ausgabe ist ein Verschlüsselungspasswort erforderlich."},
        {"a new name taken",
         {files[0]},
         rename("x_"),
         "IMG_0001.png: Der Zieldateiname 'x_IMG_0001.png' existiert bereits."},
        {"a renamed image gone", {gone}, rename("x_"), "gone.png: Die Datei existiert nicht."},
        {"a name with a folder",
         {files[1]},
         rename("a/"),
         "IMG_0002.png: Umbenennungsmuster müssen einen Dateinamen ohne Ordnertrennzeichen ergeben."},
    };
    const test::ScopedLanguage language("de");
    for (const Case& c : cases) {
        // Cleared so that the size check below counts this case's notice alone.
        notices.clear();
        auto vm = Make(c.Files);
        c.Run(*vm);
        ASSERT_TRUE(ui.RunUntil([&] { return !vm->IsBusy(); })) << c.Name;
        ASSERT_EQ(notices.size(), 1u) << c.Name;
        // With a single failure, everything after the last blank line is that file's line.
        EXPECT_EQ(notices[0].substr(notices[0].rfind("\n\n") + 2), c.Line) << c.Name;
    }
}

// Counts read in the number's form of each language, as the dialog shows
// them (translated from the English the model keeps), and so do the reasons
// a batch refuses a file or a folder for.
TEST_F(BatchDialog, CountsAndRefusalsReadInEveryLanguage) {
    // Different stems keep the two sets from writing the same files. One image exercises the
    // singular and sixteen the plural, and sixteen also exceeds the fifteen listed names. No batch
    // is started here.
    auto one = Make(Images(1, "a"));
    auto sixteen = Make(Images(16, "b"));
    struct Row {
        const char* Language;
        std::vector<std::string> Texts;
    };
    // The texts in a row are compared by position with the shown vector in the loop, so a text
    // added there needs an entry at the same place in each language.
    const std::vector<Row> rows{
        {"en",
         {"1 file selected for batch processing.", "16 files selected for batch processing.",
          "Cancelled after 0 of 1 file.", "Cancelled after 1 of 5 files.", "Cancelled after 1 of 1 file; 1 failed.",
          "... and 1 more", "x.jpg: Output would replace another selected file: /p/x.png",
          "The output folder is read-only: /p"}},
        {"de",
         {"1 Datei für die Stapelverarbeitung ausgewählt.", "16 Dateien für die Stapelverarbeitung ausgewählt.",
          "Abgebrochen nach 0 von 1 Datei.", "Abgebrochen nach 1 von 5 Dateien.",
          "Abgebrochen nach 1 von 1 Datei; 1 fehlgeschlagen.", "... und 1 weitere",
          "x.jpg: Die Ausgabe würde eine andere ausgewählte Datei ersetzen: /p/x.png",
          "Der Ausgabeordner ist schreibgeschützt: /p"}},
        {"fr",
         {"1 fichier sélectionné pour le traitement par lots.", "16 fichiers sélectionnés pour le traitement par lots.",
          "Annulé après 0 sur 1 fichier.", "Annulé après 1 sur 5 fichiers.",
          "Annulé après 1 sur 1 fichier ; 1 en échec.", "... et 1 de plus",
          "x.jpg: La sortie remplacerait un autre fichier sélectionné : /p/x.png",
          "Le dossier de sortie est en lecture seule : /p"}},
        {"es",
         {"1 archivo seleccionado para el procesamiento por lotes.",
          "16 archivos seleccionados para el procesamiento por lotes.", "Cancelado tras 0 de 1 archivo.",
          "Cancelado tras 1 de 5 archivos.", "Cancelado tras 1 de 1 archivo; 1 con errores.", "... y 1 más",
          "x.jpg: La salida reemplazaría otro archivo seleccionado: /p/x.png",
          "La carpeta de salida es de solo lectura: /p"}},
        {"it",
         {"1 file selezionato per l'elaborazione batch.", "16 file selezionati per l'elaborazione batch.",
          "Annullato dopo 0 file su 1.", "Annullato dopo 1 file su 5.", "Annullato dopo 1 file su 1; 1 non riusciti.",
          "... e 1 altro", "x.jpg: L'output sostituirebbe un altro file selezionato: /p/x.png",
          "La cartella di output è di sola lettura: /p"}},
        {"tr",
         {"Toplu işlem için 1 dosya seçildi.", "Toplu işlem için 16 dosya seçildi.",
          "1 dosyadan 0 tanesi işlendikten sonra iptal edildi.", "5 dosyadan 1 tanesi işlendikten sonra iptal edildi.",
          "1 dosyanın 1 tanesinden sonra iptal edildi; 1 tanesi başarısız oldu.", "... ve 1 tane daha",
          "x.jpg: Çıktı seçili başka bir dosyanın yerine geçerdi: /p/x.png", "Çıktı klasörü salt okunur: /p"}},
    };
    for (const Row& row : rows) {
        const test::ScopedLanguage language(row.Language);
        I18nService& texts = I18nService::Instance();
        // Read after the language is set and not translated again, because this list already comes
        // out in the current language, unlike the count text.
        const std::string list = sixteen->FileListText();
        // English goes through the translation too, which is what turns "1 files" into "1 file".
        // In the cancelled texts the noun follows the total, not the number done: "1 of 5 files"
        // but "0 of 1 file".
        const std::vector<std::string> shown{
            texts.Translate(one->FilesCountText()),
            texts.Translate(sixteen->FilesCountText()),
            texts.Translate(I18n::English("Viewer.CancelledAfter", 0, 1)),
            texts.Translate(I18n::English("Viewer.CancelledAfter", 1, 5)),
            texts.Translate(I18n::English("Viewer.CancelledAfterWithFailures", 1, 1, 1)),
            list.substr(list.rfind('\n') + 1),
            LocalizedBatchFailureLine("x.jpg: Output would replace another selected file: /p/x.png"),
            texts.Translate("The output folder is read-only: /p"),
        };
        EXPECT_EQ(shown, row.Texts) << row.Language;
    }
}

// A folder typed by name is the viewer's subfolder: the program's own
// working folder is nowhere the user would look for the results.
TEST_F(BatchDialog, ARelativeOutputFolderLiesBesideTheImages) {
    auto files = Images(2);
    auto vm = Make(files, folder.Path().string());
    // Includes the test folder's own name, so the check in the current directory isn't misled by
    // an unrelated folder called "converted".
    const std::string name = "converted-" + folder.Path().filename().string();
    BatchEditInputs png;
    png.OutputFormat = 1;
    vm->SetOutputDirectory(" " + name + " ");
    vm->StartBatchEditAsync(png);
    ASSERT_TRUE(ui.RunUntil([&] { return !vm->IsBusy(); }));
    EXPECT_EQ(vm->EditStatusText(), "Success: All 2 files processed.");
    EXPECT_TRUE(fs::exists(folder.Path() / name / "IMG_0001.png"));
    EXPECT_TRUE(fs::exists(folder.Path() / name / "IMG_0002.png"));
    // After the run the property holds the full path under the working directory instead of the
    // typed name.
    EXPECT_EQ(vm->OutputDirectory(), (folder.Path() / name).string());
    // With an error code these calls report failure without throwing. The removal clears the
    // folder from the current directory if the expectation above failed.
    std::error_code ignored;
    EXPECT_FALSE(fs::exists(fs::current_path() / name, ignored));
    fs::remove_all(fs::current_path() / name, ignored);
}

TEST_F(BatchDialog, CancelledConversionLeavesOnlyWholeFiles) {
    auto files = Images(50);
    auto vm = Make(files);
    BatchEditInputs jpeg;
    jpeg.OutputFormat = 2;
    vm->SetOutputDirectory((folder.Path() / "out").string());
    vm->PropertyChanged.Subscribe([&](std::string_view name) {
        // Cancels from inside the progress event. Ten percent of 50 files is five, hence the lower
        // bound on the written files; the rest must remain undone for the test to mean anything.
        if (name == "EditProgress" && vm->EditProgress() >= 10.0) vm->Cancel();
    });
    vm->StartBatchEditAsync(jpeg);
    ASSERT_TRUE(ui.RunUntil([&] { return !vm->IsBusy(); }));
    size_t written = 0;
    for (const auto& file : files) {
        const fs::path out = folder.Path() / "out" / (fs::path(file).stem().string() + ".jpg");
        // A file the run didn't reach has no output; each one that exists must decode at its full
        // width.
        if (!fs::exists(out)) continue;
        ++written;
        EXPECT_EQ(ImageCodecs::LoadRgbaFromPath(out).Width, 4);
    }
    EXPECT_GE(written, 5u);
    EXPECT_LT(written, 50u);
    // The reported count has to match the files found on disk, so no conversion is counted without
    // its result.
    EXPECT_EQ(vm->EditStatusText(), "Cancelled after " + std::to_string(written) + " of 50 file(s).");
    // Stopping without failures shows no notice, but BatchCompleted is still raised.
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(vm->IsCancelling());
    // An unfinished temporary file with another extension would show up here.
    for (const auto& entry : fs::directory_iterator(folder.Path() / "out"))
        EXPECT_EQ(entry.path().extension(), ".jpg") << entry.path();
}

// A stopped run whose first files failed says so: they are as unwritten as
// the files after the stop.
TEST_F(BatchDialog, ACancelledRunStillReportsItsFailures) {
    std::vector<std::string> files;
    // The broken files come first so that they fail before the stop. Of 43 files, four are 9.3
    // percent and five are 11.6, so the three failures lie before the ten percent mark.
    for (int i = 0; i < 3; ++i) files.push_back(folder.Bytes("bad" + std::to_string(i) + ".png", {1, 2, 3}));
    for (const std::string& file : Images(40)) files.push_back(file);
    auto vm = Make(files);
    BatchEditInputs png;
    png.OutputFormat = 1;
    vm->SetOutputDirectory((folder.Path() / "out").string());
    vm->PropertyChanged.Subscribe([&](std::string_view name) {
        if (name == "EditProgress" && vm->EditProgress() >= 10.0) vm->Cancel();
    });
    vm->StartBatchEditAsync(png);
    ASSERT_TRUE(ui.RunUntil([&] { return !vm->IsBusy(); }));
    size_t written = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path() / "out")) written += entry.is_regular_file();
    ASSERT_LT(written, 40u);
    // The number after "Cancelled after" includes failures: with 2 files written it would read 5
    // of 43, while the notice counts successes and failures apart.
    EXPECT_EQ(vm->EditStatusText(), "Cancelled after " + std::to_string(written + 3) + " of 43 file(s); 3 failed.");
    ASSERT_EQ(notices.size(), 1u);
    const std::string head =
        "Batch Stopped With Errors|" + std::to_string(written) + " succeeded, 3 failed:\n\nbad0.png: ";
    EXPECT_EQ(notices[0].rfind(head, 0), 0u) << notices[0];
    EXPECT_EQ(completed, 1);
}

TEST_F(BatchDialog, RenameRunsReportAndCloseOnlyOnFullSuccess) {
    auto files = Images(2, "a");
    auto vm = Make(files);
    int closes = 0;
    vm->RequestClose.Subscribe([&] { ++closes; });
    RenameInputs slash;
    // The preview shows such a name as it would be built, but the run refuses it for each file,
    // renames nothing and leaves the dialog open.
    slash.Prefix = "a/";
    vm->StartBatchRenameAsync(slash, true);
    ASSERT_TRUE(ui.RunUntil([&] { return !vm->IsBusy(); }));
    EXPECT_EQ(vm->RenameStatusText(), "Renamed 0 files, 2 failed.");
    EXPECT_EQ(notices.back(),
              "Rename Errors|0 renamed, 2 failed:\n\na0001.png: Rename patterns must produce a filename without "
              "directory separators.\na0002.png: Rename patterns must produce a filename without directory "
              "separators.");
    EXPECT_EQ(closes, 0);

    // Reuses the model after the failed run. The images still have their old names, so the new
    // pattern finds them.
    RenameInputs same;
    same.Numbering = false;
    same.Find = "a000";
    same.Replace = "x";
    same.Suffix = "_1";  // a0001 -> x1_1, a0002 -> x2_1
    vm->StartBatchRenameAsync(same, true);
    ASSERT_TRUE(ui.RunUntil([&] { return !vm->IsBusy(); }));
    EXPECT_EQ(vm->RenameStatusText(), "Successfully renamed 2 files.");
    // Takes the last notice because the first run's is still in the list.
    EXPECT_EQ(notices.back(), "Rename Complete|Successfully renamed 2 files.");
    EXPECT_TRUE(fs::exists(folder.Path() / "x1_1.png"));
    EXPECT_TRUE(fs::exists(folder.Path() / "_backup" / "a0001.png"));
    // The two events differ: BatchCompleted came after both runs, the failed one included, while
    // RequestClose came only after the run in which each file was renamed.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(completed, 2);
}

}  // namespace
}  // namespace zamo
