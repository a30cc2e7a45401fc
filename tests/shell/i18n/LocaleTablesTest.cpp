// The six locale tables must stay complete: the same keys everywhere, no
// empty text, the placeholders of the English text kept, and every key the
// code names present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "core/Json.h"
#include "core/Unicode.h"
#include "shell/i18n/FilledTextTemplates.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(ZAMO_TEST_SOURCE_DIR).parent_path() / "src";
const fs::path kLocales = kSourceRoot / "shell" / "Assets" / "Locales";
const char* const kCodes[] = {"en", "tr", "es", "de", "fr", "it"};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Flattens a table into dotted keys; records structural faults as it goes.
// The program finds keys ignoring letter case, so two keys that differ only
// in case are duplicates too: one of them would show the other's text.
void Flatten(const JsonValue& node, const std::string& prefix, std::map<std::string, std::string>& out,
             std::vector<std::string>& faults) {
    std::set<std::string> seen;
    for (const JsonMember& member : node.Members()) {
        const std::string key = prefix.empty() ? member.Key : prefix + "." + member.Key;
        if (!seen.insert(ToUpperInvariant(member.Key)).second) {
            faults.push_back("duplicate key " + key);
        }
        if (member.Value.IsObject()) {
            Flatten(member.Value, key, out, faults);
        } else if (member.Value.IsString()) {
            out[key] = member.Value.GetString();
        } else {
            faults.push_back("not a text: " + key);
        }
    }
}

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

std::multiset<std::string> Placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{[0-9]+(?:[,:][^}]*)?\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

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
    static const std::regex commentLine(R"(^[ \t]*//.*$)", std::regex::multiline);
    return std::regex_replace(source, commentLine, "");
}

// The UTF-8 text of a C++ string literal's body.
std::string Unescape(std::string_view body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char kind = body[++i];
        if (kind == 'x') {
            size_t end = i + 1;
            while (end < body.size() && end < i + 3 && std::isxdigit(static_cast<unsigned char>(body[end]))) ++end;
            out += static_cast<char>(std::stoi(std::string(body.substr(i + 1, end - i - 1)), nullptr, 16));
            i = end - 1;
        } else if (kind == 'u') {
            const auto code = static_cast<uint32_t>(std::stoul(std::string(body.substr(i + 1, 4)), nullptr, 16));
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            i += 4;
        } else {
            out += kind == 'n' ? '\n' : kind == 't' ? '\t' : kind;
        }
    }
    return out;
}

// Walks `text` from `start`, skipping string literals, and hands each other
// character's index with the bracket depth before it to `visit`; stops at
// the first index for which `visit` answers true (else at the end).
size_t ScanCode(std::string_view text, size_t start, const std::function<bool(size_t, int)>& visit) {
    int depth = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            continue;
        }
        if (visit(i, depth)) return i;
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') --depth;
    }
    return text.size();
}

// The texts a call's argument can take that are written out whole: the
// argument, or each branch of a conditional, made only of string literals
// (optionally inside std::string(...)). Composed texts are skipped.
std::vector<std::string> WholeLiteralTexts(std::string_view argument) {
    std::vector<std::string_view> branches;
    size_t start = 0;
    ScanCode(argument, 0, [&](size_t i, int depth) {
        const char c = argument[i];
        const bool scope =
            c == ':' && ((i + 1 < argument.size() && argument[i + 1] == ':') || (i > 0 && argument[i - 1] == ':'));
        if (depth == 0 && (c == '?' || c == ':') && !scope) {
            branches.push_back(argument.substr(start, i - start));
            start = i + 1;
        }
        return false;
    });
    branches.push_back(argument.substr(start));
    static const std::regex whole(R"re(^\s*(?:std::string\(\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+)\)?\s*$)re");
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> texts;
    for (std::string_view branch : branches) {
        std::match_results<std::string_view::const_iterator> match;
        if (!std::regex_match(branch.begin(), branch.end(), match, whole)) continue;
        const std::string literals = match[1].str();
        std::string text;
        for (auto it = std::sregex_iterator(literals.begin(), literals.end(), literal); it != std::sregex_iterator();
             ++it)
            text += Unescape((*it)[1].str());
        texts.push_back(text);
    }
    return texts;
}

// The expression that starts at `start`: a call's argument up to its ")",
// or an assigned value up to its ";".
std::string_view ExpressionAt(std::string_view source, size_t start) {
    const size_t end = ScanCode(source, start, [&](size_t i, int depth) {
        const char c = source[i];
        return depth == 0 && (c == ')' || c == ']' || c == '}' || c == ';');
    });
    return source.substr(start, end - start);
}

