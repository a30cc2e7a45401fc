#include "io/gif/GifCodec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/ByteOrder.h"
#include "io/EncoderArguments.h"

namespace zamo::GifCodec {
namespace {

constexpr uint8_t TransparentAlphaBelow = 128;
constexpr size_t KeyCount = 1u << 15;
constexpr int MaxCodes = 4096;
constexpr int MaxCodeWidth = 12;
constexpr size_t MaxSubBlock = 255;

inline uint32_t ColorKey(const uint8_t* px) {
    return (uint32_t{px[0]} >> 3) << 10 | (uint32_t{px[1]} >> 3) << 5 | (uint32_t{px[2]} >> 3);
}

// One histogram cell: the pixels of one colour key.
struct Bin {
    uint64_t Count = 0;
    std::array<uint64_t, 3> Sum{};
    uint32_t Key = 0;
    // The first pixel's colour, and whether another colour shares the key.
    uint32_t First = 0;
    bool Mixed = false;

    uint64_t Channel(int c) const { return Sum[static_cast<size_t>(c)] / std::max<uint64_t>(Count, 1); }
};

// One node of the median cut.
struct Box {
    std::vector<Bin> Bins;
    uint64_t Count = 0;
    std::array<uint64_t, 3> Sum{};
    int Rank = 0;

    explicit Box(std::vector<Bin> bins, int rank) : Bins(std::move(bins)), Rank(rank) {
        for (const Bin& b : Bins) {
            Count += b.Count;
            for (size_t c = 0; c < 3; ++c) Sum[c] += b.Sum[c];
        }
    }

    // The rounded mean of the box's pixels.
    std::array<uint8_t, 3> AverageColor() const {
        const uint64_t n = Count < 2 ? 1 : Count;
        std::array<uint8_t, 3> color{};
        for (size_t c = 0; c < 3; ++c) color[c] = static_cast<uint8_t>(std::min<uint64_t>((n / 2 + Sum[c]) / n, 255));
        return color;
    }

    // The channel whose bin means spread widest; ties prefer R, then G.
    int LongestAxis() const {
        std::array<uint64_t, 3> lo{UINT64_MAX, UINT64_MAX, UINT64_MAX}, hi{};
        for (const Bin& b : Bins) {
            for (int c = 0; c < 3; ++c) {
                const uint64_t v = b.Channel(c);
                lo[static_cast<size_t>(c)] = std::min(lo[static_cast<size_t>(c)], v);
                hi[static_cast<size_t>(c)] = std::max(hi[static_cast<size_t>(c)], v);
            }
        }
        const uint64_t r = hi[0] - lo[0], g = hi[1] - lo[1], b = hi[2] - lo[2];
        if (r >= g && r >= b) return 0;
        return g < b ? 2 : 1;
    }
};

// The bins of the counted pixels in order of first appearance. Pixels with
// alpha below 128 are transparent and not counted; a fully transparent image
// gets one empty black bin so that the palette is never empty.
std::vector<Bin> BuildHistogram(std::span<const uint8_t> rgba, bool& hasTransparency) {
    std::vector<int32_t> slot(KeyCount, -1);
    std::vector<Bin> bins;
    hasTransparency = false;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint8_t* px = rgba.data() + i;
        if (px[3] < TransparentAlphaBelow) {
            hasTransparency = true;
            continue;
        }
        const uint32_t key = ColorKey(px);
        const uint32_t color = uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2];
        int32_t& s = slot[key];
        if (s < 0) {
            s = static_cast<int32_t>(bins.size());
            bins.push_back(Bin{0, {}, key, color, false});
        }
        Bin& bin = bins[static_cast<size_t>(s)];
        bin.Mixed |= bin.First != color;
        ++bin.Count;
        for (size_t c = 0; c < 3; ++c) bin.Sum[c] += px[c];
    }
    if (bins.empty()) bins.push_back(Bin{1, {}, 0, 0, false});
    return bins;
}

