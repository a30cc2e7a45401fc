/*
 * Runs whole assistant turns against a local HTTP server that plays the model, and checks what
 * they do to a real document, its history and the chat session. A scripted reply with tool calls
 * makes the turn apply them and send the results back in a new request; a reply with plain text
 * ends it. The handlers count requests to decide which reply is due. The last two tests leave the
 * server out and drive the history fold directly, mixing its actions with edits made by the user.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "ai/AiErrors.h"
#include "ai/AiTools.h"
#include "ai/AssistantTurn.h"
#include "ai/FakeHttpServer.h"
#include "ai/OpenAiCompatProvider.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

using test::FakeHttpServer;
using test::FakeReply;
using test::RecordedRequest;

// Wraps tool calls in a chat completion reply whose content is null. The argument is pasted into
// the array as it is, so several calls must already be joined with commas.
std::string ToolReply(const std::string& calls) {
    return R"({"choices":[{"message":{"content":null,"tool_calls":[)" + calls + "]}}]}";
}
// The arguments travel as a JSON string that itself contains JSON, not as a nested object. The
// last parameter must therefore be a complete string literal with its quotes and inner escapes,
// such as "{}" including the quotes.
std::string FnCall(const std::string& id, const std::string& name, const std::string& argsJsonString) {
    return R"({"id":")" + id + R"(","type":"function","function":{"name":")" + name + R"(","arguments":)" +
           argsJsonString + "}}";
}
// A reply without tool calls, which is what lets a turn finish.
const std::string kTextReply = R"({"choices":[{"message":{"content":"Done: a red band."}}]})";

// Gives each test a fresh 200 x 100 document with one layer, and a session whose system prompt was
// written for the same size. Relative coordinates in the calls are thus easy to convert: 0.5 is x
// = 100 or y = 50.
class AssistantTurnTest : public ::testing::Test {
protected:
    AssistantTurnTest() : engine_("doc", 200, 100, false), session_(AiTools::SystemPrompt(200, 100, "")) {}

    OpenAiCompatProvider Provider(const FakeHttpServer& server) {
        return OpenAiCompatProvider(server.Url(), "", "model", std::make_shared<const HttpClient>());
    }
    // Current() is the index of the latest entry, so one more is a count. The same number is also
    // the index that the next entry will get, which the fold test uses to look up descriptions.
    int32_t HistoryEntries() const { return engine_.GetDocument().History.Current() + 1; }
    // The layer belongs to the document, and undo or redo may replace it, so the tests ask again
    // after moving through the history instead of keeping the pointer.
    const Layer* Top() const { return engine_.GetDocument().Layers.back().get(); }

    Engine engine_;
    ChatSession session_;
    TemplatesDb templates_{{}};
};

TEST_F(AssistantTurnTest, TwoToolCallsEditTheDocumentAsOneHistoryEntry) {
    // Atomic because the server answers while the test's own thread is blocked inside Run.
    std::atomic<int> n{0};
    FakeHttpServer server([&](const RecordedRequest&) {
        if (n++ == 0)
            return FakeReply::Json(
                ToolReply(FnCall("call_1", "create_layer", R"("{\"name\":\"Band\",\"layer_type\":\"raster\"}")") + "," +
                          FnCall("call_2", "fill_raster_rect",
                                 R"("{\"x1\":0,\"y1\":0.5,\"x2\":1,\"y2\":1,\"color\":\"#ff0000\"}")")));
        return FakeReply::Json(kTextReply);
    });
    const int32_t before = HistoryEntries();
    auto provider = Provider(server);
    AssistantTurn turn(provider, session_, engine_, templates_);
    std::vector<std::string> applied;
    // Called once for each applied action, in order. The text is the same one that goes back to
    // the model as the tool result, as the check on the last message shows.
    turn.ActionApplied = [&](const std::string& text) { applied.push_back(text); };
    const AssistantTurnResult result = turn.Run("Paint a red band");

    EXPECT_EQ(result.Requests, 2);
    EXPECT_EQ(result.FinalText, "Done: a red band.");
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_TRUE(applied[0].starts_with("Created raster layer 'Band' (ID: "));
    EXPECT_EQ(applied[1], "Filled raster rectangle from (0, 0.5) to (1, 1).");

    // On the document: a new layer, red in its lower half only.
    ASSERT_EQ(engine_.LayerList().GetAllLayerIds().size(), 2u);
    const Layer* band = Top();
    EXPECT_EQ(band->Name, "Band");
    // Pixels holds four bytes per pixel, row after row, so the red byte of (x, y) is at (y * Width
    // + x) * 4 and its alpha three bytes further. The rectangle from 0.5 to 1 covers rows 50 to
    // 99: row 80 lies inside it and row 20 above it.
    const auto px = [&](int x, int y) { return band->Pixels[(static_cast<size_t>(y) * band->Width + x) * 4]; };
    const auto alpha = [&](int x, int y) { return band->Pixels[(static_cast<size_t>(y) * band->Width + x) * 4 + 3]; };
    EXPECT_EQ(px(10, 80), 255);
    EXPECT_EQ(alpha(10, 80), 255);
    EXPECT_EQ(alpha(10, 20), 0);

    // The second request carried the calls and one result per call.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const JsonValue second = ParseJson(requests[1].Body);
    const auto& msgs = second.Find("messages")->Items();
    // The five are the system prompt, the user's request, the assistant's message with its two
    // calls, and the two results.
    ASSERT_EQ(msgs.size(), 5u);
    EXPECT_EQ(msgs[2].Find("role")->GetString(), "assistant");
    EXPECT_EQ(msgs[2].Find("tool_calls")->Items().size(), 2u);
    EXPECT_EQ(msgs[3].Find("tool_call_id")->GetString(), "call_1");
    EXPECT_EQ(msgs[4].Find("tool_call_id")->GetString(), "call_2");
    EXPECT_EQ(msgs[4].Find("content")->GetString(), applied[1]);
    // The tool list goes out again with the follow-up request, not just with the first one.
    EXPECT_EQ(second.Find("tools")->Items().size(), 21u);
    EXPECT_EQ(session_.Messages.back().Content, "Done: a red band.");

    // One undo takes the whole turn back.
    EXPECT_EQ(HistoryEntries(), before + 1);
    engine_.History().Undo();
    EXPECT_EQ(engine_.LayerList().GetAllLayerIds().size(), 1u);
    // Redo has to bring back the painted pixels along with the layer, which is why a pixel inside
    // the band is read again.
    engine_.History().Redo();
    ASSERT_EQ(engine_.LayerList().GetAllLayerIds().size(), 2u);
    EXPECT_EQ(Top()->Pixels[(static_cast<size_t>(80) * Top()->Width + 10) * 4], 255);
}

// The assistant's template tools on the catalogue shipped beside the program.
TEST_F(AssistantTurnTest, TemplatesAreSearchedAndDrawnFromTheShippedCatalogue) {
    std::atomic<int> n{0};
    FakeHttpServer server([&](const RecordedRequest&) {
        if (n++ == 0)
            return FakeReply::Json(ToolReply(
                FnCall("a", "search_templates_db", R"("{\"object_name\":\"Gear\"}")") + "," +
                FnCall("b", "search_templates_db", R"("{\"object_name\":\"spaceship\"}")") + "," +
                FnCall("c", "draw_template", R"("{\"template\":\"house\",\"cx\":0.5,\"cy\":0.5,\"scale\":0.5}")") +
                "," +
                FnCall(
                    "d", "draw_template",
                    R"("{\"template\":\"star_5\",\"cx\":0.25,\"cy\":0.5,\"scale\":0.4,\"params\":{\"fill\":\"#00ff00\"}}")") +
                "," +
                FnCall("e", "draw_template", R"("{\"template\":\"unicorn\",\"cx\":0.5,\"cy\":0.5,\"scale\":1}")")));
        return FakeReply::Json(kTextReply);
    });
    auto provider = Provider(server);
    // No template database is passed here, unlike in the other tests, so the turn falls back on
    // the shipped catalogue.
    const auto result = AssistantTurn(provider, session_, engine_).Run("Draw a house and a star");
    // "Gear" finds "gear", so letter case does not matter in a search. An unknown name is answered
    // with a sentence and does not stop the calls around it.
    EXPECT_EQ(result.ToolResults, (std::vector<std::string>{
                                      "Templates matching 'Gear': gear.",
                                      "No templates found for 'spaceship'.",
                                      "Drew template 'house' with 3 component(s).",
                                      "Drew template 'star_5' with 1 component(s).",
                                      "Template 'unicorn' not found.",
                                  }));

    const auto& layers = engine_.GetDocument().Layers;
    // The first layer and one for each template drawn. The searches and the unknown template add
    // none.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[1]->Name, "Template house");
    EXPECT_EQ(layers[2]->Name, "Template star_5");
    const auto house = engine_.Vectors().GetLayerShapesDirect(layers[1]->Id).value();
    ASSERT_EQ(house.size(), 3u);
    // std::get throws if the shape is of another kind, so this line also checks that the walls are
    // a free path.
    const auto& walls = std::get<FreePathShape>(house[0]);
    // (0.15, 0.45) of the template, half the canvas in size around its centre.
    EXPECT_FLOAT_EQ(walls.Pts[0].X, 65);
    // A template point is taken relative to the middle of the template, scaled, and moved to the
    // requested centre. For x that is 100 + (0.15 - 0.5) * 0.5 * 200 = 65, and for y 50 + (0.45 -
    // 0.5) * 0.5 * 100 = 47.5.
    EXPECT_FLOAT_EQ(walls.Pts[0].Y, 47.5f);
    EXPECT_TRUE(walls.Closed);
    EXPECT_EQ(walls.FillColor, (Rgba{242, 216, 167, 255}));
    EXPECT_EQ(std::get<FreePathShape>(house[1]).FillColor, (Rgba{181, 68, 58, 255}));
    // The walls are painted into the layer, under the door's column.
    const auto pixel = [&](const Layer& layer, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * layer.Width + x) * 4;
        return Rgba{layer.Pixels[i], layer.Pixels[i + 1], layer.Pixels[i + 2], layer.Pixels[i + 3]};
    };
    EXPECT_EQ(pixel(*layers[1], 80, 65), (Rgba{242, 216, 167, 255}));

    // The star sits where it was asked for, its top tip straight above.
    const auto star = std::get<FreePathShape>(engine_.Vectors().GetLayerShapesDirect(layers[2]->Id).value().at(0));
    // Five tips and the five inner corners between them. The centre is (0.25 * 200, 0.5 * 100) =
    // (50, 50), and the first tip lies half of 0.4 * 100 above it, at y = 30. The comparison
    // allows a small error for the computed corners.
    ASSERT_EQ(star.Pts.size(), 10u);
    EXPECT_NEAR(star.Pts[0].X, 50, 1e-4);
    EXPECT_NEAR(star.Pts[0].Y, 30, 1e-4);
    // The "fill" given in the call's params decides the colour of the star.
    EXPECT_EQ(star.FillColor, (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(*layers[2], 50, 50), (Rgba{0, 255, 0, 255}));
}

// Each of the four calls breaks a different rule: a number sent as a string, a value outside the
// enum, a missing required key, and a tool that does not exist. The schema errors name the key at
// fault, so the model can correct its call.
TEST_F(AssistantTurnTest, CallsThatBreakTheSchemaAreRefusedUnapplied) {
    std::atomic<int> n{0};
    FakeHttpServer server([&](const RecordedRequest&) {
        if (n++ == 0)
            return FakeReply::Json(
                ToolReply(FnCall("a", "set_layer_opacity", R"("{\"name_or_index\":\"0\",\"opacity\":\"0.5\"}")") + "," +
                          FnCall("b", "create_layer", R"("{\"name\":\"X\",\"layer_type\":\"pixels\"}")") + "," +
                          FnCall("c", "delete_layer", R"("{}")") + "," + FnCall("d", "explode", R"("{}")")));
        return FakeReply::Json(kTextReply);
    });
    const int32_t before = HistoryEntries();
    auto provider = Provider(server);
    const auto result = AssistantTurn(provider, session_, engine_, templates_).Run("go");
    // One refused call does not end the turn or swallow the next ones; there is a result for each,
    // in the order of the calls.
    ASSERT_EQ(result.ToolResults.size(), 4u);
    EXPECT_EQ(result.ToolResults[0],
              "Invalid call of set_layer_opacity: 'opacity' must be a number. Nothing was applied.");
    EXPECT_EQ(result.ToolResults[1],
              "Invalid call of create_layer: 'layer_type' is not one of the allowed values. Nothing was applied.");
    EXPECT_EQ(result.ToolResults[2], "Invalid call of delete_layer: 'name_or_index' is required. Nothing was applied.");
    EXPECT_EQ(result.ToolResults[3], "Unsupported command: explode");
    EXPECT_EQ(engine_.LayerList().GetAllLayerIds().size(), 1u);
    // A turn that applied nothing must not leave an empty entry for the user to undo.
    EXPECT_EQ(HistoryEntries(), before);
}

TEST_F(AssistantTurnTest, TheRequestCapAndErrorsEndTheTurn) {
    // This model never stops calling tools, so the cap is the one way out. Calling "finish" does
    // not end a turn by itself, or the loop would stop after the first request.
    FakeHttpServer looping([&](const RecordedRequest&) {
        return FakeReply::Json(ToolReply(FnCall("f", "finish", R"("{\"summary\":\"s\"}")")));
    });
    auto provider = Provider(looping);
    const auto capped = AssistantTurn(provider, session_, engine_, templates_).Run("loop");
    EXPECT_EQ(capped.Requests, AssistantTurn::MaxRequests);
    EXPECT_TRUE(capped.HitRequestCap);
    // The literal pins the value of the cap, while the check on Requests above follows the
    // constant wherever it goes.
    EXPECT_EQ(looping.Requests().size(), 8u);

    std::atomic<int> n{0};
    FakeHttpServer failing([&](const RecordedRequest&) {
        if (n++ == 0)
            return FakeReply::Json(
                ToolReply(FnCall("a", "create_layer", R"("{\"name\":\"Kept\",\"layer_type\":\"vector\"}")")));
        return FakeReply::Json("{}", 500);
    });
    const int32_t before = HistoryEntries();
    auto second = Provider(failing);
    // The failure reaches the caller as an exception, so there is no result to inspect and the
    // checks below look at the document instead.
    EXPECT_THROW(AssistantTurn(second, session_, engine_, templates_).Run("fail"), HttpRequestError);
    // What was applied before the failure stays, as one entry.
    EXPECT_EQ(Top()->Name, "Kept");
    EXPECT_EQ(HistoryEntries(), before + 1);
}

// The user edits while the model thinks, between the turn's actions: only
// the actions belong to the turn's entries, and Undo takes each edit back
// in the order it was made.
TEST_F(AssistantTurnTest, TheTurnsEntriesHoldOnlyItsOwnActions) {
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& layer : engine_.GetDocument().Layers) out.push_back(layer->Name);
        return out;
    };
    const auto create = [](std::string name) {
        return AiActionRecord{AiAction::CreateLayer{std::move(name), "raster"}};
    };
    const std::vector<std::string> start = names();
    const int32_t before = HistoryEntries();
    // The fold takes the history as it stands now as its starting point, so it is made before the
    // first action.
    AssistantHistoryFold fold(engine_);
    fold.Apply(create("A1"), templates_);
    fold.Apply(create("A2"), templates_);
    EXPECT_EQ(HistoryEntries(), before + 1);
    // An edit from outside the fold. The next Apply must not merge across it, so A3 starts a
    // second assistant entry. From index "before" on, the history then reads A1 with A2, Mine, A3.
    engine_.LayerList().AddLayer("Mine");
    fold.Apply(create("A3"), templates_);
    ASSERT_EQ(HistoryEntries(), before + 3);
    const auto& history = engine_.GetDocument().History;
    EXPECT_EQ(history.EntryDescription(before), "AI Assistant");
    EXPECT_NE(history.EntryDescription(before + 1), "AI Assistant");
    EXPECT_EQ(history.EntryDescription(before + 2), "AI Assistant");

    // Cancelling now would take the user's layer with the assistant's.
    EXPECT_EQ(fold.TakeBack(), AssistantHistoryFold::TakeBackResult::KeptBesideUserEdits);
    // The expected layer names, bottom to top. They are all still there after TakeBack, and each
    // undo below removes what one entry had added.
    std::vector<std::string> all = start;
    for (const char* name : {"A1", "A2", "Mine", "A3"}) all.push_back(name);
    EXPECT_EQ(names(), all);

    engine_.History().Undo();
    all.pop_back();
    EXPECT_EQ(names(), all);
    engine_.History().Undo();
    all.pop_back();
    EXPECT_EQ(names(), all);
    // The last step takes A1 and A2 away together, because they share an entry.
    engine_.History().Undo();
    EXPECT_EQ(names(), start);
}

TEST_F(AssistantTurnTest, ACancelledTurnIsTakenBackOnlyWhenTheUserDidNotEditSince) {
    // The four combinations of a turn that did or did not act and a user who did or did not edit
    // after it. The layer counts include the one a new document starts with, so "a user edit on
    // top" ends with 1 + 1 + 1 = 3.
    const struct {
        const char* name;
        bool act;
        bool userEdits;
        AssistantHistoryFold::TakeBackResult expected;
        size_t layersAfter;
    } cases[] = {
        {"nothing applied", false, false, AssistantHistoryFold::TakeBackResult::NothingMade, 1},
        {"only the turn's edits", true, false, AssistantHistoryFold::TakeBackResult::TakenBack, 1},
        {"a user edit on top", true, true, AssistantHistoryFold::TakeBackResult::KeptBesideUserEdits, 3},
        {"only the user's edit", false, true, AssistantHistoryFold::TakeBackResult::NothingMade, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row, so that layers and history from one case cannot shift the
        // counts of the next.
        Engine engine("doc", 20, 10, false);
        const int32_t before = engine.GetDocument().History.Current();
        AssistantHistoryFold fold(engine);
        if (c.act) fold.Apply(AiActionRecord{AiAction::CreateLayer{"Turn", "raster"}}, templates_);
        if (c.userEdits) engine.LayerList().AddLayer("Mine");
        // Read after the edits and before TakeBack, to show that the history position moves back
        // when the turn is taken back and stays put in the other outcomes.
        const int32_t current = engine.GetDocument().History.Current();
        EXPECT_EQ(fold.TakeBack(), c.expected);
        EXPECT_EQ(engine.GetDocument().Layers.size(), c.layersAfter);
        EXPECT_EQ(engine.GetDocument().History.Current(),
                  c.expected == AssistantHistoryFold::TakeBackResult::TakenBack ? before : current);
        if (c.userEdits) {
            EXPECT_EQ(engine.GetDocument().Layers.back()->Name, "Mine");
        }
    }
}

}  // namespace
}  // namespace zamo
