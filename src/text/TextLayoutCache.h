#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "document/TextData.h"
#include "text/TextLayoutRecords.h"
#include "text/TextShaping.h"

// What the renderer keeps of its last layouts so that an edit of a text lays
// out again only around the edit: each hard paragraph shaped (a paragraph
// without the edit is taken as it was, the edited one is shaped again only
// between safe break points around the change), and the placed lines, which
// a new layout takes over wherever their text, place and shaping stayed.
//
// Only text in one style (no style or paragraph runs, horizontal, without
// right-to-left characters) is kept: its paragraphs are single runs of one
// face and size.

namespace zamo::text {

// One hard paragraph in one face and size, shaped; indices relative to the
// paragraph's start.
struct ParagraphShape {
    // Grapheme boundaries, 0 first and the paragraph's length last.
    std::vector<int32_t> Bounds;
    // Per grapheme, as shaped (before tracking).
    std::vector<float> Advance;
    std::vector<int32_t> GroupSize;
    std::vector<uint8_t> SafeToBreak;
    // Glyphs of grapheme g: [GlyphBegin[g], GlyphBegin[g + 1]).
    std::vector<uint32_t> GlyphBegin;
    std::vector<ShapedGlyph> Glyphs;
    // Line break opportunities at each index [0, length].
    std::vector<bool> Breaks;
    // The script of its run (HarfBuzz's tag, 0 for common), how many
    // graphemes have a real script, and whether two real scripts meet (the
    // paragraph is then more than one run).
    uint32_t Script = 0;
    int32_t ScriptGraphemes = 0;
    bool MixedScripts = false;

    size_t Count() const { return Advance.size(); }
};

struct CachedLayout {
    // The layer's settings with an empty text, and the face they resolve to.
    TextData Style;
    std::shared_ptr<const FontFace> Face;
    std::u16string Text;
    struct Paragraph {
        int32_t Start = 0, End = 0;
        std::shared_ptr<const ParagraphShape> Shape;
    };
    std::vector<Paragraph> Paragraphs;
    TextLayoutResult Layout;
};

// A few recent layouts, shared by the threads of one renderer.
class TextLayoutCache {
public:
    // The kept layout of the same settings and face whose text shares the
    // longest start and end with this one; null when none.
    std::shared_ptr<const CachedLayout> Closest(const TextData& style, const FontFace* face,
                                                std::u16string_view text) const;
    // Keeps the layout in place of `edited`, the kept layout it was made
    // from by an edit (an edited text keeps one layout, its latest).
    void Keep(std::shared_ptr<const CachedLayout> layout, const CachedLayout* edited = nullptr);

    static constexpr size_t MaxLayouts = 4;

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::shared_ptr<const CachedLayout>> layouts_;
};

// Owns a cache; a copy of its owner, or one it was moved into, starts with
// an empty one (and the one moved from keeps its own).
class TextLayoutCacheSlot {
public:
    TextLayoutCacheSlot() : cache_(std::make_unique<TextLayoutCache>()) {}
    TextLayoutCacheSlot(const TextLayoutCacheSlot&) : TextLayoutCacheSlot() {}
    TextLayoutCacheSlot& operator=(const TextLayoutCacheSlot&) {
        cache_ = std::make_unique<TextLayoutCache>();
        return *this;
    }
    TextLayoutCache& operator*() const { return *cache_; }
    TextLayoutCache* operator->() const { return cache_.get(); }

private:
    std::unique_ptr<TextLayoutCache> cache_;
};

}  // namespace zamo::text
