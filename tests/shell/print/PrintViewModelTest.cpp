#include "shell/print/PrintViewModel.h"

#include <deque>
#include <functional>

#include <gtest/gtest.h>

#include "core/Event.h"
#include "core/Files.h"
#include "io/ImageCodecs.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/print/ContactSheetDialogViewModel.h"
#include "shell/print/PrintDialogViewModel.h"
#include "shell/print/PrintHost.h"
#include "shell/print/PrintJob.h"

namespace zamo {
namespace {

// Answers the dialogs from scripts (an empty script cancels) and keeps the
// jobs it was asked to print.
class ScriptedPrintHost final : public IPrintHost {
public:
    std::vector<std::string> Printers;
    std::deque<std::function<bool(PrintDialogViewModel&)>> PrintAnswers;
    std::deque<std::function<bool(ContactSheetDialogViewModel&)>> SheetAnswers;
    std::vector<PrintJob> Jobs;
    const char* Failure = nullptr;

    std::vector<std::string> PrinterNames() const override { return Printers; }
    Task<bool> AskPrint(std::shared_ptr<PrintDialogViewModel> model) override { return Answer(PrintAnswers, *model); }
    Task<bool> AskContactSheet(std::shared_ptr<ContactSheetDialogViewModel> model) override {
        return Answer(SheetAnswers, *model);
    }
    void Print(const PrintJob& job) override {
        if (Failure) throw IoError(Failure);
        Jobs.push_back(job);
    }

private:
    template <typename Model>
    static Task<bool> Answer(std::deque<std::function<bool(Model&)>>& script, Model& model) {
        if (script.empty()) co_return false;
        auto answer = std::move(script.front());
        script.pop_front();
        co_return answer(model);
    }
};

class PrintViewModelTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
        print().SetPrintHost(&printer_);
    }
    PrintViewModel& print() { return vm_->Features().PrintFeature(); }
    void Run(Task<> task) {
        ui_.RunUntil([&] { return task.IsCompleted(); });
        ASSERT_TRUE(task.IsCompleted());
        task.Result();
    }
    void OpenDocument(uint32_t width, uint32_t height) {
        auto service = engines_.OpenEmpty(width, height);
        auto tab = std::make_shared<DocumentViewModel>(service, std::nullopt);
        vm_->Tabs().AddOpenDocument(tab);
        vm_->Tabs().OnActiveDocumentChanged();
    }
    // A flat opaque picture of grey 200 in the format of the name's extension.
    std::string WritePng(const std::string& name, int32_t width, int32_t height) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        const auto path = folder_.Path() / name;
        AtomicWriteFile(
            path, ImageCodecs::EncodeByExtension(rgba, width, height, path.extension().string().substr(1), nullptr));
        return path.string();
    }

    ScriptedPrintHost printer_;
    test::TempFolder folder_;
};

TEST_F(PrintViewModelTest, PrintsTheActiveDocumentAsTheDialogLaysItOut) {
    OpenDocument(300, 150);
    printer_.Printers = {"Office"};
    printer_.PrintAnswers.push_back([](PrintDialogViewModel& m) {
        EXPECT_EQ(m.DocumentWidthPx(), 300);
        EXPECT_EQ(m.Resolution(), 72) << "the document's own";
        EXPECT_EQ(m.Destination.Count(), 2);
        m.SetMargin(1);
        m.SetCaption("Proof");
        return true;
    });
    host_.SavePaths.push_back((folder_.Path() / "out.pdf").string());
    Run(print().OpenPrintDialogCommand().ExecuteAsync({}));
    ASSERT_EQ(printer_.Jobs.size(), 1u);
    const PrintJob& job = printer_.Jobs[0];
    EXPECT_EQ(job.Destination.PdfPath, (folder_.Path() / "out.pdf").string());
    EXPECT_EQ(host_.SaveRequests.at(0).DefaultExtension, "pdf");
    ASSERT_EQ(job.Pages.size(), 1u);
    // 300 × 150 px at the document's 72 ppi is 300 × 150 pt, centred on
    // letter (612 × 792).
    const PrintJobImage& image = job.Pages[0].Images.at(0);
    EXPECT_EQ(image.Target, (PrintRect{156, 321, 300, 150}));
    EXPECT_EQ(image.Source, (PrintRect{0, 0, 300, 150}));
    EXPECT_EQ(image.Image->Width, 300);
    EXPECT_EQ(job.Pages[0].Texts.at(0).Text, "Proof");
    EXPECT_EQ(job.Pages[0].Texts[0].Box.Y, 321 + 150 + 4);
    ASSERT_TRUE(print().LastPrintSettings());
    EXPECT_EQ(vm_->StatusMessage(), "Untitled printed to " + (folder_.Path() / "out.pdf").string());

    // A printer takes the job without a file.
    printer_.PrintAnswers.push_back([](PrintDialogViewModel& m) {
        m.Destination.SelectedIndex = 1;
        return true;
    });
    Run(print().OpenPrintDialogCommand().ExecuteAsync({}));
    ASSERT_EQ(printer_.Jobs.size(), 2u);
    EXPECT_EQ(printer_.Jobs[1].Destination.Printer, "Office");
    EXPECT_EQ(host_.SaveRequests.size(), 1u);
}

