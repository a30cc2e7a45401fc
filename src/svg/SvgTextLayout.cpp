/*
 * Turns SVG text runs into placed contours, colour glyphs and decoration quads. Lay hands the runs
 * to a Layouter, which joins neighbouring runs of the same font, shapes them as one string, gives
 * each cluster back to the run it starts in and moves a single pen along. When a chunk ends, what
 * it placed is shifted for its text anchor, so the width must be known first. Runs on a path are
 * placed along that path without the pen. Families are looked up in the renderer's fonts, and
 * failed lookups go into a process-wide list under a lock.
 */
#include "svg/SvgTextLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <optional>
#include <set>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "svg/RawSvg.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgTextOnPath.h"
#include "text/TextRenderer.h"

#include <unicode/uchar.h>

namespace zamo::svg::SvgTextLayout {

namespace {

// Held by ReportFontSubstitution and by FontWarnings, since the set and the list below are shared
// by the whole process.
std::mutex warningLock;
std::set<std::string> reportedFamilies;
std::vector<std::string> warnings;

// A family name from a file made safe to write into a log line.
std::string SafeFamilyName(std::string_view family) {
    std::string out;
    size_t pos = 0, count = 0;
    // The limit counts code points, not bytes, so a name is never cut inside a character.
    while (pos < family.size() && count < 100) {
        const size_t from = pos;
        char32_t cp = DecodeUtf8(family, pos);
        // Stepping over one byte when decoding does not advance guarantees that the loop ends.
        if (pos == from) ++pos;
        // A line feed, for one, becomes U+FFFD and so cannot break the log line in two.
        if (cp < 0x20 || cp == 0x7F) cp = 0xFFFD;
        AppendUtf8(out, cp);
        ++count;
    }
    return out;
}

void ReportFontSubstitution(std::string_view family) {
    const std::string safe = SafeFamilyName(family);
    std::lock_guard lock(warningLock);
    // Files name families without end; the record stays bounded.
    if (reportedFamilies.size() >= MaxFontWarnings) return;
    // The key is the shortened, lower-cased name, so Foo and FOO give one warning between them.
    if (!reportedFamilies.insert(ToLowerInvariant(safe)).second) return;
    warnings.push_back("SVG text requested font '" + safe + "', which is not available; a fallback face was used.");
}

// Names keep the order of the list; blanks around them and one pair of matching quotes go, and
// empty entries are dropped. The list 'Open Sans', , serif gives Open Sans and serif.
std::vector<std::string> SplitFamilies(std::string_view list) {
    std::vector<std::string> names;
    size_t pos = 0;
    // After the last name pos is list.size() + 1, which ends the loop; an empty list takes one
    // pass and yields nothing.
    while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view name = list.substr(pos, comma - pos);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
        // The length test is for a lone quote, whose front and back are the same byte: without it
        // the length passed to substr would wrap around.
        if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front())
            name = name.substr(1, name.size() - 2);
        if (!name.empty()) names.emplace_back(name);
        pos = comma + 1;
    }
    return names;
}

// Keeps NaN and infinities out of the pen, where a single one would spoil the position of whatever
// follows.
float Cut(float v) { return std::isfinite(v) ? v : 0.0f; }

float Radians(float degrees) { return degrees * 3.14159265f / 180.0f; }

// The clusters of one piece of text at its size with the pen at (0, 0) on
// the baseline; small and huge sizes are shaped at a workable size and
// scaled, so that the outlines keep the size the file asks for.
std::vector<text::TextClusterOutline> ClustersAt(const text::TextRenderer& renderer, std::string_view text,
                                                 const std::string& family, TextFontStyle style, float size,
                                                 std::string_view features, const std::string& variations) {
    // Size 0.5 is shaped at 1 and scaled by 0.5; size 8192 is shaped at 4096 and scaled by 2.
    // FontOf lets through only finite sizes above 0, so the factor is finite and positive.
    const float at = std::clamp(size, 1.0f, 4096.0f);
    auto clusters = renderer.OutlineClusters(text, family, style, at, features, variations);
    if (at != size) {
        const float k = size / at;
        for (auto& c : clusters) {
            for (auto& figure : c.Outline)
                for (auto& p : figure) p = {p.X * k, p.Y * k};
            // Colour glyphs carry outlines and a box of their own, which must be scaled along with
            // the plain outline to stay in register with it.
            for (auto& color : c.ColorGlyphs) {
                for (auto& layer : color.Layers)
                    for (auto& figure : layer.Outline)
                        for (auto& p : figure) p = {p.X * k, p.Y * k};
                for (float* v : {&color.Left, &color.Top, &color.Width, &color.Height, &color.OriginX, &color.OriginY,
                                 &color.Scale})
                    *v *= k;
            }
            // The callers add Advance to positions in final units, so it has to be scaled as well.
            c.X *= k;
            c.Advance *= k;
        }
    }
    return clusters;
}

