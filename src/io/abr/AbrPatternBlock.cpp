/*
 * Decodes a section of embedded patterns into full-size planes, record by record. DecodeBlock
 * splits the section into records, ReadPattern reads a record's header and
 * ReadVirtualMemoryArrayList collects its channel slots, which DecodeSlot unpacks and PlaceSlot
 * fits to the pattern's rectangle. A record's slots are all read and checked before the first is
 * decoded, so bad sizes and spent budgets stop it before any plane is made. One Budgets object
 * runs through all records of a section. A failure throws away the section's patterns, but the
 * caller still learns what was spent.
 */
#include "io/abr/AbrPatternBlock.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "io/ByteReader.h"
#include "io/abr/AbrFile.h"

namespace zamo::abr::AbrPatternBlock {
namespace {

[[noreturn]] void Fail(const std::string& message) { throw ZamoException(message); }

// Every read of a record is checked; one past its end fails the record.
void ShortRead(uint64_t position, uint64_t, uint64_t) {
    Fail("Unexpected end of pattern data at offset " + std::to_string(position) + ".");
}

// Strips NUL units from both ends, so a terminator or padding never reaches the name; NULs in the
// middle stay. A name of nothing but NULs, or of no units, is empty.
std::string ReadUnicodeName(ByteReader& r) {
    const uint32_t count = r.ReadU32();
    if (count > MaxNameUnits) Fail("Pattern name carries more than " + std::to_string(MaxNameUnits) + " code units.");
    // Checked before the reserve and the loop, so a false count fails with its own message.
    if (uint64_t{count} * 2 > r.Remaining()) Fail("Truncated pattern name.");
    std::u16string units;
    units.reserve(count);
    for (uint32_t i = 0; i < count; ++i) units.push_back(static_cast<char16_t>(r.ReadU16()));
    const size_t first = units.find_first_not_of(u'\0');
    if (first == std::u16string::npos) return "";
    return FromUtf16(units.substr(first, units.find_last_not_of(u'\0') - first + 1));
}

// ISO 8859-1 bytes as UTF-8.
std::string Latin1(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t b : bytes) {
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            // Bytes from 0x80 up become two: 0xE9 gives 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

// Depth 1 rounds up to whole bytes: 10 pixels take 2 bytes, while at depth 16 they take 20.
int64_t RowBytes(int64_t width, uint16_t depth) { return depth == 1 ? (width + 7) / 8 : width * (depth / 8); }

bool KnownDepth(uint32_t depth) { return depth == 1 || depth == 8 || depth == 16 || depth == 32; }

// Bytes still allowed, signed so that a charge can drop below zero and be noticed afterwards.
struct Budgets {
    int64_t Decoded = 0;
    int64_t Padded = 0;
};

// Copies, so slots and palettes own their bytes and don't depend on the section's buffer.
std::vector<uint8_t> RequireBytes(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

void ReadVirtualMemoryArrayList(ByteReader& r, AbrPattern& pattern, Budgets& budgets) {
    const auto top = static_cast<int32_t>(r.ReadU32());
    const auto left = static_cast<int32_t>(r.ReadU32());
    const auto bottom = static_cast<int32_t>(r.ReadU32());
    const auto right = static_cast<int32_t>(r.ReadU32());
    // Widened first, since the difference of two 32-bit edges can overflow 32 bits.
    const int64_t width = int64_t{right} - left, height = int64_t{bottom} - top;
    if (width <= 0 || height <= 0 || width > MaxEdge || height > MaxEdge)
        Fail("Pattern rectangle is empty, negative or beyond the size cap.");
    pattern.Width = static_cast<int32_t>(width);
    pattern.Height = static_cast<int32_t>(height);
    const uint32_t count = r.ReadU32();
    // The cap also keeps count + 2 below from wrapping.
    if (count > MaxSlots)
        Fail("Pattern declares " + std::to_string(count) + " array slots (cap " + std::to_string(MaxSlots) + ").");

    std::vector<ChannelSlot> slots;
    bool depthFixed = false;
    // Two slots beyond the declared count are read if present; a list that ends early is accepted
    // here, and the channel check after the loop decides whether enough were written.
    for (uint32_t i = 0; i < count + 2 && r.Remaining() > 0; ++i) {
        if (r.ReadU32() == 0) continue;  // not written
        const uint32_t length = r.ReadU32();
        if (length == 0) continue;
        // The length covers the 23 header bytes that follow it: depth 4, rectangle 16, second
        // depth 2, compression 1. The rest is payload, so a smaller length would wrap in the
        // subtraction below.
        if (length < 23) Fail("Short virtual memory array.");
        const uint32_t wideDepth = r.ReadU32();
        const auto sTop = static_cast<int32_t>(r.ReadU32());
        const auto sLeft = static_cast<int32_t>(r.ReadU32());
        const auto sBottom = static_cast<int32_t>(r.ReadU32());
        const auto sRight = static_cast<int32_t>(r.ReadU32());
        const uint16_t narrowDepth = r.ReadU16();
        const uint8_t compression = r.ReadU8();
        if (length - 23 > r.Remaining()) Fail("Truncated virtual memory array payload.");
        const auto payload = r.ReadSpan(length - 23);

        uint16_t depth = 0;
        // The 16-bit depth wins when it is a known one, and the 32-bit one is only the fallback: 0
        // and 8 give 8.
        if (KnownDepth(narrowDepth)) {
            depth = narrowDepth;
        } else if (KnownDepth(wideDepth)) {
            depth = static_cast<uint16_t>(wideDepth);
        } else {
            Fail("Pattern sample depth " + std::to_string(wideDepth) + " (1, 8, 16 or 32).");
        }
        // The first written slot sets the depth. The flag is needed because the field's default of
        // 8 looks like a real depth.
        if (!depthFixed) {
            pattern.Depth = depth;
            depthFixed = true;
        } else if (depth != pattern.Depth) {
            Fail("Pattern channels carry different depths.");
        }
        // PlaceSlot relies on this to stay inside the full plane. An empty slot rectangle passes
        // and yields a zero plane.
        if (sBottom < sTop || sRight < sLeft || sTop < top || sLeft < left || sBottom > bottom || sRight > right)
            Fail("Pattern channel rectangle falls outside the pattern rectangle.");

        const int64_t slotWidth = int64_t{sRight} - sLeft, slotHeight = int64_t{sBottom} - sTop;
        // The charge is for the full plane, however small the slot, because that is what PlaceSlot
        // allocates.
        const int64_t fullPlane = height * RowBytes(width, depth);
        budgets.Decoded -= fullPlane;
        if (budgets.Decoded < 0) Fail("Pattern planes exceed the shared decoded-plane budget.");
        if (slotWidth != width || slotHeight != height) {
            budgets.Padded -= fullPlane;
            if (budgets.Padded < 0) Fail("Padded pattern planes exceed the padded-plane budget.");
        }
        const int64_t slotPlane = slotHeight * RowBytes(slotWidth, depth);
        if (compression == 0) {
            if (static_cast<int64_t>(payload.size()) < slotPlane)
                Fail("Pattern channel payload is too short for its rectangle.");
        } else if (compression == 1) {
            // Two PackBits bytes expand to at most 128, a factor of 64. A 100 x 100 plane at depth
            // 8 therefore needs at least 157 bytes.
            if (static_cast<int64_t>(payload.size()) * 64 < slotPlane)
                Fail("Pattern channel payload is too short for its rectangle.");
        } else {
            Fail("Pattern compression " + std::to_string(compression) + " (0 raw, 1 PackBits).");
        }
        ChannelSlot slot;
        slot.Data = RequireBytes(payload);
        slot.Compression = compression;
        slot.Depth = depth;
        slot.Width = static_cast<int32_t>(slotWidth);
        slot.Height = static_cast<int32_t>(slotHeight);
        slot.X = static_cast<int32_t>(int64_t{sLeft} - left);
        slot.Y = static_cast<int32_t>(int64_t{sTop} - top);
        slots.push_back(std::move(slot));
    }
    const auto needed = static_cast<size_t>(ModeChannels(pattern.Mode));
    if (slots.size() < needed) Fail("Pattern has fewer written channels than its colour mode needs.");
    // Slots count in written order: for RGB the first three are colours, the fourth is alpha and
    // later ones are ignored.
    for (size_t i = 0; i < slots.size() && i <= needed; ++i) {
        std::vector<uint8_t> plane =
            PlaceSlot(slots[i], DecodeSlot(slots[i]), pattern.Width, pattern.Height, pattern.Depth);
        if (i < needed) {
            pattern.Channels.push_back(std::move(plane));
        } else {
            pattern.Alpha = std::move(plane);
        }
    }
}

AbrPattern ReadPattern(ByteReader& r, Budgets& budgets) {
    AbrPattern pattern;
    const uint32_t version = r.ReadU32();
    if (version != 1) Fail("Pattern version " + std::to_string(version) + " (only 1 is supported).");
    pattern.Mode = r.ReadU32();
    r.ReadSpan(4);
    pattern.Name = ReadUnicodeName(r);
    const uint8_t idLength = r.ReadU8();
    if (idLength > r.Remaining()) Fail("Truncated pattern id.");
    pattern.Id = Latin1(r.ReadSpan(idLength));
    if (pattern.Mode == 2) {
        if (r.Remaining() < 768) Fail("Truncated indexed pattern palette.");
        pattern.Palette = RequireBytes(r.ReadSpan(768));
        // Some writers put four more bytes here; the list version (3) follows directly otherwise.
        if (r.Remaining() >= 4) {
            // Peeks without moving the reader, so a 3 is still there to be read as the list
            // version.
            const auto next = r.Data().subspan(r.Position(), 4);
            const uint32_t value = uint32_t{next[0]} << 24 | uint32_t{next[1]} << 16 | uint32_t{next[2]} << 8 | next[3];
            if (value != 3) r.ReadSpan(4);
        }
    }
    const uint32_t listVersion = r.ReadU32();
    if (listVersion != 3)
        Fail("Virtual memory array list version " + std::to_string(listVersion) + " (only 3 is supported).");
    const uint32_t listLength = r.ReadU32();
    if ((listLength & 0x80000000u) || listLength > r.Remaining()) Fail("Truncated virtual memory array list.");
    ByteReader list = r.Sub(listLength);
    ReadVirtualMemoryArrayList(list, pattern, budgets);
    return pattern;
}

}  // namespace

int32_t ModeChannels(uint32_t mode) {
    switch (mode) {
        case 3:
        case 9: return 3;
        case 4: return 4;
        default: return 1;
    }
}

std::vector<uint8_t> DecodeSlot(const ChannelSlot& slot) {
    const int64_t rowBytes = RowBytes(slot.Width, slot.Depth);
    const int64_t size = rowBytes * slot.Height;
    if (size == 0) return {};
    if (slot.Compression == 1) {
        // The payload holds one packed run of rowBytes for each of the slot's rows.
        std::vector<uint8_t> plane = AbrPackBits::DecodeChannelRows(slot.Data, slot.Height, rowBytes, false);
        if (static_cast<int64_t>(plane.size()) != size)
            Fail("Raw pattern channel payload does not match its rectangle.");
        return plane;
    }
    if (static_cast<int64_t>(slot.Data.size()) != size)
        Fail("Raw pattern channel payload does not match its rectangle.");
    return slot.Data;
}

std::vector<uint8_t> PlaceSlot(const ChannelSlot& slot, std::vector<uint8_t> plane, int32_t patternWidth,
                               int32_t patternHeight, uint16_t depth) {
    const int64_t patternRow = RowBytes(patternWidth, depth);
    if (slot.Width == patternWidth && slot.Height == patternHeight && slot.X == 0 && slot.Y == 0) {
        // Clears the unused low bits of each row's last byte, as the padded path leaves them zero
        // too. Width 10 keeps two bits, mask 0xC0.
        if (depth == 1 && patternWidth % 8 != 0) {
            const auto keep = static_cast<uint8_t>(0xFF << (8 - patternWidth % 8));
            for (int64_t y = 0; y < patternHeight; ++y)
                plane[static_cast<size_t>(y * patternRow + patternRow - 1)] &= keep;
        }
        return plane;
    }
    std::vector<uint8_t> full(static_cast<size_t>(patternRow * patternHeight), 0);
    const int64_t slotRow = RowBytes(slot.Width, depth);
    for (int64_t y = 0; y < slot.Height; ++y) {
        const uint8_t* source = plane.data() + y * slotRow;
        uint8_t* target = full.data() + (y + slot.Y) * patternRow;
        if (depth == 1) {
            // Moved bit by bit, since the offset need not be a multiple of 8. With X = 3, source
            // bit 6 lands on pixel 9: byte 1, mask 0x40.
            for (int64_t j = 0; j < slot.Width; ++j) {
                if (!(source[j / 8] & (0x80 >> (j % 8)))) continue;
                const int64_t x = slot.X + j;
                target[x / 8] = static_cast<uint8_t>(target[x / 8] | (0x80 >> (x % 8)));
            }
        } else {
            std::copy_n(source, slotRow, target + slot.X * (depth / 8));
        }
    }
    return full;
}

std::vector<AbrPattern> DecodeBlock(std::span<const uint8_t> payload, int64_t remainingBudget, int64_t& budgetUsed) {
    Budgets budgets;
    // A negative remainder counts as zero, so the first plane then fails.
    budgets.Decoded = std::min(std::max<int64_t>(remainingBudget, 0), MaxDecodedPlanes);
    budgets.Padded = std::min(std::max<int64_t>(remainingBudget, 0), MaxPaddedPlanes);
    const int64_t start = budgets.Decoded;
    budgetUsed = 0;
    std::vector<AbrPattern> patterns;
    ByteReader r(payload, ShortRead);
    try {
        // Fewer than four trailing bytes are ignored, and a zero length ends the section early.
        while (r.Remaining() >= 4) {
            const uint32_t length = r.ReadU32();
            if (length == 0) break;
            if ((length & 0x80000000u) || length > r.Remaining()) Fail("Truncated pattern block.");
            ByteReader record = r.Sub(length);
            patterns.push_back(ReadPattern(record, budgets));
            // Records are padded to four bytes outside their length: 13 skips 3, 16 skips none.
            // The last one may lack its padding.
            const size_t padding = std::min<size_t>((4 - length % 4) % 4, r.Remaining());
            r.Skip(padding);
        }
    } catch (...) {
        // Set before rethrowing, so that a failed section still counts against the file's budget.
        budgetUsed = start - budgets.Decoded;
        throw;
    }
    budgetUsed = start - budgets.Decoded;
    return patterns;
}

}  // namespace zamo::abr::AbrPatternBlock
