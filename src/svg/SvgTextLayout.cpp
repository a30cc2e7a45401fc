#include "svg/SvgTextLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <optional>
#include <set>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "svg/SvgTextOnPath.h"
#include "text/TextRenderer.h"

namespace zamo::svg::SvgTextLayout {

namespace {

std::mutex warningLock;
std::set<std::string> reportedFamilies;
std::vector<std::string> warnings;

// A family name from a file made safe to write into a log line.
std::string SafeFamilyName(std::string_view family) {
    std::string out;
    size_t pos = 0, count = 0;
    while (pos < family.size() && count < 100) {
        const size_t from = pos;
        char32_t cp = DecodeUtf8(family, pos);
        if (pos == from) ++pos;
        if (cp < 0x20 || cp == 0x7F) cp = 0xFFFD;
        AppendUtf8(out, cp);
        ++count;
    }
    return out;
}

void ReportFontSubstitution(std::string_view family) {
    const std::string safe = SafeFamilyName(family);
    std::lock_guard lock(warningLock);
    if (!reportedFamilies.insert(ToLowerInvariant(safe)).second) return;
    warnings.push_back("SVG text requested font '" + safe + "', which is not available; a fallback face was used.");
}

std::vector<std::string> SplitFamilies(std::string_view list) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view name = list.substr(pos, comma - pos);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
        if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front())
            name = name.substr(1, name.size() - 2);
        if (!name.empty()) names.emplace_back(name);
        pos = comma + 1;
    }
    return names;
}

float Cut(float v) { return std::isfinite(v) ? v : 0.0f; }

float Radians(float degrees) { return degrees * 3.14159265f / 180.0f; }

// Outlines one piece of text at its size with the pen at (0, 0) on the
// baseline; small and huge sizes are drawn at a workable size and scaled,
// so that the outline keeps the size the file asks for.
text::TextRunOutline OutlineAt(const text::TextRenderer& renderer, std::string_view text, const std::string& family,
                               TextFontStyle style, float size, float spacing) {
    const float at = std::clamp(size, 1.0f, 4096.0f);
    text::TextRunOutline run = renderer.OutlineRun(text, family, style, at, spacing * at / size);
    if (at != size) {
        const float k = size / at;
        for (auto& figure : run.Outline)
            for (auto& p : figure) p = {p.X * k, p.Y * k};
        run.Advance *= k;
    }
    return run;
}

void AddFigures(const text::GlyphOutline& outline, const SvgMatrix& m, std::vector<std::vector<SvgPoint>>& out) {
    for (const auto& figure : outline) {
        if (figure.size() < 3) continue;
        std::vector<SvgPoint> c;
        c.reserve(figure.size());
        for (const auto& p : figure) c.push_back(m.Apply({p.X, p.Y}));
        out.push_back(std::move(c));
    }
}

struct RunFont {
    std::string Family;
    TextFontStyle Style;
    float Size;
};

std::optional<RunFont> FontOf(const text::TextRenderer& renderer, const SvgSceneTextRunCommand& run) {
    if (!(run.FontSize > 0) || !std::isfinite(run.FontSize)) return std::nullopt;
    return RunFont{ResolveFamily(renderer, run.FontFamily), ResolveFontStyle(run.FontWeight, run.FontStyle),
                   std::min(run.FontSize, 1.0e5f)};
}

// Each character's middle on the path, turned with it; characters whose
// middle falls off the path are not drawn.
std::vector<std::vector<SvgPoint>> LayOnPath(const text::TextRenderer& renderer, const SvgSceneTextRunCommand& run,
                                             const RunFont& font) {
    std::vector<std::vector<SvgPoint>> out;
    const auto& placement = *run.PathPlacement;
    const std::vector<SvgPoint> points(placement.Points->begin(), placement.Points->end());
    const float length = SvgTextOnPath::MeasureLength(points);
    float at = placement.StartOffsetIsPercent ? length * placement.StartOffset / 100 : placement.StartOffset;
    size_t pos = 0;
    const std::string& text = run.Text;
    while (pos < text.size()) {
        const size_t from = pos;
        DecodeUtf8(text, pos);
        if (pos == from) ++pos;
        const auto glyph =
            OutlineAt(renderer, std::string_view(text).substr(from, pos - from), font.Family, font.Style, font.Size, 0);
        const float middle = at + glyph.Advance / 2;
        at += glyph.Advance + Cut(run.LetterSpacing);
        if (middle < 0 || middle > length) continue;
        const auto place = SvgTextOnPath::Layout(
                               u" ", points, 0, [](char16_t) { return 0.0f; }, middle, 0)
                               .front();
        const SvgMatrix m = SvgMatrix::Rotation(Radians(place.AngleDegrees), place.X, place.Y) *
                            SvgMatrix{1, 0, 0, 1, place.X - glyph.Advance / 2, place.Y};
        AddFigures(glyph.Outline, m, out);
    }
    return out;
}

}  // namespace