TEST_F(PrintViewModelTest, CancelNoDocumentAndBackEndFailures) {
    // Cancelled: nothing kept.
    Run(print().OpenPrintDialogCommand().ExecuteAsync({}));
    EXPECT_FALSE(print().LastPrintSettings());
    // Confirmed without a document: the settings stay for the session.
    printer_.PrintAnswers.push_back([](PrintDialogViewModel& m) {
        EXPECT_EQ(m.DocumentWidthPx(), 3000);
        return true;
    });
    Run(print().OpenPrintDialogCommand().ExecuteAsync({}));
    EXPECT_TRUE(print().LastPrintSettings());
    EXPECT_EQ(vm_->StatusMessage(), "No open document to print; the settings were kept for the session.");
    // A back end that fails says so instead of reporting success.
    OpenDocument(10, 10);
    printer_.Failure = "printer is out of paper";
    printer_.PrintAnswers.push_back([](PrintDialogViewModel&) { return true; });
    host_.SavePaths.push_back((folder_.Path() / "x.pdf").string());
    Run(print().OpenPrintDialogCommand().ExecuteAsync({}));
    EXPECT_EQ(vm_->StatusMessage(), "Print failed: printer is out of paper");
    // No dialog host.
    print().SetPrintHost(nullptr);
    Run(print().OpenPrintDialogCommand().ExecuteAsync({}));
    EXPECT_EQ(vm_->StatusMessage(), "Printing needs a dialog host in this environment.");
    Run(print().OpenContactSheetDialogCommand().ExecuteAsync({}));
    EXPECT_EQ(vm_->StatusMessage(), "Contact Sheet needs a dialog host in this environment");
}

// The next print dialog starts from the page choices the last confirmed one
// was left with; a cancelled dialog changes nothing, and the caption is not
// carried to another print.
TEST_F(PrintViewModelTest, TheNextDialogStartsFromTheLastConfirmedChoices) {
    printer_.Printers = {"Office", "Studio"};
    const auto choose = [](PrintDialogViewModel& m) {
        m.SetSelectedPaperIndex(2);
        m.SetCustomWidthPoints(500);
        m.SetCustomHeightPoints(700);
        m.SetSelectedOrientationIndex(1);
        m.SetSelectedFitModeIndex(2);
        m.SetSelectedUnitIndex(2);
        m.SetMargin(5);
        m.SetScalePercent(50);
        m.SetCaption("Proof");
        m.Destination.SelectedIndex = 2;
    };
    struct Seen {
        int32_t Paper, Orientation, Fit, Unit;
        double Width, Height, Margin, Scale;
        std::string Caption;
        int32_t Destination;
    };
    std::vector<Seen> seen;
    const auto record = [&seen](PrintDialogViewModel& m) {
        seen.push_back({m.SelectedPaperIndex(), m.SelectedOrientationIndex(), m.SelectedFitModeIndex(),
                        m.SelectedUnitIndex(), m.CustomWidthPoints(), m.CustomHeightPoints(), m.Margin(),
                        m.ScalePercent(), m.Caption(), m.Destination.SelectedIndex});
    };
    // Confirmed without a document: the settings are said to be kept.
    printer_.PrintAnswers.push_back([&](PrintDialogViewModel& m) {
        record(m);
        choose(m);
        return true;
    });
    Run(print().OpenPrintDialogCommand().ExecuteAsync({}));
    EXPECT_EQ(vm_->StatusMessage(), "No open document to print; the settings were kept for the session.");
    // Opened again over a document, changed and cancelled.
    OpenDocument(300, 150);
    printer_.PrintAnswers.push_back([&](PrintDialogViewModel& m) {
        record(m);
        m.SetSelectedPaperIndex(0);
        m.SetMargin(0);
        return false;
    });
    Run(print().OpenPrintDialogCommand().ExecuteAsync({}));
    // The printer list changed: the printer chosen is found by its name.
    printer_.Printers = {"Studio"};
    printer_.PrintAnswers.push_back([&](PrintDialogViewModel& m) {
        record(m);
        return true;
    });
    Run(print().OpenPrintDialogCommand().ExecuteAsync({}));

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Paper, 0);
    EXPECT_EQ(seen[0].Margin, 0);
    for (size_t i = 1; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        EXPECT_EQ(s.Paper, 2) << i;
        EXPECT_EQ(s.Orientation, 1) << i;
        EXPECT_EQ(s.Fit, 2) << i;
        EXPECT_EQ(s.Unit, 2) << i;
        EXPECT_EQ(s.Width, 500) << i;
        EXPECT_EQ(s.Height, 700) << i;
        EXPECT_EQ(s.Margin, 5) << i;
        EXPECT_EQ(s.Scale, 50) << i;
        EXPECT_EQ(s.Caption, "") << i;
    }
    EXPECT_EQ(seen[1].Destination, 2);
    EXPECT_EQ(seen[2].Destination, 1);
    // The job is laid out from the choices it started with: the custom
    // sheet, turned.
    ASSERT_EQ(printer_.Jobs.size(), 1u);
    EXPECT_EQ(printer_.Jobs[0].Destination.Printer, "Studio");
    EXPECT_EQ(printer_.Jobs[0].Sheet().Width, 700);
    EXPECT_EQ(printer_.Jobs[0].Sheet().Height, 500);
    EXPECT_TRUE(printer_.Jobs[0].Pages.at(0).Images.at(0).Image);
}