void AddFigures(const text::GlyphOutline& outline, const SvgMatrix& m, std::vector<std::vector<SvgPoint>>& out) {
    for (const auto& figure : outline) {
        // Fewer than three points enclose no area.
        if (figure.size() < 3) continue;
        std::vector<SvgPoint> c;
        c.reserve(figure.size());
        for (const auto& p : figure) c.push_back(m.Apply({p.X, p.Y}));
        out.push_back(std::move(c));
    }
}

// The cluster's figures under the matrix into the run, its colour glyphs
// apart.
void AddCluster(const text::TextClusterOutline& cluster, const SvgMatrix& m, PlacedRun& run, bool colorGlyphs) {
    // Without colour glyphs the whole outline is used, including the figures that would otherwise
    // be left to a colour glyph.
    if (!colorGlyphs || cluster.ColorGlyphs.empty()) return AddFigures(cluster.Outline, m, run.Contours);
    text::GlyphOutline plain;
    size_t at = 0;
    // Each colour glyph covers the figures from FigureStart up to, but not including, FigureEnd.
    // With five figures and a glyph over 1 to 3, figures 0, 3 and 4 stay plain. The max below
    // keeps the index from moving back should ranges overlap.
    for (const auto& color : cluster.ColorGlyphs) {
        for (; at < color.FigureStart && at < cluster.Outline.size(); ++at) plain.push_back(cluster.Outline[at]);
        at = std::max(at, color.FigureEnd);
        // The glyph is stored untransformed beside its matrix, so CloseChunk later moves the
        // matrix rather than points.
        run.Colors.push_back({color, m});
    }
    for (; at < cluster.Outline.size(); ++at) plain.push_back(cluster.Outline[at]);
    AddFigures(plain, m, run.Contours);
}

// What two runs must have in common to be shaped as one string. The comparison covers all the
// fields, so a different axis value alone is enough to keep them apart.
struct RunFont {
    std::string Family;
    TextFontStyle Style;
    float Size;
    // The OpenType features the run turns on or off, and its font's
    // variation axes.
    std::string Features, Variations;
    bool operator==(const RunFont&) const = default;
};

// The numeric weight of a font-weight value (400 for what does not read).
float WeightOf(std::string_view value) {
    // The relative words bolder and lighter get fixed weights, since only the run's own value is
    // known here.
    const std::string w = ToLowerInvariant(SvgTrim(value));
    if (w == "bold" || w == "bolder") return 700;
    if (w == "lighter") return 100;
    float n = 0;
    return SvgNumbers::TryParse(w, n) && n >= 1 && n <= 1000 ? n : 400;
}

// What a variable font's axes take from the run's weight, style and size
// before the settings the run writes itself, which come after and win:
// the weight, the slant of an oblique style, an italic, and the optical
// size of the font size.
std::string AxesOf(const SvgSceneTextRunCommand& run, float size) {
    // An axis may appear twice: a bold run that sets wght to 650 itself has 700 first and 650
    // last.
    std::string axes = "wght=" + SvgNumbers::Format(WeightOf(run.FontWeight)) + ",opsz=" + SvgNumbers::Format(size);
    const std::string style = ToLowerInvariant(SvgTrim(run.FontStyle));
    if (style == "oblique") axes += ",slnt=-14";
    if (style == "italic") axes += ",ital=1";
    if (!run.Variations.empty()) axes += "," + run.Variations;
    return axes;
}

