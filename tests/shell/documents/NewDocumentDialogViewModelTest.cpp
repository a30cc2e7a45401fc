/*
 * Exercises the new-document dialog's model by itself, then the commands that turn its answers
 * into open documents. The first three tests drive a bare model through sizes, units, resolution,
 * orientation and presets. The others use a shared fixture in which a scripted host answers the
 * dialog, the files feature makes the tab, and the checks read whichever engine service is active
 * afterwards. Because of that, checks have to follow their command before another document is made
 * or activated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/Files.h"
#include "engine/Engine.h"
#include "io/ImageCodecs.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/NewDocumentDialogViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

using Model = NewDocumentDialogViewModel;

TEST(NewDocumentDialogViewModelTest, OpensAtFullHdLandscapeAndKeepsPixelsWithinRange) {
    Model model;
    EXPECT_EQ(model.DocumentWidth(), 1920);
    EXPECT_EQ(model.DocumentHeight(), 1080);
    // The selection is an index, so a negative value is ruled out before the cast to size_t would
    // turn it into a huge one.
    ASSERT_GE(model.SelectedPreset(), 0);
    EXPECT_EQ(model.Presets()[static_cast<size_t>(model.SelectedPreset())].Name, "Full HD");
    EXPECT_EQ(model.Orientation(), DocumentOrientation::Landscape);
    EXPECT_TRUE(model.TransparentBackground);
    EXPECT_FALSE(model.UseArtboard);

    struct Case {
        double Display;
        int32_t Pixels;
    };
    // Results are held within 1 to 4096, and halves go to the even neighbour: 2.5 gives 2 while
    // 3.5 gives 4. NaN fails every comparison, so it has a row of its own and must still come out
    // as 1.
    for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{2.5, 2}, Case{3.5, 4}, Case{5000, 4096}, Case{NAN, 1}})
        EXPECT_EQ(model.ConvertToPixels(c.Display), c.Pixels) << c.Display;
    model.SetDisplayWidth(100000);
    EXPECT_EQ(model.DocumentWidth(), 4096);
    EXPECT_TRUE(model.CanCreate());
}

TEST(NewDocumentDialogViewModelTest, UnitsConvertTheDisplayValuesAndKeepThePixelSize) {
    Model model;
    model.SetUnit(LengthUnit::Inches);
    // 1920 pixels at the opening 72 per inch are 1920 / 72 = 26.667 inches.
    EXPECT_NEAR(model.DisplayWidth(), 26.667, 0.001);
    EXPECT_DOUBLE_EQ(model.DisplayIncrement(), 0.1);
    EXPECT_EQ(model.DisplayDecimals(), 3);
    // The pixel limit expressed in the current unit, here about 56.9 inches.
    EXPECT_DOUBLE_EQ(model.DisplayMaximum(), 4096.0 / 72);
    EXPECT_EQ(model.DocumentWidth(), 1920);
    model.SetDpi(144);  // inches stay, pixels double (and are capped)
    EXPECT_EQ(model.DocumentWidth(), 3840);
    model.SetUnit(LengthUnit::Centimeters);
    EXPECT_EQ(model.DocumentWidth(), 3840);
    model.SetDpi(5000);
    EXPECT_EQ(model.Dpi(), Model::MaxDpi);
}

TEST(NewDocumentDialogViewModelTest, OrientationSwapsUnequalSizesAndPresetsFilterByCategoryAndText) {
    Model model;
    model.SelectOrientation(DocumentOrientation::Portrait);
    EXPECT_EQ(model.DocumentWidth(), 1080);
    EXPECT_EQ(model.DocumentHeight(), 1920);
    // An equal-sided size leaves nothing to swap, so the return to landscape must not touch it.
    model.SetDisplayWidth(500);
    model.SetDisplayHeight(500);
    model.SelectOrientation(DocumentOrientation::Landscape);
    EXPECT_EQ(model.DocumentWidth(), 500);

    // The filter yields indices into Presets, so names are looked up here. The model is read at
    // each call, which makes the result follow the filter set just before.
    auto names = [&] {
        std::vector<std::string> out;
        for (int i : model.FilteredPresets()) out.push_back(model.Presets()[static_cast<size_t>(i)].Name);
        return out;
    };
    EXPECT_EQ(names().size(), model.Presets().size());
    // Blanks around the text are ignored, and more than the name is matched: "Instagram Story"
    // does not contain 1920.
    model.SetSearchText(" 1920 ");
    const auto found = names();
    EXPECT_NE(std::find(found.begin(), found.end(), "Instagram Story"), found.end());
    model.SetSearchText("1920x1080");
    EXPECT_TRUE(names().empty());
    model.SetSearchText("");
    model.SelectCategory("Print");
    EXPECT_EQ(names(), (std::vector<std::string>{"A4", "A5", "Letter"}));

    // A filtered entry is already an index into the full list and can be selected as it is. The
    // preset brings size, resolution and orientation together: A4 is 210 mm wide, and 210 / 25.4 *
    // 300 gives 2480 pixels.
    model.SelectPreset(model.FilteredPresets()[0]);
    EXPECT_EQ(model.DocumentWidth(), 2480);
    EXPECT_EQ(model.Dpi(), 300);
    EXPECT_EQ(model.Orientation(), DocumentOrientation::Portrait);
    // The selected preset again: the edited size stays.
    model.SetDisplayWidth(100);
    model.SelectPreset(model.SelectedPreset());
    EXPECT_EQ(model.DocumentWidth(), 100);
}

using NewDocumentCommandTest = test::FileCommandsTest;

TEST_F(NewDocumentCommandTest, TheDialogsSizeNameResolutionAndFillMakeTheNewDocument) {
    vm_->Context().SetFileCommandHost(&host_);
    // Answers are queued, one for each time the dialog is shown. Returning true accepts the model
    // as edited, returning false cancels it.
    host_.NewDocumentAnswers.push_back([](Model& model) {
        model.DocumentName = "Poster";
        model.SetDisplayWidth(300);
        model.SetDisplayHeight(200);
        model.SetDpi(150);
        model.TransparentBackground = false;
        return true;
    });
    host_.NewDocumentAnswers.push_back([](Model& model) {
        model.SetDisplayWidth(10);
        return false;
    });
    const size_t before = engines_.Documents().size();
    // The returned task is not waited for, so the checks below rely on the command having finished
    // by the time the call returns.
    vm_->Features().FilesFeature().NewDocumentAsync();
    const auto tab = vm_->Tabs().FindDocumentForEngine(engines_.Active().get());
    ASSERT_TRUE(tab);
    const Document& doc = tab->Engine()->Engine().GetDocument();
    EXPECT_EQ(doc.Width, 300);
    EXPECT_EQ(doc.Height, 200);
    EXPECT_EQ(doc.Name, "Poster");
    EXPECT_EQ(doc.ResolutionPpi, 150.0f);
    // Each pixel has four bytes: index 0 is the first pixel's first channel and index 3 its alpha.
    // Both are 255 because the dialog asked for a background that is not transparent.
    EXPECT_EQ(doc.Layers.front()->Pixels[0], 255);
    EXPECT_EQ(doc.Layers.front()->Pixels[3], 255);
    // Naming and filling the new document must not count as edits to be saved.
    EXPECT_FALSE(tab->IsDirty());

    vm_->Features().FilesFeature().NewDocumentAsync();  // cancelled: nothing is made
    EXPECT_EQ(engines_.Documents().size(), before + 1);

    // Without a host nobody can be asked, and the document gets the model's opening values: 1920
    // wide with a transparent background, hence alpha 0.
    vm_->Context().SetFileCommandHost(nullptr);
    vm_->Features().FilesFeature().NewDocumentAsync();
    EXPECT_EQ(engines_.Active()->CanvasWidth(), 1920u);
    EXPECT_EQ(engines_.Active()->Engine().GetDocument().Layers.front()->Pixels[3], 0);
}

// The canvas draws the published bitmap: from the first frame of a new or
// opened white document on, and after every partial refresh, it must hold
// the composite of the white background and the strokes on it and above it.
TEST_F(NewDocumentCommandTest, AWhiteDocumentShowsItsCompositeFromTheFirstFrameAndAfterEachStroke) {
    const test::TempFolder folder;
    const std::string white = (folder.Path() / "white.png").string();
    // 300 * 200 * 4 = 240000 bytes of 255 give an opaque white picture of the same size as the new
    // document, so both cases can share the corner check below.
    AtomicWriteFile(white, ImageCodecs::EncodePng(std::vector<uint8_t>(size_t{300} * 200 * 4, 255), 300, 200));
    struct Case {
        const char* Name;
        std::function<void()> Make;
    };
    // Either way must leave its document active, since the loop picks up the active service after
    // Make.
    const Case cases[] = {
        {"new", [&] { vm_->Features().FilesFeature().CreateNewDocumentTab(300, 200, false, false); }},
        {"opened",
         [&] {
             Task<bool> opened = vm_->Features().FilesFeature().OpenDocumentAsync(white);
             ui_.RunUntil([&] { return opened.IsCompleted(); });
             ASSERT_TRUE(opened.Result());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make();
        const std::shared_ptr<EngineService> service = engines_.Active();
        ASSERT_TRUE(service);
        // The bitmap is fetched again on each call, so every check sees what is published at that
        // moment.
        const auto shownMatchesComposite = [&](const char* when) {
            SCOPED_TRACE(when);
            const PresentationBitmapPtr bitmap = service->Bitmap();
            ASSERT_TRUE(bitmap);
            EXPECT_TRUE(bitmap->Pixels == service->CompositePixels());
            // A corner no stroke reaches stays opaque white.
            const auto corner = static_cast<ptrdiff_t>((size_t{199} * 300 + 299) * 4);
            // Row 199 and column 299 make pixel 199 * 300 + 299 = 59999, which starts at byte
            // 239996: the last four bytes of the picture. Both strokes below stay away from it.
            EXPECT_EQ(std::vector<uint8_t>(bitmap->Pixels.begin() + corner, bitmap->Pixels.begin() + corner + 4),
                      (std::vector<uint8_t>{255, 255, 255, 255}));
            EXPECT_FALSE(service->HasTransparency());
        };
        shownMatchesComposite("first frame");

        const auto stroke = [&](float x0, float y0, float x1, float y1) {
            service->BeginStroke(x0, y0, 1);
            service->StrokeTo(x1, y1, 1);
            service->EndStroke();
        };
        stroke(10, 10, 120, 60);
        shownMatchesComposite("after a stroke on the background");
        // From here on the composite has to combine two layers, so a refresh that drew just the
        // stroked layer would fail the comparison.
        service->AddLayer("Ink");
        stroke(40, 150, 260, 20);
        shownMatchesComposite("after a stroke on a second layer");
    }
}

TEST_F(NewDocumentCommandTest, NewDocumentsReportTheirSizeAndAnArtboardDocumentSaysSo) {
    std::vector<std::string> changed;
    // The list is declared before the subscription so that it outlives the callback writing into
    // it.
    const ScopedSubscription follow(vm_->PropertyChanged, [&](std::string_view name) { changed.emplace_back(name); });
    const auto artboards = [&] { return vm_->IsArtboardDocument(); };
    vm_->Features().FilesFeature().CreateNewDocumentTab(1280, 720, true, false);
    EXPECT_EQ(vm_->StatusMessage(), "New document 1280\u00D7720");
    EXPECT_FALSE(artboards());

    // Names raised by the first document are dropped, otherwise they could satisfy the search
    // further down.
    changed.clear();
    const auto tab = vm_->Features().FilesFeature().CreateNewDocumentTab(1920, 1080, true, true);
    EXPECT_EQ(vm_->StatusMessage(),
              "New document 1920\u00D71080 \u00B7 artboard document created with 2 artboards (canvas rendering is "
              "not artboard-aware yet)");
    EXPECT_TRUE(artboards());
    EXPECT_NE(std::find(changed.begin(), changed.end(), "IsArtboardDocument"), changed.end());
    EXPECT_FALSE(tab->IsDirty());
    EXPECT_EQ(tab->TabTitle(), "Untitled");

    // Going back to a plain document switches the flag off again.
    vm_->Tabs().ActivateEngineFromDock(vm_->Tabs().OpenDocuments().front()->Engine());
    EXPECT_FALSE(artboards());

    // The report speaks the interface's language.
    for (const auto& [language, plain, artboard] :
         {std::tuple{"de", "Neues Dokument 800\u00D7600", "Neues Dokument 800\u00D7600 \u00B7 Dokument mit 2 Zeichen"},
          std::tuple{"tr", "Yeni belge 800\u00D7600", "Yeni belge 800\u00D7600 \u00B7 2 \u00E7al\u0131\u015Fma"}}) {
        SCOPED_TRACE(language);
        language_.Show(language);
        vm_->Features().FilesFeature().CreateNewDocumentTab(800, 600, true, false);
        EXPECT_EQ(vm_->StatusMessage(), plain);
        vm_->Features().FilesFeature().CreateNewDocumentTab(800, 600, true, true);
        // The table holds just the opening of the longer artboard sentence, so only the start is
        // compared.
        EXPECT_TRUE(vm_->StatusMessage().starts_with(artboard)) << vm_->StatusMessage();
    }
}

// A new document and its first layer are named in the interface's language
// when they are made, by the dialog, the quick sizes and the document opened
// in place of the last one closed; the name is the document's own from then
// on and stays as it is when the language changes.
TEST_F(NewDocumentCommandTest, ANewDocumentAndItsFirstLayerAreNamedInTheInterfaceLanguage) {
    vm_->Context().SetFileCommandHost(&host_);
    I18nService::Instance().Initialize("de");
    // Records the name the dialog was offered. Accepting without a change then shows that this
    // same name reaches the document.
    std::string offered;
    host_.NewDocumentAnswers.push_back([&](Model& model) {
        offered = model.DocumentName;
        return true;
    });
    vm_->Features().FilesFeature().NewDocumentAsync();
    EXPECT_EQ(offered, "Unbenannt");
    const auto named = [&] {
        const Document& doc = engines_.Active()->Engine().GetDocument();
        return doc.Name + "/" + doc.Layers.front()->Name;
    };
    EXPECT_EQ(named(), "Unbenannt/Hintergrund");
    language_.Show("fr");
    vm_->Features().FilesFeature().New720p();
    EXPECT_EQ(named(), "Sans titre/Arri\u00E8re-plan");
    EXPECT_EQ(vm_->Tabs().FindDocumentForEngine(engines_.Active().get())->TabTitle(), "Sans titre");
    language_.Show("tr");
    // The list is copied because closing services changes the set of open documents during the
    // loop. Closing the last one makes a replacement, so one document remains and it carries the
    // Turkish names.
    const auto open = engines_.Documents();
    for (const auto& service : open) engines_.Close(service);
    ASSERT_EQ(engines_.Documents().size(), 1u);
    EXPECT_EQ(named(), "Ads\u0131z/Arka Plan");
    language_.Show("en");
    EXPECT_EQ(named(), "Ads\u0131z/Arka Plan");
    vm_->Features().FilesFeature().New4k();
    EXPECT_EQ(named(), "Untitled/Background");
}

// The name the engine gives a document it makes itself is English; the tab
// and the window title read it in the interface's language, as they do a
// document without a name. A name of the user's own is shown as it is.
TEST_F(NewDocumentCommandTest, TheEnginesOwnDefaultNameReadsInTheInterfaceLanguage) {
    I18nService::Instance().Initialize("en");
    // This goes past the files feature, so the tab has to be added and the change of document
    // announced by hand.
    const auto service = engines_.OpenEmpty(4, 4);
    vm_->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
    vm_->Tabs().OnActiveDocumentChanged();
    const auto tab = vm_->Tabs().FindDocumentForEngine(service.get());
    ASSERT_NE(tab, nullptr);
    // The English default and the empty name are translated. "Unbenannt" under French stays,
    // because another language's default counts as a name of the user's own.
    const struct {
        const char* Language;
        const char* Name;
        const char* Shown;
    } cases[] = {
        {"de", "Untitled", "Unbenannt"},  {"it", "", "Senza titolo"},     {"es", "Holiday", "Holiday"},
        {"fr", "Unbenannt", "Unbenannt"}, {"en", "Untitled", "Untitled"},
    };
    for (const auto& c : cases) {
        language_.Show(c.Language);
        MutableEngine(service).NewDocument(4, 4);
        MutableEngine(service).MutableDocument().Name = c.Name;
        EXPECT_EQ(tab->DisplayName(), c.Shown) << c.Language;
        // The separator belongs to the compared start, so a longer name beginning with the same
        // word would not pass.
        EXPECT_TRUE(vm_->Title().starts_with(std::string(c.Shown) + " @ ")) << vm_->Title();
    }
}

}  // namespace
}  // namespace zamo