std::pair<Box, Box> Split(Box box) {
    const int axis = box.LongestAxis();
    std::stable_sort(box.Bins.begin(), box.Bins.end(),
                     [axis](const Bin& a, const Bin& b) { return a.Channel(axis) < b.Channel(axis); });
    const uint64_t half = box.Count / 2;
    uint64_t running = 0;
    size_t cut = 0;
    while (cut < box.Bins.size() && running < half) running += box.Bins[cut++].Count;
    cut = std::clamp<size_t>(cut, 1, box.Bins.size() - 1);
    std::vector<Bin> upper(box.Bins.begin() + static_cast<std::ptrdiff_t>(cut), box.Bins.end());
    box.Bins.resize(cut);
    return {Box(std::move(box.Bins), box.Rank), Box(std::move(upper), box.Rank + 1)};
}

// Median cut: splits the most populous divisible box until there are enough
// boxes, then orders them by split rank, which is the palette order.
std::vector<Box> Quantize(std::vector<Bin> bins, size_t maxColors) {
    std::vector<Box> boxes;
    boxes.emplace_back(std::move(bins), 0);
    while (boxes.size() < maxColors) {
        auto best = boxes.end();
        for (auto it = boxes.begin(); it != boxes.end(); ++it) {
            if (it->Bins.size() >= 2 && (best == boxes.end() || it->Count > best->Count)) best = it;
        }
        if (best == boxes.end()) break;
        Box chosen = std::move(*best);
        boxes.erase(best);
        auto [lower, upper] = Split(std::move(chosen));
        boxes.push_back(std::move(lower));
        boxes.push_back(std::move(upper));
    }
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.Rank < b.Rank; });
    return boxes;
}

// The colours the palette holds beside the transparent entry, if any.
size_t PaletteSize(bool transparent) { return transparent ? 255 : 256; }