// A function's arguments from just after its "(": the text of each, split at
// the commas outside brackets, and the index of the closing bracket.
std::vector<std::string_view> ArgumentsAt(std::string_view source, size_t start, size_t* end = nullptr) {
    std::vector<std::string_view> arguments;
    size_t from = start;
    const size_t close = ScanCode(source, start, [&](size_t i, int depth) {
        if (depth != 0) return false;
        if (source[i] == ',') {
            arguments.push_back(source.substr(from, i - from));
            from = i + 1;
        }
        return source[i] == ')' || source[i] == ']' || source[i] == '}';
    });
    arguments.push_back(source.substr(from, close - from));
    if (end) *end = close;
    return arguments;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The text inside a wrapping call that keeps its value ("std::move(x)" gives x).
std::string_view Unwrapped(std::string_view text) {
    static const std::string_view wrappers[] = {"std::move(", "std::string(", "std::string_view(",
                                                "std::optional<std::string>("};
    for (bool again = true; again;) {
        again = false;
        text = Trimmed(text);
        for (std::string_view wrapper : wrappers) {
            if (text.starts_with(wrapper) && text.ends_with(')') &&
                ScanCode(text, wrapper.size(), [&](size_t i, int depth) { return depth == 0 && text[i] == ')'; }) ==
                    text.size() - 1) {
                text = text.substr(wrapper.size(), text.size() - wrapper.size() - 1);
                again = true;
            }
        }
    }
    return text;
}

// The names an expression gives a history step: each branch of a conditional
// (past its condition) that holds a string literal, as the literals' text with
// "{0}", "{1}"... where other values are added to them.
std::vector<std::string> StepNameTexts(std::string_view expression) {
    std::vector<std::string_view> branches;
    size_t start = 0;
    expression = Unwrapped(expression);
    ScanCode(expression, 0, [&](size_t i, int depth) {
        const char c = expression[i];
        const bool scope = c == ':' && ((i + 1 < expression.size() && expression[i + 1] == ':') ||
                                        (i > 0 && expression[i - 1] == ':'));
        if (depth == 0 && (c == '?' || c == ':') && !scope) {
            branches.push_back(expression.substr(start, i - start));
            start = i + 1;
        }
        return false;
    });
    branches.push_back(expression.substr(start));
    if (branches.size() > 1) branches.erase(branches.begin());
    static const std::regex literals(R"re(^(?:"(?:[^"\\]|\\.)*"\s*)+$)re");
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> texts;
    for (std::string_view branch : branches) {
        branch = Unwrapped(branch);
        std::vector<std::string_view> pieces;
        size_t from = 0;
        ScanCode(branch, 0, [&](size_t i, int depth) {
            if (depth == 0 && branch[i] == '+') {
                pieces.push_back(branch.substr(from, i - from));
                from = i + 1;
            }
            return false;
        });
        pieces.push_back(branch.substr(from));
        std::string text;
        bool written = false;
        int filled = 0;
        for (std::string_view piece : pieces) {
            piece = Unwrapped(piece);
            const std::string part(piece);
            if (std::regex_match(part, literals)) {
                written = true;
                for (auto it = std::sregex_iterator(part.begin(), part.end(), literal); it != std::sregex_iterator();
                     ++it)
                    text += Unescape((*it)[1].str());
            } else {
                text += "{" + std::to_string(filled++) + "}";
            }
        }
        if (written) texts.push_back(text);
    }
    return texts;
}

// A history step's name as the code gives it, and where.
struct RecordedStepName {
    std::string Text;
    std::string Where;
};

// A function that records steps: the argument positions of its step name,
// and the one source file it is limited to (none when a header declares it or
// two files do).
struct Recorder {
    std::set<size_t> Positions;
    std::optional<std::string> File;
    bool Declared = false;
};

Recorder& Declare(std::map<std::string, Recorder>& recorders, const std::string& name, const std::string& file) {
    Recorder& recorder = recorders[name];
    const bool local = file.ends_with(".cpp");
    if (!recorder.Declared) {
        recorder.Declared = true;
        if (local) recorder.File = file;
    } else if (!local || recorder.File != file) {
        recorder.File.reset();
    }
    return recorder;
}

// Every step name the code hands the history: the texts given for a
// parameter named description or label (or its default) of the functions
// and macros that record steps, and the texts given to such a variable. A
// function declared in a source file is looked for in that file only.
std::vector<RecordedStepName> RecordedStepNames() {
    static const char* const recordingFolders[] = {"document", "engine", "shell/engine", "shell/svg", "shell/canvas"};
    static const std::regex callee(R"(\b([A-Za-z_]\w*)\s*\()");
    static const std::regex parameter(
        R"re(^(?:const\s+)?(?:std::string|std::string_view|std::optional<std::string>)\s*&{0,2}\s*)re"
        R"re((?:description|label|historyLabel|defaultLabel)\s*(?:=([\s\S]*))?$)re");
    static const std::regex macro(R"(#define\s+(\w+)\(([^)]*)\))");
    static const std::regex variable(R"(\b(?:std::string|auto)\s+(?:description|label|historyLabel)\s*=)");
    std::map<std::string, std::string> sources;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
            sources[fs::relative(entry.path(), kSourceRoot).generic_string()] =
                WithoutCommentLines(ReadAll(entry.path()));
    }
    auto records = [](const std::string& file) {
        return std::any_of(std::begin(recordingFolders), std::end(recordingFolders),
                           [&](const char* folder) { return file.starts_with(std::string(folder) + "/"); });
    };
    std::vector<RecordedStepName> names;
    auto take = [&](std::string_view expression, const std::string& where) {
        for (std::string& text : StepNameTexts(expression)) names.push_back({std::move(text), where});
    };
    std::map<std::string, Recorder> recorders;
    for (const auto& [file, text] : sources) {
        if (!records(file)) continue;
        const std::string& scope = file;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), callee); it != std::sregex_iterator(); ++it) {
            const auto arguments = ArgumentsAt(text, static_cast<size_t>(it->position() + it->length()));
            for (size_t i = 0; i < arguments.size(); ++i) {
                const std::string argument(Trimmed(arguments[i]));
                std::smatch match;
                if (!std::regex_match(argument, match, parameter)) continue;
                Recorder& recorder = Declare(recorders, (*it)[1].str(), scope);
                recorder.Positions.insert(i);
                if (match[1].matched) take(match[1].str(), file);
            }
        }
        for (auto it = std::sregex_iterator(text.begin(), text.end(), macro); it != std::sregex_iterator(); ++it) {
            const std::string list = (*it)[2].str();
            const auto arguments = ArgumentsAt(list, 0);
            for (size_t i = 0; i < arguments.size(); ++i) {
                const std::string_view name = Trimmed(arguments[i]);
                if (name == "description" || name == "label")
                    Declare(recorders, (*it)[1].str(), scope).Positions.insert(i);
            }
        }
        for (auto it = std::sregex_iterator(text.begin(), text.end(), variable); it != std::sregex_iterator(); ++it)
            take(ExpressionAt(text, static_cast<size_t>(it->position() + it->length())), file);
    }
    for (const auto& [file, text] : sources) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), callee); it != std::sregex_iterator(); ++it) {
            const auto found = recorders.find((*it)[1].str());
            if (found == recorders.end() || (found->second.File && *found->second.File != file)) continue;
            const auto arguments = ArgumentsAt(text, static_cast<size_t>(it->position() + it->length()));
            for (size_t position : found->second.Positions)
                if (position < arguments.size()) take(arguments[position], file + ": " + found->first);
        }
    }
    return names;
}

