// The layer comps of each open document over a real document manager:
// capture, apply (one undoable entry), comment, delete and the comps a PSD
// file brings, checked in the engine's own document.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/psd/PsdFixtures.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestSupport.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/LayerCompsViewModel.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

// Fixture over a real engine manager and main view model. Tests change the engine's document
// directly to set up a state, act through the comps view model, and read the outcome from both
// sides.
class LayerCompsViewModelTest : public ::testing::Test {
protected:
    // The view model is built from members declared above it, so the declaration order below
    // matters: services first, then the view model, then the reference into it.
    LayerCompsViewModelTest() : vm(engines, ui, i18n) {}
    // Opening a document in the engine does not put it in the tabs here; the tab is added by hand
    // and the change announced, which makes the comps panel follow the document.
    void Show(const std::shared_ptr<EngineService>& service) {
        vm.Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        vm.Tabs().OnActiveDocumentChanged();
    }
    // Layers "A" (bottom) and "B".
    std::shared_ptr<EngineService> OpenTwoLayers() {
        auto service = engines.OpenEmpty(8, 8);
        Show(service);
        service->AddLayer("B");
        return service;
    }
    // Index 0 is the bottom layer. Writing through this reference bypasses the commands, so tests
    // use it to change a layer without adding a history entry.
    Layer& LayerAt(EngineService& s, size_t i) { return *MutableEngine(s).MutableDocument().Layers[i]; }
    // Goes the way the panel does: name first, then the command, which reads that name.
    void Capture(const std::string& name) {
        comps.SetNewCompName(name);
        comps.NewCompCommand().Execute({});
    }

    test::ScopedMemoryStore store;
    test::FakeEnvironment env;
    I18nService i18n{env, EmbeddedAssetSource::Instance()};
    test::FixtureLanguage language{i18n};
    ManualUiDispatcher ui;
    EngineManager engines{ui};
    MainViewModel vm;
    // Bound while the fixture is constructed, so it has to stay below the view model it refers to.
    LayerCompsViewModel& comps = vm.Features().LayerComps();
};

TEST_F(LayerCompsViewModelTest, WithoutADocumentEveryCommandOnlyAsksForOne) {
    EXPECT_FALSE(comps.NewCompCommand().CanExecute({}));
    // Calls the methods directly because the command is disabled without a document; each must
    // still answer with the same message and change nothing.
    for (auto run : {&LayerCompsViewModel::CaptureNewComp, &LayerCompsViewModel::ApplySelectedComp,
                     &LayerCompsViewModel::DeleteSelectedComp, &LayerCompsViewModel::SaveSelectedComment}) {
        (comps.*run)();
        EXPECT_EQ(comps.StatusText(), "Open a document to capture a layer comp.");
    }
    EXPECT_TRUE(comps.IsEmpty());
}

TEST_F(LayerCompsViewModelTest, TheStatusLineIsInTheCurrentLanguageAndFollowsASwitch) {
    OpenTwoLayers();
    Capture("Half");
    struct Case {
        const char* code;
        const char* captured;
    };
    // The text captured once is expected in each language in turn, so the status must be kept in a
    // form that can be worded again. English comes last.
    for (const Case& c : {Case{"de", "\u201EHalf\u201C erfasst."}, Case{"es", "Se captur\u00F3 \u00ABHalf\u00BB."},
                          Case{"fr", "\u00AB Half \u00BB captur\u00E9e."}, Case{"it", "\u00ABHalf\u00BB acquisita."},
                          Case{"tr", "'Half' yakaland\u0131."}, Case{"en", "Captured 'Half'."}}) {
        SCOPED_TRACE(c.code);
        language.Show(c.code);
        EXPECT_EQ(comps.StatusText(), c.captured) << "the shown line is retranslated";
    }
    // Parts joined: a PSD's comps with one skipped, then its loss summary.
    language.Show("de");
    // A name of one blank is invalid, which gives one loaded and one skipped comp. The summary's
    // outer spaces are trimmed before it is joined on.
    comps.LoadImportedComps({LayerCompCapture{.Name = "A"}, LayerCompCapture{.Name = " "}}, " kept as is ");
    EXPECT_EQ(comps.StatusText(),
              "1 Ebenenkomposition aus PSD geladen. 1 ung\u00FCltige oder \u00FCberz\u00E4hlige "
              "Komposition \u00FCbersprungen. kept as is");
}

