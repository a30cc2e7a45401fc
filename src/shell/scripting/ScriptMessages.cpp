#include "shell/scripting/ScriptMessages.h"

#include <cctype>
#include <optional>
#include <vector>

#include "shell/i18n/I18nService.h"

namespace zamo::ScriptMessages {

namespace {

// Heads that put one message before another: the key of the head, which
// holds the text after it as its last placeholder.
struct Head {
    std::string_view English;
    std::string_view Key;
};
constexpr Head Heads[] = {
    {"Execution failed: ", "Code.Script.ExecutionFailed0"},
    {"AI generation failed: ", "Code.Script.AiGenerationFailed0"},
    {"Could not fetch the model list: ", "Code.Script.CouldNotFetchTheModelList0"},
    {"Generated script is invalid: ", "Code.Script.GeneratedScriptIsInvalid0"},
    {"repeat count: ", "Code.Script.RepeatCount0"},
};

// Texts with braces of their own, which the tables' filled templates cannot
// stand for: looked up whole.
struct Whole {
    std::string_view English;
    std::string_view Key;
};
constexpr Whole Wholes[] = {
    {"repeat without { block not supported; use repeat N { ... }", "Code.Script.RepeatWithoutBlock"},
    {"repeat N {\n  draw ...\n}  \u2014 braces are required", "Code.Script.HintRepeat"},
};

// A character of the private use area, which no table text holds.
constexpr std::string_view BraceStandIn = "\uE000";

std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    for (size_t at = 0;;) {
        const size_t next = text.find(from, at);
        out.append(text.substr(at, next - at));
        if (next == std::string_view::npos) return out;
        out.append(to);
        at = next + from.size();
    }
}

// The digits at the start of text, and the rest after them.
std::optional<std::string_view> Digits(std::string_view& text) {
    size_t n = 0;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
    if (n == 0) return std::nullopt;
    const std::string_view digits = text.substr(0, n);
    text.remove_prefix(n);
    return digits;
}

// "Line <n>: rest" or "Line <n>, column <c>: rest" translated, or none.
std::optional<std::string> LineHead(std::string_view english) {
    constexpr std::string_view line = "Line ", column = ", column ", colon = ": ";
    if (!english.starts_with(line)) return std::nullopt;
    std::string_view rest = english.substr(line.size());
    const std::optional<std::string_view> number = Digits(rest);
    if (!number) return std::nullopt;
    const I18nService& i18n = I18nService::Instance();
    if (rest.starts_with(colon))
        return i18n.GetString("Code.Script.Line01",
                              std::vector<std::string>{std::string(*number), Shown(rest.substr(colon.size()))});
    if (!rest.starts_with(column)) return std::nullopt;
    rest.remove_prefix(column.size());
    const std::optional<std::string_view> at = Digits(rest);
    if (!at || !rest.starts_with(colon)) return std::nullopt;
    return i18n.GetString("Code.Script.LineColumn012", std::vector<std::string>{std::string(*number), std::string(*at),
                                                                                Shown(rest.substr(colon.size()))});
}

}  // namespace

std::string Shown(std::string_view english) {
    const I18nService& i18n = I18nService::Instance();
    for (const Head& head : Heads)
        if (english.starts_with(head.English))
            return i18n.GetString(head.Key, std::vector<std::string>{Shown(english.substr(head.English.size()))});
    if (std::optional<std::string> lined = LineHead(english)) return std::move(*lined);
    for (const Whole& whole : Wholes)
        if (english == whole.English) return i18n.GetString(whole.Key);
    // The tables leave a text with a brace as it is, taking it for a
    // template; a brace the script wrote ("unknown command '{'") passes
    // through the lookup as a stand-in.
    return Replaced(i18n.Translate(Replaced(english, "{", BraceStandIn)), BraceStandIn, "{");
}

}  // namespace zamo::ScriptMessages