// The file pickers of printing name their purpose in the interface language.
TEST_F(PrintViewModelTest, ThePickersAreTitledInTheInterfaceLanguage) {
    OpenDocument(10, 10);
    printer_.PrintAnswers.push_back([](PrintDialogViewModel&) { return true; });
    printer_.SheetAnswers.push_back([](ContactSheetDialogViewModel&) { return true; });
    host_.OpenPaths.push_back({});
    language_.Show("de");
    Run(print().OpenPrintDialogCommand().ExecuteAsync({}));
    Run(print().OpenContactSheetDialogCommand().ExecuteAsync({}));
    language_.Show("en");
    ASSERT_EQ(host_.SaveRequests.size(), 1u);
    EXPECT_EQ(host_.SaveRequests[0].Title, "Als PDF drucken");
    ASSERT_EQ(host_.OpenRequests.size(), 1u);
    EXPECT_EQ(host_.OpenRequests[0].Title, "Bilder für den Kontaktabzug");
}

// What was printed is said in the interface language, each count in the
// form its number takes, also the unreadable files and where it went.
TEST_F(PrintViewModelTest, TheContactSheetIsReportedInTheInterfaceLanguage) {
    const std::string image = WritePng("one.png", 40, 30);
    const std::string broken = (folder_.Path() / "broken.png").string();
    AtomicWriteFile(broken, std::vector<uint8_t>{1, 2, 3});
    const std::string pdf = (folder_.Path() / "sheet.pdf").string();
    const struct {
        const char* Language;
        std::vector<std::string> Paths;
        std::string Start;
        std::string End;
    } cases[] = {
        {"de",
         {image},
         "Kontaktabzug: Raster 5 \xC3\x97 6, 8 \xC3\x97 10 Zoll, 1 Bild auf 1 Seite gedruckt in " + pdf,
         ""},
        {"fr",
         {image, image, broken},
         "Planche contact : grille 5 \xC3\x97 6, 8 \xC3\x97 10 pouces, 2 images sur 1 page (1 illisible(s), la "
         "premi\xC3\xA8re broken.png",
         ") imprim\xC3\xA9 dans " + pdf},
    };
    for (const auto& c : cases) {
        printer_.SheetAnswers.push_back([](ContactSheetDialogViewModel&) { return true; });
        host_.OpenPaths.push_back(c.Paths);
        host_.SavePaths.push_back(pdf);
        language_.Show(c.Language);
        Run(print().OpenContactSheetDialogCommand().ExecuteAsync({}));
        const std::string status = vm_->StatusMessage();
        language_.Show("en");
        EXPECT_TRUE(status.starts_with(c.Start)) << status;
        EXPECT_TRUE(status.ends_with(c.End)) << status;
    }
}

