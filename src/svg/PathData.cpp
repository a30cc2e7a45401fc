/*
 * Converts between SVG path text and lists of subpaths. The parser walks the text once with a
 * cursor, reads one group of numbers at a time and hands it to a builder that keeps the current
 * point and the open subpath. A new moveto, a Z, an error or the end of the text flushes that
 * subpath to the caller's list. Shorthands are resolved on the way in: H and V become lines, S and
 * T get a control point, arcs become cubics or a line. The writer therefore needs only absolute M,
 * L, C, Q and Z.
 */
#include "svg/PathData.h"

#include <cmath>
#include <limits>

#include "core/Unicode.h"
#include "svg/SvgNumbers.h"

namespace zamo::svg {

namespace {

bool IsPathSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Read position, in bytes, over text it doesn't own, so the text must outlive it. A failed read
// stops at the first character after the separators, where the caller can report or resume.
class PathCursor {
public:
    explicit PathCursor(std::string_view text) : text_(text) {}

    bool SkipSeparators() {
        while (pos_ < text_.size() && IsPathSeparator(text_[pos_])) ++pos_;
        return pos_ < text_.size();
    }
    // Moves past separators. True means only that a number may start here: a lone '+' passes and
    // then fails in TryReadNumber.
    bool PeekIsNumber() {
        if (!SkipSeparators()) return false;
        const char c = text_[pos_];
        return IsDigit(c) || c == '+' || c == '-' || c == '.';
    }
    // Measures the longest number first, then converts just that slice, so numbers may touch:
    // "10-5" gives 10 and -5, "1.5.5" gives 1.5 and .5. On failure value is 0.
    bool TryReadNumber(float& value) {
        value = 0;
        SkipSeparators();
        const size_t start = pos_;
        size_t i = pos_;
        if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
        size_t digits = 0;
        while (i < text_.size() && IsDigit(text_[i])) ++i, ++digits;
        if (i < text_.size() && text_[i] == '.') {
            size_t j = i + 1, frac = 0;
            while (j < text_.size() && IsDigit(text_[j])) ++j, ++frac;
            if (digits + frac > 0) {
                i = j;
                digits += frac;
            }
        }
        if (digits == 0) {
            pos_ = start;
            return false;
        }
        if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
            size_t j = i + 1;
            if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) ++j;
            // The exponent is taken only if it has a digit. In "1e+" the number ends after the 1
            // and the 'e' is left for the caller.
            if (j < text_.size() && IsDigit(text_[j])) {
                while (j < text_.size() && IsDigit(text_[j])) ++j;
                i = j;
            }
        }
        if (!SvgNumbers::TryParse(text_.substr(start, i - start), value)) {
            value = 0;
            pos_ = start;
            return false;
        }
        pos_ = i;
        return true;
    }
    // Takes exactly one character, so flags may be packed against what follows: "0110" is flag 0,
    // flag 1, then the number 10.
    bool TryReadFlag(bool& flag) {
        SkipSeparators();
        if (pos_ < text_.size() && (text_[pos_] == '0' || text_[pos_] == '1')) {
            flag = text_[pos_] == '1';
            ++pos_;
            return true;
        }
        return false;
    }
    size_t Pos() const { return pos_; }
    void SetPos(size_t p) { pos_ = p; }
    // No bounds check: p must be below Size(), which a true result from SkipSeparators ensures for
    // Pos().
    char At(size_t p) const { return text_[p]; }
    size_t Size() const { return text_.size(); }
    std::string Position(size_t bytePos) const { return std::to_string(Utf8ToUtf16Index(text_, bytePos)); }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// A node's SegmentKind describes the segment arriving at it, so a curve is spread over two nodes:
// its first control is the OutControl of the node before, the rest sits in the new node. Both
// references must outlive the builder, and the last subpath is lost unless Flush is called at the
// end.
class PathBuilder {
public:
    PathBuilder(std::vector<SvgSubPath>& out, std::vector<std::string>& warnings) : out_(out), warnings_(warnings) {}

