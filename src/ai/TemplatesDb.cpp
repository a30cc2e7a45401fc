/*
 * Loads a JSON catalogue of parametric shapes and turns one shape and its arguments into lists of
 * points. LoadTemplates parses the file into definitions whose coordinates stay expression text.
 * EvalTemplate sorts the parameter values into numbers and texts, works out each coordinate with
 * ReadNumber or else with Tokenize and ExprParser, and puts the texts into the fill colours. A
 * fault in the file is thrown as Unreadable or JsonError and ends in LoadTemplates, while a fault
 * in an expression travels up as an empty optional and becomes 0 in Eval.
 */
#include "ai/TemplatesDb.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/Json.h"
#include "core/Unicode.h"
#include "vision/ProgramFolder.h"

namespace zamo {
namespace {

using Numbers = std::vector<std::pair<std::string, float>>;

// A missing key and a value of another type both give the empty text, so a wrong type here does
// not drop the catalogue as a bad "n" or "size_mm" does.
std::string GetString(const JsonValue& obj, std::string_view key) {
    const JsonValue* v = obj.FindLast(key);
    return v && v->IsString() ? v->GetString() : std::string();
}

// A fatal mismatch of the file format: the whole catalogue is dropped.
struct Unreadable {};

// Coordinates and radii are kept as text because they may name parameters, whose values are known
// only in EvalTemplate. The type is not checked here: one that EvalTemplate does not know yields
// no points there.
ComponentDef ParseComponent(const JsonValue& obj) {
    ComponentDef c;
    c.Type = GetString(obj, "type");
    c.Cx = GetString(obj, "cx");
    c.Cy = GetString(obj, "cy");
    c.Rx = GetString(obj, "rx");
    c.Ry = GetString(obj, "ry");
    c.R = GetString(obj, "r");
    c.Fill = GetString(obj, "fill");
    // An "n" that is absent or not a number stays 0, and EvalTemplate raises it to its minimum. A
    // number that has no int32 value is fatal.
    if (const JsonValue* n = obj.FindLast("n"); n && n->IsNumber()) {
        const auto v = n->TryGetInt32();
        if (!v) throw Unreadable{};
        c.N = *v;
    }
    if (const JsonValue* closed = obj.FindLast("closed"); closed && closed->IsBool()) c.Closed = closed->GetBool();
    if (const JsonValue* pts = obj.FindLast("pts"); pts && pts->IsArray()) {
        for (const JsonValue& p : pts->Items()) {
            // A point with fewer than two entries is skipped and entries after the second are
            // ignored. Within the first two, null becomes the empty text, which evaluates to 0,
            // and anything else that is not a string is fatal, so coordinates must be written as
            // "0.5" and not as 0.5.
            if (!p.IsArray() || p.Items().size() < 2) continue;
            const auto text = [](const JsonValue& e) {
                if (e.IsNull()) return std::string();
                if (!e.IsString()) throw Unreadable{};
                return e.GetString();
            };
            c.Pts.emplace_back(text(p.Items()[0]), text(p.Items()[1]));
        }
    }
    return c;
}

ShapeTemplateDef ParseTemplate(const JsonValue& obj) {
    if (!obj.IsObject()) throw Unreadable{};
    ShapeTemplateDef t;
    t.Name = GetString(obj, "name");
    t.Description = GetString(obj, "description");
    if (const JsonValue* size = obj.FindLast("size_mm"); size && size->IsNumber()) {
        const auto v = size->TryGetUInt32();
        if (!v) throw Unreadable{};
        t.SizeMm = *v;
    }
    if (const JsonValue* params = obj.FindLast("parameters"); params && params->IsObject()) {
        for (const JsonMember& m : params->Members()) {
            if (!m.Value.IsObject()) throw Unreadable{};
            ParamDef def{GetString(m.Value, "default"), GetString(m.Value, "desc")};
            // The list is searched instead of using a map so that the file's order survives. Subst
            // applies the text parameters in that order.
            auto it =
                std::find_if(t.Parameters.begin(), t.Parameters.end(), [&](const auto& p) { return p.first == m.Key; });
            if (it != t.Parameters.end())
                it->second = def;
            else
                t.Parameters.emplace_back(m.Key, def);
        }
    }
    if (const JsonValue* comps = obj.FindLast("components"); comps && comps->IsArray()) {
        for (const JsonValue& c : comps->Items()) {
            if (!c.IsObject()) throw Unreadable{};
            t.Components.push_back(ParseComponent(c));
        }
    }
    return t;
}

// White space, sign, digits with an optional point, optional exponent,
// white space: nothing else.
std::optional<float> ReadNumber(std::string_view text) {
    const std::string_view s = Trim(text);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers but "."
    // and "-" are not.
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
        if (exp == 0) return std::nullopt;
    }
    // Anything left over means the text is no number. The scan also keeps out "inf" and "nan",
    // which from_chars would accept, so such words can still be parameter names.
    if (i != s.size()) return std::nullopt;
    // from_chars: locale-free, but takes no leading "+".
    const std::string_view body = s.starts_with('+') ? s.substr(1) : s;
    float v = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Beyond float: an infinity for a large magnitude, 0 for a tiny one.
        const bool tiny = body.find("e-") != std::string_view::npos || body.find("E-") != std::string_view::npos;
        return tiny ? 0.0f : (body.starts_with('-') ? -HUGE_VALF : HUGE_VALF);
    }
    return v;
}