TEST_F(PrintViewModelTest, ContactSheetPlacesThePickedImagesOnItsPages) {
    std::vector<std::string> paths;
    for (int i = 0; i < 7; ++i) paths.push_back(WritePng("image" + std::to_string(i) + ".png", 2400, 1600));
    // A JPEG is decoded at a fraction of its size; its thumbnail keeps the
    // picture, its shape and the bound below.
    paths[1] = WritePng("image1.jpg", 2400, 1600);
    paths.push_back((folder_.Path() / "broken.png").string());
    AtomicWriteFile(paths.back(), std::vector<uint8_t>{1, 2, 3});
    printer_.SheetAnswers.push_back([](ContactSheetDialogViewModel& m) {
        m.SetColumns(3);
        m.SetRows(2);
        return true;
    });
    host_.OpenPaths.push_back(paths);
    host_.SavePaths.push_back((folder_.Path() / "sheet.pdf").string());
    // The files are read one by one on a worker, with the count so far in
    // the status line.
    std::vector<std::string> progress;
    ScopedSubscription listen(vm_->PropertyChanged, [&](std::string_view name) {
        if (name == "StatusMessage" && vm_->StatusMessage().find("reading image") != std::string::npos)
            progress.push_back(vm_->StatusMessage());
    });
    Task<> run = print().OpenContactSheetDialogCommand().ExecuteAsync({});
    EXPECT_FALSE(run.IsCompleted()) << "the first file is read on a worker";
    EXPECT_EQ(vm_->StatusMessage(), "Contact sheet: reading image 1 of 8\xE2\x80\xA6");
    Run(std::move(run));
    EXPECT_EQ(progress.size(), 8u);
    EXPECT_EQ(progress.back(), "Contact sheet: reading image 8 of 8\xE2\x80\xA6");
    ASSERT_EQ(printer_.Jobs.size(), 1u);
    const PrintJob& job = printer_.Jobs[0];
    // 8 × 10 inches in points; seven images on 3 × 2 slots need two pages.
    EXPECT_DOUBLE_EQ(job.Paper.Width, 576);
    EXPECT_DOUBLE_EQ(job.Paper.Height, 720);
    ASSERT_EQ(job.Pages.size(), 2u);
    EXPECT_EQ(job.Pages[0].Images.size(), 6u);
    EXPECT_EQ(job.Pages[1].Images.size(), 1u);
    EXPECT_EQ(job.Pages[0].Texts.at(4).Text, "image4.png");
    EXPECT_EQ(job.Pages[0].Texts.at(1).Text, "image1.jpg");
    const RgbaImage& png = *job.Pages[0].Images[0].Image;
    const RgbaImage& jpeg = *job.Pages[0].Images[1].Image;
    EXPECT_LT(jpeg.Width, 2 * 2400 / 3);
    EXPECT_EQ(jpeg.Width * 1600, jpeg.Height * 2400);
    EXPECT_NEAR(jpeg.Rgba[(jpeg.Rgba.size() / 8) * 4], 200, 2);
    EXPECT_EQ(job.Pages[1].Texts.at(0).Text, "image6.png");
    // The thumbnails are kept small: a 2400 px photo becomes at most twice its slot.
    EXPECT_LT(png.Width, 2 * 2400 / 3);
    EXPECT_NE(vm_->StatusMessage().find("Contact sheet: 3 \xC3\x97 2 grid, 8 \xC3\x97 10 inches, 7 images on 2 pages"),
              std::string::npos);
    EXPECT_NE(vm_->StatusMessage().find("1 unreadable, first broken.png"), std::string::npos);

    // Nothing picked: nothing printed.
    printer_.SheetAnswers.push_back([](ContactSheetDialogViewModel&) { return true; });
    Run(print().OpenContactSheetDialogCommand().ExecuteAsync({}));
    EXPECT_EQ(printer_.Jobs.size(), 1u);
}

TEST(PrintJobsTest, CroppedDocumentDrawsOnlyThePrintableAreaAndThumbnailsAverageBlocks) {
    PrintSettingsOptions options;
    options.Paper = PrintPaper::FromName("a4");
    const auto settings = std::make_shared<const PrintSettings>(options);
    PrintLayoutRequest request{3000, 2000, settings, PrintFitMode::Fill, true, 0.5, PrintUnits::Inch, 300};
    const PrintLayout layout = PrintLayoutCalculator::Compute(request);
    const PrintJob job = PrintJobs::ForDocument(
        "a", std::make_shared<const RgbaImage>(std::vector<uint8_t>(3000 * 2000 * 4), 3000, 2000), *settings, request,
        layout, "");
    const PrintJobImage& image = job.Pages.at(0).Images.at(0);
    // The drawn part starts at the left margin and spans the printable width,
    // to a rendered pixel (72 / 300 pt).
    EXPECT_NEAR(image.Target.X, 36, 0.24);
    EXPECT_NEAR(image.Target.Width, 595.28 - 72, 0.24);
    EXPECT_NEAR(image.Target.Y, 35.985, 1e-9);
    EXPECT_NEAR(image.Source.X, 1316 * 3000.0 / 4812, 1e-9);
    EXPECT_TRUE(job.Pages[0].Texts.empty());

    // Two by two blocks: red opaque beside transparent averages to red at half alpha.
    auto source = std::make_shared<const RgbaImage>(
        std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0}, 2, 2);
    const auto reduced = PrintJobs::ReduceForThumbnail(source, 1, 1);
    EXPECT_EQ(reduced->Width, 1);
    EXPECT_EQ(reduced->Rgba, (std::vector<uint8_t>{255, 0, 0, 128}));
    EXPECT_EQ(PrintJobs::ReduceForThumbnail(source, 2, 1), source);
}

}  // namespace
}  // namespace zamo