std::optional<RunFont> FontOf(const text::TextRenderer& renderer, const SvgSceneTextRunCommand& run) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(run.FontSize > 0) || !std::isfinite(run.FontSize)) return std::nullopt;
    std::string features = run.SmallCaps ? "smcp" : "";
    if (run.NoKerning) features += features.empty() ? "-kern" : ",-kern";
    const float size = std::min(run.FontSize, 1.0e5f);
    // The axes get the capped size, so the optical size agrees with the size the run is shaped at.
    return RunFont{ResolveFamily(renderer, run.FontFamily), ResolveFontStyle(run.FontWeight, run.FontStyle), size,
                   std::move(features), AxesOf(run, size)};
}

// Each cluster's middle on the path, turned with it; clusters whose middle
// falls off the path are not drawn.
std::vector<std::vector<SvgPoint>> LayOnPath(const text::TextRenderer& renderer, const SvgSceneTextRunCommand& run,
                                             const RunFont& font) {
    std::vector<std::vector<SvgPoint>> out;
    const auto& placement = *run.PathPlacement;
    const std::vector<SvgPoint> points(placement.Points->begin(), placement.Points->end());
    const float length = SvgTextOnPath::MeasureLength(points);
    // An offset of 50 percent on a path 200 long starts at 100; without the percent flag it is 50
    // along the path.
    float at = placement.StartOffsetIsPercent ? length * placement.StartOffset / 100 : placement.StartOffset;
    for (const auto& cluster :
         ClustersAt(renderer, run.Text, font.Family, font.Style, font.Size, font.Features, font.Variations)) {
        const float middle = at + cluster.Advance / 2;
        // Advances before the test below, so a cluster that is not drawn still takes up its room
        // on the path.
        at += cluster.Advance + Cut(run.LetterSpacing);
        if (middle < 0 || middle > length || cluster.Outline.empty()) continue;
        // One blank of zero advance is laid out at the middle, just to read the path's point and
        // angle there.
        const auto place = SvgTextOnPath::Layout(
                               u" ", points, 0, [](char16_t) { return 0.0f; }, middle, 0)
                               .front();
        // The right-hand matrix acts first: it centres the cluster on the point, then the rotation
        // turns it about that point.
        const SvgMatrix m = SvgMatrix::Rotation(Radians(place.AngleDegrees), place.X, place.Y) *
                            SvgMatrix{1, 0, 0, 1, place.X - cluster.Advance / 2, place.Y};
        AddFigures(cluster.Outline, m, out);
    }
    return out;
}