TEST(LocaleTablesTest, AllSixTablesCarryTheSameNonEmptyTextsWithTheirPlaceholders) {
    std::vector<std::string> faults;
    const auto english = LoadTable("en", faults);
    ASSERT_FALSE(english.empty()) << Join(faults);
    for (const char* code : kCodes) {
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
        for (const auto& entry : english) {
            if (!table.contains(entry.first)) faults.push_back(std::string(code) + ": missing " + entry.first);
        }
    }
    EXPECT_TRUE(faults.empty()) << Join(faults);
}

// Status texts are translated by their exact English wording, so every text
// the code writes out whole must be one of the tables' English texts.
TEST(LocaleTablesTest, EveryWholeStatusTextTheCodeWritesIsInTheTables) {
    std::vector<std::string> faults;
    std::set<std::string> englishTexts;
    for (const auto& entry : LoadTable("en", faults)) englishTexts.insert(entry.second);
    static const std::regex call(R"(\b(SetStatusMessage|FinishStackEdit)\(|\bStatusMessage\s*=(?!=))");
    size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string text = WithoutCommentLines(ReadAll(entry.path()));
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
            std::string_view argument = ExpressionAt(text, static_cast<size_t>(it->position() + it->length()));
            // FinishStackEdit(engine, status): the status is the second argument.
            if ((*it)[1] == "FinishStackEdit") argument = argument.substr(argument.find(',') + 1);
            for (const std::string& status : WholeLiteralTexts(argument)) {
                ++checked;
                if (status.find('{') == std::string::npos && !englishTexts.contains(status))
                    faults.push_back(fs::relative(entry.path(), kSourceRoot).string() + ": " + status);
            }
        }
    }
    EXPECT_GT(checked, 40u) << "the scan found the status texts";
    EXPECT_TRUE(faults.empty()) << "status texts without an English entry:\n" << Join(faults);
}