TEST_F(LayerCompsViewModelTest, ApplyingACompIsOneUndoableEntryAndMarksTheDocumentModified) {
    auto s = OpenTwoLayers();
    LayerAt(*s, 1).Opacity = 0.5f;
    Capture("Half");
    EXPECT_EQ(comps.StatusText(), "Captured 'Half'.");
    EXPECT_EQ(comps.SelectedIndex(), 0);
    EXPECT_EQ(comps.NewCompName(), "");
    // From here the layers differ from what was captured: "A" is hidden, "B" has full opacity and
    // is shifted by 3.
    LayerAt(*s, 0).Visible = false;
    LayerAt(*s, 1).Opacity = 1;
    LayerAt(*s, 1).OffsetX = 3;
    // Cleared by hand, so that a set flag after the apply can be credited to the apply.
    MutableEngine(*s).MutableDocument().Modified = false;
    const int history = s->HistoryLen();

    comps.ApplyCommand().Execute({});
    // The counts are layers the comp was applied to, not values that changed: both layers count
    // for visibility although just one was hidden.
    EXPECT_EQ(comps.StatusText(), "Applied 'Half': visibility 2, opacity 2, positions 2, skipped unknown layers 0.");
    EXPECT_TRUE(LayerAt(*s, 0).Visible);
    EXPECT_EQ(LayerAt(*s, 1).Opacity, 0.5f);
    EXPECT_EQ(LayerAt(*s, 1).OffsetX, 0);
    EXPECT_TRUE(s->Engine().GetDocument().Modified);
    // Visibility, opacity and position of both layers share one entry, which is why the single
    // undo below brings back all three changes.
    EXPECT_EQ(s->HistoryLen(), history + 1);
    s->Undo();
    EXPECT_FALSE(LayerAt(*s, 0).Visible);
    EXPECT_EQ(LayerAt(*s, 1).Opacity, 1);
    EXPECT_EQ(LayerAt(*s, 1).OffsetX, 3);
    s->Redo();
    EXPECT_TRUE(LayerAt(*s, 0).Visible);

    // A comp whose layers are all gone applies nothing and records nothing.
    auto other = engines.OpenEmpty(8, 8);
    Show(other);
    Capture("Gone");
    // Comps find their layers by id. Shifting the id makes the captured one unknown, hence
    // "skipped unknown layers 1".
    MutableEngine(*other).MutableDocument().Layers.front()->Id += 1000;
    MutableEngine(*other).MutableDocument().Modified = false;
    const int otherHistory = other->HistoryLen();
    comps.ApplyCommand().Execute({});
    EXPECT_EQ(comps.StatusText(), "Applied 'Gone': visibility 0, opacity 0, positions 0, skipped unknown layers 1.");
    EXPECT_FALSE(other->Engine().GetDocument().Modified);
    EXPECT_EQ(other->HistoryLen(), otherHistory);
}

TEST_F(LayerCompsViewModelTest, NamesCountsCommentsAndDeletionKeepToTheirLimits) {
    auto s = OpenTwoLayers();
    // One character above the limit of 128; the loop below uses exactly 128 and expects that to be
    // accepted.
    Capture(std::string(129, 'n'));
    EXPECT_EQ(comps.StatusText(), "A comp name must be at most 128 characters.");
    Capture("   ");
    EXPECT_EQ(comps.StatusText(), "Enter a comp name.");
    Capture(" padded ");
    // Blanks count when deciding whether a name is empty, but a valid name is stored with its
    // padding.
    EXPECT_EQ(comps.Comps().back(), " padded ");
    // One comp exists already, so 63 more reach the limit of 64. Each comp "c" + i lands at index
    // i, which the selections below depend on.
    for (int i = 1; i < 64; ++i) Capture(i == 1 ? std::string(128, 'n') : "c" + std::to_string(i));
    EXPECT_EQ(comps.Comps().size(), 64u);
    Capture("one too many");
    EXPECT_EQ(comps.StatusText(), "Layer comps support at most 64 comps per document.");

    comps.SetSelectedIndex(2);
    comps.SetSelectedComment(std::string(255, 'x'));
    comps.SaveCommentCommand().Execute({});
    EXPECT_EQ(comps.StatusText(), "Saved the comment for 'c2'.");
    comps.SetSelectedComment(std::string(256, 'y'));
    comps.SaveCommentCommand().Execute({});
    EXPECT_EQ(comps.StatusText(), "A comment must be at most 255 characters.");
    // Moving the selection away and back reloads the stored comment, which discards the refused
    // text still in the field.
    comps.SetSelectedIndex(0);
    comps.SetSelectedIndex(2);
    EXPECT_EQ(comps.SelectedComment(), std::string(255, 'x')) << "the old comment is kept";

    // Deleting the last selects the new last; the only one leaves none.
    comps.SetSelectedIndex(63);
    comps.DeleteCompCommand().Execute({});
    EXPECT_EQ(comps.StatusText(), "Deleted 'c63'.");
    EXPECT_EQ(comps.SelectedIndex(), 62);
    auto single = engines.OpenEmpty(4, 4);
    Show(single);
    Capture("only");
    comps.DeleteCompCommand().Execute({});
    EXPECT_EQ(comps.SelectedIndex(), -1);
    EXPECT_TRUE(comps.IsEmpty());
    EXPECT_FALSE(comps.ApplyCommand().CanExecute({}));

    // Each document keeps its own comps across switches.
    vm.Tabs().ActivateEngineFromDock(s);
    EXPECT_EQ(comps.Comps().size(), 63u);
    EXPECT_EQ(comps.StatusText(), "Loaded 63 layer comps.");
    EXPECT_EQ(comps.SelectedIndex(), -1);
}