// Whether the character at a cluster's start stands upright in a column
// (ideographs, kana and the like); the rest lie sideways.
bool IsUpright(const std::u16string& units, int32_t at) {
    // A start outside the text counts as sideways.
    if (at < 0 || static_cast<size_t>(at) >= units.size()) return false;
    char32_t cp = units[static_cast<size_t>(at)];
    // Joins a surrogate pair before the lookup: D840 followed by DC00 becomes 0x20000. An unpaired
    // surrogate is looked up as it stands.
    if (cp >= 0xD800 && cp < 0xDC00 && static_cast<size_t>(at) + 1 < units.size()) {
        const char32_t low = units[static_cast<size_t>(at) + 1];
        if (low >= 0xDC00 && low < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    const auto orientation = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_VERTICAL_ORIENTATION);
    return orientation == U_VO_UPRIGHT || orientation == U_VO_TRANSFORMED_UPRIGHT;
}

// Lays runs out on one pen, chunk by chunk.
class Layouter {
public:
    // The first run decides between rows and columns for the whole text. The renderer and the runs
    // are only referred to, so they must outlive the object.
    Layouter(const text::TextRenderer& renderer, float x, float y, std::span<const SvgSceneTextRunCommand> runs,
             std::vector<std::string>* errors, bool colorGlyphs)
        : renderer_(renderer),
          runs_(runs),
          errors_(errors),
          colorGlyphs_(colorGlyphs),
          pen_{Cut(x), Cut(y)},
          vertical_(!runs.empty() && runs.front().Vertical) {}

    // Meant for one call per object, since it moves the result out.
    std::vector<PlacedRun> Run() {
        size_t i = 0;
        while (i < runs_.size()) {
            const size_t next = LayFrom(i);
            i = next > i ? next : i + 1;
        }
        // Start closes a chunk only when another begins, so the last one is closed here, once its
        // width is final.
        if (!first_) CloseChunk();
        return std::move(placed_);
    }

private:
    // Lays the runs from i on that share a font within one chunk, shaped as
    // one line so that kerning and ligatures hold across them; returns the
    // next run.
    size_t LayFrom(size_t i) {
        const SvgSceneTextRunCommand& run = runs_[i];
        // A run without text leaves the pen alone and opens no chunk.
        if (run.Text.empty()) return i + 1;
        try {
            const auto font = FontOf(renderer_, run);
            if (run.PathPlacement) {
                if (!font) return i + 1;
                auto contours = LayOnPath(renderer_, run, *font);
                if (!contours.empty()) placed_.push_back({i, std::move(contours), {}, {}});
                return i + 1;
            }
            // A run without a usable size draws nothing, yet its position and offsets still move
            // the pen for the runs after it.
            if (!font) {
                Start(run);
                return i + 1;
            }
            // The group runs from i up to, but not including, end. Dx and Dy do not end it: Start
            // applies them when the run's first cluster is reached, after shaping.
            size_t end = i + 1;
            // A placed run starts a chunk, and chunks are shaped apart.
            while (end < runs_.size() && !runs_[end].PathPlacement && !runs_[end].X && !runs_[end].Y &&
                   (runs_[end].Text.empty() || FontOf(renderer_, runs_[end]) == font))
                ++end;
            std::string joined;
            // Offsets count UTF-16 units, the unit in which a cluster's SourceStart is read, while
            // the joined text itself is UTF-8.
            std::vector<int32_t> starts;
            size_t units = 0;
            for (size_t k = i; k < end; ++k) {
                starts.push_back(static_cast<int32_t>(units));
                units += ToUtf16(runs_[k].Text).size();
                joined += runs_[k].Text;
            }
            // Index into placed_ for each run of the group, unset until its first cluster arrives;
            // a run that owns no cluster gets no entry.
            std::vector<std::optional<size_t>> slots(end - i);
            std::vector<std::pair<SvgPoint, float>> spans(end - i);
            const auto clusters =
                ClustersAt(renderer_, joined, font->Family, font->Style, font->Size, font->Features, font->Variations);
            // Picks the last run that starts at or before the cluster. For the texts Ab, nothing
            // and c the starts are 0, 2 and 2, so a cluster at 2 goes to the third run and the
            // empty one owns nothing. A ligature across two runs belongs to the first.
            const auto ownerOf = [&](const text::TextClusterOutline& c) {
                return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), c.SourceStart) -
                                           starts.begin() - 1);
            };
            // A run fitted to a text length spreads the difference over its
            // clusters, or stretches them.
            std::vector<float> natural(end - i, 0.0f), extra(end - i, 0.0f), stretch(end - i, 1.0f);
            std::vector<size_t> counts(end - i, 0);
            for (const auto& c : clusters) {
                const size_t owner = ownerOf(c);
                natural[owner] += Cut(c.Advance) + Cut(runs_[i + owner].LetterSpacing);
                ++counts[owner];
            }
            // Five clusters 40 wide, fitted to 50, get 10 / 4 = 2.5 more between them, or a
            // stretch of 1.25. Runs without clusters or without a positive width are passed over,
            // which also avoids dividing by zero.
            for (size_t k = 0; k < natural.size(); ++k) {
                const auto& length = runs_[i + k].TextLength;
                if (!length || !(*length >= 0) || !std::isfinite(*length) || counts[k] == 0 || !(natural[k] > 0))
                    continue;
                // Spacing goes between the clusters, so that the last ends
                // the length; a single cluster stays and the pen ends there.
                if (runs_[i + k].StretchGlyphs)
                    stretch[k] = *length / natural[k];
                else
                    extra[k] = (*length - natural[k]) / static_cast<float>(std::max<size_t>(counts[k] - 1, 1));
            }
            const std::u16string units16 = ToUtf16(joined);
            std::vector<size_t> laid(end - i, 0);
            std::vector<float> drops(end - i, 0.0f);
            for (size_t k = 0; k < drops.size(); ++k) drops[k] = vertical_ ? 0.0f : BaselineDrop(runs_[i + k], *font);
            const auto metrics = vertical_ ? ScaledMetrics(*font) : text::TextDecorationMetrics{};
            for (const auto& cluster : clusters) {
                const size_t owner = ownerOf(cluster);
                const SvgSceneTextRunCommand& r = runs_[i + owner];
                if (!slots[owner]) {
                    // Must come before the run's entry is added: Start may close the previous
                    // chunk, and CloseChunk shifts everything up to the end of placed_.
                    Start(r);
                    slots[owner] = placed_.size();
                    placed_.push_back({i + owner, {}, {}, {}});
                    spans[owner] = {pen_, pen_.X};
                }
                float advance = Cut(cluster.Advance);
                // The stretch works along the line only, so heights stay as they are.
                SvgMatrix place{stretch[owner], 0, 0, 1, pen_.X, pen_.Y + drops[owner]};
                if (vertical_ && IsUpright(units16, cluster.SourceStart)) {
                    // Upright in the column: centred across it, the em box
                    // from the pen down.
                    place = {1, 0, 0, stretch[owner], pen_.X - advance / 2, pen_.Y + metrics.EmBoxTop * stretch[owner]};
                    // Set only now, because the centring above needs the glyph's own width; down
                    // the column the character takes one em.
                    advance = font->Size;
                } else if (vertical_) {
                    // Sideways, turned a quarter clockwise with the em box
                    // centred on the column.
                    place = SvgMatrix{0, 1, -1, 0, pen_.X, pen_.Y} *
                            SvgMatrix{stretch[owner], 0, 0, 1, 0, (metrics.Ascent - metrics.Descent) / 2};
                }
                // The run's own rotation turns the placed cluster about the pen.
                const SvgMatrix m =
                    SvgMatrix::Rotation(r.Rotate ? Radians(Cut(*r.Rotate)) : 0.0f, pen_.X, pen_.Y) * place;
                AddCluster(cluster, m, placed_[*slots[owner]], colorGlyphs_);
                // The last of several clusters gets no extra, so the gaps alone fill the length. A
                // lone cluster does get it: 10 wide and fitted to 30, it moves the pen by 10 + 20.
                const bool last = ++laid[owner] == counts[owner] && counts[owner] > 1;
                const float step = (advance + Cut(r.LetterSpacing)) * stretch[owner] + (last ? 0.0f : extra[owner]);
                trailing_ = Cut(r.LetterSpacing) * stretch[owner];
                (vertical_ ? pen_.Y : pen_.X) += step;
                spans[owner].second = pen_.X;
            }
            // Lines are drawn once the run's full extent is known. Only the first run of a group
            // can open a chunk, so the quads are in place before CloseChunk shifts that chunk.
            for (size_t k = 0; k < slots.size(); ++k)
                if (slots[k] && !vertical_)
                    Decorate(runs_[i + k], *font, {spans[k].first.X, spans[k].first.Y + drops[k]}, spans[k].second,
                             placed_[*slots[k]]);
            return end;
        } catch (const ArgumentError& e) {
            if (errors_) errors_->push_back(e.what());
        } catch (const InvalidOperationError& e) {
            if (errors_) errors_->push_back(e.what());
        } catch (const ZamoException& e) {
            // A text too long to lay out.
            if (errors_) errors_->push_back(e.what());
        }
        // After an error only run i is given up; the runs that were grouped with it are tried
        // again from the next one.
        return i + 1;
    }

    // The font's metrics at the run's size, however small or huge.
    text::TextDecorationMetrics ScaledMetrics(const RunFont& font) const {
        // Uses the same limits as ClustersAt, so lines and shifts keep their proportion to the
        // outlines.
        auto m = renderer_.DecorationMetrics(font.Family, font.Style, std::clamp(font.Size, 1.0f, 4096.0f));
        const float k = font.Size / std::clamp(font.Size, 1.0f, 4096.0f);
        for (float* v : {&m.UnderlineMiddle, &m.UnderlineThickness, &m.StrikeoutMiddle, &m.StrikeoutThickness,
                         &m.Ascent, &m.Descent, &m.XHeight, &m.SuperscriptRise, &m.SubscriptDrop, &m.EmBoxTop})
            *v *= k;
        return m;
    }

    // How far below the pen line a run's alphabetic baseline lies: its
    // chosen baseline sits on the line, then its shift raises it.
    float BaselineDrop(const SvgSceneTextRunCommand& run, const RunFont& font) const {
        // Plain alphabetic text needs no metrics, so the lookup is skipped.
        if (run.Baseline == SvgTextBaseline::Alphabetic && run.BaselineShift == 0 && run.ScriptShift == 0) return 0;
        const auto m = ScaledMetrics(font);
        float drop = 0;
        // Positive is downwards. With an ascent of 10 and a descent of 2, Central gives 4, and a
        // baseline shift of 3 then leaves 1.
        switch (run.Baseline) {
            case SvgTextBaseline::Alphabetic: break;
            case SvgTextBaseline::Middle: drop = m.XHeight / 2; break;
            case SvgTextBaseline::Central: drop = (m.Ascent - m.Descent) / 2; break;
            case SvgTextBaseline::Hanging: drop = m.Ascent * 0.8f; break;
            case SvgTextBaseline::Mathematical: drop = m.Ascent / 2; break;
            case SvgTextBaseline::TextTop: drop = m.Ascent; break;
            case SvgTextBaseline::TextBottom: drop = -m.Descent; break;
        }
        drop -= Cut(run.BaselineShift);
        // A ScriptShift of 1 raises the run by SuperscriptRise; -1 turns the sign round and lowers
        // it by SubscriptDrop.
        drop -= static_cast<float>(run.ScriptShift) * (run.ScriptShift > 0 ? m.SuperscriptRise : m.SubscriptDrop);
        return Cut(drop);
    }

    // The decoration lines of a run from its start on the baseline to x1,
    // at the font's own offsets; turned runs carry none.
    void Decorate(const SvgSceneTextRunCommand& run, const RunFont& font, SvgPoint start, float x1, PlacedRun& out) {
        // The negated comparison also drops a NaN extent.
        if (run.Decorations.empty() || (run.Rotate && *run.Rotate != 0) || !(x1 > start.X)) return;
        const auto m = ScaledMetrics(font);
        for (size_t d = 0; d < run.Decorations.size(); ++d)
            for (const uint8_t line :
                 {SvgTextDecoration::Underline, SvgTextDecoration::Overline, SvgTextDecoration::LineThrough}) {
                if ((run.Decorations[d].Lines & line) == 0) continue;
                // Offsets are measured downwards from the baseline, so the overline, at the
                // ascent, is negative.
                const float middle = line == SvgTextDecoration::Underline  ? m.UnderlineMiddle
                                     : line == SvgTextDecoration::Overline ? -m.Ascent
                                                                           : m.StrikeoutMiddle;
                const float thick =
                    line == SvgTextDecoration::LineThrough ? m.StrikeoutThickness : m.UnderlineThickness;
                // With the baseline at 100, a middle of 2 and a thickness of 1, the line reaches
                // from 101.5 to 102.5.
                const float y0 = start.Y + middle - thick / 2, y1 = y0 + thick;
                out.Decorations.push_back({d, line, {{start.X, y0}, {x1, y0}, {x1, y1}, {start.X, y1}}});
            }
    }

    // Moves the pen to a run's start; a run placed absolutely starts a chunk.
    void Start(const SvgSceneTextRunCommand& run) {
        const bool starts = first_ || run.X || run.Y;
        // The old chunk is closed before the pen moves, since its width is read from the pen.
        if (starts && !first_) CloseChunk();
        if (run.X) pen_.X = Cut(*run.X);
        if (run.Y) pen_.Y = Cut(*run.Y);
        pen_.X += Cut(run.Dx);
        pen_.Y += Cut(run.Dy);
        if (!starts) return;
        // The index that the next entry of placed_ will take.
        chunkFirst_ = placed_.size();
        // Taken after Dx and Dy, so the offsets of the opening run do not count towards the width.
        chunkStart_ = pen_;
        trailing_ = 0;
        // The first run's anchor holds for the whole chunk; those of later runs in it have no
        // effect.
        chunkAnchor_ = run.Anchor;
        // Columns run top to bottom whatever the direction.
        chunkRtl_ = run.Direction == SvgWritingDirection::RightToLeft && !vertical_;
        first_ = false;
    }

    void CloseChunk() {
        // The pen moves left to right even for right-to-left text, so Start and End change places:
        // text that starts at x must end up wholly to its left.
        SvgTextAnchor anchor = chunkAnchor_;
        if (chunkRtl_ && anchor != SvgTextAnchor::Middle)
            anchor = anchor == SvgTextAnchor::Start ? SvgTextAnchor::End : SvgTextAnchor::Start;
        // The spacing after the chunk's last cluster is no part of its width.
        const float width = (vertical_ ? pen_.Y - chunkStart_.Y : pen_.X - chunkStart_.X) - trailing_;
        // From 100 to 162 with a trailing spacing of 2 the width is 60, so Middle moves the chunk
        // by -30 and End by -60.
        const float shift = anchor == SvgTextAnchor::Middle ? -width / 2 : anchor == SvgTextAnchor::End ? -width : 0;
        if (shift == 0 || !std::isfinite(shift)) return;
        const auto move = [&](SvgPoint& p) { (vertical_ ? p.Y : p.X) += shift; };
        for (size_t i = chunkFirst_; i < placed_.size(); ++i) {
            for (auto& c : placed_[i].Contours)
                for (auto& p : c) move(p);
            for (auto& d : placed_[i].Decorations)
                for (auto& p : d.Quad) move(p);
            // The shift is multiplied on the left so that it acts last, after the glyph's own
            // placement.
            for (auto& color : placed_[i].Colors)
                color.Transform = SvgMatrix{1, 0, 0, 1, vertical_ ? 0 : shift, vertical_ ? shift : 0} * color.Transform;
        }
    }

    const text::TextRenderer& renderer_;
    std::span<const SvgSceneTextRunCommand> runs_;
    std::vector<std::string>* errors_;
    bool colorGlyphs_ = false;
    std::vector<PlacedRun> placed_;
    // Where the next cluster goes: on the line in rows, on the centre of the column in columns.
    SvgPoint pen_;
    // The text is set in columns.
    bool vertical_ = false;
    size_t chunkFirst_ = 0;
    SvgPoint chunkStart_;
    // Letter spacing after the latest cluster, stretched like the cluster itself.
    float trailing_ = 0;
    SvgTextAnchor chunkAnchor_ = SvgTextAnchor::Start;
    // first_ stays true until a run calls Start, so a text made only of path runs closes no chunk.
    bool chunkRtl_ = false, first_ = true;
};

}  // namespace