TEST(LocaleTablesTest, TheStatusScanReadsWholeTextsAndSkipsComposedOnes) {
    using Texts = std::vector<std::string>;
    EXPECT_EQ(WholeLiteralTexts(R"("Layer added")"), Texts{"Layer added"});
    EXPECT_EQ(WholeLiteralTexts("\"Full screen \\xE2\\x80\\x94 off\" \n \", restored\""),
              Texts{"Full screen \u2014 off, restored"});
    EXPECT_EQ(WholeLiteralTexts(R"(value > 0 ? "Snap: " + Text(value) : std::string("Snap: auto \u2014 radius."))"),
              Texts{"Snap: auto \u2014 radius."});
    EXPECT_EQ(WholeLiteralTexts(R"(ok ? "Merged" : a::b ? "Refused" : "Could not merge")"),
              (Texts{"Merged", "Refused", "Could not merge"}));
    EXPECT_EQ(WholeLiteralTexts(R"("Opened " + FileName(path))"), Texts{});
    EXPECT_EQ(ExpressionAt(R"x(Set("a (b)", f(x)) + 1)x", 4), R"x("a (b)", f(x))x");
    EXPECT_EQ(ExpressionAt(R"x(r.StatusMessage = ok ? "a;b" : g(1); next)x", 17), R"x( ok ? "a;b" : g(1))x");
}

// The history panel shows each step's name through the tables: whole, or
// through a template the code filled in, or for a fade as the fade entry
// around the faded step's name. A name the tables lack shows in English.
TEST(LocaleTablesTest, EveryHistoryStepNameTheCodeRecordsIsInTheTables) {
    std::vector<std::string> faults;
    const auto english = LoadTable("en", faults);
    std::set<std::string> englishTexts;
    FilledTextTemplates templates;
    for (const auto& entry : english) {
        englishTexts.insert(entry.second);
        if (entry.second.find('{') != std::string::npos) templates.Add(entry.second, entry.second);
    }
    templates.Seal();
    static const std::regex placeholder(R"(\{[0-9]+\})");
    static const std::regex words("[A-Za-z]{2}");
    std::function<bool(const std::string&)> readable = [&](const std::string& name) {
        if (!std::regex_search(name, words)) return true;
        if (name.starts_with("Fade ") && english.contains("Code.History.Fade0")) return readable(name.substr(5));
        if (name.find('{') == std::string::npos) return englishTexts.contains(name);
        return templates.Translate(std::regex_replace(name, placeholder, "Zq")).has_value();
    };
    const auto names = RecordedStepNames();
    for (const RecordedStepName& name : names)
        if (!readable(name.Text)) faults.push_back(name.Where + ": " + name.Text);
    EXPECT_GT(names.size(), 100u) << "the scan found the step names";
    EXPECT_TRUE(faults.empty()) << "history step names without an English entry:\n" << Join(faults);
}

TEST(LocaleTablesTest, TheStepNameScanReadsWholeAndComposedNames) {
    using Texts = std::vector<std::string>;
    EXPECT_EQ(StepNameTexts(R"( std::move(description))"), Texts{});
    EXPECT_EQ(StepNameTexts(R"x("Add Vector Shape (" + ShapeBase(shape).Name + ")")x"),
              Texts{"Add Vector Shape ({0})"});
    EXPECT_EQ(StepNameTexts(R"(disabled ? "Disable Layer Mask" : std::string("Enable Layer Mask"))"),
              (Texts{"Disable Layer Mask", "Enable Layer Mask"}));
    EXPECT_EQ(StepNameTexts(R"(std::optional<std::string>("Edit path nodes"))"), Texts{"Edit path nodes"});
    EXPECT_EQ(StepNameTexts(R"("Rename resource to '" + f(a, b) + "'")"), Texts{"Rename resource to '{0}'"});
    size_t end = 0;
    const auto arguments = ArgumentsAt(R"x(a, f(b, c), "d, e") + 1)x", 0, &end);
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[1], " f(b, c)");
    EXPECT_EQ(end, 18u);
}

TEST(LocaleTablesTest, EveryKeyTheCodeNamesIsInTheTables) {
    std::vector<std::string> faults;
    const auto english = LoadTable("en", faults);
    // A string literal that has the shape of a text key.
    static const std::regex keyLiteral(
        R"re("((?:Ui|Code|Menu|Toolbar|PreviewModes|Panels|Common)\.[A-Za-z0-9_]+(?:\.[A-Za-z0-9_]+)*)")re");
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string text = WithoutCommentLines(ReadAll(entry.path()));
        for (auto it = std::sregex_iterator(text.begin(), text.end(), keyLiteral); it != std::sregex_iterator(); ++it) {
            const std::string key = (*it)[1].str();
            // A key counted by I18n::Plural names its two forms.
            const bool counted = english.contains(key + ".One") && english.contains(key + ".Other");
            if (!english.contains(key) && !counted) {
                faults.push_back(fs::relative(entry.path(), kSourceRoot).string() + ": " + key);
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << "keys named in the code but missing from en.json:\n" << Join(faults);
}

}  // namespace
}  // namespace zamo
