// The six locale tables must stay complete: the same keys everywhere, no
// empty text, the placeholders of the English text kept, and every key the
// code names present.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "core/Json.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// The build passes in the test directory as a macro. The tables and sources are read from the
// source tree next to it, so the test must run where that tree exists.
const fs::path kSourceRoot = fs::path(ZAMO_TEST_SOURCE_DIR).parent_path() / "src";
const fs::path kLocales = kSourceRoot / "shell" / "Assets" / "Locales";
// A new language has to be added here by hand; a table file whose code is not listed is not
// checked.
const char* const kCodes[] = {"en", "tr", "es", "de", "fr", "it"};

// Binary mode keeps the bytes as they are stored. A file that cannot be opened yields an empty
// string, not an exception.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Flattens a table into dotted keys; records structural faults as it goes.
void Flatten(const JsonValue& node, const std::string& prefix, std::map<std::string, std::string>& out,
             std::vector<std::string>& faults) {
    // Names are tracked per object, so the same name may occur under different parents but not
    // twice under one.
    std::set<std::string> seen;
    for (const JsonMember& member : node.Members()) {
        // The key "Title" inside "Ui" becomes "Ui.Title", the form in which the code names it.
        const std::string key = prefix.empty() ? member.Key : prefix + "." + member.Key;
        if (!seen.insert(member.Key).second) {
            faults.push_back("duplicate key " + key);
        }
        if (member.Value.IsObject()) {
            Flatten(member.Value, key, out, faults);
        } else if (member.Value.IsString()) {
            out[key] = member.Value.GetString();
        } else {
            // Numbers, arrays, booleans and null are not allowed as values. They are recorded and
            // left out of the table, so such a key is later also reported as missing.
            faults.push_back("not a text: " + key);
        }
    }
}

// Problems are added to faults and not thrown, so one run can report several languages. The
// returned table is empty when the file is missing, does not parse or is not an object.
std::map<std::string, std::string> LoadTable(const std::string& code, std::vector<std::string>& faults) {
    const fs::path path = kLocales / (code + ".json");
    std::map<std::string, std::string> table;
    if (!fs::exists(path)) {
        faults.push_back("missing table " + path.string());
        return table;
    }
    try {
        const JsonValue root = ParseJson(ReadAll(path));
        if (!root.IsObject()) {
            faults.push_back(code + ": the table is not an object");
            return table;
        }
        Flatten(root, "", table, faults);
    } catch (const std::exception& error) {
        faults.push_back(code + ": " + error.what());
    }
    return table;
}

// Finds numbered placeholders such as {0}, {0,5} or {1:0.00}, format part included. The multiset
// ignores their order, which a translation may change, but still notices one that is dropped or
// used a different number of times.
std::multiset<std::string> Placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{[0-9]+(?:[,:][^}]*)?\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

// Shows at most 40 entries and then the number left over: 45 faults give 40 lines and "... and 5
// more".
std::string Join(const std::vector<std::string>& lines) {
    std::string joined;
    for (size_t i = 0; i < lines.size() && i < 40; ++i) {
        joined += lines[i] + "\n";
    }
    if (lines.size() > 40) {
        joined += "... and " + std::to_string(lines.size() - 40) + " more\n";
    }
    return joined;
}

// The source with its whole-line comments blanked, so that keys quoted as
// examples in comments are not taken for look-ups.
std::string WithoutCommentLines(const std::string& source) {
    // The multiline flag lets ^ and $ match at each line; without it they would match only at the
    // ends of the whole text. A comment that follows code on its line stays in.
    static const std::regex commentLine(R"(^[ \t]*//.*$)", std::regex::multiline);
    return std::regex_replace(source, commentLine, "");
}

TEST(LocaleTablesTest, AllSixTablesCarryTheSameNonEmptyTextsWithTheirPlaceholders) {
    std::vector<std::string> faults;
    const auto english = LoadTable("en", faults);
    // English is the measure for the other tables, so there is nothing useful to compare if it did
    // not load.
    ASSERT_FALSE(english.empty()) << Join(faults);
    for (const char* code : kCodes) {
        // English is not loaded a second time, which would record its faults twice. It still goes
        // through the loop, so its own empty texts are found.
        const auto table = code == std::string("en") ? english : LoadTable(code, faults);
        for (const auto& [key, text] : table) {
            if (text.empty()) faults.push_back(std::string(code) + ": empty text for " + key);
            auto source = english.find(key);
            if (source == english.end()) {
                faults.push_back(std::string(code) + ": key not in English: " + key);
            } else if (Placeholders(source->second) != Placeholders(text)) {
                faults.push_back(std::string(code) + ": placeholders differ from English in " + key);
            }
        }
        // The loop above finds keys that English lacks; this one finds the opposite, keys that the
        // translation lacks.
        for (const auto& entry : english) {
            if (!table.contains(entry.first)) faults.push_back(std::string(code) + ": missing " + entry.first);
        }
    }
    EXPECT_TRUE(faults.empty()) << Join(faults);
}

TEST(LocaleTablesTest, EveryKeyTheCodeNamesIsInTheTables) {
    std::vector<std::string> faults;
    // Checking English alone is enough here, because the test above requires the same keys in the
    // other tables.
    const auto english = LoadTable("en", faults);
    // A string literal that has the shape of a text key.
    static const std::regex keyLiteral(
        R"re("((?:Ui|Code|Menu|Toolbar|PreviewModes|Panels|Common)\.[A-Za-z0-9_]+(?:\.[A-Za-z0-9_]+)*)")re");
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
        const auto extension = entry.path().extension();
        // The walk also visits directories and other file types; only C++ sources and headers are
        // searched.
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string text = WithoutCommentLines(ReadAll(entry.path()));
        for (auto it = std::sregex_iterator(text.begin(), text.end(), keyLiteral); it != std::sregex_iterator(); ++it) {
            // Group 1 is the key without its quotes. The pattern needs the whole literal to be a
            // key, so one that ends in a dot, or a key put together at run time, is not seen.
            const std::string key = (*it)[1].str();
            if (!english.contains(key)) {
                // The path is given relative to the source root, so the report reads the same on
                // different machines.
                faults.push_back(fs::relative(entry.path(), kSourceRoot).string() + ": " + key);
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << "keys named in the code but missing from en.json:\n" << Join(faults);
}

}  // namespace
}  // namespace zamo