// Built on the first call and then shared by all callers until the process ends.
text::TextRenderer& SharedRenderer() {
    static text::TextRenderer renderer;
    return renderer;
}

// The first available family of the list wins. An empty result means that none was found; the
// warning then names only the first family, and a list without names gives no warning.
std::string ResolveFamily(const text::TextRenderer& renderer, std::string_view familyList) {
    for (const auto& name : SplitFamilies(familyList))
        if (const auto r = renderer.Fonts().ResolveFontFamily(name); !r.FallbackUsed) return r.ResolvedName;
    if (const auto missing = MissingFamily(renderer, familyList); missing && !missing->empty())
        ReportFontSubstitution(*missing);
    return {};
}

// Three outcomes: nothing when some listed family is available, an empty string when the list
// holds no names, otherwise the first name.
std::optional<std::string> MissingFamily(const text::TextRenderer& renderer, std::string_view familyList) {
    const auto names = SplitFamilies(familyList);
    for (const auto& name : names)
        if (!renderer.Fonts().ResolveFontFamily(name).FallbackUsed) return std::nullopt;
    return names.empty() ? std::string() : names.front();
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
        // More than three digits count as bold without being converted, so a long string of digits
        // cannot overflow std::stoi. Otherwise 600 is bold and 599 is not.
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            bold = digits.size() > 3 || std::stoi(std::string(digits)) >= 600;
    }
    const std::string s = ToLowerInvariant(style);
    const bool italic = s == "italic" || s == "oblique";
    // Bit 1 is bold and bit 2 italic, so bold italic is 3.
    return static_cast<TextFontStyle>((bold ? 1 : 0) | (italic ? 2 : 0));
}

// Returns a copy made under the lock, so the caller can read it while other threads add warnings.
std::vector<std::string> FontWarnings() {
    std::lock_guard lock(warningLock);
    return warnings;
}

// Each call uses a Layouter of its own, so no pen or chunk state passes from one text to the next.
// With null errors, a run that fails is skipped without a message.
std::vector<PlacedRun> Lay(const text::TextRenderer& renderer, float x, float y,
                           std::span<const SvgSceneTextRunCommand> runs, std::vector<std::string>* errors,
                           bool colorGlyphs) {
    return Layouter(renderer, x, y, runs, errors, colorGlyphs).Run();
}

}  // namespace zamo::svg::SvgTextLayout