    float X() const { return cx_; }
    float Y() const { return cy_; }
    bool HasCurrentPoint() const { return hasCurrent_; }

    // Emits any open subpath as unclosed first, so a moveto right after a moveto leaves a one-node
    // subpath behind.
    void BeginSubPath(float x, float y) {
        Flush(false);
        active_.clear();
        active_.push_back(SvgPathNode::Corner(x, y));
        activeOpen_ = true;
        sx_ = x, sy_ = y;
        cx_ = x, cy_ = y;
        hasCurrent_ = true;
    }
    void AddLine(float x, float y) {
        EnsureActive();
        active_.push_back(SvgPathNode::Corner(x, y));
        Advance(x, y);
    }
    void AddCubic(SvgPoint c1, SvgPoint c2, SvgPoint p) {
        EnsureActive();
        active_.back().OutControl = c1;
        active_.push_back({p, c2, std::nullopt, SvgSegmentKind::Cubic});
        Advance(p.X, p.Y);
    }
    void AddQuadratic(SvgPoint c, SvgPoint p) {
        EnsureActive();
        active_.back().OutControl = c;
        active_.push_back({p, std::nullopt, std::nullopt, SvgSegmentKind::Quadratic});
        Advance(p.X, p.Y);
    }
    // A lone node is emitted as open. The current point returns to the start and hasCurrent_ stays
    // set, so in "M1 1 L5 1 Z L9 9" the last line begins a new subpath at 1,1.
    void CloseSubPath() {
        Flush(activeOpen_ && active_.size() > 1);
        if (hasCurrent_) cx_ = sx_, cy_ = sy_;
    }
    // Mirrors the last cubic's second control through its end point: end 10,10 with control 8,6
    // gives 12,14. Without such a cubic the current point stands in.
    SvgPoint ReflectForCubic() const {
        if (activeOpen_ && !active_.empty()) {
            const auto& last = active_.back();
            if (last.SegmentKind == SvgSegmentKind::Cubic && last.InControl)
                return {2 * last.Point.X - last.InControl->X, 2 * last.Point.Y - last.InControl->Y};
        }
        return {cx_, cy_};
    }
    // A quadratic's control sits in the node before its end, hence the size check. AddQuadratic
    // stores reflected controls like given ones, so in a chain of T commands each reflects the one
    // before.
    SvgPoint ReflectForQuadratic() const {
        if (activeOpen_ && active_.size() >= 2) {
            const auto& last = active_.back();
            const auto& prev = active_[active_.size() - 2];
            if (last.SegmentKind == SvgSegmentKind::Quadratic && prev.OutControl)
                return {2 * last.Point.X - prev.OutControl->X, 2 * last.Point.Y - prev.OutControl->Y};
        }
        return {cx_, cy_};
    }
    void Flush(bool closed) {
        if (activeOpen_ && !active_.empty()) out_.push_back({MakeList(std::move(active_)), closed, nullptr});
        active_.clear();
        activeOpen_ = false;
    }

private:
    // Needed before any append, because the curve methods write to active_.back(), and after a Z
    // the list is empty. The current point becomes the first node and the target of the next Z.
    void EnsureActive() {
        if (!activeOpen_ || active_.empty()) {
            active_.clear();
            active_.push_back(SvgPathNode::Corner(cx_, cy_));
            activeOpen_ = true;
            sx_ = cx_, sy_ = cy_;
        }
    }
    void Advance(float x, float y) {
        if (std::isfinite(x) && std::isfinite(y)) {
            cx_ = x, cy_ = y;
        } else {
            warnings_.push_back("Non-finite coordinate ignored in path data");
        }
    }

