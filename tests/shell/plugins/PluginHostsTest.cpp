/*
 * Registers small in-process plugins with the static tool, menu, panel, action and AI registries
 * and checks what callers get back, above all when a plugin throws. Tool events go either straight
 * to the host with no engine, or through a document's service, which gives the tool an engine,
 * recomposites and tells the views. A foreign exception from a tool, action or AI plugin comes out
 * as a ZamoException that names it, while a failing menu contributor or panel just gives nothing.
 * The registries outlive a test, so the fixture clears them before and after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/Errors.h"
#include "core/JsonWriter.h"
#include "shell/engine/EngineServiceTestSupport.h"
#include "shell/engine/PluginEvents.h"
#include "shell/plugins/AiPluginRegistry.h"
#include "shell/plugins/PluginActionRegistry.h"
#include "shell/plugins/PluginMenuHost.h"
#include "shell/plugins/PluginPanelHost.h"
#include "shell/plugins/PluginToolDispatch.h"

namespace zamo::test {
namespace {

// Keeps the two tool events as name plus JSON text, in the order they arrive. The handlers hold
// this object's address, so it must stay where it was built and unsubscribe before it goes.
struct Recorder {
    std::vector<std::string> Events;
    std::vector<std::shared_ptr<PluginEventHandle>> Handles;
    Recorder() {
        for (const char* name : {"plugin_tool_down", "plugin_tool_up"})
            Handles.push_back(PluginEvents::Subscribe(
                name, [this, name](const JsonValue& p) { Events.push_back(std::string(name) + " " + ToJsonText(p)); }));
    }
    ~Recorder() {
        for (auto& h : Handles) h->Dispose();
    }
};

class RecordingTool final : public IPointerToolPlugin {
public:
    explicit RecordingTool(std::string id, bool failing = false) : id_(std::move(id)), failing_(failing) {}
    std::string Id() const override { return id_; }
    std::string Label() const override { return "Recording"; }
    std::string Icon() const override { return "R"; }
    void OnPointerDown(PluginToolContext& c) override { Record("down", c); }
    void OnPointerMove(PluginToolContext& c, bool pressed) override { Record(pressed ? "drag" : "hover", c); }
    void OnPointerUp(PluginToolContext& c) override { Record("up", c); }
    std::vector<std::string> Calls;

private:
    // A failing tool throws before it records, so Calls lists only events that were taken. The
    // pressure is written with six decimals, as in p=0.500000.
    void Record(const std::string& what, const PluginToolContext& c) {
        if (failing_) throw std::runtime_error("cannot " + what);
        Calls.push_back(what + " p=" + std::to_string(c.Pressure));
    }
    std::string id_;
    bool failing_;
};

// Stamps a red square under the press; a failing stamp then throws.
class StampTool final : public IPointerToolPlugin {
public:
    explicit StampTool(std::string id, bool failsAfterDrawing = false)
        : id_(std::move(id)), fails_(failsAfterDrawing) {}
    std::string Id() const override { return id_; }
    std::string Label() const override { return "Stamp"; }
    std::string Icon() const override { return "S"; }
    void OnPointerDown(PluginToolContext& c) override {
        // Reaches 2 units to either side of the press: at (10, 10) from 8 to 12, which takes in
        // the pixel ShownPixel reads.
        c.Engine->Painting().DrawRect(c.X - 2, c.Y - 2, c.X + 2, c.Y + 2, kOpaqueRed, true, 1);
        // Thrown after the drawing is done, so the engine already holds the history entry when the
        // failure leaves the tool.
        if (fails_) throw std::runtime_error("out of ink");
    }
    void OnPointerMove(PluginToolContext&, bool) override {}
    void OnPointerUp(PluginToolContext&) override {}

private:
    std::string id_;
    bool fails_;
};

// The shown composite's pixel at (10, 10), where the stamps below press.
Rgba ShownPixel(ServiceFixture& f) {
    const std::vector<uint8_t> shown = f.Shown();
    // Four bytes per pixel, row by row: a canvas 100 wide gives (10 * 100 + 10) * 4 = 4040. A
    // composite too short for that pixel yields a default Rgba instead of a read past its end.
    const size_t at = (10u * f.Service->CanvasWidth() + 10u) * 4;
    return shown.size() > at + 3 ? Rgba{shown[at], shown[at + 1], shown[at + 2], shown[at + 3]} : Rgba{};
}

class PluginHostsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Some plugins registered here hold references to a test's local variables, so they must be
    // dropped before a later test could call them.
    static void Reset() {
        PluginToolHost::Clear();
        PluginMenuHost::Clear();
        PluginPanelHost::Clear();
        AiPluginRegistry::Clear();
        PluginActionRegistry::Clear();
    }
};

TEST_F(PluginHostsTest, DispatchHandsPointerEventsToTheToolAndAnnouncesPressAndRelease) {
    auto tool = std::make_shared<RecordingTool>("t");
    ASSERT_TRUE(PluginToolHost::Register(tool));
    EXPECT_FALSE(PluginToolHost::Register(std::make_shared<RecordingTool>("t"))) << "the first registration stays";
    EXPECT_FALSE(PluginToolHost::Register(std::make_shared<RecordingTool>("  ")));
    Recorder recorder;
    // A pressure of 0 reaches the tool as 1, as does the -1 of the next call, while 0.5 passes
    // unchanged. The announced x is 0.1, the short form of the float, not the longer digits it has
    // as a double.
    EXPECT_TRUE(PluginToolHost::Dispatch("t", "down", nullptr, 0.1f, 2.0f, 0.0f, false, true));
    EXPECT_TRUE(PluginToolHost::Dispatch("t", "move", nullptr, 1, 2, -1.0f, false, true));
    EXPECT_TRUE(PluginToolHost::Dispatch("t", "move", nullptr, 1, 2, 0.5f, false, false));
    EXPECT_TRUE(PluginToolHost::Dispatch("t", "up", nullptr, 1, 2, 0.5f, false, false));
    // The tool exists, so the result is true, but an unknown phase neither calls it nor announces
    // anything.
    EXPECT_TRUE(PluginToolHost::Dispatch("t", "Down", nullptr, 1, 2, 0.5f, false, true)) << "phases compare exactly";
    EXPECT_EQ(tool->Calls,
              (std::vector<std::string>{"down p=1.000000", "drag p=1.000000", "hover p=0.500000", "up p=0.500000"}));
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{R"(plugin_tool_down {"tool":"t","x":0.1,"y":2})",
                                                         R"(plugin_tool_up {"tool":"t"})"}));

    recorder.Events.clear();
    EXPECT_FALSE(PluginToolHost::Dispatch("nobody", "down", nullptr, 1, 2, 1, false, true));
    EXPECT_FALSE(PluginToolHost::Dispatch("", "down", nullptr, 1, 2, 1, false, true));
    EXPECT_TRUE(recorder.Events.empty());
}

TEST_F(PluginHostsTest, AToolFailureOrABadCoordinateNamesTheTool) {
    auto good = std::make_shared<RecordingTool>("t");
    PluginToolHost::Register(good);
    PluginToolHost::Register(std::make_shared<RecordingTool>("broken", true));
    // Catches only ZamoException: a plugin's own exception that got through unwrapped would fail
    // the test, and a call that throws nothing gives the text "no failure".
    const auto message = [](const std::string& id, float x) {
        try {
            PluginToolHost::Dispatch(id, "down", nullptr, x, 0, 1, false, true);
        } catch (const ZamoException& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message("broken", 1), "Tool plugin 'broken' failed: cannot down");
    EXPECT_EQ(message("t", std::nanf("")), "Tool plugin 't' failed: The pointer position is not a number.");
    EXPECT_TRUE(good->Calls.empty()) << "the tool is not called with a bad position";
}

// Through the document's service: the tool draws on the engine it is handed,
// its drawing is its own history entry, and the views hear of it once.
TEST_F(PluginHostsTest, AToolDispatchedThroughTheDocumentDrawsAndTellsTheViewsOnce) {
    PluginToolHost::Register(std::make_shared<StampTool>("stamp"));
    ServiceFixture f;
    ChangedCounter changed(*f.Service);
    const int32_t entries = f.Service->HistoryLen();

    EXPECT_TRUE(f.Service->DispatchPluginTool("stamp", "down", 10, 10, 1, false, true));
    EXPECT_EQ(changed.Count, 1);
    EXPECT_EQ(f.Service->HistoryLen(), entries + 1);
    // The entry is named by the drawing call the tool made, not by the plugin.
    EXPECT_EQ(f.Service->HistoryDescription(f.Service->HistoryCurrent()), "Filled Rectangle");
    EXPECT_EQ(ShownPixel(f), kOpaqueRed) << "recomposited";

    // This tool's move draws nothing: the change count rises to 2 while the history stays at
    // entries + 1.
    EXPECT_TRUE(f.Service->DispatchPluginTool("stamp", "move", 12, 12, 1, false, true));
    EXPECT_EQ(changed.Count, 2) << "a tool that took the event tells the views, drawn or not";
    EXPECT_FALSE(f.Service->DispatchPluginTool("nobody", "down", 10, 10, 1, false, true));
    EXPECT_EQ(changed.Count, 2);
    EXPECT_EQ(f.Service->HistoryLen(), entries + 1);
}

// A tool that fails after drawing: what it drew is in the document with its
// history entry, so the canvas and the history panel must show it too, or
// the user sees nothing happen and an undo takes back a step they never saw.
TEST_F(PluginHostsTest, AToolThatFailsAfterDrawingStillShowsWhatItDrew) {
    PluginToolHost::Register(std::make_shared<StampTool>("half", true));
    ServiceFixture f;
    ChangedCounter changed(*f.Service);
    const int32_t entries = f.Service->HistoryLen();
    const Rgba before = ShownPixel(f);
    ASSERT_NE(before, kOpaqueRed);

    std::string failure = "no failure";
    try {
        f.Service->DispatchPluginTool("half", "down", 10, 10, 1, false, true);
    } catch (const ZamoException& e) {
        // The service must have recomposited and told the views by the time the exception arrives
        // here, since the checks below read both without another call.
        failure = e.what();
    }
    EXPECT_EQ(failure, "Tool plugin 'half' failed: out of ink") << "the failure still reaches the canvas";
    EXPECT_EQ(changed.Count, 1) << "the history panel hears of the entry the tool left";
    EXPECT_EQ(f.Service->HistoryLen(), entries + 1);
    EXPECT_EQ(ShownPixel(f), kOpaqueRed) << "recomposited";

    f.Service->Undo();
    EXPECT_EQ(ShownPixel(f), before) << "one undo takes the drawing back";
}

TEST_F(PluginHostsTest, AContributorsEntriesGoToTheirMenusAndAFailingOneStaysWithNone) {
    struct Contributor final : IMenuContributorPlugin {
        std::vector<PluginMenuContribution> Items;
        bool Fails = false;
        std::vector<PluginMenuContribution> GetMenuItems() override {
            if (Fails) throw std::runtime_error("no items");
            return Items;
        }
    };
    auto good = std::make_shared<Contributor>();
    // The menu name image leads to the list ImageMenuPluginItems. The entry for Nowhere does not
    // appear there, yet Entries still returns both.
    good->Items = {{"image", "a.level", "Level", "Ctrl+L"}, {"Nowhere", "a.lost", "Lost", ""}};
    auto failing = std::make_shared<Contributor>();
    failing->Fails = true;
    EXPECT_TRUE(PluginMenuHost::Register(good));
    EXPECT_FALSE(PluginMenuHost::Register(good)) << "the same contributor once";
    // Registration succeeds even though GetMenuItems will throw; the failure only leaves this
    // contributor without entries, and the other one keeps its two.
    EXPECT_TRUE(PluginMenuHost::Register(failing));
    EXPECT_EQ(PluginMenuHost::Entries(), good->Items);
    EXPECT_EQ(PluginMenuHost::Items("ImageMenuPluginItems"), (std::vector<PluginMenuItem>{{"a.level", "Level"}}));
    PluginMenuHost::Clear();
    EXPECT_TRUE(PluginMenuHost::Entries().empty());
    EXPECT_TRUE(PluginMenuHost::Register(good)) << "cleared contributors register again";
}

TEST_F(PluginHostsTest, ActionsWrapForeignFailuresAndPanelsThatFailGiveNoRows) {
    // A ZamoException from an action passes through word for word, while another exception is
    // wrapped with the action's id. Ids that are unknown or blank also throw instead of returning.
    ASSERT_TRUE(PluginActionRegistry::Register("a.user", [] { throw ZamoException("Select a layer first."); }));
    ASSERT_TRUE(PluginActionRegistry::Register("a.bug", [] { throw std::runtime_error("null canvas"); }));
    const struct {
        const char* Id;
        const char* Message;
    } cases[] = {
        {"a.user", "Select a layer first."},
        {"a.bug", "Plugin action 'a.bug' failed: null canvas"},
        {"a.none", "Unknown plugin action: a.none"},
        {" ", "Plugin action id is empty."},
    };
    for (const auto& c : cases) {
        try {
            PluginActionRegistry::Invoke(c.Id);
            ADD_FAILURE() << c.Id;
        } catch (const ZamoException& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    struct Failing final : IPanelPlugin {
        std::string Id() const override { return "p"; }
        std::string Title() const override { return "P"; }
        std::vector<PluginPanelRow> Rows() const override { throw std::runtime_error("no rows"); }
    };
    PluginPanelHost::Register(std::make_shared<Failing>());
    // A panel that throws and a panel that is not registered look the same to the caller: no rows.
    EXPECT_TRUE(PluginPanelHost::Rows("p").empty());
    EXPECT_TRUE(PluginPanelHost::Rows("unknown").empty());
}

// The answer comes from a callable run on every call, so one class can give bytes, decline with
// nullopt or throw.
class FixedAi final : public IAiPlugin {
public:
    FixedAi(std::string id, std::function<std::optional<std::vector<uint8_t>>()> run)
        : id_(std::move(id)), run_(std::move(run)) {}
    std::string Id() const override { return id_; }
    std::string Label() const override { return id_; }
    std::optional<std::vector<uint8_t>> Run(const AiPluginRequest&) override {
        ++Runs;
        return run_();
    }
    int Runs = 0;

private:
    std::string id_;
    std::function<std::optional<std::vector<uint8_t>>()> run_;
};

TEST_F(PluginHostsTest, TryRunChecksTheLengthOfWhatTheAiPluginGives) {
    size_t give = 800;
    // Captures give by reference: assigning it later changes the length this plugin returns
    // without registering it again.
    AiPluginRegistry::Register(std::make_shared<FixedAi>("a", [&] { return std::vector<uint8_t>(give); }));
    AiPluginRegistry::Register(std::make_shared<FixedAi>("none", [] { return std::nullopt; }));
    AiPluginRegistry::Register(std::make_shared<FixedAi>(
        "user", []() -> std::optional<std::vector<uint8_t>> { throw ZamoException("No key."); }));
    AiPluginRegistry::Register(std::make_shared<FixedAi>(
        "bug", []() -> std::optional<std::vector<uint8_t>> { throw std::runtime_error("bad state"); }));
    EXPECT_FALSE(AiPluginRegistry::Register(std::make_shared<FixedAi>("a", [] { return std::nullopt; })));
    EXPECT_EQ(AiPluginRegistry::Plugins().size(), 4u);

    const auto pixels = std::make_shared<const std::vector<uint8_t>>(800);
    // The expected length is width times height times 4 bytes: 10 * 20 * 4 = 800, so 799 is one
    // byte short and refused.
    const AiPluginRequest request{"sky", pixels, 10, 20, std::nullopt};
    EXPECT_EQ(AiPluginRegistry::TryRun("a", request)->size(), 800u);
    give = 799;
    const auto message = [&](const std::string& id, const AiPluginRequest& r) {
        try {
            AiPluginRegistry::TryRun(id, r);
        } catch (const ZamoException& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message("a", request), "AI plugin 'a' returned 799 bytes; expected 800.");
    EXPECT_EQ(message("user", request), "No key.");
    EXPECT_EQ(message("bug", request), "AI plugin 'bug' failed: bad state");
    give = 0;
    // A width of 0 expects 0 bytes, so an empty buffer is a valid answer, and the request may
    // carry no pixels at all.
    EXPECT_EQ(AiPluginRegistry::TryRun("a", {"", nullptr, 0, 7, std::nullopt})->size(), 0u);
    // Nullopt covers both a plugin that declines and an id nobody registered; the caller cannot
    // tell them apart from the result.
    EXPECT_EQ(AiPluginRegistry::TryRun("none", request), std::nullopt);
    EXPECT_EQ(AiPluginRegistry::TryRun("missing", request), std::nullopt);

    AiPluginRequest copy = request;
    // The copy shares the pixel buffer; comparison goes by which buffer it is, not by its bytes.
    EXPECT_EQ(copy, request);
    copy.Rgba = std::make_shared<const std::vector<uint8_t>>(*pixels);
    EXPECT_NE(copy, request) << "an equal but distinct buffer is another request";
}

}  // namespace
}  // namespace zamo::test
