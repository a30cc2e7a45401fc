/*
 * Gives the file a record for each usable pattern the layers' effects draw from that no kept block
 * holds. WithEffectPatterns gathers the candidates, strikes out those whose id a kept pattern
 * block already has, and appends the rest as length-prefixed records to the block of the
 * document's depth. Each record is built inside out: the channels go into an image list, and the
 * list goes behind a header that states its size. The gathered entries borrow their pixel sources
 * from the effects, so the layers must stay alive and unchanged until the records are written.
 */
#include "io/psd/PsdPatternBlock.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "document/EffectPixelSource.h"
#include "document/LayerEffect.h"
#include "io/psd/PsdFillLayers.h"
#include "io/psd/PsdWriter.h"

namespace zamo::psd::PsdPatternBlock {
namespace {

// One pattern id for both the bevel texture and the pattern overlay.
constexpr std::string_view DefaultPatternId = "b4d43394-d71c-11e5-b1ae-a548a96ef5f9";
constexpr std::string_view DefaultPatternName = "Default/orangeslices";

// The channels a pattern's image list counts, as Photoshop writes it; the
// user mask and the sheet mask follow them.
constexpr uint32_t ListedChannels = 24;

// A pattern to write: colour (four bytes a pixel) or grey (one).
struct Needed {
    // Both already have the defaults filled in, so an effect without an id is compared under the
    // default one.
    std::string Id, Name;
    // Borrowed from the effect's pointer; the entry does not keep it alive. Its size has passed
    // Fits for the same Colour value.
    const EffectPixelSource* Source = nullptr;
    bool Colour = false;
};

// Any depth other than 16 or 32 bits takes the 8-bit key. SampleBits must fall through the same
// way, or the samples would not match the block they stand in.
std::string_view BlockKey(BitsPerChannel depth) {
    return depth == BitsPerChannel::Sixteen ? "Pat2" : depth == BitsPerChannel::ThirtyTwo ? "Pat3" : "Patt";
}

uint32_t SampleBits(BitsPerChannel depth) {
    return depth == BitsPerChannel::Sixteen ? 16 : depth == BitsPerChannel::ThirtyTwo ? 32 : 8;
}

// Sources hold 8-bit samples, which are widened so that the ends of the range stay the ends: at 16
// bits 255 becomes 255 * 257 = 65535 and 128 becomes 32896; at 32 bits 255 becomes the bits of
// 1.0f.
void WriteSample(PsdWriter& w, uint8_t v, uint32_t bits) {
    if (bits == 16)
        w.WriteU16(uint32_t{v} * 257);
    else if (bits == 32)
        w.WriteU32(std::bit_cast<uint32_t>(static_cast<float>(v) / 255.0f));
    else
        w.WriteU8(v);
}

// One written channel of the image list: the samples of one component,
// uncompressed.
void WriteChannel(PsdWriter& w, const Needed& p, int component, uint32_t bits) {
    const uint32_t width = p.Source->Width, height = p.Source->Height;
    const uint64_t n = uint64_t{width} * height;
    w.WriteU32(1);
    // The length counts what follows it: depth (4), rectangle (16), depth again (2) and the
    // compression byte (1) make 23, then the samples. A 2 by 2 pattern at 16 bits gives 23 + 8 =
    // 31.
    w.WriteU32(static_cast<uint32_t>(23 + n * (bits / 8)));
    w.WriteU32(bits);
    w.WriteI32(0);
    w.WriteI32(0);
    w.WriteI32(static_cast<int32_t>(height));
    w.WriteI32(static_cast<int32_t>(width));
    w.WriteU16(bits);
    w.WriteU8(0);
    const std::vector<uint8_t>& s = p.Source->Samples;
    // Colour samples are interleaved four bytes a pixel, and PatternRecord asks for components 0
    // to 2, so the fourth byte is not written.
    for (uint64_t i = 0; i < n; ++i) WriteSample(w, p.Colour ? s[i * 4 + component] : s[i], bits);
}

// One record of a pattern block, without its length.
std::vector<uint8_t> PatternRecord(const Needed& p, uint32_t bits) {
    const uint32_t width = p.Source->Width, height = p.Source->Height;
    // The list is built on its own first, because the record states its size ahead of it.
    PsdWriter list;
    list.WriteI32(0);
    list.WriteI32(0);
    list.WriteI32(static_cast<int32_t>(height));
    list.WriteI32(static_cast<int32_t>(width));
    list.WriteU32(ListedChannels);
    const int components = p.Colour ? 3 : 1;
    for (int c = 0; c < components; ++c) WriteChannel(list, p, c, bits);
    // Every slot without samples still needs its zero "not written" mark, up to 24 + 2 = 26 slots:
    // a colour pattern adds 23 of them, a grey one 25.
    for (uint32_t c = components; c < ListedChannels + 2; ++c) list.WriteU32(0);

    PsdWriter w;
    w.WriteU32(1);
    w.WriteU32(p.Colour ? 3 : 1);  // RGB or greyscale
    // These two fields are signed 16-bit, so a longer side is cut to 32767 here; the list's
    // rectangle carries the full size.
    w.WriteI16(static_cast<int32_t>(std::min<uint32_t>(height, 32767)));
    w.WriteI16(static_cast<int32_t>(std::min<uint32_t>(width, 32767)));
    w.WriteUnicodeString(p.Name);
    w.WritePascalString(p.Id, 1);
    w.WriteU32(3);
    w.WriteU32(static_cast<uint32_t>(list.Bytes().size()));
    w.WriteBytes(list.Bytes());
    return w.Take();
}

// The product is taken in 64 bits so that it cannot wrap. The sample count check is what lets
// WriteChannel index without checks: 10 by 10 pixels need 400 bytes in colour, 100 in grey.
bool Fits(const EffectPixelSource& source, bool colour) {
    const uint64_t n = uint64_t{source.Width} * source.Height;
    return source.Width > 0 && source.Height > 0 && source.Width <= PsdFillLayers::MaxPatternSide &&
           source.Height <= PsdFillLayers::MaxPatternSide && n <= PsdFillLayers::MaxPatternPixels &&
           source.Samples.size() >= n * (colour ? 4 : 1);
}

// The patterns the effects draw from, once each by the id they are written
// with; a colour source serves the grey texture of the same id too.
std::vector<Needed> EffectPatterns(const LayerList& layers) {
    std::vector<Needed> needed;
    const auto add = [&needed](const std::string& id, const std::string& name, const PixelSourcePtr& source,
                               bool colour) {
        // A missing or misfitting source is passed over quietly, and the effect gets no record
        // from it.
        if (!source || !Fits(*source, colour)) return;
        Needed p{WrittenPatternId(id), WrittenPatternName(name), source.get(), colour};
        // The first source of an id wins, except that a colour one takes the place of a grey one,
        // keeping its position in the list. A grey one does not replace a colour one.
        const auto same = std::find_if(needed.begin(), needed.end(), [&p](const Needed& q) { return q.Id == p.Id; });
        if (same == needed.end())
            needed.push_back(std::move(p));
        else if (colour && !same->Colour)
            *same = std::move(p);
    };
    for (const auto& layer : layers) {
        if (!layer) continue;
        for (const auto& effect : layer->Effects) {
            if (!effect) continue;
            const bool patternStroke = effect->Kind() == "Stroke" && effect->FillType() == StrokeFillType::Pattern;
            if (effect->Kind() == "PatternOverlay" || patternStroke)
                add(effect->PatternId(), effect->PatternName(), effect->PatternSource(), true);
            // A bevel counts only while its texture is switched on, and its source is taken as
            // grey, one byte a pixel.
            if (effect->Kind() == "BevelEmboss" && effect->UseTexture())
                add(effect->TexturePatternId(), effect->TexturePatternName(), effect->TextureSource(), false);
        }
    }
    return needed;
}

// Takes in the keys of all three depths, so a pattern kept in a block of another depth also counts
// as present.
bool IsPatternBlock(const PsdRawTaggedBlock& b) { return b.Key == "Patt" || b.Key == "Pat2" || b.Key == "Pat3"; }

}  // namespace

std::string WrittenPatternId(std::string_view id) { return std::string(id.empty() ? DefaultPatternId : id); }

std::string WrittenPatternName(std::string_view name) { return std::string(name.empty() ? DefaultPatternName : name); }

std::vector<PsdRawTaggedBlock> WithEffectPatterns(std::vector<PsdRawTaggedBlock> blocks, const LayerList& layers,
                                                  BitsPerChannel depth) {
    std::vector<Needed> needed = EffectPatterns(layers);
    // What the kept blocks hold is found there by a reader as before.
    for (const PsdRawTaggedBlock& b : blocks) {
        if (!IsPatternBlock(b)) continue;
        const std::vector<PsdFillLayers::EmbeddedPattern> kept = PsdFillLayers::ParsePatternCollection(b.Data);
        std::erase_if(needed, [&kept](const Needed& p) {
            return PsdFillLayers::FindPattern(kept, p.Id, std::string_view()) != nullptr;
        });
    }
    // With nothing to add the blocks go back untouched, without an empty pattern block or new
    // padding.
    if (needed.empty()) return blocks;

    const std::string_view key = BlockKey(depth);
    auto target =
        std::find_if(blocks.begin(), blocks.end(), [key](const PsdRawTaggedBlock& b) { return b.Key == key; });
    if (target == blocks.end()) {
        blocks.push_back({std::string(key), {}});
        // Growing the vector may move its elements, so the iterator is taken anew after the push.
        target = blocks.end() - 1;
    }
    // Stays valid through the loop below because no block is added from here on.
    std::vector<uint8_t>& data = target->Data;
    // Records start on four-byte boundaries.
    data.resize((data.size() + 3) / 4 * 4, 0);
    for (const Needed& p : needed) {
        const std::vector<uint8_t> record = PatternRecord(p, SampleBits(depth));
        PsdWriter w;
        // The length leaves out itself and the padding: a record of 30 bytes is written as 30,
        // then the bytes, then 2 zeros, so the next record is aligned again.
        w.WriteU32(static_cast<uint32_t>(record.size()));
        w.WriteBytes(record);
        w.WriteZeros((4 - record.size() % 4) % 4);
        data.insert(data.end(), w.Bytes().begin(), w.Bytes().end());
    }
    return blocks;
}

}  // namespace zamo::psd::PsdPatternBlock
