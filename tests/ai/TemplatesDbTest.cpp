/*
 * Feeds small JSON catalogues to the template loader and checks what survives loading, searching
 * and drawing. The fixture writes the text to a temporary file, because the loader takes a path,
 * and hands back the parsed list, from which a test can build a database. Expressions are
 * evaluated against name and number pairs, and the same evaluation turns a template's components
 * into points once arguments or defaults are filled in. The last test leaves the fixture aside and
 * draws the catalogue that ships with the program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "ai/TemplatesDb.h"

namespace zamo {
namespace {

class TemplatesDbTest : public ::testing::Test {
protected:
    // The stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before the loader opens it. Binary mode keeps the bytes as given, and the test name in the
    // file name keeps tests of this fixture apart.
    TemplatesDb::Catalogue Load(const std::string& text) {
        const auto file = std::filesystem::temp_directory_path() /
                          ("zamo_templates_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::ofstream(file, std::ios::binary) << text;
        auto result = TemplatesDb::LoadTemplates(file);
        std::filesystem::remove(file);
        return result;
    }
};

// Mixes usable data with oddities that must not spoil it: a repeated name, an unknown component
// type, a path whose points are not pairs, and a circle asking for only 3 points.
constexpr const char* kGood = R"([
  {"name": "house", "description": "A simple House with a roof", "size_mm": 40,
   "parameters": {"w": {"default": "10", "desc": "width"}, "c": {"default": "#ff0000"}},
   "components": [
     {"type": "path", "pts": [["0", "0"], ["w", "0"], ["w/2", "w"]], "fill": "{c}", "closed": true},
     {"type": "circle", "cx": "0.5", "cy": "0.5", "r": "0.25", "n": 3, "fill": "none"},
     {"type": "star", "cx": "0.5", "cy": "0.5", "rx": "1", "ry": "0.5"},
     {"type": "blob", "pts": [["1", "1"]]},
     {"type": "path", "pts": [["1"], 5]}
   ]},
  {"name": "house", "description": "second of the name"},
  {"name": "tree", "description": "oak"}
])";

TEST_F(TemplatesDbTest, ReadsTheCatalogueOrNothing) {
    // The three leading bytes are the UTF-8 byte order mark, which the loader has to skip before
    // parsing.
    const auto good = Load(std::string("\xEF\xBB\xBF") + kGood);
    ASSERT_EQ(good.size(), 3u);
    EXPECT_EQ(good[0]->SizeMm, 40u);
    ASSERT_EQ(good[0]->Parameters.size(), 2u);
    EXPECT_EQ(good[0]->Parameters[0].second, (ParamDef{"10", "width"}));
    // Loading keeps the blob and the malformed path; they drop out only in evaluation, which
    // yields three components from these five.
    EXPECT_EQ(good[0]->Components.size(), 5u);

    // One fault per text, and one is enough to lose the whole catalogue. Coordinates must be
    // strings, so the pair [1, 2] is refused, although the bare 5 among the points in kGood is
    // tolerated.
    const char* broken[] = {
        R"({"name": "x"})",
        R"([{"components": [{"type": "path", "pts": [[1, 2]]}]}])",
        R"([{"components": [{"type": "circle", "n": 6.5}]}])",
        R"([{"size_mm": -1}])",
        R"([{"parameters": {"w": 3}}])",
        R"([{"components": [3]}])",
        R"([3])",
        R"([{"name": "x",}])",
    };
    for (const char* text : broken) EXPECT_TRUE(Load(text).empty()) << text;
    EXPECT_TRUE(TemplatesDb::LoadTemplates("/nonexistent/templates_db.json").empty());
}

TEST_F(TemplatesDbTest, SearchAndLookup) {
    const TemplatesDb db(Load(kGood));
    EXPECT_EQ(db.SearchTemplates("").size(), 3u);
    // Search ignores case and looks in names and descriptions: "HOUS" finds both entries named
    // house, "OAK" finds the tree through its description alone.
    const auto hits = db.SearchTemplates("HOUS");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(db.SearchTemplates("OAK").size(), 1u);
    // Lookup, unlike search, needs the exact name. Of two entries with the same name the first
    // wins, and a miss gives null.
    EXPECT_EQ(db.GetTemplateDef("house")->Description, "A simple House with a roof");
    EXPECT_EQ(db.GetTemplateDef("House"), nullptr);
}

TEST_F(TemplatesDbTest, ExpressionsFollowTheGrammar) {
    const std::vector<std::pair<std::string, float>> n = {{"w", 10}, {"h", 4}};
    struct Case {
        const char* Text;
        float Value;
    };
    // Subtraction groups from the left: 10-4-1 is 5, not 7. A minus sign belongs to a leading
    // number only, so "-3" works while "-w" and "2*-3" give 0, and a negated name is written
    // "0-w". An unclosed or surplus bracket is tolerated.
    const Case cases[] = {{"w/2+h*3", 17}, {"w-h-1", 5},  {"(w+h)*2", 28}, {"w h", 0},         {"-w", 0},
                          {"0-w", -10},    {"-3", -3},    {"(w/2", 5},     {"w/2)", 5},        {"2*-3", 0},
                          {"", 0},         {" 1e1 ", 10}, {"x+1", 0},      {"w / 0", INFINITY}};
    for (const Case& c : cases) EXPECT_EQ(TemplatesDb::Eval(c.Text, n), c.Value) << c.Text;
    // What evaluates to 0 for want of an expression is told apart.
    for (const char* bad : {"", " ", "x+1", "-w", "2*-3", "w h"}) EXPECT_FALSE(TemplatesDb::TryEval(bad, n)) << bad;
    // A real zero comes back as a value, which Eval alone could not tell from a failed parse.
    EXPECT_EQ(TemplatesDb::TryEval("0", n), 0.0f);
}

TEST_F(TemplatesDbTest, EvaluationSubstitutesAndBuildsShapes) {
    const TemplatesDb db(Load(kGood));
    const auto def = db.GetTemplateDef("house");
    const std::map<std::string, std::string> args = {{"w", "4"}, {"c", "#00ff00"}, {"unknown", "1"}};
    const auto comps = TemplatesDb::EvalTemplate(*def, &args);
    ASSERT_EQ(comps.size(), 3u);
    // With w = 4 the third point (w/2, w) becomes (2, 4); the argument "unknown" matches no
    // parameter and is ignored.
    EXPECT_EQ(comps[0].Pts, (std::vector<std::array<float, 2>>{{0, 0}, {4, 0}, {2, 4}}));
    EXPECT_TRUE(comps[0].Fill);
    EXPECT_EQ(comps[0].FillColor, "#00ff00");
    // A circle has at least 8 points and starts at (cx + rx, cy).
    ASSERT_EQ(comps[1].Pts.size(), 8u);
    EXPECT_EQ(comps[1].Pts[0], (std::array<float, 2>{0.75f, 0.5f}));
    EXPECT_FALSE(comps[1].Fill);
    EXPECT_EQ(comps[1].FillColor, "none");
    // A star has 2 x 5 points, the first straight up from its centre; the
    // centre is honoured as a circle's is.
    ASSERT_EQ(comps[2].Pts.size(), 10u);
    // The tip lies rx = 1 above the centre, 0.5 - 1 = -0.5, so rx and not ry sets the outer
    // radius. The tolerance allows for rounding.
    EXPECT_NEAR(comps[2].Pts[0][0], 0.5f, 1e-6);
    EXPECT_NEAR(comps[2].Pts[0][1], -0.5f, 1e-6);

    // A numeric value does not substitute its placeholder.
    const std::map<std::string, std::string> numeric = {{"c", "7"}};
    // Neither the 7 nor the default #ff0000 appears; the placeholder stays as written.
    EXPECT_EQ(TemplatesDb::EvalTemplate(*def, &numeric)[0].FillColor, "{c}");
    // Defaults apply without arguments.
    EXPECT_EQ(TemplatesDb::EvalTemplate(*def, nullptr)[0].Pts[1], (std::array<float, 2>{10, 0}));
}

// The catalogue shipped beside the program: every template draws all of its
// components with its defaults, from expressions that all parse, in colours
// the assistant can paint, within the template box.
TEST(ShippedTemplatesTest, EveryTemplateDraws) {
    const TemplatesDb& shipped = TemplatesDb::Shared();
    const auto source =
        TemplatesDb::LoadTemplates(std::filesystem::path(ZAMO_TEST_SOURCE_DIR) / "../src/ai/Assets/templates_db.json");
    // A failed load gives an empty list, and the loop below would then pass without checking
    // anything.
    ASSERT_GE(shipped.Templates().size(), 40u);
    ASSERT_EQ(shipped.Templates().size(), source.size()) << "the copy beside the program is stale";

    std::set<std::string> names;
    for (const auto& def : shipped.Templates()) {
        SCOPED_TRACE(def->Name);
        // Lookup by name returns the first match, so a second template of the same name could not
        // be reached that way.
        EXPECT_TRUE(names.insert(def->Name).second) << "a second template of the name";
        EXPECT_FALSE(def->Description.empty());
        // Defaults that evaluate without any names become the variables for the expressions below;
        // a colour such as "#ff0000" does not parse and is left out.
        std::vector<std::pair<std::string, float>> numbers;
        for (const auto& [name, param] : def->Parameters)
            if (const auto v = TemplatesDb::TryEval(param.Default, {})) numbers.emplace_back(name, *v);
        for (const ComponentDef& c : def->Components) {
            std::vector<std::string> expressions;
            if (c.Type == "path")
                for (const auto& [x, y] : c.Pts) expressions.insert(expressions.end(), {x, y});
            else if (c.Type == "circle")
                expressions = c.R.empty() ? std::vector{c.Cx, c.Cy, c.Rx, c.Ry} : std::vector{c.Cx, c.Cy, c.R};
            else
                expressions = {c.Cx, c.Cy, c.Rx, c.Ry};
            // TryEval is used because Eval would turn a misspelt name into 0 and the shape would
            // be drawn in the wrong place without notice.
            for (const std::string& e : expressions) EXPECT_TRUE(TemplatesDb::TryEval(e, numbers)) << e;
        }
        const auto drawn = TemplatesDb::EvalTemplate(*def, nullptr);
        // Evaluation drops components it cannot draw, so equal counts show that none was lost.
        EXPECT_EQ(drawn.size(), def->Components.size());
        for (const TemplateComponent& c : drawn) {
            EXPECT_GE(c.Pts.size(), c.Closed ? 3u : 2u);
            // A placeholder left unreplaced, such as "{c}", fails here, as do capital hex digits.
            EXPECT_TRUE(c.FillColor == "none" || std::regex_match(c.FillColor, std::regex("#[0-9a-f]{6}")))
                << c.FillColor;
            for (const auto& p : c.Pts)
                for (const float v : p) EXPECT_TRUE(v >= -0.01f && v <= 1.01f) << v;
        }
    }
}

}  // namespace
}  // namespace zamo