// Packs codes least significant bit first into data sub-blocks.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

    void Write(uint32_t code, int width) {
        bits_ |= code << count_;
        count_ += width;
        while (count_ >= 8) {
            Append(static_cast<uint8_t>(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }

    void Flush() {
        if (count_ > 0) Append(static_cast<uint8_t>(bits_));
        bits_ = 0;
        count_ = 0;
        if (fill_ > 0) WriteBlock();
        out_.push_back(0);
    }

private:
    void Append(uint8_t byte) {
        block_[fill_++] = byte;
        if (fill_ == MaxSubBlock) WriteBlock();
    }

    void WriteBlock() {
        out_.push_back(static_cast<uint8_t>(fill_));
        out_.insert(out_.end(), block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(fill_));
        fill_ = 0;
    }

    std::vector<uint8_t>& out_;
    std::array<uint8_t, MaxSubBlock> block_{};
    size_t fill_ = 0;
    uint32_t bits_ = 0;
    int count_ = 0;
};

// The LZW string table: (prefix code, index) pairs to codes, open
// addressing with linear probing; small enough to empty at every clear.
class StringTable {
public:
    StringTable() { Clear(); }

    void Clear() { std::fill(keys_.begin(), keys_.end(), -1); }

    // The code of the pair, or -1; `slot` receives where it would go.
    int Find(int32_t key, size_t& slot) const {
        slot = Hash(key);
        while (keys_[slot] >= 0) {
            if (keys_[slot] == key) return codes_[slot];
            slot = (slot + 1) & (Size - 1);
        }
        return -1;
    }

    void Insert(size_t slot, int32_t key, int code) {
        keys_[slot] = key;
        codes_[slot] = static_cast<int16_t>(code);
    }

private:
    static constexpr size_t Size = 8192;  // twice the codes, so probes stay short
    static size_t Hash(int32_t key) { return (static_cast<uint32_t>(key) * 2654435761u) >> 19; }

    std::array<int32_t, Size> keys_{};
    std::array<int16_t, Size> codes_{};
};

void WriteLzw(std::vector<uint8_t>& out, std::span<const uint8_t> indices, int tableBits) {
    const int minCodeSize = tableBits < 3 ? 2 : tableBits;
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    out.push_back(static_cast<uint8_t>(minCodeSize));

    BitWriter writer(out);
    StringTable table;
    int nextCode = clearCode + 2;
    int width = minCodeSize + 1;
    writer.Write(static_cast<uint32_t>(clearCode), width);

    int prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const uint8_t x = indices[i];
        const int32_t key = prefix << 8 | x;
        size_t slot = 0;
        const int code = table.Find(key, slot);
        if (code >= 0) {
            prefix = code;
            continue;
        }
        writer.Write(static_cast<uint32_t>(prefix), width);
        if (nextCode < MaxCodes) {
            table.Insert(slot, key, nextCode++);
            if (nextCode > (1 << width) && width < MaxCodeWidth) ++width;
        } else {
            writer.Write(static_cast<uint32_t>(clearCode), width);
            table.Clear();
            nextCode = clearCode + 2;
            width = minCodeSize + 1;
        }
        prefix = x;
    }
    writer.Write(static_cast<uint32_t>(prefix), width);
    // A decoder enters one more string on reading the last data code, so it
    // reads the end code one bit wider when that entry fills the width.
    if (nextCode == (1 << width) && width < MaxCodeWidth) ++width;
    writer.Write(static_cast<uint32_t>(endCode), width);
    writer.Flush();
}

void Put16(std::vector<uint8_t>& out, int32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

PaletteLosses LossesOf(std::span<const uint8_t> rgba) {
    PaletteLosses losses;
    for (size_t i = 3; i < rgba.size() && !losses.PartialAlpha; i += 4)
        losses.PartialAlpha = rgba[i] != 0 && rgba[i] != 255;
    bool transparent = false;
    const std::vector<Bin> bins = BuildHistogram(rgba, transparent);
    // Each colour keeps a palette entry of its own only when no other colour
    // shares its key and the keys fit the palette.
    losses.MergedColors = bins.size() > PaletteSize(transparent) ||
                          std::any_of(bins.begin(), bins.end(), [](const Bin& bin) { return bin.Mixed; });
    return losses;
}

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    CheckEncoderArguments(rgba, width, height, 65'535, "GIF dimensions must be between 1 and 65535.");

    bool transparent = false;
    std::vector<Bin> bins = BuildHistogram(rgba, transparent);
    const std::vector<Box> boxes = Quantize(std::move(bins), PaletteSize(transparent));

    std::vector<uint8_t> indexOfKey(KeyCount, 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (const Bin& b : boxes[i].Bins) indexOfKey[b.Key] = static_cast<uint8_t>(i);
    }
    const auto transparentIndex = static_cast<uint8_t>(boxes.size());
    const size_t entries = boxes.size() + (transparent ? 1 : 0);
    int tableBits = 1;
    while ((size_t{1} << tableBits) < entries) ++tableBits;

    std::vector<uint8_t> out;
    out.reserve(800 + rgba.size() / 4);
    const char* signature = "GIF89a";
    out.insert(out.end(), signature, signature + 6);
    Put16(out, width);
    Put16(out, height);
    out.push_back(static_cast<uint8_t>(0x80 | (tableBits - 1) << 4 | (tableBits - 1)));
    out.push_back(0);
    out.push_back(0);
    for (size_t i = 0; i < (size_t{1} << tableBits); ++i) {
        const std::array<uint8_t, 3> color = i < boxes.size() ? boxes[i].AverageColor() : std::array<uint8_t, 3>{};
        out.insert(out.end(), color.begin(), color.end());
    }
    if (transparent) {
        const std::array<uint8_t, 8> gce = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, transparentIndex, 0x00};
        out.insert(out.end(), gce.begin(), gce.end());
    }
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    out.push_back(0);

    std::vector<uint8_t> indices(rgba.size() / 4);
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint8_t* px = rgba.data() + i * 4;
        indices[i] = transparent && px[3] < TransparentAlphaBelow ? transparentIndex : indexOfKey[ColorKey(px)];
    }
    WriteLzw(out, indices, tableBits);
    out.push_back(0x3B);
    return out;
}

}  // namespace zamo::GifCodec