// Cuts the text at the four operators and the brackets, each a token of its own: "(r+1)*2" gives
// seven tokens. White space is dropped without ending a token. The tokens are not checked here;
// ExprParser decides whether they make sense.
std::vector<std::string> Tokenize(std::string_view text) {
    std::vector<std::string> tokens;
    std::string current;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        const char32_t cp = DecodeUtf8(text, pos);
        if (IsWhiteSpace(cp)) continue;
        if (cp == '+' || cp == '-' || cp == '*' || cp == '/' || cp == '(' || cp == ')') {
            if (!current.empty()) tokens.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it must be cleared before the next
            // token is gathered in it.
            current.clear();
            tokens.emplace_back(1, static_cast<char>(cp));
            continue;
        }
        // Copies the original bytes of the character, from start up to where DecodeUtf8 left pos,
        // so names outside ASCII stay intact for the comparison in Factor.
        current.append(text.substr(start, pos - start));
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

// A recursive descent parser that computes while it reads: Expr handles sums, Term products, and
// Factor a number, a name or a bracket. The shared index i_ only moves forward, so an object
// serves one Expr call. It keeps references to the tokens and numbers, which must outlive it.
class ExprParser {
public:
    ExprParser(const std::vector<std::string>& tokens, const Numbers& numbers) : t_(tokens), n_(numbers) {}

    // Each operand is a whole Term, which gives products precedence: for "2+3*4" the first Term
    // returns 2, the second consumes "3*4" as 12, and the sum is 14. The loop works from left to
    // right, so "8-3-2" is 3.
    std::optional<float> Expr() {
        auto v = Term();
        while (v && (Is("+") || Is("-"))) {
            const bool plus = t_[i_++] == "+";
            const auto r = Term();
            // An operator without a right operand, as in "3+", fails the whole expression instead
            // of returning the part already computed.
            if (!r) return std::nullopt;
            v = plus ? *v + *r : *v - *r;
        }
        return v;
    }

private:
    bool Is(std::string_view s) const { return i_ < t_.size() && t_[i_] == s; }

    std::optional<float> Term() {
        auto v = Factor();
        while (v && (Is("*") || Is("/"))) {
            const bool times = t_[i_++] == "*";
            const auto r = Factor();
            if (!r) return std::nullopt;
            v = times ? *v * *r : *v / *r;
        }
        return v;
    }

    std::optional<float> Factor() {
        if (i_ >= t_.size()) return std::nullopt;
        if (Is("(")) {
            ++i_;
            auto v = Expr();
            if (v && Is(")")) ++i_;
            return v;
        }
        const std::string& token = t_[i_];
        // Numbers are tried before names, so a parameter whose name reads as a number is never
        // looked up. Names must match exactly, including case, and an unknown one makes the
        // expression fail.
        if (auto num = ReadNumber(token)) {
            ++i_;
            return num;
        }
        for (const auto& [name, value] : n_)
            if (name == token) {
                ++i_;
                return value;
            }
        return std::nullopt;
    }

    const std::vector<std::string>& t_;
    const Numbers& n_;
    size_t i_ = 0;
};

// Spaces n points evenly round an ellipse, beginning at (cx + rx, cy). With n = 8 the step is 45
// degrees and i = 2 lands at (cx, cy + ry). The first point is not repeated at the end; joining
// the ends is left to the Closed flag.
std::vector<std::array<float, 2>> Circle(int32_t n, float cx, float cy, float rx, float ry) {
    std::vector<std::array<float, 2>> pts;
    for (int32_t i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(n) * 6.2831855f;
        pts.push_back({std::cos(a) * rx + cx, std::sin(a) * ry + cy});
    }
    return pts;
}

// Returns 2n points round the origin, tips and notches in turn. Taking off a quarter turn puts the
// first tip at (0, -outer). With n = 5 the tips are 72 degrees apart and each notch lies 36
// degrees after its tip.
std::vector<std::array<float, 2>> Star(int32_t n, float outer, float inner) {
    std::vector<std::array<float, 2>> pts;
    for (int32_t i = 0; i < n; ++i) {
        const float tip = static_cast<float>(i) / static_cast<float>(n) * 6.2831855f - 1.5707964f;
        pts.push_back({std::cos(tip) * outer, std::sin(tip) * outer});
        const float notch = (static_cast<float>(i) + 0.5f) / static_cast<float>(n) * 6.2831855f - 1.5707964f;
        pts.push_back({std::cos(notch) * inner, std::sin(notch) * inner});
    }
    return pts;
}

// Replaces each "{name}" by its value, one pass per pair. A placeholder without a matching pair
// stays as it is. A later pass also sees text put in by an earlier one, so the order of the pairs
// can matter.
std::string Subst(std::string text, const std::vector<std::pair<std::string, std::string>>& texts) {
    for (const auto& [name, value] : texts) {
        const std::string key = "{" + name + "}";
        std::string out;
        size_t pos = 0;
        // The search goes on behind the placeholder in the old text and never in the inserted
        // value, so a value that contains its own placeholder cannot loop for ever.
        for (size_t hit; (hit = text.find(key, pos)) != std::string::npos; pos = hit + key.size())
            out.append(text, pos, hit - pos).append(value);
        out.append(text, pos);
        text = std::move(out);
    }
    return text;
}

}  // namespace