text::TextRenderer& SharedRenderer() {
    static text::TextRenderer renderer;
    return renderer;
}

std::string ResolveFamily(const text::TextRenderer& renderer, std::string_view familyList) {
    const auto names = SplitFamilies(familyList);
    for (const auto& name : names)
        if (!renderer.ResolveFontFamily(name).FallbackUsed) return renderer.ResolveFontFamily(name).ResolvedName;
    if (!names.empty()) ReportFontSubstitution(names.front());
    return {};
}

TextFontStyle ResolveFontStyle(std::string_view weight, std::string_view style) {
    const std::string w = ToLowerInvariant(weight);
    std::string_view t = w;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    bool bold = t == "bold" || t == "bolder";
    if (!bold && !t.empty()) {
        std::string_view digits = t;
        if (digits.front() == '+') digits.remove_prefix(1);
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            bold = digits.size() > 3 || std::stoi(std::string(digits)) >= 600;
    }
    const std::string s = ToLowerInvariant(style);
    const bool italic = s == "italic" || s == "oblique";
    return static_cast<TextFontStyle>((bold ? 1 : 0) | (italic ? 2 : 0));
}

std::vector<std::string> FontWarnings() {
    std::lock_guard lock(warningLock);
    return warnings;
}

std::vector<PlacedRun> Lay(const text::TextRenderer& renderer, float x, float y,
                           std::span<const SvgSceneTextRunCommand> runs) {
    std::vector<PlacedRun> placed;
    SvgPoint pen{Cut(x), Cut(y)};
    // The chunk being laid: where its runs start in placed, where its pen
    // started and how it is anchored.
    size_t chunkFirst = 0;
    float chunkStart = pen.X;
    SvgTextAnchor chunkAnchor = SvgTextAnchor::Start;
    bool chunkRtl = false, first = true;
    const auto closeChunk = [&] {
        SvgTextAnchor anchor = chunkAnchor;
        if (chunkRtl && anchor != SvgTextAnchor::Middle)
            anchor = anchor == SvgTextAnchor::Start ? SvgTextAnchor::End : SvgTextAnchor::Start;
        const float width = pen.X - chunkStart;
        const float shift = anchor == SvgTextAnchor::Middle ? -width / 2 : anchor == SvgTextAnchor::End ? -width : 0;
        if (shift == 0 || !std::isfinite(shift)) return;
        for (size_t i = chunkFirst; i < placed.size(); ++i)
            for (auto& c : placed[i].Contours)
                for (auto& p : c) p.X += shift;
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        const SvgSceneTextRunCommand& run = runs[i];
        if (run.Text.empty()) continue;
        try {
            const auto font = FontOf(renderer, run);
            if (run.PathPlacement) {
                if (!font) continue;
                auto contours = LayOnPath(renderer, run, *font);
                if (!contours.empty()) placed.push_back({i, std::move(contours)});
                continue;
            }
            const bool starts = first || run.X || run.Y;
            if (starts && !first) closeChunk();
            if (run.X) pen.X = Cut(*run.X);
            if (run.Y) pen.Y = Cut(*run.Y);
            pen.X += Cut(run.Dx);
            pen.Y += Cut(run.Dy);
            if (starts) {
                chunkFirst = placed.size();
                chunkStart = pen.X;
                chunkAnchor = run.Anchor;
                chunkRtl = run.Direction == SvgWritingDirection::RightToLeft;
                first = false;
            }
            if (!font) continue;
            const auto outline =
                OutlineAt(renderer, run.Text, font->Family, font->Style, font->Size, Cut(run.LetterSpacing));
            const SvgMatrix m = SvgMatrix::Rotation(run.Rotate ? Radians(Cut(*run.Rotate)) : 0.0f, pen.X, pen.Y) *
                                SvgMatrix{1, 0, 0, 1, pen.X, pen.Y};
            PlacedRun out{i, {}};
            AddFigures(outline.Outline, m, out.Contours);
            if (!out.Contours.empty()) placed.push_back(std::move(out));
            if (std::isfinite(outline.Advance)) pen.X += outline.Advance;
        } catch (const ArgumentError&) {
        } catch (const InvalidOperationError&) {}
    }
    if (!first) closeChunk();
    return placed;
}

}  // namespace zamo::svg::SvgTextLayout