    std::vector<SvgSubPath>& out_;
    std::vector<std::string>& warnings_;
    std::vector<SvgPathNode> active_;
    bool activeOpen_ = false;
    float cx_ = 0, cy_ = 0, sx_ = 0, sy_ = 0;
    bool hasCurrent_ = false;
};

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Converting a float beyond int's range is undefined, so large values are capped first. NaN gives
// 0, which FlattenArc raises to one piece.
int SaturatingPieces(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// Finds the ellipse's centre, start angle and signed sweep from the two end points, then emits one
// cubic per quarter turn or less. rotation is in degrees. Tiny radii take the early straight line,
// which also keeps the divisions by rx and ry away from zero.
void FlattenArc(bool largeArc, bool sweep, PathBuilder& b, float x1, float y1, float rx, float ry, float rotation,
                float x2, float y2) {
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx < 1e-6f || ry < 1e-6f || (std::fabs(x2 - x1) < 1e-9f && std::fabs(y2 - y1) < 1e-9f)) {
        b.AddLine(x2, y2);
        return;
    }
    const float phi = rotation * kPi / 180.0f;
    const float cosP = std::cos(phi), sinP = std::sin(phi);
    const float dx = (x1 - x2) * 0.5f, dy = (y1 - y2) * 0.5f;
    const float x1p = cosP * dx + sinP * dy;
    const float y1p = -sinP * dx + cosP * dy;
    const float lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    // Radii too small to span the chord grow just enough. From 0,0 to 10,0 with both radii 1,
    // lambda is 25, so both become 5 and the centre falls on 5,0.
    if (lambda > 1) {
        const float s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    const float t = rx * rx * y1p * y1p, u = ry * ry * x1p * x1p;
    // After scaling, rounding can leave the numerator slightly negative; the max keeps sqrt from
    // returning NaN.
    float coef = t + u <= 0 ? 0.0f : std::sqrt(std::max(0.0f, (rx * rx * ry * ry - t - u) / (t + u)));
    // Two centres can fit the same ends and radii; the sign picks the one matching both flags.
    if (largeArc == sweep) coef = -coef;
    const float cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
    const float cx = cosP * cxp - sinP * cyp + (x1 + x2) * 0.5f;
    const float cy = sinP * cxp + cosP * cyp + (y1 + y2) * 0.5f;
    const float ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const float vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    const float theta1 = std::atan2(uy, ux);
    float delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    // atan2 measures the shorter way round. A full turn is added or removed until the sign fits
    // the flag: -π/2 with sweep set becomes 3π/2.
    if (sweep && delta < 0) delta += kTwoPi;
    if (!sweep && delta > 0) delta -= kTwoPi;
    const int pieces = std::max(1, SaturatingPieces(std::ceil(std::fabs(delta) / 1.5707964f)));
    // |delta| stays below 2π, so an arc takes at most four pieces.
    const int count = pieces;
    const float step = delta / static_cast<float>(count);
    // Scales the derivative to the handle length of a cubic spanning step radians, about 0.5523
    // for a quarter turn. A negative step makes k negative, so handles follow the direction of
    // travel.
    const float k = 1.3333334f * std::tan(step * 0.25f);
    auto point = [&](float a) {
        return SvgPoint{cosP * rx * std::cos(a) - sinP * ry * std::sin(a) + cx,
                        sinP * rx * std::cos(a) + cosP * ry * std::sin(a) + cy};
    };
    auto derivative = [&](float a) {
        return SvgPoint{cosP * (-rx * std::sin(a)) - sinP * ry * std::cos(a),
                        sinP * (-rx * std::sin(a)) + cosP * ry * std::cos(a)};
    };
    for (int i = 0; i < count; ++i) {
        const float a1 = theta1 + static_cast<float>(i) * step;
        const float a2 = a1 + step;
        const SvgPoint e1 = point(a1), d1 = derivative(a1), e2 = point(a2), d2 = derivative(a2);
        // The last piece ends on the given numbers, so rounding can't shift the point that later
        // commands start from.
        const SvgPoint end = i == count - 1 ? SvgPoint{x2, y2} : e2;
        b.AddCubic({e1.X + k * d1.X, e1.Y + k * d1.Y}, {e2.X - k * d2.X, e2.Y - k * d2.Y}, end);
    }
}

// A count of 0 marks an unknown letter. firstError is fatal; trailing begins a warning that the
// caller completes with a position.
struct CommandInfo {
    int numbers;
    const char* firstError;
    const char* trailing;
};

CommandInfo InfoFor(char upper) {
    switch (upper) {
        case 'M': return {2, "M requires two coordinates", "Trailing coordinate in M ignored at position "};
        case 'L': return {2, "L requires two coordinates", "Trailing coordinate in L ignored at position "};
        case 'H': return {1, "H requires one coordinate", "Trailing coordinate in H ignored at position "};
        case 'V': return {1, "V requires one coordinate", "Trailing coordinate in V ignored at position "};
        case 'C': return {6, "C requires six coordinates", "Trailing coordinate in C ignored at position "};
        case 'S': return {4, "S requires four coordinates", "Trailing coordinate in S ignored at position "};
        case 'Q': return {4, "Q requires four coordinates", "Trailing coordinate in Q ignored at position "};
        case 'T': return {2, "T requires two coordinates", "Trailing coordinate in T ignored at position "};
        case 'A': return {7, "A requires seven arguments", "Trailing arguments in A ignored at position "};
        default: return {0, "", ""};
    }
}

// Reads one group of numbers for the command; arcs read their flags as
// single characters.
bool ReadGroup(PathCursor& cur, char upper, float* v) {
    const int n = InfoFor(upper).numbers;
    for (int i = 0; i < n; ++i) {
        if (upper == 'A' && (i == 3 || i == 4)) {
            bool flag = false;
            if (!cur.TryReadFlag(flag)) return false;
            v[i] = flag ? 1.0f : 0.0f;
        } else if (!cur.TryReadNumber(v[i])) {
            return false;
        }
    }
    return true;
}

// The current point is read once, before anything is added, so all points of a relative group
// count from the same origin. Later pairs of M are lines: a path opening with "m10 10 5 5" starts
// at 10,10 and draws to 15,15.
void ApplyGroup(PathBuilder& b, char upper, bool relative, bool first, const float* v) {
    // Absolute numbers are taken as they are (adding 0 would turn -0 into 0).
    const float ox = b.X(), oy = b.Y();
    auto x = [&](float n) { return relative ? n + ox : n; };
    auto y = [&](float n) { return relative ? n + oy : n; };
    switch (upper) {
        case 'M':
            if (first)
                b.BeginSubPath(x(v[0]), y(v[1]));
            else
                b.AddLine(x(v[0]), y(v[1]));
            break;
        case 'L': b.AddLine(x(v[0]), y(v[1])); break;
        case 'H': b.AddLine(x(v[0]), b.Y()); break;
        case 'V': b.AddLine(b.X(), y(v[0])); break;
        case 'C': b.AddCubic({x(v[0]), y(v[1])}, {x(v[2]), y(v[3])}, {x(v[4]), y(v[5])}); break;
        case 'S': b.AddCubic(b.ReflectForCubic(), {x(v[0]), y(v[1])}, {x(v[2]), y(v[3])}); break;
        case 'Q': b.AddQuadratic({x(v[0]), y(v[1])}, {x(v[2]), y(v[3])}); break;
        case 'T': b.AddQuadratic(b.ReflectForQuadratic(), {x(v[0]), y(v[1])}); break;
        case 'A': FlattenArc(v[3] != 0, v[4] != 0, b, ox, oy, v[0], v[1], v[2], x(v[5]), y(v[6])); break;
        default: break;
    }
}

}  // namespace

namespace PathGrammar {

// On false, subPaths still holds what was read before the error. subPaths and error are reset
// here, while warnings are appended to what the caller passed in. Empty text succeeds with no
// subpaths.
bool TryParse(std::string_view text, std::vector<SvgSubPath>& subPaths, std::vector<std::string>& warnings,
              std::optional<std::string>& error) {
    subPaths.clear();
    error.reset();
    PathCursor cur(text);
    PathBuilder builder(subPaths, warnings);
    // What came before the first error is drawn, as in every browser: the
    // subpath it interrupts is kept up to the command before it.
    const auto fail = [&](std::string message) {
        builder.Flush(false);
        error = std::move(message);
        return false;
    };
    while (cur.SkipSeparators()) {
        const size_t at = cur.Pos();
        const char letter = cur.At(at);
        if (!IsAsciiLetter(letter)) {
            return fail("Unexpected number without a command at position " + cur.Position(at));
        }
        cur.SetPos(at + 1);
        const bool relative = letter >= 'a' && letter <= 'z';
        const char upper = relative ? static_cast<char>(letter - 'a' + 'A') : letter;
        if (upper == 'Z') {
            builder.CloseSubPath();
            continue;
        }
        const CommandInfo info = InfoFor(upper);
        if (info.numbers == 0) {
            return fail(std::string("Unknown path command '") + letter + "'");
        }
        if (upper != 'M' && !builder.HasCurrentPoint()) {
            return fail(std::string(1, upper) + " requires a preceding moveto");
        }
        // Seven is the largest group, that of A; ReadGroup relies on this size.
        float v[7] = {};
        if (!ReadGroup(cur, upper, v)) return fail(info.firstError);
        ApplyGroup(builder, upper, relative, true, v);
        // More numbers repeat the command without its letter. An incomplete group is dropped
        // whole: "L1 2 3" draws to 1,2 and the 3 is consumed with a warning.
        while (cur.PeekIsNumber()) {
            if (!ReadGroup(cur, upper, v)) {
                // Reading goes on where the number that failed starts.
                cur.SkipSeparators();
                warnings.push_back(info.trailing + cur.Position(cur.Pos()));
                break;
            }
            ApplyGroup(builder, upper, relative, false, v);
        }
    }
    builder.Flush(false);
    return true;
}

}  // namespace PathGrammar

namespace PathWriter {

namespace {

// The space goes in front, and only if out has text, so subpaths appended to one string are
// separated without a leading blank.
void AppendCommand(std::string& out, char letter, std::initializer_list<float> numbers) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(letter);
    for (float v : numbers) {
        out.push_back(' ');
        SvgNumbers::AppendFormatted(out, v);
    }
}

// Writes the segment p -> q; straight segments only when allowed.
bool AppendSegment(std::string& out, const SvgPathNode& p, const SvgPathNode& q, bool writeStraight) {
    if (q.SegmentKind == SvgSegmentKind::Cubic && p.OutControl && q.InControl) {
        AppendCommand(out, 'C',
                      {p.OutControl->X, p.OutControl->Y, q.InControl->X, q.InControl->Y, q.Point.X, q.Point.Y});
        return true;
    }
    if (q.SegmentKind == SvgSegmentKind::Quadratic && p.OutControl) {
        AppendCommand(out, 'Q', {p.OutControl->X, p.OutControl->Y, q.Point.X, q.Point.Y});
        return true;
    }
    if (writeStraight) AppendCommand(out, 'L', {q.Point.X, q.Point.Y});
    return false;
}

}  // namespace

void WriteSubPath(std::string& out, const SvgSubPath& subPath) {
    const auto& nodes = *subPath.Nodes;
    if (nodes.empty()) return;
    AppendCommand(out, 'M', {nodes[0].Point.X, nodes[0].Point.Y});
    for (size_t i = 1; i < nodes.size(); ++i) AppendSegment(out, nodes[i - 1], nodes[i], true);
    // The closing segment is described by nodes[0]. It is written only when curved, because Z
    // itself draws the straight way back: a closed triangle gives M, two L and Z.
    if (subPath.Closed && nodes.size() >= 2) AppendSegment(out, nodes.back(), nodes[0], false);
    if (subPath.Closed) {
        if (!out.empty()) out.push_back(' ');
        out.push_back('Z');
    }
}

void WritePathData(std::string& out, const std::vector<SvgSubPath>& subPaths) {
    for (const auto& s : subPaths) WriteSubPath(out, s);
}

std::string WritePathData(const SvgPathDocument& document) {
    std::string out;
    out.reserve(256);
    WritePathData(out, *document.SubPaths);
    return out;
}

}  // namespace PathWriter

}  // namespace zamo::svg