TEST_F(LayerCompsViewModelTest, ImportedCompsAreCheckedCappedAndReported) {
    OpenTwoLayers();
    std::vector<LayerCompCapture> captures(70);
    for (size_t i = 0; i < captures.size(); ++i) captures[i].Name = "p" + std::to_string(i);
    captures[1].Name = " ";
    captures[2].Comment = std::string(256, 'c');
    comps.LoadImportedComps(captures, "  ");
    // Of 70 captures, one has a blank name and one a comment of 256 characters. The 68 valid ones
    // are cut to 64, so 2 invalid and 4 surplus make the 6 reported as skipped.
    EXPECT_EQ(comps.Comps().size(), 64u);
    // Rejected captures leave no gap: "p1" and "p2" are dropped, so "p3" follows "p0".
    EXPECT_EQ(comps.Comps()[1], "p3");
    EXPECT_EQ(comps.StatusText(), "Loaded 64 layer comps from PSD. Skipped 6 invalid or surplus comps.");
    comps.LoadImportedComps({captures[0]}, " Appearance captured on 1 comp(s) was not imported. ");
    // The "comp(s)" of the summary is reworded for a count of one.
    EXPECT_EQ(comps.StatusText(), "Loaded 1 layer comp from PSD. Appearance captured on 1 comp was not imported.");
    // The file's summary reads in the interface language too.
    language.Show("de");
    EXPECT_EQ(comps.StatusText(),
              "1 Ebenenkomposition aus PSD geladen. Das in 1 Komposition erfasste Erscheinungsbild wurde nicht "
              "importiert.");
}

TEST_F(LayerCompsViewModelTest, APsdFilesCompsAreListedWhenItOpensAndApplyTheirVisibility) {
    const auto dir = test::PsdFixtureDir();
    // The fixture files are optional, so the test is skipped where they are absent.
    if (!dir || !std::filesystem::exists(*dir / "layer_comps.psd")) GTEST_SKIP() << "no PSD fixtures";
    auto s = engines.OpenFromFile(*dir / "layer_comps.psd");
    ASSERT_NE(s, nullptr);
    Show(s);
    ASSERT_EQ(comps.Comps().size(), 2u) << comps.StatusText();
    EXPECT_EQ(comps.Comps()[0], "Cheeky");
    // Compares the beginning only, because a summary of what was not imported may follow.
    EXPECT_EQ(comps.StatusText().rfind("Loaded 2 layer comps from PSD.", 0), 0u) << comps.StatusText();
    comps.SetSelectedIndex(1);
    EXPECT_EQ(comps.SelectedComment(), "Scary emoticon");

    // Each comp shows its own layers: applying one after the other changes
    // what is visible, and undo goes back step by step.
    auto visibility = [&] {
        // Layer visibility from the document, bottom first, as a value that can be compared later.
        std::vector<bool> v;
        for (const auto& layer : s->Engine().GetDocument().Layers) v.push_back(layer->Visible);
        return v;
    };
    comps.SetSelectedIndex(0);
    comps.ApplyCommand().Execute({});
    const std::vector<bool> first = visibility();
    EXPECT_NE(comps.StatusText().find("skipped unknown layers 0."), std::string::npos) << comps.StatusText();
    comps.SetSelectedIndex(1);
    comps.ApplyCommand().Execute({});
    const std::vector<bool> second = visibility();
    // Guards the undo check below: were both comps to show the same layers, undoing the second
    // would prove nothing.
    EXPECT_NE(first, second);
    s->Undo();
    EXPECT_EQ(visibility(), first);
}

}  // namespace
}  // namespace zamo
