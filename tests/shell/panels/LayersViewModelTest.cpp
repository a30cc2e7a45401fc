/*
 * Drives the layers panel through the main view model and compares the outcome with the engine's
 * own document. A test opens a document, changes it either through a panel method or command, or
 * directly through the engine followed by a change notice, and then reads rows, status line and
 * history. Rows run top first while the engine lists layers bottom first, so names and ids are
 * used to get from one to the other. Many tests count history entries before an action, because
 * one user action is expected to make one undo step and a refused one none. Documents with nested
 * groups, clipping and adjustment layers cover merging, grouping, dragging and fading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "document/LayerEffect.h"
#include "shell/canvas/GuideEditing.h"
#include "shell/documents/ImportDegradationDialogViewModel.h"
#include "shell/edit/EditCommandsViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestSupport.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayerStyleEffectRowViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/panels/RemoveArtboardDialogViewModel.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

// The main view model over a real document manager: every check reads the
// engine's own document.
class LayersViewModelTest : public ::testing::Test {
protected:
    // The main view model takes references to members declared above it, so it must stay declared
    // after them; members are constructed in declaration order, whatever the initializer list
    // says.
    LayersViewModelTest() : vm(engines, ui, i18n) {}

    // A document whose only layer is renamed to the first of names, with the
    // others added above it in order.
    std::shared_ptr<EngineService> Open(std::vector<std::string> names, uint32_t w = 16, uint32_t h = 12) {
        // The default of 16 by 12 is relied on by tests that paint up to column 15 and row 11 or
        // expect those sizes in a message.
        auto service = engines.OpenEmpty(w, h);
        vm.Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        vm.Tabs().OnActiveDocumentChanged();
        Document& doc = MutableEngine(service).MutableDocument();
        // The rename goes straight to the document, so the rows learn of it through the change
        // notice at the end. The names must not be empty, since front() is read here.
        doc.Layers.front()->Name = names.front();
        for (size_t i = 1; i < names.size(); ++i) service->AddLayer(names[i]);
        service->NotifyDocumentChanged();
        return service;
    }
    // Rows T1, G, c1, c2, T2 (top first).
    std::shared_ptr<EngineService> OpenNested() {
        // Listed bottom first: T2, then c2, then c1.
        auto service = Open({"T2", "c2", "c1"});
        Engine& e = MutableEngine(service);
        const uint64_t group = e.LayerList().AddGroup("G");
        // c2 goes in before c1, and the later one ends up above it inside the group.
        e.LayerList().ReparentLayer(Id(*service, "c2"), true, group);
        e.LayerList().ReparentLayer(Id(*service, "c1"), true, group);
        service->AddLayer("T1");
        service->NotifyDocumentChanged();
        // Checked here so that a test building on the nested rows fails at the set-up and not
        // somewhere in its own steps.
        EXPECT_EQ(RowNames(), (std::vector<std::string>{"T1", "G", "c1", "c2", "T2"}));
        return service;
    }
    // Finds a layer by name, the first match winning, so a test gives its layers different names.
    // A missing name is reported as a failure, and 0 lets the test go on.
    static uint64_t Id(EngineService& service, const std::string& name) {
        for (const auto& info : service.Layers())
            if (info.Name == name) return info.Id;
        ADD_FAILURE() << "no layer " << name;
        return 0;
    }
    // Gives the row's index now; it goes stale as soon as rows are added, moved or removed, so
    // tests ask again after each change. A missing name gives -1, which must not be used as an
    // index.
    int32_t Row(const std::string& name) const {
        for (size_t i = 0; i < layers.Layers().size(); ++i)
            if (layers.Layers()[i]->Name() == name) return static_cast<int32_t>(i);
        return -1;
    }
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (const auto& row : layers.Layers()) names.push_back(row->Name());
        return names;
    }
    // The rows must say what the active document holds, top first.
    void ExpectRowsMatchDocument() {
        // With no active document the expectation is an empty list; the loop below then does not
        // run, so the engine is not read.
        auto engine = vm.ActiveEngine();
        std::vector<LayerInfo> infos = engine ? engine->Layers() : std::vector<LayerInfo>{};
        // This assertion ends just this helper, before rows are read that may not exist; the
        // calling test continues.
        ASSERT_EQ(layers.Layers().size(), infos.size());
        for (size_t i = 0; i < infos.size(); ++i) {
            // The engine lists the bottom layer first and the panel the top one. With three
            // layers, row 0 is compared with entry 2.
            const auto& info = infos[infos.size() - 1 - i];
            const auto& row = *layers.Layers()[i];
            EXPECT_EQ(row.Id(), info.Id);
            EXPECT_EQ(row.Name(), info.Name);
            EXPECT_EQ(row.Visible(), info.Visible);
            EXPECT_EQ(row.IsActive(), info.Id == engine->ActiveLayerId());
        }
    }
    int Entries(EngineService& s) const { return s.HistoryLen(); }

    test::ScopedMemoryStore store;
    test::FakeEnvironment env;
    I18nService i18n{env, EmbeddedAssetSource::Instance()};
    // Declared after the language service it works on, so it is also destroyed before that
    // service.
    test::FixtureLanguage language{i18n};
    ManualUiDispatcher ui;
    EngineManager engines{ui};
    MainViewModel vm;
    // A reference into the main view model, valid for as long as the fixture; it must stay below
    // it.
    LayersViewModel& layers = vm.Features().LayersFeature();
};

TEST_F(LayersViewModelTest, RowsRunTopFirstWithGroupDepthsAndRememberedCollapse) {
    auto s = Open({"A", "B", "C"});
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"C", "B", "A"}));
    // The layer added last is the active one, and it is the top row.
    EXPECT_EQ(layers.SelectedLayerIndex(), 0);
    EXPECT_TRUE(layers.Layers()[0]->IsActive());

    const uint64_t group = MutableEngine(s).LayerList().AddGroup("G");
    MutableEngine(s).LayerList().ReparentLayer(Id(*s, "B"), true, group);
    MutableEngine(s).LayerList().ReparentLayer(Id(*s, "C"), true, group);
    s->NotifyDocumentChanged();
    // A group's row stands above its children, and the children keep their order from before.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"G", "C", "B", "A"}));
    EXPECT_EQ(layers.Layers()[1]->Depth(), 1);
    EXPECT_EQ(layers.Layers()[1]->DepthMargin(), 16);
    EXPECT_EQ(layers.Layers()[0]->Disclosure().ExpansionGlyph(), "v");

    // Collapsing hides the child rows but leaves them in the list, so the indexes 1 and 2 still
    // address C and B.
    layers.Layers()[0]->Disclosure().SetIsExpanded(false);
    EXPECT_FALSE(layers.Layers()[1]->IsRowVisible());
    EXPECT_FALSE(layers.Layers()[2]->IsRowVisible());
    EXPECT_TRUE(layers.Layers()[3]->IsRowVisible());
    s->AddLayer("D");
    s->NotifyDocumentChanged();
    // The new layer makes the panel build its rows again, so the collapsed state has to survive
    // outside the row objects.
    EXPECT_FALSE(layers.Layers()[Row("G")]->Disclosure().IsExpanded());
    EXPECT_FALSE(layers.Layers()[Row("C")]->IsRowVisible());
    ExpectRowsMatchDocument();
}

TEST_F(LayersViewModelTest, OneLayerChangeKeepsTheRowsAndStructuralChangesReplaceThem) {
    auto s = Open({"A", "B", "C"});
    // A copy of the list of row pointers. Comparing it later compares the pointers, so equality
    // means the very same row objects and not merely equal contents.
    const auto before = layers.Layers();
    const int64_t rebuilds = layers.LayerRowRebuildCount();
    MutableEngine(s).LayerProperties().SetLayerOpacity(Id(*s, "B"), 0.5f);
    s->NotifyDocumentChanged();
    EXPECT_EQ(layers.Layers(), before);
    EXPECT_EQ(layers.LayerRowRebuildCount(), rebuilds);
    EXPECT_FLOAT_EQ(layers.Layers()[1]->Opacity(), 0.5f);
    // A layer whose buffer grows, as a text's does with each key typed into
    // it, keeps its row, which takes the new size.
    Layer& grown = *MutableEngine(s).MutableDocument().GetLayerByIdMut(Id(*s, "B"));
    // The size and the buffer are changed together: 16 by 12 becomes 23 by 15, which needs 23 * 15
    // * 4 = 1380 bytes. The row list must not be rebuilt for this, as neither the set nor the
    // order of layers changed.
    grown.Width += 7;
    grown.Height += 3;
    grown.Pixels.assign(static_cast<size_t>(grown.Width) * grown.Height * 4, 0);
    s->NotifyDocumentChanged();
    EXPECT_EQ(layers.Layers(), before);
    EXPECT_EQ(layers.LayerRowRebuildCount(), rebuilds);
    EXPECT_EQ(layers.Layers()[1]->Width(), grown.Width);
    EXPECT_EQ(layers.Layers()[1]->Height(), grown.Height);

    s->AddLayer("D");
    s->NotifyDocumentChanged();
    // One rebuild for one structural change, although the layer is added and a change notice
    // follows.
    EXPECT_EQ(layers.LayerRowRebuildCount(), rebuilds + 1);
    // The replaced rows are still held here, so they must have let go of the engine themselves.
    for (const auto& row : before) EXPECT_FALSE(row->HasEngineReference());
    ExpectRowsMatchDocument();

    // Painting one layer gives its row a new thumbnail and leaves the others';
    // undo brings the layer's picture back to what it showed.
    const auto painted = layers.Layers()[Row("B")]->Pictures().Thumbnail();
    // Kept as a pointer: finding the same picture object later shows that this layer's thumbnail
    // was not drawn anew.
    const auto untouched = layers.Layers()[Row("A")]->Pictures().Thumbnail();
    // Painting goes to the active layer, which is D after the addition above.
    MutableEngine(s).LayerList().SetActiveLayer(Id(*s, "B"));
    MutableEngine(s).Painting().DrawRect(0, 0, 8, 8, test::kOpaqueRed, true, 1);
    // The rectangle is pending until it is committed; the commit makes the history entry that the
    // undo below takes back.
    MutableEngine(s).History().CommitPendingStrokeHistory();
    s->NotifyDocumentChanged();
    ASSERT_TRUE(layers.Layers()[Row("B")]->Pictures().Thumbnail());
    EXPECT_NE(layers.Layers()[Row("B")]->Pictures().Thumbnail(), painted);
    // The first byte is red, the fourth alpha. After the undo the alpha is 0 again, as the layer
    // was empty before it was painted.
    EXPECT_EQ(layers.Layers()[Row("B")]->Pictures().Thumbnail()->Pixels[0], 255);
    EXPECT_EQ(layers.Layers()[Row("A")]->Pictures().Thumbnail(), untouched);
    vm.Features().HistoryFeature().Undo();
    EXPECT_EQ(layers.Layers()[Row("B")]->Pictures().Thumbnail()->Pixels[3], 0);

    LayerInfo other = s->Layers().front();
    other.Id += 1000;
    // A row belongs to one layer id for life. Given the data of another layer it throws and does
    // not silently turn into that layer's row.
    EXPECT_THROW(layers.Layers()[0]->Synchronize(other, false), std::invalid_argument);
}

TEST_F(LayersViewModelTest, RowsFollowUndoDocumentSwitchAndClose) {
    auto first = Open({"A", "B"});
    layers.AddLayer();
    ExpectRowsMatchDocument();
    vm.Features().HistoryFeature().Undo();
    ExpectRowsMatchDocument();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"B", "A"}));
    const uint64_t group = MutableEngine(first).LayerList().AddGroup("G");
    first->NotifyDocumentChanged();
    // Set while the first document is shown; the second one is opened next, and the state has to
    // be found again when the first returns.
    layers.Layers()[Row("G")]->Disclosure().SetIsExpanded(false);
    auto second = Open({"Only"});
    ExpectRowsMatchDocument();
    // Activation through the engine manager alone must bring the rows over, without the tabs being
    // told by the test.
    engines.Activate(first);
    ExpectRowsMatchDocument();
    // Each document keeps its own group expansion.
    EXPECT_FALSE(layers.Layers()[Row("G")]->Disclosure().IsExpanded());
    EXPECT_EQ(layers.Layers()[Row("G")]->Id(), group);
    engines.Close(first);
    engines.Close(second);
    vm.Tabs().OnActiveDocumentChanged();
    ExpectRowsMatchDocument();
    const auto remaining = vm.ActiveEngine();
    // Written for both outcomes of the closing: a document may still be active, or none, in which
    // case the history list has to be empty.
    EXPECT_EQ(static_cast<int>(vm.Features().HistoryFeature().HistorySteps().size()),
              remaining ? remaining->HistoryLen() : 0);
}

// The editor going away (its close detaches the features, as its view
// model's end does) with a sweep over the eyes still held: the sweep is
// recorded as its one step on the document, which outlives the editor.
TEST_F(LayersViewModelTest, ASweepOverTheEyesHeldAsTheEditorClosesIsRecorded) {
    auto s = Open({"A", "B", "C"});
    const int start = s->HistoryCurrent();
    auto& drag = layers.VisibilityDrag();
    // The sweep starts at C and continues straight to A. B was not named, yet it is hidden too, so
    // the sweep covers the rows between its two ends.
    drag.BeginVisibilityDrag(Row("C"));
    drag.ContinueVisibilityDrag(Row("A"));
    // The sweep is still open, so nothing is in the history yet.
    ASSERT_EQ(s->HistoryCurrent(), start);
    vm.Detach();
    EXPECT_FALSE(drag.IsVisibilityDragActive());
    // Detaching ends the sweep and writes its one entry. The service is held by the test, so the
    // document can be read after the panel has let go.
    ASSERT_EQ(s->HistoryCurrent(), start + 1);
    EXPECT_EQ(s->HistoryDescription(s->HistoryCurrent()), "Hide Layers");
    for (const char* name : {"A", "B", "C"})
        EXPECT_FALSE(s->Engine().GetDocument().GetLayerById(Id(*s, name))->Visible) << name;
    // The release of the pointer may still arrive after the detach; with no sweep active it must
    // not record a second step.
    drag.EndVisibilityDrag();
    EXPECT_EQ(s->HistoryCurrent(), start + 1) << "recorded once";
}

TEST_F(LayersViewModelTest, KindFilterAndSearchDecideWhichRowsShow) {
    auto s = Open({"Background", "Sky red", "Unlocked note", "Locked ink"});
    // Locking and the red label give the search something to match besides the names.
    MutableEngine(s).Masks().LockLayer(Id(*s, "Locked ink"), true);
    MutableEngine(s).MutableDocument().GetLayerByIdMut(Id(*s, "Background"))->ColorLabel = LayerColorLabel::Red;
    const uint64_t group = MutableEngine(s).LayerList().AddGroup("Folder");
    MutableEngine(s).LayerList().ReparentLayer(Id(*s, "Sky red"), true, group);
    s->NotifyDocumentChanged();

    struct Case {
        LayerKindFilter filter;
        std::string search;
        std::vector<std::string> shown;
    };
    using F = LayerKindFilter;
    // The search text is trimmed and case does not matter. It looks at more than names: "unl"
    // shows the layers that are not locked, and "RE" finds the background through its red label.
    // "lock" does not bring up layers that are merely unlocked; "Unlocked note" matches by name. A
    // group stays in view when a layer inside it matches, which is why "sky" among pixel layers
    // shows the folder as well.
    const std::vector<Case> cases = {
        {F::All, "", {"Folder", "Sky red", "Locked ink", "Unlocked note", "Background"}},
        {F::All, "  lock ", {"Locked ink", "Unlocked note"}},
        {F::All, "unl", {"Folder", "Sky red", "Unlocked note", "Background"}},
        {F::All, "RE", {"Folder", "Sky red", "Background"}},
        {F::Group, "", {"Folder"}},
        {F::Pixel, "sky", {"Folder", "Sky red"}},
        {F::Group, "nothing", {}},
    };
    for (const Case& c : cases) {
        // Filter and search are set in each round, so no case inherits a setting from the one
        // before.
        layers.Filter().SetLayerKindFilter(c.filter);
        layers.Filter().SetLayerSearchText(c.search);
        std::vector<std::string> shown;
        for (const auto& row : layers.Layers())
            if (row->IsRowVisible()) shown.push_back(row->Name());
        EXPECT_EQ(shown, c.shown) << static_cast<int>(c.filter) << " '" << c.search << "'";
        // The flag tells the panel that filtering left no row, which is true in the last case.
        EXPECT_EQ(layers.Filter().IsLayerFilterEmpty(), c.shown.empty());
    }
    layers.Filter().ClearLayerKindFilter();
    layers.Filter().ClearLayerSearch();
    // With filter and search cleared the rows are back, so the empty state must not linger after
    // the last case.
    EXPECT_FALSE(layers.Filter().IsLayerFilterEmpty());
}

TEST_F(LayersViewModelTest, EyeAndSoloAreOneUndoStepEachAndKeepOlderHistory) {
    auto s = Open({"A", "B", "C"});
    const int start = Entries(*s);
    // Uses the setter the eye is bound to, which changes the document and records the step.
    layers.Layers()[Row("A")]->SetVisible(false);
    EXPECT_FALSE(s->Engine().GetDocument().GetLayerById(Id(*s, "A"))->Visible);
    EXPECT_EQ(Entries(*s), start + 1);
    // The filled circle marks the current step; other steps begin with two spaces.
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySteps().back()->Label(), "\u25CF Toggle Visibility: A");
    vm.Features().HistoryFeature().Undo();
    EXPECT_TRUE(s->Engine().GetDocument().GetLayerById(Id(*s, "A"))->Visible);
    ExpectRowsMatchDocument();

    // Fill the history to its bound, then solo: only the oldest entry may go.
    while (s->HistoryLen() < Document::HistoryMaxEntries)
        MutableEngine(s).Masks().LockLayer(Id(*s, "C"), !MutableEngine(s).Masks().IsLayerLocked(Id(*s, "C")));
    ASSERT_EQ(s->HistoryLen(), Document::HistoryMaxEntries);
    // When the oldest entry is dropped, each remaining one moves down by one place, so entry 1
    // must be found at 0 afterwards.
    const auto secondOldest = s->HistoryDescription(1);
    layers.Solo().ToggleLayerSolo(*layers.Layers()[Row("B")]);
    // The length stays at the bound: one entry went in at the end and one left at the front.
    EXPECT_EQ(s->HistoryLen(), Document::HistoryMaxEntries);
    EXPECT_EQ(s->HistoryDescription(0), secondOldest);
    EXPECT_EQ(s->HistoryDescription(s->HistoryCurrent()), "Layer Solo: B");
    std::vector<bool> visible;
    for (const auto& row : layers.Layers()) visible.push_back(row->Visible());
    // Rows run C, B, A, so the middle one is the soloed layer.
    EXPECT_EQ(visible, (std::vector<bool>{false, true, false}));

    // The second click on the soloed layer restores what was visible before. All layers were, as
    // the hiding of A had been undone.
    layers.Solo().ToggleLayerSolo(*layers.Layers()[Row("B")]);
    for (const auto& row : layers.Layers()) EXPECT_TRUE(row->Visible()) << row->Name();
    EXPECT_EQ(s->HistoryDescription(s->HistoryCurrent()), "Layer Solo: restore previous visibility");
    ExpectRowsMatchDocument();
}

// Solo: what each Alt+click shows, its one history entry and its status.
TEST_F(LayersViewModelTest, SoloShowsTheLayerItsGroupsAndItsContentAsRecordedAndRestoresTheFirstRecord) {
    auto s = OpenNested();  // T1, G, c1, c2, T2
    // One character per row from the top, 1 for shown. It reads the document and not the row, so
    // "11101" means that just c2 is hidden. The flag is the layer's own: a child of a hidden group
    // can still read 1.
    auto visible = [&] {
        std::string shown;
        for (const auto& row : layers.Layers())
            shown += s->Engine().GetDocument().GetLayerById(row->Id())->Visible ? '1' : '0';
        return shown;
    };
    auto solo = [&](const char* name) { layers.Solo().ToggleLayerSolo(*layers.Layers()[Row(name)]); };
    layers.Layers()[Row("c2")]->SetVisible(false);
    ASSERT_EQ(visible(), "11101");
    // The steps build on each other, as each starts from the visibility and the solo record left
    // by the one before.
    struct Step {
        const char* solo;
        const char* shown;
        int entries;  // added by this step
        const char* status;
        const char* history;
    };
    const Step steps[] = {
        // The group, with its content as it was: c2 stays hidden.
        {"G", "01100", 1, "Layer isolated: G", "Layer Solo: G"},
        // Another layer: c1 inside the group shows with G, the rest hides.
        {"c1", "01100", 0, "Layer already isolated: c1", "Layer Solo: G"},
        {"T2", "00001", 1, "Layer isolated: T2", "Layer Solo: T2"},
        // The restore returns to what was shown before the first solo.
        {"T2", "11101", 1, "Layer solo cleared", "Layer Solo: restore previous visibility"},
        {"c1", "01100", 1, "Layer isolated: c1", "Layer Solo: c1"},
        {"c1", "11101", 1, "Layer solo cleared", "Layer Solo: restore previous visibility"},
    };
    for (const Step& step : steps) {
        // Counted in each round, so a step with 0 entries must leave the history as it was.
        // Soloing c1 after G is such a step: the same layers are shown, and the latest description
        // remains the one of G.
        const int before = Entries(*s);
        solo(step.solo);
        EXPECT_EQ(visible(), step.shown) << step.solo;
        EXPECT_EQ(Entries(*s), before + step.entries) << step.solo;
        EXPECT_EQ(vm.StatusMessage(), step.status) << step.solo;
        EXPECT_EQ(s->HistoryDescription(s->HistoryCurrent()), step.history) << step.solo;
        ExpectRowsMatchDocument();
    }

    // An undo ends the solo: the next Alt+click records afresh.
    solo("T1");
    EXPECT_TRUE(layers.Solo().IsLayerSoloActive());
    vm.Features().HistoryFeature().Undo();
    // The undo takes back the visibility the solo had set, so its record no longer fits and is
    // dropped. A restore based on it would overwrite what the undo brought back.
    EXPECT_FALSE(layers.Solo().IsLayerSoloActive());
    EXPECT_EQ(visible(), "11101");
    // An eye click ends it too; the layer already shown alone stays so, with no entry.
    solo("T2");
    layers.Layers()[Row("T2")]->SetVisible(false);
    // Hiding and showing again ends with the same picture, yet the solo is over, since the
    // visibility was changed by other means.
    layers.Layers()[Row("T2")]->SetVisible(true);
    EXPECT_FALSE(layers.Solo().IsLayerSoloActive());
    const int entries = Entries(*s);
    solo("T2");
    EXPECT_EQ(vm.StatusMessage(), "Layer already isolated: T2");
    EXPECT_EQ(Entries(*s), entries);
    // Its restore changes nothing either.
    solo("T2");
    // The solo before this one began with T2 already alone, so that is the state it recorded.
    // Restoring it changes nothing, and the status says so without an entry.
    EXPECT_EQ(vm.StatusMessage(), "Layer solo already matches the recorded visibility");
    EXPECT_EQ(Entries(*s), entries);
}

TEST_F(LayersViewModelTest, LockAspectsReadAndWriteTheEffectiveFlagsAsOneStep) {
    auto s = Open({"A", "B"});
    // The id is taken once; the rows may be refreshed in each round, but the layer stays the same.
    const uint64_t b = Id(*s, "B");
    using F = LayerLockFlags;
    struct Case {
        bool locked;  // the layer's lock as a whole before
        F flags;      // its flags before
        F aspect;
        bool enabled;
        F after;
        bool lockedAfter;
    };
    // The first two cases add an aspect to what was set. In the third no flag is stored, but the
    // whole lock stands for Paint, Position and Transparency, so removing Transparency has to
    // write out the other two. In the last the only aspect goes, and with it the lock as a whole.
    const Case cases[] = {
        {false, F::None, F::Paint, true, F::Paint, true},
        {false, F::Paint, F::Position, true, F::Paint | F::Position, true},
        // A layer locked as a whole has every aspect; taking one away keeps the others.
        {true, F::None, F::Transparency, false, F::Paint | F::Position, true},
        {false, F::Position, F::Position, false, F::None, false},
    };
    for (const Case& c : cases) {
        Layer& layer = *MutableEngine(s).MutableDocument().GetLayerByIdMut(b);
        // The starting state is written directly, without a history entry or row update, so the
        // notice and the selection below must follow before the panel is asked.
        layer.Locked = c.locked;
        layer.LockFlags = c.flags;
        s->NotifyDocumentChanged();
        layers.SelectLayerRow(Row("B"));
        // Counted after the set-up, so the one new entry is the aspect change alone.
        const int before = Entries(*s);
        layers.SetSelectedLayerLockAspect(c.aspect, c.enabled);
        EXPECT_EQ(layer.LockFlags, c.after) << static_cast<int>(c.flags);
        EXPECT_EQ(layer.Locked, c.lockedAfter);
        EXPECT_EQ(layers.Locks().SelectedLayerLocked(), c.lockedAfter);
        EXPECT_EQ(layers.Layers()[Row("B")]->Locked(), c.lockedAfter);
        // The panel's three switches are checked against the bits expected in the layer, so a
        // switch reading the wrong bit shows up.
        EXPECT_EQ(layers.Locks().SelectedLayerLockPaint(), (c.after & F::Paint) != F::None);
        EXPECT_EQ(layers.Locks().SelectedLayerLockPosition(), (c.after & F::Position) != F::None);
        EXPECT_EQ(layers.Locks().SelectedLayerLockTransparency(), (c.after & F::Transparency) != F::None);
        EXPECT_EQ(Entries(*s), before + 1);
        EXPECT_EQ(s->HistoryDescription(s->HistoryCurrent()), "Lock Layer");
    }
    // Unlocking as a whole clears every aspect.
    layers.Locks().SetSelectedLayerLockPaint(true);
    // Paint was just switched on, so there is an aspect for the unlocking to clear.
    layers.Locks().SetSelectedLayerLocked(false);
    EXPECT_EQ(s->Engine().GetDocument().GetLayerById(b)->EffectiveLockFlags(), F::None);
    EXPECT_FALSE(layers.Locks().SelectedLayerLockPaint());
    // Without a selection the aspects read off and writes change nothing.
    layers.SetSelectedLayerIndex(-1);
    // The selection was just removed; a write must then not fall through to the active layer.
    const int entries = Entries(*s);
    layers.Locks().SetSelectedLayerLockPosition(true);
    EXPECT_FALSE(layers.Locks().SelectedLayerLockPosition());
    EXPECT_EQ(Entries(*s), entries);
}

TEST_F(LayersViewModelTest, ZoomToLayerBoundsSelectsTheRowAndFitsItsOpaquePixels) {
    auto s = Open({"A", "B", "Empty"}, 16, 12);
    Document& doc = MutableEngine(s).MutableDocument();
    Layer& b = *doc.GetLayerByIdMut(Id(*s, "B"));
    b.OffsetX = 2;
    b.OffsetY = 1;
    b.Pixels.assign(b.Pixels.size(), 0);
    // Sets the alpha byte of two pixels, at index (y * width + x) * 4 + 3. They lie at 3,2 and 7,5
    // in the layer; with its offset of 2,1 they are at 5,3 and 9,6 in the document. Both ends
    // count, so the bounds are 9 - 5 + 1 = 5 wide and 6 - 3 + 1 = 4 high.
    for (const auto& [x, y] : {std::pair{3, 2}, std::pair{7, 5}}) b.Pixels[(y * b.Width + x) * 4 + 3] = 255;
    Layer& empty = *doc.GetLayerByIdMut(Id(*s, "Empty"));
    // A layer of the right size whose pixels are all transparent, as opposed to the layer without
    // a buffer at the end.
    empty.Pixels.assign(empty.Pixels.size(), 0);
    s->NotifyDocumentChanged();
    std::vector<CanvasRect> asked;
    // The panel does not zoom by itself but asks for it, so the test listens for the request and
    // keeps the rectangle.
    ScopedSubscription follow(layers.BoundsZoom().ZoomToBoundsRequested,
                              [&](const CanvasRect& r) { asked.push_back(r); });

    struct Case {
        const char* layer;
        CanvasRect bounds;
        const char* status;
    };
    const Case cases[] = {
        {"B", {5, 3, 5, 4}, "Zoomed to bounds of 'B' (5x4)"},
        // Nothing opaque: the whole layer.
        {"Empty", {0, 0, 16, 12}, "Zoomed to bounds of 'Empty' (16x12)"},
    };
    for (const Case& c : cases) {
        // Clears the selection, so the active layer checked below was chosen by the zoom.
        layers.SelectLayerRow(-1);
        layers.BoundsZoom().ZoomToLayerBounds(*layers.Layers()[Row(c.layer)]);
        // Stops here when no request came, because back() on an empty vector is undefined.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().X, c.bounds.X) << c.layer;
        EXPECT_EQ(asked.back().Y, c.bounds.Y);
        EXPECT_EQ(asked.back().Width, c.bounds.Width);
        EXPECT_EQ(asked.back().Height, c.bounds.Height);
        EXPECT_EQ(vm.StatusMessage(), c.status);
        EXPECT_EQ(s->ActiveLayerId(), Id(*s, c.layer));
    }
    // A layer without pixels: 1 x 1 at its offset.
    empty.Width = empty.Height = 0;
    // The size was set to zero, so the buffer is emptied to match. No notice follows; the bounds
    // are taken from the layer as it is now.
    empty.Pixels.clear();
    empty.OffsetX = 4;
    layers.BoundsZoom().ZoomToLayerBounds(*layers.Layers()[Row("Empty")]);
    EXPECT_EQ(asked.back().X, 4);
    EXPECT_EQ(asked.back().Width, 1);
    EXPECT_EQ(asked.back().Height, 1);
}

TEST_F(LayersViewModelTest, AGroupsEyeSetsItsLayersAsOneUndoStep) {
    auto s = OpenNested();
    const int entries = Entries(*s);
    // The group's eye writes the flag into each layer inside it. This differs from a sole change
    // of the group, which would leave the children's own flags alone.
    layers.Layers()[Row("G")]->SetVisible(false);
    for (const char* name : {"G", "c1", "c2"}) {
        EXPECT_FALSE(s->Engine().GetDocument().GetLayerById(Id(*s, name))->Visible) << name;
        EXPECT_FALSE(layers.Layers()[Row(name)]->Visible()) << name;
    }
    // A layer beside the group is not touched.
    EXPECT_TRUE(layers.Layers()[Row("T1")]->Visible());
    EXPECT_EQ(Entries(*s), entries + 1);
    EXPECT_EQ(s->HistoryDescription(s->HistoryCurrent()), "Toggle Visibility: G");
    vm.Features().HistoryFeature().Undo();
    // One undo has to bring back all three flags, since they were recorded together.
    for (const char* name : {"G", "c1", "c2"})
        EXPECT_TRUE(s->Engine().GetDocument().GetLayerById(Id(*s, name))->Visible);
    ExpectRowsMatchDocument();
}

TEST_F(LayersViewModelTest, SelectedLayerPropertiesClampAndNeedASelection) {
    auto s = Open({"A", "B"});
    struct Case {
        double percent;
        float stored;
    };
    // The percentage is clamped to 0 to 100 and stored as a fraction, so 150 gives 1.0 and 40
    // gives 0.4. NaN falls outside ordinary comparisons and is stored as 0.
    for (const Case c : {Case{150, 1.0f}, Case{-5, 0.0f}, Case{40, 0.4f}, Case{std::nan(""), 0.0f}}) {
        layers.Properties().SetSelectedLayerOpacityPercent(c.percent);
        EXPECT_FLOAT_EQ(s->Engine().GetDocument().GetLayerById(Id(*s, "B"))->Opacity, c.stored) << c.percent;
    }
    layers.SetSelectedLayerIndex(-1);
    // With nothing selected the panel shows neutral values, full opacity and normal blending, and
    // the write below must not reach a layer.
    EXPECT_DOUBLE_EQ(layers.Properties().SelectedLayerOpacityPercent(), 100);
    EXPECT_EQ(layers.Properties().SelectedLayerBlendMode(), BlendMode::Normal);
    layers.Properties().SetSelectedLayerOpacityPercent(10);
    EXPECT_FLOAT_EQ(s->Engine().GetDocument().GetLayerById(Id(*s, "A"))->Opacity, 1.0f);

    layers.SetSelectedLayerIndex(Row("A"));
    EXPECT_EQ(s->ActiveLayerId(), Id(*s, "A"));
    // The selection extends from the row selected before, A, to B.
    layers.ExtendLayerSelectionTo(Row("B"));
    EXPECT_EQ(layers.SelectedLayerIds().size(), 2u);
    // Toggling a selected row takes it out again, which leaves B as the whole selection.
    layers.ToggleLayerInSelection(Row("A"));
    EXPECT_EQ(layers.SelectedLayerIds(), (std::vector<uint64_t>{Id(*s, "B")}));
}

TEST_F(LayersViewModelTest, StackCommandsNameCountAndReportRefusals) {
    auto s = Open({"Background", "Paint"});
    const uint64_t group = MutableEngine(s).LayerList().AddGroup("Group 1");
    s->NotifyDocumentChanged();
    layers.AddLayer();
    // New layers are numbered by the number of layers of any kind: two and the group make three,
    // so this is the fourth. Groups are numbered among groups, hence "Group 2" below although
    // there are four layers by then.
    EXPECT_EQ(layers.Layers()[0]->Name(), "Layer 4");
    layers.NewGroup();
    EXPECT_EQ(layers.Layers()[0]->Name(), "Group 2");
    (void)group;

    layers.SetSelectedLayerIndex(Row("Background"));
    const size_t count = s->Layers().size();
    // The lowest layer has nothing under it; the status gives the reason, and layers stay as they
    // are.
    layers.MergeDown();
    EXPECT_EQ(vm.StatusMessage(), "No layer below to merge into");
    EXPECT_EQ(s->Layers().size(), count);

    layers.SetSelectedLayerIndex(Row("Paint"));
    const int entries = Entries(*s);
    layers.MergeDown();
    EXPECT_EQ(vm.StatusMessage(), "Layer merged down");
    EXPECT_EQ(s->Layers().size(), count - 1);
    EXPECT_EQ(Entries(*s), entries + 1);
    // The number of entries before the action is also the index of the entry it adds, as indexes
    // start at 0. Other tests below use the same trick.
    EXPECT_EQ(s->Engine().GetDocument().History.EntryDescription(entries), "Merge Down");
    ExpectRowsMatchDocument();

    const Document& document = s->Engine().GetDocument();
    std::vector<uint8_t> shown(static_cast<size_t>(document.Width) * document.Height * 4);
    // Renders the document as it looks before the flattening into a buffer of width * height * 4
    // bytes, which the single remaining layer has to match byte for byte.
    MutableEngine(s).Rendering().CompositeInto(shown, 0, 0, static_cast<int32_t>(document.Width),
                                               static_cast<int32_t>(document.Height));
    layers.FlattenImage();
    EXPECT_EQ(vm.StatusMessage(), "Image flattened");
    ASSERT_EQ(s->Layers().size(), 1u);
    EXPECT_EQ(document.Layers[0]->Pixels, shown);
    ExpectRowsMatchDocument();
    // Each of the three operations is undone before the next, so they start from the same four
    // layers.
    vm.Features().HistoryFeature().Undo();
    EXPECT_EQ(s->Layers().size(), count - 1);
    layers.MergeVisible();
    EXPECT_EQ(vm.StatusMessage(), "Visible layers merged");
    ExpectRowsMatchDocument();
    vm.Features().HistoryFeature().Undo();
    layers.RenameLayer(*layers.Layers()[0], "Renamed");
    // The top row corresponds to the last entry of the engine's list.
    EXPECT_EQ(s->Layers().back().Name, "Renamed");
    vm.Features().HistoryFeature().Undo();
    EXPECT_EQ(s->Layers().back().Name, "Group 2");
    ExpectRowsMatchDocument();
}

TEST_F(LayersViewModelTest, AddLayerMaskRevealsTheSelectionAndHidesTheRest) {
    auto s = Open({"Background", "Paint"});
    const Document& document = s->Engine().GetDocument();
    layers.SetSelectedLayerIndex(Row("Paint"));
    MutableEngine(s).Selection().CreateSelectionRect(2, 3, 6, 8, SelectionMode::Replace);
    // A copy, so the comparison below does not depend on what happens to the selection afterwards.
    const std::vector<uint8_t> selection = *s->Engine().Selection().GetSelectionMask();
    // The selection must hold both selected and unselected pixels; with just one kind, a mask that
    // ignored it could still compare equal.
    ASSERT_NE(std::count(selection.begin(), selection.end(), 255), 0);
    ASSERT_NE(std::count(selection.begin(), selection.end(), 0), 0);
    const int entries = Entries(*s);
    // Goes through the command found by name, the route of a menu, while the second attempt below
    // calls the panel directly.
    vm.FindCommand("AddLayerMaskCommand")->Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(), "Layer mask added from selection");
    const Layer& paint = *document.GetLayerById(Id(*s, "Paint"));
    ASSERT_TRUE(paint.Mask);
    EXPECT_EQ(*paint.Mask, selection);
    EXPECT_EQ(paint.MaskDefaultColor, 0);  // outside the mask's bounds stays hidden
    EXPECT_EQ(Entries(*s), entries + 1);
    const auto& row = *layers.Layers()[static_cast<size_t>(Row("Paint"))];
    EXPECT_TRUE(row.Pictures().HasMask());
    EXPECT_TRUE(row.Pictures().IsMaskVisible());
    ASSERT_TRUE(row.Pictures().MaskThumbnail());

    // A second mask is refused and the first is kept; the entry count stays at the one from the
    // first call.
    layers.Masks().AddLayerMask();
    EXPECT_EQ(vm.StatusMessage(), "Layer already has a mask");
    EXPECT_EQ(Entries(*s), entries + 1);
    // Undo has to remove the mask from the layer and also from what its row shows.
    vm.Features().HistoryFeature().Undo();
    EXPECT_FALSE(document.GetLayerById(Id(*s, "Paint"))->Mask);
    EXPECT_FALSE(layers.Layers()[static_cast<size_t>(Row("Paint"))]->Pictures().HasMask());

    // Without a selection the mask reveals everything.
    MutableEngine(s).Selection().ClearSelection();
    layers.SetSelectedLayerIndex(Row("Background"));
    layers.Masks().AddLayerMask();
    EXPECT_EQ(vm.StatusMessage(), "Layer mask added");
    const Layer& background = *document.GetLayerById(Id(*s, "Background"));
    ASSERT_TRUE(background.Mask);
    // Each byte of the mask is 255, so nothing is hidden.
    EXPECT_EQ(std::count(background.Mask->begin(), background.Mask->end(), 255),
              static_cast<std::ptrdiff_t>(background.Mask->size()));
}

TEST_F(LayersViewModelTest, ALayersMaskIsAppliedIntoItsPixelsOrDeleted) {
    auto s = Open({"Background", "Paint"});
    const Document& document = s->Engine().GetDocument();
    const uint64_t paint = Id(*s, "Paint");
    MutableEngine(s).LayerList().SetActiveLayer(paint);
    // Fills the layer with an opaque colour, so an alpha of 0 later on can come from the mask
    // alone.
    MutableEngine(s).Painting().FillActiveLayerOrSelection({10, 120, 200, 255});
    layers.RefreshLayers();
    layers.SetSelectedLayerIndex(Row("Paint"));
    // Looks the row up at each use, because applying, deleting and undoing may replace the row
    // objects.
    const auto row = [&]() -> const LayerItemViewModel& { return *layers.Layers()[static_cast<size_t>(Row("Paint"))]; };
    vm.FindCommand("ApplyLayerMaskCommand")->Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(), "Layer has no mask");
    vm.FindCommand("DeleteLayerMaskCommand")->Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(), "Layer has no mask");

    MutableEngine(s).Selection().CreateSelectionRect(2, 3, 6, 8, SelectionMode::Replace);
    vm.FindCommand("AddLayerMaskCommand")->Execute(CommandParameter());
    // The mask was built from the selection and does not need it any more. Clearing it keeps the
    // selection from influencing the next command.
    MutableEngine(s).Selection().ClearSelection();
    const int entries = Entries(*s);
    vm.FindCommand("ApplyLayerMaskCommand")->Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(), "Layer mask applied");
    EXPECT_EQ(Entries(*s), entries + 1);
    const Layer& applied = *document.GetLayerById(paint);
    EXPECT_FALSE(applied.Mask);
    // The selection starts at 2,3, so pixel 3,4 lies inside it and 0,0 outside. Applying
    // multiplies the mask into the pixels for good and removes it.
    EXPECT_EQ(applied.GetPixel(3, 4)[3], 255) << "selected: kept";
    EXPECT_EQ(applied.GetPixel(0, 0)[3], 0) << "outside the selection: gone";
    EXPECT_FALSE(row().Pictures().HasMask()) << "the row follows";

    // The undo returns both the pixels and the mask, so the delete below starts from the same
    // state as the apply did.
    vm.Features().HistoryFeature().Undo();
    EXPECT_TRUE(row().Pictures().HasMask());
    vm.FindCommand("DeleteLayerMaskCommand")->Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(), "Layer mask deleted");
    EXPECT_FALSE(document.GetLayerById(paint)->Mask);
    // Deleting drops the mask without using it: the corner it had hidden is opaque again, where
    // applying had cleared it.
    EXPECT_EQ(document.GetLayerById(paint)->GetPixel(0, 0)[3], 255) << "the pixels stay whole";
    EXPECT_FALSE(row().Pictures().HasMask());
}

TEST_F(LayersViewModelTest, DeletingHidingOrLockingALayerFirstAsksToEndItsTextEdit) {
    auto s = OpenNested();
    // What the document held when the request came: the edit must end
    // before the change reaches it.
    std::vector<std::vector<uint64_t>> asked;
    std::vector<size_t> layersWhenAsked;
    std::vector<bool> visibleWhenAsked;
    // The listener runs while the request is being made and notes what the document holds at that
    // moment. Reading the document after the action could not tell whether the request came before
    // or after the change.
    ScopedSubscription follow(layers.TextEditEndRequested, [&](const std::vector<uint64_t>& ids) {
        asked.push_back(ids);
        layersWhenAsked.push_back(s->Layers().size());
        // The first id is enough for the check; for a group it is the group itself.
        const Layer* layer = s->Engine().GetDocument().GetLayerById(ids.front());
        visibleWhenAsked.push_back(layer && layer->Visible);
    });
    const uint64_t t1 = Id(*s, "T1"), group = Id(*s, "G"), c1 = Id(*s, "c1"), c2 = Id(*s, "c2");

    layers.Layers()[static_cast<size_t>(Row("T1"))]->SetVisible(false);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.back(), std::vector<uint64_t>{t1});
    // Still visible when the request came, hidden by the time the setter returned.
    EXPECT_TRUE(visibleWhenAsked.back());
    EXPECT_FALSE(s->Engine().GetDocument().GetLayerById(t1)->Visible);

    // A group's eye and lock reach what it holds.
    layers.Layers()[static_cast<size_t>(Row("G"))]->SetLocked(true);
    ASSERT_EQ(asked.size(), 2u);
    // The request names the group and then the layers inside it, since a text being edited may be
    // any of them.
    EXPECT_EQ(asked.back(), (std::vector<uint64_t>{group, c1, c2}));
    layers.Layers()[static_cast<size_t>(Row("G"))]->SetVisible(false);
    EXPECT_EQ(asked.size(), 3u);

    // The document's own refresh and an unchanged value ask nothing.
    s->NotifyDocumentChanged();
    layers.Layers()[static_cast<size_t>(Row("T1"))]->SetVisible(false);
    // Still three: T1 was already hidden, so setting the same value is no change and must not
    // interrupt an edit.
    EXPECT_EQ(asked.size(), 3u);

    const size_t count = s->Layers().size();
    const uint64_t t2 = Id(*s, "T2");
    layers.SetSelectedLayerIndex(Row("T2"));
    layers.DeleteLayer();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked.back(), std::vector<uint64_t>{t2});
    // The layer was still in the document when the request came; afterwards the count is one
    // lower.
    EXPECT_EQ(layersWhenAsked.back(), count);
    EXPECT_EQ(s->Layers().size(), count - 1);
}

TEST_F(LayersViewModelTest, RowsShowMaskLinkImportNotesEffectsAndKind) {
    auto s = Open({"Pixels", "Adjust", "Linked"});
    Engine& e = MutableEngine(s);
    // Ids are taken before more layers are added, and the rows are looked up by id, because their
    // positions shift.
    const uint64_t pixels = Id(*s, "Pixels"), adjust = Id(*s, "Adjust"), linked = Id(*s, "Linked");
    const uint64_t text = e.LayerList().AddTextLayer("Words");
    const uint64_t vector = e.LayerList().AddVectorLayer("Shape");
    const uint64_t group = e.LayerList().AddGroup("Folder");
    Document& doc = e.MutableDocument();
    // A default adjustment is enough for the layer to count as an adjustment layer, since it is
    // recognised by having one at all.
    doc.GetLayerByIdMut(adjust)->Adjustment = Adjustment{};
    doc.GetLayerByIdMut(pixels)->ImportNotes = std::vector<std::string>{"BlendModeUnsupported", "EffectsDropped"};
    // The notes were written straight into the layer, so the document's collected notes are
    // rebuilt by hand before the rows read them.
    e.Files().RebuildImportNotes({});
    const std::vector<uint64_t> pair{pixels, linked};
    ASSERT_TRUE(e.LayerList().LinkLayers(pair));
    auto shadow = std::make_shared<LayerEffect>();
    shadow->SetKind("DropShadow");
    shadow->SetEnabled(true);
    // The effects go in through the engine and not by writing the field, which leaves a history
    // entry as a user's change does.
    e.Effects().CommitLayerEffects(linked, {shadow});
    s->NotifyDocumentChanged();
    auto row = [&](uint64_t id) -> LayerItemViewModel& {
        for (const auto& r : layers.Layers())
            if (r->Id() == id) return *r;
        // Returns a reference, so a missing row cannot be expressed in the result and ends the
        // test instead.
        throw std::runtime_error("no row");
    };

    const std::string icons = "avares://Zamo.App/Assets/Icons/";
    struct KindCase {
        uint64_t Id;
        const char* Badge;
        std::string Icon;
    };
    // A pixel layer and a group have no type icon: the one shows its picture, the other a folder.
    // The remaining kinds have both a badge and an icon.
    for (const KindCase& k : std::vector<KindCase>{{pixels, "R", ""},
                                                   {adjust, "A", icons + "adjustment.svg"},
                                                   {text, "T", icons + "text.svg"},
                                                   {vector, "V", icons + "vector_rect.svg"},
                                                   {group, "G", ""}}) {
        SCOPED_TRACE(k.Badge);
        EXPECT_EQ(row(k.Id).TypeBadge(), k.Badge);
        EXPECT_EQ(row(k.Id).TypeIconSource(), k.Icon);
        EXPECT_EQ(row(k.Id).HasTypeIcon(), !k.Icon.empty());
        // Of the five kinds, the group alone has no regular thumbnail.
        EXPECT_EQ(row(k.Id).Pictures().IsRegularThumbnailVisible(), k.Id != group);
    }
    EXPECT_TRUE(row(group).Disclosure().IsOpenFolderVisible());
    EXPECT_EQ(row(group).Disclosure().FolderIconSource(), icons + "folder-open.svg");
    // The row re-sends the notices of its parts, which its view follows by name.
    auto heard = [](LayerItemViewModel& r, const std::function<void()>& act) {
        // Collects the names a row announces while the given action runs. The subscription ends
        // with the lambda, so later changes are not added.
        std::vector<std::string> names;
        ScopedSubscription listen(r.PropertyChanged, [&](std::string_view name) { names.emplace_back(name); });
        act();
        return names;
    };
    const auto has = [](const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // The name belongs to the disclosure part, but the row is the one listened to, so the notice
    // must have been passed on.
    const auto folded = heard(row(group), [&] { layers.SetLayerGroupExpansion(row(group), false); });
    EXPECT_TRUE(has(folded, "IsExpanded"));
    EXPECT_TRUE(has(folded, "FolderIconSource"));
    EXPECT_TRUE(has(heard(row(linked), [&] { row(linked).Effects().ToggleEffectsExpanded(); }), "IsEffectsExpanded"));
    // The toggle inside the check above opened the effects; this closes them again, and the glyph
    // checked further down starts at ">".
    row(linked).Effects().ToggleEffectsExpanded();
    EXPECT_TRUE(row(group).Disclosure().IsClosedFolderVisible());
    EXPECT_EQ(row(group).Disclosure().FolderIconSource(), icons + "folder-closed.svg");

    EXPECT_TRUE(row(pixels).Marks().IsLinked());
    EXPECT_TRUE(row(linked).Marks().IsLinked());
    EXPECT_FALSE(row(adjust).Marks().IsLinked());
    layers.SetSelectedLayerIndex(Row("Linked"));
    // The link is removed for the selected layer; the pair had no more than these two.
    layers.Links().UnlinkLayers();
    EXPECT_FALSE(row(linked).Marks().IsLinked());

    // The expected texts come from the same presenter the row uses, so the check is about order
    // and joining and not about wording. The tooltip puts one note on each line.
    const std::vector<std::string> notes{ImportNotePresenter::Describe(doc.SourceFormat, "BlendModeUnsupported"),
                                         ImportNotePresenter::Describe(doc.SourceFormat, "EffectsDropped")};
    EXPECT_EQ(row(pixels).Marks().ImportNotes(), notes);
    EXPECT_EQ(row(pixels).Marks().ImportNotesTooltip(), notes[0] + "\n" + notes[1]);
    EXPECT_FALSE(row(adjust).Marks().HasImportNotes());

    // An effect row switches the effect in the document, as one entry.
    ASSERT_EQ(row(linked).Effects().EffectRows().size(), 1u);
    EXPECT_FALSE(row(pixels).Effects().HasEffectRows());
    // Refers to the row object of this moment. After the change the row is fetched afresh, because
    // the list may have been rebuilt.
    auto& effect = *row(linked).Effects().EffectRows()[0];
    EXPECT_EQ(effect.Label(), "Drop Shadow");
    EXPECT_TRUE(effect.IsEnabled());
    EXPECT_EQ(row(linked).Effects().EffectsGlyph(), ">");
    row(linked).Effects().ToggleEffectsExpanded();
    EXPECT_EQ(row(linked).Effects().EffectsGlyph(), "v");
    const int entries = Entries(*s);
    effect.SetIsEnabled(false);
    // The switch reaches the effect stored in the document, and the row follows from there in both
    // directions.
    EXPECT_FALSE(doc.GetLayerById(linked)->Effects[0]->Enabled());
    EXPECT_EQ(Entries(*s), entries + 1);
    EXPECT_FALSE(row(linked).Effects().EffectRows()[0]->IsEnabled());
    vm.Features().HistoryFeature().Undo();
    EXPECT_TRUE(row(linked).Effects().EffectRows()[0]->IsEnabled());

    // The mask's switch goes to the document and back with undo.
    layers.SetSelectedLayerIndex(Row("Adjust"));
    layers.Masks().AddLayerMask();
    ASSERT_TRUE(row(adjust).Pictures().HasMask());
    EXPECT_TRUE(row(adjust).Pictures().MaskEnabled());
    // The property written is the opposite of the one announced: disabling the mask makes
    // MaskEnabled false, and views bound to that name must hear of it.
    EXPECT_TRUE(has(heard(row(adjust), [&] { row(adjust).Pictures().SetMaskDisabled(true); }), "MaskEnabled"));
    EXPECT_TRUE(doc.GetLayerById(adjust)->MaskDisabled);
    EXPECT_FALSE(row(adjust).Pictures().MaskEnabled());
    vm.Features().HistoryFeature().Undo();
    EXPECT_FALSE(doc.GetLayerById(adjust)->MaskDisabled);
    EXPECT_TRUE(row(adjust).Pictures().MaskEnabled());

    // A detached row lets go of what it showed of the document.
    auto kept = layers.Layers()[static_cast<size_t>(Row("Adjust"))];
    // The test holds the row itself, so it stays alive after the detach and can be asked what it
    // still shows.
    kept->Detach();
    EXPECT_FALSE(kept->Pictures().HasMask());
    EXPECT_FALSE(kept->Pictures().MaskThumbnail());
    EXPECT_FALSE(kept->Pictures().Thumbnail());
}

TEST_F(LayersViewModelTest, ArtboardCommandsAddAndRemoveOneHistoryStepEach) {
    auto s = Open({"Background", "Paint"});
    const Document& document = s->Engine().GetDocument();
    ICommand* add = vm.FindCommand("AddArtboardCommand");
    ICommand* removeLast = vm.FindCommand("RemoveLastArtboardCommand");
    // Both commands are looked up by name and used through pointers, so a missing one has to end
    // the test here.
    ASSERT_TRUE(add && removeLast);
    int entries = Entries(*s);
    // The default artboard alone cannot go.
    removeLast->Execute(CommandParameter());
    // A document has at least one artboard. The command does nothing when just that one is left
    // and adds no entry.
    EXPECT_EQ(document.Artboards.size(), 1u);
    EXPECT_EQ(Entries(*s), entries);

    add->Execute(CommandParameter());
    ASSERT_EQ(document.Artboards.size(), 2u);
    // A reference into the document's list, read before the undo below changes that list;
    // afterwards the list is asked again.
    const Artboard& added = document.Artboards.back();
    EXPECT_EQ(added.Name, "Artboard 2");
    // The new artboard starts at the origin with the size of the document, 16 by 12.
    EXPECT_EQ(std::tie(added.X, added.Y, added.Width, added.Height), std::make_tuple(0, 0, 16, 12));
    EXPECT_EQ(vm.StatusMessage(), "Artboard added (2 artboards)");
    // A document counts as an artboard document from the second artboard on, and stops doing so
    // when one remains.
    EXPECT_TRUE(vm.IsArtboardDocument());
    EXPECT_EQ(Entries(*s), entries + 1);
    vm.Features().HistoryFeature().Undo();
    EXPECT_EQ(document.Artboards.size(), 1u);
    vm.Features().HistoryFeature().Redo();
    ASSERT_EQ(document.Artboards.size(), 2u);

    // The last artboard's layers go back to the default one.
    const Guid second = document.Artboards.back().Id;
    // Assigned directly, so the entry count is taken after it and covers just the removal.
    MutableEngine(s).MutableDocument().GetLayerByIdMut(Id(*s, "Paint"))->ArtboardId = second;
    entries = Entries(*s);
    removeLast->Execute(CommandParameter());
    EXPECT_EQ(document.Artboards.size(), 1u);
    EXPECT_EQ(vm.StatusMessage(), "Artboard removed (1 artboard)");
    EXPECT_FALSE(vm.IsArtboardDocument());
    // No id stands for the default artboard.
    EXPECT_FALSE(document.GetLayerById(Id(*s, "Paint"))->ArtboardId);
    EXPECT_EQ(Entries(*s), entries + 1);
    vm.Features().HistoryFeature().Undo();
    EXPECT_EQ(document.Artboards.size(), 2u);
    // Undo brings the artboard back under its old id, and the layer is tied to it again. Both
    // belong to the same step.
    EXPECT_EQ(document.GetLayerById(Id(*s, "Paint"))->ArtboardId, second);
}

TEST_F(LayersViewModelTest, RemoveArtboardDialogOffersWhereTheLayersGoAndRemovesAsOneStep) {
    test::ScriptedApplicationDialogs dialogs;
    // The host is a local of this test while the main view model belongs to the fixture and lives
    // longer. That is why the pointer is reset at the end.
    vm.Context().SetApplicationDialogHost(&dialogs);
    auto s = Open({"Background", "Paint"});
    const Document& document = s->Engine().GetDocument();
    layers.Artboards().OpenRemoveArtboard();
    // The scripted host keeps the dialog it was asked to show, so an empty pointer means that none
    // was opened.
    EXPECT_FALSE(dialogs.RemoveArtboard);  // one artboard: nothing to remove

    layers.Artboards().AddArtboard();
    layers.Artboards().AddArtboard();
    // Ids are copied and not referred to, as the list of artboards changes during the test.
    const Guid a = document.Artboards[0].Id, b = document.Artboards[1].Id, c = document.Artboards[2].Id;
    MutableEngine(s).MutableDocument().GetLayerByIdMut(Id(*s, "Paint"))->ArtboardId = c;
    layers.Artboards().OpenRemoveArtboard();
    ASSERT_TRUE(dialogs.RemoveArtboard);
    RemoveArtboardDialogViewModel& dialog = *dialogs.RemoveArtboard;
    int closes = 0;
    // Counts the requests to close. It must stay 0 while the input is refused and become 1 with
    // the removal.
    ScopedSubscription closing(dialog.RequestClose, [&] { ++closes; });
    auto targets = [&] {
        std::vector<std::string> names;
        for (const auto& t : dialog.ReassignTargets()) names.push_back(t.DisplayName);
        return names;
    };
    const std::string a16 = "Artboard \u00B7 16\u00D712";
    ASSERT_EQ(dialog.RemovableArtboards().size(), 3u);
    EXPECT_EQ(dialog.RemovableArtboards()[2].DisplayName, "Artboard 3 \u00B7 16\u00D712");
    // The last artboard is offered first; its layers may go to the default or to B.
    EXPECT_EQ(dialog.SelectedArtboardIndex(), 2);
    // The artboard chosen for removal is left out of the targets, and the default one is marked as
    // such in its name.
    EXPECT_EQ(targets(), (std::vector<std::string>{"Default \u2014 " + a16, "Artboard 2 \u00B7 16\u00D712"}));
    EXPECT_EQ(dialog.SelectedTargetIndex(), 0);
    dialog.SetSelectedTargetIndex(1);
    // B itself chosen: B is no longer a target, so the default is.
    dialog.SetSelectedArtboardIndex(1);
    // The targets follow the chosen artboard: with the middle one to be removed, the first and the
    // third are left.
    EXPECT_EQ(dialog.ReassignTargets()[0].Id, a);
    EXPECT_EQ(dialog.ReassignTargets()[1].Id, c);
    // Index 1 had been chosen in the former list. That list is gone, so the selection returns to
    // its first entry.
    EXPECT_EQ(dialog.SelectedTargetIndex(), 0);
    // The default chosen for removal: no default entry.
    dialog.SetSelectedArtboardIndex(0);
    // The default artboard can be removed as well; the other two are offered, neither marked as
    // default.
    EXPECT_EQ(targets().size(), 2u);
    EXPECT_FALSE(dialog.ReassignTargets()[0].IsDefault);

    dialog.SetSelectedArtboardIndex(2);
    // Takes the target away on purpose to reach the validation.
    dialog.SetSelectedTargetIndex(-1);
    dialog.Apply();
    EXPECT_EQ(dialog.ValidationMessage(), "Select where the removed artboard's layers should move.");
    EXPECT_TRUE(dialog.HasValidationMessage());
    // The refusal comes before any change: three artboards, and the dialog still open.
    EXPECT_EQ(document.Artboards.size(), 3u);
    EXPECT_EQ(closes, 0);

    // With the third artboard selected the targets are the default and the second, so index 1 is
    // the second.
    dialog.SetSelectedTargetIndex(1);  // B
    const int entries = Entries(*s);
    dialog.ApplyCommand().Execute(CommandParameter());
    ASSERT_EQ(document.Artboards.size(), 2u);
    EXPECT_EQ(document.Artboards[1].Id, b);
    // The layer moved to the chosen target, not to the default, and this is part of the one entry
    // counted below.
    EXPECT_EQ(document.GetLayerById(Id(*s, "Paint"))->ArtboardId, b);
    EXPECT_EQ(Entries(*s), entries + 1);
    EXPECT_EQ(vm.StatusMessage(), "Artboard removed (2 artboards)");
    EXPECT_TRUE(vm.IsArtboardDocument());
    EXPECT_EQ(closes, 1);
    vm.Features().HistoryFeature().Undo();
    EXPECT_EQ(document.Artboards.size(), 3u);
    EXPECT_EQ(document.GetLayerById(Id(*s, "Paint"))->ArtboardId, c);

    // A layer tied to an artboard the document does not have: the removal
    // is refused with the reason, nothing changes and the dialog stays.
    layers.Artboards().OpenRemoveArtboard();
    // Opening again replaces the dialog in the host, so the reference to the first one must not be
    // used from here on.
    RemoveArtboardDialogViewModel& again = *dialogs.RemoveArtboard;
    ScopedSubscription closingAgain(again.RequestClose, [&] { ++closes; });
    const Guid stray = Guid::NewGuid();
    // The stray id refers to no artboard in the document. The removal finds it although the layer
    // is not on the artboard being removed, and reports the layer's id together with the missing
    // one.
    MutableEngine(s).MutableDocument().GetLayerByIdMut(Id(*s, "Paint"))->ArtboardId = stray;
    const int before = Entries(*s);
    again.Apply();
    EXPECT_EQ(again.ValidationMessage(), "The artboard could not be removed: Layer " + std::to_string(Id(*s, "Paint")) +
                                             " references missing artboard " + stray.ToString() + ".");
    EXPECT_EQ(document.Artboards.size(), 3u);
    EXPECT_EQ(Entries(*s), before);
    // Still 1, from the first dialog: the second did not ask to close.
    EXPECT_EQ(closes, 1);
    // Takes the pointer back before the local host is destroyed, as the main view model is
    // destroyed after it.
    vm.Context().SetApplicationDialogHost(nullptr);
}

TEST_F(LayersViewModelTest, MenusAndKeysReachTheCommandsByName) {
    auto s = Open({"A"});
    ICommand* undo = vm.FindCommand("UndoCommand");
    ASSERT_TRUE(undo);
    ASSERT_TRUE(vm.FindCommand("AddLayerCommand"));
    int raised = 0;
    // A menu enables its entry on this event, so the undo command must announce that it has become
    // available and not just answer correctly when asked.
    ScopedSubscription counting(undo->CanExecuteChanged, [&] { ++raised; });
    vm.FindCommand("AddLayerCommand")->Execute(CommandParameter());
    EXPECT_EQ(s->Layers().size(), 2u);
    EXPECT_TRUE(undo->CanExecute(CommandParameter()));
    // At least one notice is needed; how many are raised for one change is left open.
    EXPECT_GT(raised, 0);
    undo->Execute(CommandParameter());
    EXPECT_EQ(s->Layers().size(), 1u);
    ExpectRowsMatchDocument();
}

TEST_F(LayersViewModelTest, LinkingJoinsTheLastTwoSelectedLayersAndTheirLinks) {
    auto s = Open({"A", "B", "C"});
    layers.SetSelectedLayerIndex(Row("A"));
    layers.SetSelectedLayerIndex(Row("B"));
    // Each selection replaces the one before, yet the earlier layer is remembered: linking takes
    // the selected layer and the one selected before it, here B and A.
    ASSERT_TRUE(layers.Links().CanLinkSelectedLayer());
    layers.Links().LinkLayers();
    EXPECT_EQ(vm.StatusMessage(), "Layers linked \u2014 2 layers now move together.");
    const auto group = s->Engine().GetDocument().GetLayerById(Id(*s, "A"))->LinkGroupId;
    // The group id is optional, so it is checked for a value first. Comparing two empty ones would
    // pass without any link.
    ASSERT_TRUE(group);
    EXPECT_EQ(s->Engine().GetDocument().GetLayerById(Id(*s, "B"))->LinkGroupId, group);
    layers.SetSelectedLayerIndex(Row("A"));
    layers.SetSelectedLayerIndex(Row("B"));
    // The two were selected again in the same order, so it is their shared link that makes linking
    // unavailable.
    EXPECT_FALSE(layers.Links().CanLinkSelectedLayer());  // already together

    // A (linked with B), then C: all three.
    layers.SetSelectedLayerIndex(Row("A"));
    layers.SetSelectedLayerIndex(Row("C"));
    layers.Links().LinkLayers();
    // C joins the existing link of A, which brings B along without its being selected; that makes
    // three.
    EXPECT_EQ(vm.StatusMessage(), "Layers linked \u2014 3 layers now move together.");
    layers.Links().UnlinkLayers();
    EXPECT_EQ(vm.StatusMessage(), "Layer unlinked.");
    // Unlinking applies to the selected layer, C, which then has no link left to remove.
    EXPECT_FALSE(layers.Links().CanUnlinkSelectedLayer());

    layers.Masks().AddLayerMask();
    EXPECT_EQ(vm.StatusMessage(), "Layer mask added");
    EXPECT_TRUE(s->Engine().GetDocument().GetLayerById(Id(*s, "C"))->Mask);
    layers.Masks().AddLayerMask();
    EXPECT_EQ(vm.StatusMessage(), "Layer already has a mask");
}

TEST_F(LayersViewModelTest, MergeSelectedLayersNamesItsStepAndReportsTheHierarchyRefusal) {
    auto s = OpenNested();
    layers.SetSelectedLayerIndex(Row("T1"));
    // T1 stands at the top level and c1 in the group, so there is no single place for the merged
    // layer.
    layers.ToggleLayerInSelection(Row("c1"));
    layers.MergeSelectedLayers();
    EXPECT_EQ(vm.StatusMessage(), std::string(Document::MergeAcrossGroupsRefusal));
    // The refusal leaves the five layers; below, two layers of the same group merge into one and
    // four remain.
    EXPECT_EQ(s->Layers().size(), 5u);

    layers.SetSelectedLayerIndex(Row("c1"));
    layers.ToggleLayerInSelection(Row("c2"));
    const int entries = Entries(*s);
    layers.MergeSelectedLayers();
    EXPECT_EQ(vm.StatusMessage(), "Layers merged");
    EXPECT_EQ(s->Layers().size(), 4u);
    EXPECT_EQ(s->Engine().GetDocument().History.EntryDescription(entries), "Merge Layers");
}

// Merge Down and Merge Layers keep what the layers hold: with one of them
// hidden, whose pixels the merged layer would leave out, they say so and
// merge nothing.
TEST_F(LayersViewModelTest, MergingAsksForTheLayersShown) {
    // Four rounds: both ways of merging, each with the upper and the lower layer hidden, so that
    // the check is seen to cover both sides.
    for (const bool chosen : {false, true})
        for (const char* hidden : {"Paint", "Background"}) {
            SCOPED_TRACE(testing::Message() << hidden << (chosen ? ", merging the chosen layers" : ""));
            auto s = Open({"Background", "Paint"});
            // Hidden through the engine before the entries are counted, so its own history entry
            // does not disturb the comparison.
            MutableEngine(s).LayerList().SetLayersVisibility(
                std::vector<std::pair<uint64_t, bool>>{{Id(*s, hidden), false}}, "Hide");
            s->NotifyDocumentChanged();
            // Used twice, before and after the layer is shown, so it has to set up the same
            // selection each time.
            const auto merge = [&] {
                // A new choice of one layer, then the other added.
                layers.SetSelectedLayerIndex(Row("Background"));
                // Selecting a single row replaces the choice, which leaves Paint for Merge Down.
                // For the other way the toggle below adds the second layer.
                layers.SetSelectedLayerIndex(Row("Paint"));
                if (!chosen) return layers.MergeDown();
                layers.ToggleLayerInSelection(Row("Background"));
                layers.MergeSelectedLayers();
            };
            const int entries = Entries(*s);
            merge();
            EXPECT_EQ(vm.StatusMessage(),
                      chosen ? "Show the chosen layers to merge them" : "Show both layers to merge them down");
            EXPECT_EQ(s->Layers().size(), 2u);
            EXPECT_EQ(Entries(*s), entries);
            // Showing the layer is what the status asked for; the same merge then has to go
            // through.
            layers.Layers()[static_cast<size_t>(Row(hidden))]->SetVisible(true);
            merge();
            EXPECT_EQ(vm.StatusMessage(), chosen ? "Layers merged" : "Layer merged down");
            EXPECT_EQ(s->Layers().size(), 1u);
        }
}

// An adjustment layer has no pixels to take a layer merged down onto it:
// the merge put the layer alone in its place, so the adjustment was gone
// from the layers below it, under a status that said the layer was merged.
// One merged down onto a painted layer adjusts that layer's pixels.
TEST_F(LayersViewModelTest, MergeDownOntoAnAdjustmentLayerIsRefused) {
    // The adjustment sits once on the lower of the two merged layers and once on the upper. The
    // first must be refused, the second carried out.
    for (const char* adjusting : {"A", "U"}) {
        SCOPED_TRACE(adjusting);
        auto s = Open({"B", "A", "U"});
        Engine& e = MutableEngine(s);
        Document& doc = e.MutableDocument();
        // Paints from a given column to the right edge. Pixels set one by one do not announce
        // themselves, so the layer is marked as changed before it is rendered.
        const auto paint = [&](const std::string& name, int32_t x0, Rgba colour) {
            Layer& layer = *doc.GetLayerByIdMut(Id(*s, name));
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = x0; x < 16; ++x) layer.SetPixel(x, y, colour);
            layer.MarkContentChanged();
        };
        paint("B", 0, {30, 90, 200, 255});
        // Of the two upper layers, the one that is not the adjustment gets colour, from column 6
        // on.
        paint(adjusting == std::string("A") ? "U" : "A", 6, {200, 20, 90, 255});
        Adjustment invert;
        std::vector<uint8_t> table(256);
        // An inverting table: 0 becomes 255 and 200 becomes 55. The same table serves all three
        // colour channels.
        for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
        invert.LutR = invert.LutG = invert.LutB = table;
        doc.GetLayerByIdMut(Id(*s, adjusting))->Adjustment = invert;
        s->NotifyDocumentChanged();
        const std::vector<uint8_t> before = e.Rendering().GetCompositePixels();
        const int entries = Entries(*s);

        layers.SetSelectedLayerIndex(Row("U"));
        layers.MergeDown();
        if (adjusting == std::string("A")) {
            EXPECT_EQ(vm.StatusMessage(), "The layer below is an adjustment layer, which has no pixels to merge into");
            EXPECT_EQ(s->Layers().size(), 3u);
            EXPECT_EQ(Entries(*s), entries);
            // After a refusal the canvas must match the earlier one exactly, so no part of the
            // merge may have happened.
            EXPECT_EQ(e.Rendering().GetCompositePixels(), before);
        } else {
            EXPECT_EQ(vm.StatusMessage(), "Layer merged down");
            ASSERT_EQ(s->Layers().size(), 2u);
            // The merged layer holds the result of the adjustment in its pixels and carries no
            // adjustment of its own, or the colours would be inverted twice.
            EXPECT_FALSE(doc.Layers.back()->Adjustment);
            // Column 8 was painted. Inverted, 200, 20 and 90 become 55, 235 and 165, while the
            // alpha stays.
            EXPECT_EQ(doc.Layers.back()->GetPixel(8, 4), (Rgba{55, 235, 165, 255}));
        }
    }
}

// Merge Down takes a group with all its layers, whether the group goes down
// or takes the layer above it: one layer in their place showing what they
// showed, one entry that undo takes back whole. A hidden layer inside, which
// the merged layer would leave out, is asked to be shown first.
TEST_F(LayersViewModelTest, MergeDownTakesAGroupWithAllItsLayers) {
    struct Case {
        const char* Selected;
        const char* Named;  // the lower side names the merged layer
        std::vector<std::string> Rows;
    };
    // With G selected the group goes down into T2, and the merged layer is called T2. With T1
    // selected the group is the lower side, so its name stays and its children are gone.
    for (const Case& c : {Case{"G", "T2", {"T1", "T2"}}, Case{"T1", "G", {"G", "T2"}}}) {
        SCOPED_TRACE(c.Selected);
        auto s = OpenNested();  // T1, G (c1, c2), T2
        Engine& e = MutableEngine(s);
        Document& doc = e.MutableDocument();
        const auto paint = [&](const std::string& name, int32_t x0, Rgba colour) {
            Layer& layer = *doc.GetLayerByIdMut(Id(*s, name));
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = x0; x < x0 + 6; ++x) layer.SetPixel(x, y, colour);
            layer.MarkContentChanged();
        };
        // Each layer covers six columns and starts three further right than the one below it, so
        // neighbours overlap: T2 has columns 0 to 5, c2 has 3 to 8. Together with the partial
        // alpha, a wrong order or a blend applied twice changes the canvas.
        paint("T2", 0, {30, 90, 200, 255});
        paint("c2", 3, {200, 20, 90, 160});
        paint("c1", 6, {20, 200, 90, 255});
        paint("T1", 9, {240, 240, 20, 200});
        // The group's opacity has to be worked into the merged pixels, as the group itself does
        // not survive the merge.
        e.LayerProperties().SetLayerOpacity(Id(*s, "G"), 0.6f);
        layers.Layers()[static_cast<size_t>(Row("c2"))]->SetVisible(false);
        s->NotifyDocumentChanged();
        const std::vector<std::string> rows = RowNames();
        const int entries = Entries(*s);

        // The hidden layer is deep in the group, not the selected one, and still stops the merge.
        layers.SetSelectedLayerIndex(Row(c.Selected));
        layers.MergeDown();
        EXPECT_EQ(vm.StatusMessage(), "Show every layer of the group to merge it down");
        EXPECT_EQ(RowNames(), rows);
        EXPECT_EQ(Entries(*s), entries);

        layers.Layers()[static_cast<size_t>(Row("c2"))]->SetVisible(true);
        // Taken after c2 is shown again, since this is the picture the merge has to keep.
        const std::vector<uint8_t> shown = e.Rendering().GetCompositePixels();
        layers.SetSelectedLayerIndex(Row(c.Selected));
        layers.MergeDown();
        EXPECT_EQ(vm.StatusMessage(), "Layer merged down");
        EXPECT_EQ(RowNames(), c.Rows);
        // The result is an ordinary pixel layer, also where it carries the name of the group.
        EXPECT_EQ(doc.GetLayerById(Id(*s, c.Named))->Type, LayerType::Raster);
        EXPECT_EQ(e.Rendering().GetCompositePixels(), shown);
        // Two entries since the count was taken: c2's eye and the merge. The merge is therefore at
        // index entries + 1.
        ASSERT_EQ(Entries(*s), entries + 2);  // the shown layer, the merge
        EXPECT_EQ(doc.History.EntryDescription(entries + 1), "Merge Down");
        ExpectRowsMatchDocument();
        // One undo returns the group with its children and leaves c2 visible, as its eye was an
        // earlier step.
        vm.Features().HistoryFeature().Undo();
        EXPECT_EQ(RowNames(), rows);
        EXPECT_EQ(e.Rendering().GetCompositePixels(), shown);
    }
}

// Edit > Fade after Merge Down blends the merged layer back towards the
// lower layer alone: faded to nothing, the canvas shows what it showed with
// the upper layer hidden. Fade was never offered after Merge Down.
TEST_F(LayersViewModelTest, FadeAfterMergeDownBlendsTowardsTheLowerLayerAlone) {
    // The upper layer of each merge: one into another within the group, the
    // group into the layer below, a layer onto the group.
    for (const char* upperName : {"c1", "G", "T1"}) {
        // In each round the layer below the named one is the lower side: c2 for c1, T2 for the
        // group, and the group for T1.
        SCOPED_TRACE(upperName);
        auto s = OpenNested();  // T1, G (c1, c2), T2
        Engine& e = MutableEngine(s);
        Document& doc = e.MutableDocument();
        const auto paint = [&](const std::string& name, int32_t x0, Rgba colour) {
            Layer& layer = *doc.GetLayerByIdMut(Id(*s, name));
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = x0; x < x0 + 6; ++x) layer.SetPixel(x, y, colour);
            layer.MarkContentChanged();
        };
        paint("T2", 0, {30, 90, 200, 255});
        paint("c2", 3, {200, 20, 90, 255});
        paint("c1", 6, {20, 200, 90, 255});
        paint("T1", 9, {240, 240, 20, 255});
        Layer& upper = *doc.GetLayerByIdMut(Id(*s, upperName));
        // The flag is switched straight in the document and back, which renders the comparison
        // picture without adding history entries.
        upper.Visible = false;
        const std::vector<uint8_t> withoutUpper = e.Rendering().GetCompositePixels();
        upper.Visible = true;
        s->NotifyDocumentChanged();
        const std::vector<uint8_t> shown = e.Rendering().GetCompositePixels();

        layers.SetSelectedLayerIndex(Row(upperName));
        layers.MergeDown();
        ASSERT_EQ(vm.StatusMessage(), "Layer merged down");
        // The merge by itself must not change the canvas; otherwise the comparison after the fade
        // would say little about the fade.
        ASSERT_EQ(e.Rendering().GetCompositePixels(), shown);
        ASSERT_TRUE(e.Filters().CanFade());
        EXPECT_EQ(vm.Features().EditFeature().FadeMenuHeader(), "Fade Merge Down\u2026");
        const int entries = Entries(*s);
        // Opacity 0 removes the upper layer's share entirely, so the canvas must equal the one
        // rendered with that layer hidden.
        e.Filters().CommitFade(BlendMode::Normal, 0);
        EXPECT_EQ(e.Rendering().GetCompositePixels(), withoutUpper);
        EXPECT_EQ(Entries(*s), entries + 1);
        EXPECT_EQ(doc.History.EntryDescription(entries), "Fade Merge Down");
        vm.Features().HistoryFeature().Undo();
        // The fade is a step of its own: undoing it returns to the merged picture, not to the
        // separate layers.
        EXPECT_EQ(e.Rendering().GetCompositePixels(), shown);
    }
}

// A merge within a group leaves the group's own opacity, mask and eye to
// the merged layer inside it: the canvas shows what it showed, and a hidden
// group's layers keep their pixels.
TEST_F(LayersViewModelTest, MergingWithinAGroupShowsTheGroupsLookOnce) {
    enum Look { Faded, Masked, Hidden };
    // Six rounds, each look of the group with both ways of merging. In each the group stays and
    // its two children become one.
    for (const Look look : {Faded, Masked, Hidden})
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(testing::Message() << "look " << look << (selected ? ", merging the chosen layers" : ""));
            auto s = OpenNested();
            Engine& e = MutableEngine(s);
            Document& doc = e.MutableDocument();
            const auto paint = [&](const std::string& name, int32_t x0, Rgba colour) {
                Layer& layer = *doc.GetLayerByIdMut(Id(*s, name));
                for (int32_t y = 0; y < 12; ++y)
                    for (int32_t x = x0; x < x0 + 8; ++x) layer.SetPixel(x, y, colour);
                layer.MarkContentChanged();
            };
            // Two calls of eight columns fill the whole width of 16, so the group's look is seen
            // over a solid background.
            paint("T2", 0, {30, 90, 200, 255});
            paint("T2", 8, {30, 90, 200, 255});
            paint("c2", 2, {240, 200, 20, 255});
            // Half transparent and overlapping c2 in columns 6 to 9, so the blend of the two
            // children matters as well.
            paint("c1", 6, {200, 20, 90, 160});
            const uint64_t group = Id(*s, "G");
            if (look == Faded) e.LayerProperties().SetLayerOpacity(group, 0.5f);
            // One mask byte for each pixel of the 16 by 12 document, all at the same partial
            // value. Were the group's mask also burnt into the merged layer, the picture would be
            // weakened twice.
            if (look == Masked) e.Masks().AddLayerMask(group, std::vector<uint8_t>(16 * 12, 96));
            // A hidden group shows nothing of its children, so its pixels could be lost unnoticed.
            // The group is made visible for the rendering and hidden again before the result is
            // compared.
            const auto shown = [&] {
                if (look == Hidden) doc.GetLayerByIdMut(group)->Visible = true;
                // The flag was written directly, so the composite has to be refreshed before it is
                // read.
                s->RefreshComposite();
                std::vector<uint8_t> pixels = e.Rendering().GetCompositePixels();
                if (look == Hidden) doc.GetLayerByIdMut(group)->Visible = false;
                return pixels;
            };
            // Hidden before the merge, so the merge itself meets the group in that state.
            if (look == Hidden) doc.GetLayerByIdMut(group)->Visible = false;
            s->NotifyDocumentChanged();
            const std::vector<uint8_t> before = shown();

            layers.SetSelectedLayerIndex(Row("c1"));
            if (selected) {
                layers.ToggleLayerInSelection(Row("c2"));
                layers.MergeSelectedLayers();
            } else {
                layers.MergeDown();
            }
            // Five layers become four: T1, the group, the merged layer and T2.
            ASSERT_EQ(s->Layers().size(), 4u) << vm.StatusMessage();
            EXPECT_EQ(shown(), before);
        }
}

// Layers clipped to the layer below them merge into one layer clipped to it,
// which shows what they showed; a merge that would take only some of the
// layers of a clipping mask, whose pixels were left out of the merged layer,
// is refused and said so in the user's language.
TEST_F(LayersViewModelTest, LayersOfAClippingMaskMergeIntoAClippedLayer) {
    struct Case {
        const char* name;
        std::vector<std::string> clipped;
        bool mergeChosen;
        bool merges;
        bool mergedClipped;
    };
    // Two layers clipped to the same base merge and stay clipped. An upper layer clipped to the
    // one it merges into is absorbed, and the result is not clipped. If just the lower one is
    // clipped, the merge would join a layer of the clipping mask with one outside it, and it is
    // refused.
    const Case cases[] = {
        {"both clipped, merged down", {"L", "U"}, false, true, true},
        {"both clipped, chosen", {"L", "U"}, true, true, true},
        {"clipped to the layer it merges into", {"U"}, false, true, false},
        {"only the lower one clipped", {"L"}, false, false, false},
        {"only the lower one clipped, chosen", {"L"}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Open({"B", "L", "U"});
        Engine& e = MutableEngine(s);
        Document& doc = e.MutableDocument();
        const auto paint = [&](const std::string& name, int32_t x0, int32_t x1, Rgba colour) {
            Layer& layer = *doc.GetLayerByIdMut(Id(*s, name));
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = x0; x < x1; ++x) layer.SetPixel(x, y, colour);
            layer.MarkContentChanged();
        };
        // The base covers columns 0 to 7, so a clipped L shows in 4 to 7 of its own 4 to 11. A
        // merge that forgot the clipping would show up in the columns beyond.
        paint("B", 0, 8, {30, 90, 200, 255});
        paint("L", 4, 12, {240, 200, 20, 255});
        paint("U", 6, 16, {200, 20, 90, 200});
        for (const std::string& name : c.clipped) e.LayerProperties().SetLayerClippingMask(Id(*s, name), true);
        s->NotifyDocumentChanged();
        const std::vector<uint8_t> before = e.Rendering().GetCompositePixels();
        const int entries = Entries(*s);

        layers.SetSelectedLayerIndex(Row("U"));
        if (c.mergeChosen) {
            layers.ToggleLayerInSelection(Row("L"));
            layers.MergeSelectedLayers();
        } else {
            layers.MergeDown();
        }
        // Holds for both outcomes: a merge must not change the picture, and a refusal must not
        // touch it.
        EXPECT_EQ(e.Rendering().GetCompositePixels(), before);
        if (!c.merges) {
            EXPECT_EQ(vm.StatusMessage(), std::string(EffectEdits::MergeAcrossClippingRefusal));
            EXPECT_EQ(s->Layers().size(), 3u);
            EXPECT_EQ(Entries(*s), entries);
            continue;
        }
        ASSERT_EQ(s->Layers().size(), 2u) << vm.StatusMessage();
        // The top layer is the merged one. The flag is checked again after the redo, so it has to
        // be part of the recorded step.
        EXPECT_EQ(doc.Layers.back()->ClippingMask, c.mergedClipped);
        vm.Features().HistoryFeature().Undo();
        EXPECT_EQ(s->Layers().size(), 3u);
        EXPECT_EQ(e.Rendering().GetCompositePixels(), before);
        vm.Features().HistoryFeature().Redo();
        EXPECT_EQ(doc.Layers.back()->ClippingMask, c.mergedClipped);
        EXPECT_EQ(e.Rendering().GetCompositePixels(), before);
    }

    language.Show("de");
    // Empties the status, so the German text below must come from the new merge and not from a
    // retranslated older message.
    vm.SetStatusMessage("");
    auto s = Open({"B", "L", "U"});
    // The case of a lower layer clipped alone, now on a new document and read in German.
    MutableEngine(s).LayerProperties().SetLayerClippingMask(Id(*s, "L"), true);
    s->NotifyDocumentChanged();
    layers.SetSelectedLayerIndex(Row("U"));
    layers.MergeDown();
    EXPECT_EQ(vm.StatusMessage(),
              "Eine Ebene in einer Schnittmaske kann nur mit den anderen Ebenen derselben "
              "Schnittmaske zusammengeführt werden.");
    auto nested = OpenNested();
    layers.SetSelectedLayerIndex(Row("T1"));
    layers.ToggleLayerInSelection(Row("c1"));
    layers.MergeSelectedLayers();
    EXPECT_EQ(vm.StatusMessage(), "Ebenen verschiedener Gruppen können nicht zusammengeführt werden.");
    layers.SetSelectedLayerIndex(Row("G"));
    // The group is chosen with T1 but without its children, which is a reason for refusal of its
    // own with its own message.
    layers.ToggleLayerInSelection(Row("T1"));
    layers.MergeSelectedLayers();
    EXPECT_EQ(vm.StatusMessage(), "Eine Gruppe kann nur zusammen mit allen ihren Ebenen zusammengeführt werden.");
}

TEST_F(LayersViewModelTest, ChosenLayersAreGroupedWhereTheTopmostWasAndAGroupIsDissolved) {
    auto s = OpenNested();
    const Document& document = s->Engine().GetDocument();
    layers.SetSelectedLayerIndex(Row("T1"));
    // One layer from the top level and one from inside G: there is no common parent, so grouping
    // is refused and the rows stay.
    layers.ToggleLayerInSelection(Row("c1"));
    vm.FindCommand("GroupLayersCommand")->Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(), "Layers of different groups cannot be grouped.");
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"T1", "G", "c1", "c2", "T2"}));

    // T1 on top and T2 at the bottom: the new group takes T1's place and
    // keeps their order.
    layers.SetSelectedLayerIndex(Row("T2"));
    // T2 was selected first and T1 added, against their order in the stack. The group keeps the
    // order of the stack, T1 above T2.
    layers.ToggleLayerInSelection(Row("T1"));
    const int entries = Entries(*s);
    vm.FindCommand("GroupLayersCommand")->Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(), "Layers grouped");
    ASSERT_EQ(Entries(*s), entries + 1);
    EXPECT_EQ(document.History.EntryDescription(entries), "Group Layers");
    // The new group stands where T1 was and brings T2 up from below G. It is numbered 2 because G
    // already counts as a group.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Group 2", "T1", "T2", "G", "c1", "c2"}));
    const uint64_t group = Id(*s, "Group 2");
    EXPECT_EQ(document.GetLayerById(Id(*s, "T1"))->ParentId, group);
    EXPECT_EQ(document.GetLayerById(Id(*s, "T2"))->ParentId, group);
    EXPECT_EQ(s->ActiveLayerId(), group);
    vm.Features().HistoryFeature().Undo();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"T1", "G", "c1", "c2", "T2"}));
    vm.Features().HistoryFeature().Redo();
    // Redo gives the same rows under the same names, so ids may be looked up by name again.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Group 2", "T1", "T2", "G", "c1", "c2"}));

    // A group whose opacity its two layers cannot carry stays, and the
    // status says why and what to do.
    layers.SetSelectedLayerIndex(Row("G"));
    // At half opacity the overlapping children would look different if each carried the value
    // itself, so the group has to stay.
    MutableEngine(s).LayerProperties().SetLayerOpacity(Id(*s, "G"), 0.5f);
    vm.FindCommand("UngroupLayersCommand")->Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(),
              "This group cannot be ungrouped without changing the picture: its mask, blend mode, opacity, clipping "
              "or style, or layers clipped to it, shape its layers. Reset those first, or keep the group.");
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Group 2", "T1", "T2", "G", "c1", "c2"}));
    // Back at full opacity the group adds nothing to the look of its layers, and the same command
    // succeeds.
    MutableEngine(s).LayerProperties().SetLayerOpacity(Id(*s, "G"), 1.0f);

    // A group's children take its place.
    vm.FindCommand("UngroupLayersCommand")->Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(), "Layers ungrouped");
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Group 2", "T1", "T2", "c1", "c2"}));
    // No parent means the top level, where the group itself was.
    EXPECT_FALSE(document.GetLayerById(Id(*s, "c1"))->ParentId);
    // The group was selected and is gone, so the topmost of its former children takes over.
    EXPECT_EQ(s->ActiveLayerId(), Id(*s, "c1"));
    layers.SetSelectedLayerIndex(Row("T2"));
    vm.FindCommand("UngroupLayersCommand")->Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(), "Select a group to ungroup");
    // The refused attempt on T2 left no entry, so this undo takes back the ungrouping.
    vm.Features().HistoryFeature().Undo();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Group 2", "T1", "T2", "G", "c1", "c2"}));
}

TEST_F(LayersViewModelTest, DropBoundariesFollowTheReorderScope) {
    auto s = OpenNested();
    // Lists the gaps a row may be dropped into. Gap k lies above row k, so five rows have the gaps
    // 0 to 5, the last one below the bottom row.
    auto allowed = [&](const std::string& name) {
        std::vector<int> gaps;
        for (int k = 0; k <= 5; ++k)
            if (layers.IsDropBoundaryAllowed(Row(name), k)) gaps.push_back(k);
        return gaps;
    };
    // The children c1 and c2 are rows 2 and 3, which makes 2, 3 and 4 the gaps around them.
    EXPECT_EQ(allowed("c2"), (std::vector<int>{2, 3, 4}));
    // Gaps 2 and 3 lie inside the group and are closed to a layer of the top level.
    EXPECT_EQ(allowed("T1"), (std::vector<int>{0, 1, 4, 5}));
    // A gap outside the scope is moved to the nearest one allowed: from 5 up to 4 here, and from 0
    // down to 2 below.
    EXPECT_EQ(layers.SnapDropBoundary(Row("c1"), 5), 4);
    EXPECT_EQ(layers.SnapDropBoundary(Row("T1"), 3), 4);  // 1 and 4 lie 2 and 1 away
    EXPECT_EQ(layers.SnapDropBoundary(Row("c1"), 0), 2);
    EXPECT_EQ(layers.CountDescendantRows(Row("G")), 2);

    // The move itself does not snap; given a gap outside the scope it is refused, with a hint at
    // how to change groups.
    EXPECT_FALSE(layers.TryMoveLayerToDropBoundary(Row("c1"), 5));
    EXPECT_EQ(vm.StatusMessage(),
              "Drop cancelled: the boundary lies outside this layer's reorder scope \u2014 drop the row onto the "
              "group itself to move it into that group.");
    EXPECT_FALSE(layers.CanMoveLayerIntoGroup(Row("G"), Row("G")));
    // A group cannot go into its own child, as it would then contain itself. Nor into itself, and
    // T2 below is no group at all.
    EXPECT_FALSE(layers.CanMoveLayerIntoGroup(Row("G"), Row("c1")));
    EXPECT_FALSE(layers.TryMoveLayerIntoGroup(Row("T1"), Row("T2")));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"T1", "G", "c1", "c2", "T2"}));

    // First and last children stay in their group.
    layers.SetSelectedLayerIndex(Row("c1"));
    // c1 is already the top child. Moving it further up must not carry it past the group's row and
    // out of the group.
    layers.MoveLayerUp();
    layers.SetSelectedLayerIndex(Row("c2"));
    layers.MoveLayerDown();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"T1", "G", "c1", "c2", "T2"}));
    // "Bring to front" inside a group goes to the top of that group.
    layers.MoveLayerToTop();
    // c2 was still selected from the step before; it goes above c1 but stays below the row of G.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"T1", "G", "c2", "c1", "T2"}));
    ExpectRowsMatchDocument();
}

TEST_F(LayersViewModelTest, DraggingAGroupMovesItsSubtreeAsOneUndoStep) {
    auto s = OpenNested();
    // Holds the row objects from before the move, to find each of them again afterwards.
    const auto rows = layers.Layers();
    const int entries = Entries(*s);
    // Gap 5 is below the last row. The group is moved with its two children, which still follow it
    // directly.
    EXPECT_TRUE(layers.TryMoveLayerToDropBoundary(Row("G"), 5));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"T1", "T2", "G", "c1", "c2"}));
    // The selection follows the moved group to its new index and does not stay at the old
    // position.
    EXPECT_EQ(layers.SelectedLayerIndex(), Row("G"));
    EXPECT_EQ(Entries(*s), entries + 1);
    ExpectRowsMatchDocument();
    // The rows were moved, not made anew.
    for (const auto& row : layers.Layers()) EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end());

    // Undo puts the layers back, and an earlier entry still reaches its own layer.
    vm.Features().HistoryFeature().Undo();
    // One undo brings back the group and both children, as the move was recorded as a single step.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"T1", "G", "c1", "c2", "T2"}));
    ExpectRowsMatchDocument();
}

TEST_F(LayersViewModelTest, DroppingOnACollapsedGroupExpandsItAndMovesTheLayerIn) {
    auto s = OpenNested();
    layers.Layers()[Row("G")]->Disclosure().SetIsExpanded(false);
    // Counted after the collapse. The move expands the group again, and the single entry below
    // shows that expanding is not a step.
    const int entries = Entries(*s);
    EXPECT_TRUE(layers.TryMoveLayerIntoGroup(Row("T1"), Row("G")));
    EXPECT_TRUE(layers.Layers()[Row("G")]->Disclosure().IsExpanded());
    EXPECT_EQ(vm.StatusMessage(), "Layer moved into G");
    EXPECT_EQ(layers.Layers()[Row("T1")]->ParentId(), Id(*s, "G"));
    EXPECT_EQ(Entries(*s), entries + 1);
    ExpectRowsMatchDocument();
}

TEST_F(LayersViewModelTest, HistoryThumbnailSizes) {
    struct Case {
        uint32_t w, h, tw, th;
    };
    // A thumbnail fits into 27 by 20, is not enlarged, and keeps at least one pixel per side. The
    // sizes agree with one whole-number step for both sides, with the results rounded up: step 72
    // turns 1920 by 1080 into 27 by 15, and step 4 turns 100 by 1 into 25 by 1.
    for (const Case c :
         {Case{1920, 1080, 27, 15}, Case{4000, 3000, 27, 20}, Case{100, 1, 25, 1}, Case{20, 10, 20, 10}}) {
        // Each byte has the same value, so however many pixels are combined, the result must be
        // 200 again.
        std::vector<uint8_t> pixels(static_cast<size_t>(c.w) * c.h * 4, 200);
        auto bitmap = HistoryViewModel::BuildHistoryThumbnail(&pixels, c.w, c.h);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->Width, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(bitmap->Height, c.th) << c.w << "x" << c.h;
        EXPECT_EQ(bitmap->Pixels[0], 200);
    }
    std::vector<uint8_t> shortBuffer(10);
    // A 4 by 4 image needs 64 bytes. With 10, or with no buffer, there is no thumbnail, and
    // nothing is read beyond the end.
    EXPECT_FALSE(HistoryViewModel::BuildHistoryThumbnail(&shortBuffer, 4, 4));
    EXPECT_FALSE(HistoryViewModel::BuildHistoryThumbnail(nullptr, 4, 4));
    // A 2x1 box averages its pixels per channel.
    std::vector<uint8_t> two{0, 10, 255, 255, 100, 20, 1, 0};
    auto mean = HistoryViewModel::BuildHistoryThumbnail(&two, 2, 1);
    EXPECT_EQ(mean->Pixels, (std::vector<uint8_t>{0, 10, 255, 255, 100, 20, 1, 0}));
}

TEST_F(LayersViewModelTest, HistoryRowsKeepThumbnailsAndReplaceAnUndoneTail) {
    auto s = Open({"A"});
    for (int i = 0; i < 5; ++i) layers.AddLayer();
    // The number of entries is read and not assumed; the steps below count from the end and need
    // at least five.
    const int n = s->HistoryLen();
    ASSERT_GE(n, 5);
    ASSERT_EQ(static_cast<int>(vm.Features().HistoryFeature().HistorySteps().size()), n);
    EXPECT_EQ(vm.Features().HistoryFeature().SelectedHistoryIndex(), n - 1);
    std::vector<PresentationBitmapPtr> pictures;
    // Holds on to the pictures, so the comparisons below test for the same bitmap object and not
    // for a similar one.
    for (const auto& row : vm.Features().HistoryFeature().HistorySteps()) pictures.push_back(row->Thumbnail());
    for (const auto& picture : pictures) EXPECT_TRUE(picture);

    vm.Features().HistoryFeature().Undo();
    vm.Features().HistoryFeature().Undo();
    EXPECT_EQ(vm.Features().HistoryFeature().SelectedHistoryIndex(), n - 3);
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySteps()[n - 1]->Label().substr(0, 2), "  ");
    // An undone step stays in the list with its picture and loses just the marker of the current
    // step.
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySteps()[n - 1]->Thumbnail(), pictures[n - 1]);
    vm.Features().HistoryFeature().SetSelectedHistoryIndex(n - 1);  // a row of the redo tail
    // Choosing a row goes to that step directly, forward as well as back, without one undo or redo
    // at a time.
    EXPECT_EQ(s->HistoryCurrent(), n - 1);
    for (int i = 0; i < n; ++i) EXPECT_EQ(vm.Features().HistoryFeature().HistorySteps()[i]->Thumbnail(), pictures[i]);
    vm.Features().HistoryFeature().SetSelectedHistoryIndex(n - 3);
    layers.AddLayer();
    // The current step is n - 3, so the two after it are dropped and one is added: n - 2 + 1 = n -
    // 1.
    ASSERT_EQ(static_cast<int>(vm.Features().HistoryFeature().HistorySteps().size()), n - 1);
    for (int i = 0; i < n - 2; ++i)
        EXPECT_EQ(vm.Features().HistoryFeature().HistorySteps()[i]->Thumbnail(), pictures[i]);
    // The index n - 2 now belongs to a different step, so the picture of the dropped one must not
    // be reused.
    EXPECT_NE(vm.Features().HistoryFeature().HistorySteps()[n - 2]->Thumbnail(), pictures[n - 2]);
    // The circle takes three bytes in UTF-8, and with the space that makes the four compared here.
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySteps()[n - 2]->Label().substr(0, 4), "\u25CF ");
    // The dropped steps are not lost: they are kept as a branch.
    EXPECT_GE(vm.Features().HistoryFeature().HistoryBranchCount(), 1);
    ExpectRowsMatchDocument();
}

TEST_F(LayersViewModelTest, SnapshotsTrimNamesAndIgnoreStaleSelections) {
    auto s = Open({"A"});
    layers.AddLayer();
    vm.Features().HistoryFeature().SetNewSnapshotName("  First  ");
    vm.Features().HistoryFeature().NewSnapshot();
    // The field is emptied once the name is used, so the next snapshot does not take it over. That
    // one is then given a name of its own.
    EXPECT_EQ(vm.Features().HistoryFeature().NewSnapshotName(), "");
    ASSERT_EQ(vm.Features().HistoryFeature().HistorySnapshots().size(), 1u);
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySnapshots()[0].Name, "First");
    // The label joins the name and the description of the step that was current when the snapshot
    // was taken.
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySnapshots()[0].Label, "First  \u00B7  Add Layer: Layer 2");
    vm.Features().HistoryFeature().NewSnapshot();
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySnapshots()[1].Name.rfind("Snapshot ", 0), 0u);

    layers.AddLayer();
    vm.Features().HistoryFeature().SetSelectedHistorySnapshotIndex(5);
    // Two snapshots exist, so index 5 selects none. Emptying the status first makes it visible
    // that the restore said and did nothing.
    vm.SetStatusMessage("");
    vm.Features().HistoryFeature().RestoreHistorySnapshot();
    EXPECT_EQ(vm.StatusMessage(), "");
    EXPECT_EQ(s->Layers().size(), 3u);
    vm.Features().HistoryFeature().SetSelectedHistorySnapshotIndex(0);
    vm.Features().HistoryFeature().RestoreHistorySnapshot();
    EXPECT_EQ(vm.StatusMessage(), "History snapshot \"First\" restored");
    // The snapshot was taken with two layers, before the third was added.
    EXPECT_EQ(s->Layers().size(), 2u);
    ExpectRowsMatchDocument();
}

// A row's import notes are reworded at once when the user switches language,
// not when the layer next changes.
TEST_F(LayersViewModelTest, ImportNoteTooltipsFollowALanguageSwitch) {
    auto s = Open({"A"});
    Document& doc = MutableEngine(s).MutableDocument();
    // The wording of a note depends on the format a file came from, so the format is set along
    // with the note.
    doc.SourceFormat = DocumentFormatKind::Psd;
    doc.GetLayerByIdMut(Id(*s, "A"))->ImportNotes = std::vector<std::string>{"psd.lock.dropped: position"};
    MutableEngine(s).Files().RebuildImportNotes({});
    s->NotifyDocumentChanged();
    LayerItemViewModel& row = *layers.Layers().at(0);
    const std::string english = row.Marks().ImportNotesTooltip();
    // Two empty texts would compare equal later on, so an empty tooltip ends the test here.
    ASSERT_FALSE(english.empty());
    // Both tables get their language back, also when the test stops early;
    // the row's own ones switch after the process's, to be heard.
    const test::ScopedLanguage restore("en", {&i18n});
    language.Show("de");
    const std::string german = ImportNotePresenter::Describe(DocumentFormatKind::Psd, "psd.lock.dropped: position");
    // Makes sure that the languages really differ, as otherwise a tooltip that was not reworded
    // would go unnoticed.
    ASSERT_NE(german, english);
    std::vector<std::string> heard;
    ScopedSubscription listen(row.PropertyChanged, [&](std::string_view name) { heard.emplace_back(name); });
    // The listener was attached after the first switch, so the language is shown once more to
    // raise the notices while it listens.
    language.Show("de");
    EXPECT_EQ(row.Marks().ImportNotesTooltip(), german);
    // The new text alone is not enough: a view reads it again just when the row announces the
    // property.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "ImportNotesTooltip"), heard.end());
}

// Painted shapes, a fade of one, vector shape edits and a lock each read in
// the user's language; the fade step names the faded step in it too.
TEST_F(LayersViewModelTest, PaintFadeVectorAndLockStepsAreNamedInTheUsersLanguage) {
    auto s = Open({"A"});
    Engine& engine = MutableEngine(s);
    engine.Painting().DrawRect(0, 0, 8, 8, test::kOpaqueRed, true, 1);
    // Closes the painted rectangle as a step. The fade refers to the latest step, so the order of
    // these two matters.
    engine.History().CommitPendingStrokeHistory();
    ASSERT_TRUE(engine.Filters().CanFade());
    engine.Filters().CommitFade(BlendMode::Normal, 0.5f);
    const uint64_t shapes = s->AddVectorLayer("Shapes");
    RectShape rect;
    rect.Name = "Box";
    rect.X1 = 1, rect.Y1 = 1, rect.X2 = 6, rect.Y2 = 6;
    s->AddVectorShape(rect);
    // The shape is addressed by the layer's id and its position in it; the box is the first and
    // only one.
    engine.Vectors().SetVectorShapeColor(shapes, 0, Rgba{0, 0, 255, 255});
    engine.Masks().LockLayer(shapes, true);
    s->NotifyDocumentChanged();
    auto labels = [&] {
        std::vector<std::string> texts;
        for (const auto& row : vm.Features().HistoryFeature().HistorySteps()) texts.push_back(row->Label());
        return texts;
    };
    // One entry each for the rectangle, the fade, the vector layer, the shape, its colour and the
    // lock.
    ASSERT_EQ(labels().size(), 6u);
    EXPECT_EQ(labels()[1], "  Fade Filled Rectangle");

    language.Show("de");
    const std::vector<std::string> german = labels();
    // Back to English before the comparison, which works on the texts already copied.
    language.Show("en");
    // The name of the faded step is translated inside the name of the fade, while "Box" stays as
    // it was given.
    EXPECT_EQ(german, (std::vector<std::string>{"  Gef\u00FClltes Rechteck", "  Verblassen: Gef\u00FClltes Rechteck",
                                                german[2], "  Vektorform hinzuf\u00FCgen (Box)",
                                                "  Konturfarbe festlegen", "\u25CF Ebene sperren"}));
}

// The steps and snapshots read in the user's language and follow a switch of it.
TEST_F(LayersViewModelTest, HistoryStepsAndSnapshotsAreNamedInTheUsersLanguage) {
    auto s = Open({"A"});
    layers.AddLayer();
    // Called on the engine, so the notice after it tells the panels; the guide goes through the
    // editing helper instead.
    MutableEngine(s).Geometry().RotateDocument90Cw();
    s->NotifyDocumentChanged();
    GuideEditing::TryAddGuide(s.get(), DocumentGuide{4, GuideDirection::Vertical}, true);
    vm.Features().HistoryFeature().SetNewSnapshotName("Sky");
    vm.Features().HistoryFeature().NewSnapshot();
    auto labels = [&] {
        std::vector<std::string> texts;
        for (const auto& row : vm.Features().HistoryFeature().HistorySteps()) texts.push_back(row->Label());
        // The snapshot's label is appended to the three step labels, which gives the four texts
        // compared below.
        texts.push_back(vm.Features().HistoryFeature().HistorySnapshots().at(0).Label);
        return texts;
    };
    const std::vector<std::string> english = labels();
    ASSERT_EQ(english.size(), 4u);
    EXPECT_EQ(english[0], "  Add Layer: Layer 2");
    EXPECT_EQ(english[2], "\u25CF Add guide");

    language.Show("de");
    // The given names "Layer 2" and "Sky" stay as they are, and the words around them change. The
    // snapshot is translated in the part that names its step.
    EXPECT_EQ(labels(), (std::vector<std::string>{
                            "  Ebene hinzuf\u00FCgen: Layer 2", "  Um 90\u00B0 im Uhrzeigersinn drehen",
                            "\u25CF Hilfslinie hinzuf\u00FCgen", "Sky  \u00B7  Hilfslinie hinzuf\u00FCgen"}));
    // A snapshot left unnamed is numbered in the language it was taken in.
    vm.Features().HistoryFeature().NewSnapshot();
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySnapshots().at(1).Name, "Schnappschuss 2");
    language.Show("en");
    // Returning to English gives the first texts again, so they are worded from what was recorded
    // and not from the German ones.
    EXPECT_EQ(labels(), english);
    vm.Features().HistoryFeature().NewSnapshot();
    // The number counts on across languages, while the word in front is the one of the language
    // now shown.
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySnapshots().at(2).Name, "Snapshot 3");
}

}  // namespace
}  // namespace zamo