TemplatesDb::Catalogue TemplatesDb::LoadTemplates(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    try {
        const JsonValue root = ParseJson(text.str());
        if (!root.IsArray()) return {};
        // The list is local until it is returned, so an exception from a later item discards the
        // earlier ones too. This is what makes loading all-or-nothing.
        Catalogue result;
        for (const JsonValue& item : root.Items())
            result.push_back(std::make_shared<const ShapeTemplateDef>(ParseTemplate(item)));
        return result;
    } catch (const Unreadable&) {
        return {};
    } catch (const JsonError&) {
        return {};
    }
}

const TemplatesDb& TemplatesDb::Shared() {
    static const TemplatesDb db(LoadTemplates(ProgramFolder() / "templates_db.json"));
    return db;
}

// The name must match exactly, including case, unlike in SearchTemplates. Of several templates
// with one name the first in the file's order is returned, and null when none matches.
std::shared_ptr<const ShapeTemplateDef> TemplatesDb::GetTemplateDef(std::string_view name) const {
    for (const auto& t : templates_)
        if (t->Name == name) return t;
    return nullptr;
}

// An empty query is found in every name, so it returns the whole catalogue. Hits keep the
// catalogue's order and share its definitions instead of copying them.
TemplatesDb::Catalogue TemplatesDb::SearchTemplates(std::string_view query) const {
    const std::string q = ToLowerInvariant(query);
    Catalogue hits;
    for (const auto& t : templates_)
        if (ToLowerInvariant(t->Name).find(q) != std::string::npos ||
            ToLowerInvariant(t->Description).find(q) != std::string::npos)
            hits.push_back(t);
    return hits;
}

float TemplatesDb::Eval(std::string_view text, const Numbers& numbers) { return TryEval(text, numbers).value_or(0.0f); }

std::optional<float> TemplatesDb::TryEval(std::string_view text, const Numbers& numbers) {
    // Reading the whole text first is what lets "-0.5" or "1e-3" through: Tokenize would split at
    // the minus, and Factor has no rule for a sign.
    if (auto whole = ReadNumber(text)) return whole;
    const auto tokens = Tokenize(text);
    ExprParser parser(tokens, numbers);
    return parser.Expr();
}

// Null arguments mean all defaults, and an argument whose name the template does not declare is
// ignored.
std::vector<TemplateComponent> TemplatesDb::EvalTemplate(const ShapeTemplateDef& def,
                                                         const std::map<std::string, std::string>* arguments) {
    Numbers numbers;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [name, param] : def.Parameters) {
        std::string value = param.Default;
        if (arguments)
            if (auto it = arguments->find(name); it != arguments->end()) value = it->second;
        // The form of the value decides its role: "40" becomes a number for the expressions, "red"
        // a text for the fill colours. A text parameter named in a coordinate is therefore unknown
        // to the parser, and that coordinate becomes 0.
        if (auto num = ReadNumber(value))
            numbers.emplace_back(name, *num);
        else
            texts.emplace_back(name, std::move(value));
    }
    const auto eval = [&](const std::string& e) { return Eval(e, numbers); };
    std::vector<TemplateComponent> out;
    for (const ComponentDef& c : def.Components) {
        TemplateComponent tc;
        tc.FillColor = Subst(c.Fill, texts);
        // Tested after the substitution, so a colour parameter set to "none" turns the fill off as
        // well.
        tc.Fill = !tc.FillColor.empty() && tc.FillColor != "none";
        tc.Closed = c.Closed;
        if (c.Type == "path") {
            for (const auto& [x, y] : c.Pts) tc.Pts.push_back({eval(x), eval(y)});
        } else if (c.Type == "circle") {
            // A non-empty "r" sets both radii and overrides "rx" and "ry".
            const float rx = eval(c.R.empty() ? c.Rx : c.R);
            const float ry = eval(c.R.empty() ? c.Ry : c.R);
            tc.Pts = Circle(std::max(c.N, 8), eval(c.Cx), eval(c.Cy), rx, ry);
        } else if (c.Type == "star") {
            // Centred where its cx and cy say, as a circle is (an empty
            // centre evaluates to 0).
            tc.Pts = Star(std::max(c.N, 5), eval(c.Rx), eval(c.Ry));
            const float cx = eval(c.Cx), cy = eval(c.Cy);
            for (auto& p : tc.Pts) p = {p[0] + cx, p[1] + cy};
        }
        // A component without points, such as one of an unknown type or an empty path, is left
        // out, so the result can be shorter than def.Components and their indexes need not match.
        if (!tc.Pts.empty()) out.push_back(std::move(tc));
    }
    return out;
}

}  // namespace zamo
