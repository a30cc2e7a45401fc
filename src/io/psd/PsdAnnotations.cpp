/*
 * Splits the annotations block into length-prefixed records, exposes the text ones as notes, and
 * builds a block again from notes. Both directions go through ReadRecords: Read collects the text
 * records and stores the whole block in Extra, while Write parses Extra again to decide whether it
 * can be returned as it is or only its other records are reused. Records hold views into the
 * parsed bytes, so those bytes must outlive them. Damage shows up as an exception inside
 * ReadRecords, which turns it into an empty result.
 */
#include "io/psd/PsdAnnotations.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "core/Numerics.h"
#include "core/Unicode.h"
#include "io/psd/PsdReader.h"
#include "io/psd/PsdWriter.h"

namespace zamo::psd::PsdAnnotations {

namespace {

// The icon and the closed pop-up's rectangles other programs expect; the
// model keeps only the icon's corner.
constexpr int32_t IconSize = 32;
constexpr int32_t PopupWidth = 240, PopupHeight = 140;
constexpr uint16_t RgbSpace = 0;

// Text is empty for every kind other than "txtA", which is how Read and Write tell the two sorts
// apart.
struct Record {
    std::optional<PsdNote> Text;
    // A sound note's whole record, length field included.
    std::span<const uint8_t> Bytes;
};

// A note text: UTF-16 after a byte-order mark, else single bytes (ASCII,
// others as "?", as the file's other single-byte strings read).
std::string DecodeText(std::span<const uint8_t> data) {
    if (data.size() >= 2 && ((data[0] == 0xFE && data[1] == 0xFF) || (data[0] == 0xFF && data[1] == 0xFE))) {
        const bool big = data[0] == 0xFE;
        std::u16string units;
        // An odd byte at the end cannot form a unit and is dropped. FE FF 00 41 and FF FE 41 00
        // both give "A".
        for (size_t i = 2; i + 1 < data.size(); i += 2)
            units.push_back(static_cast<char16_t>(big ? (data[i] << 8) | data[i + 1] : (data[i + 1] << 8) | data[i]));
        return FromUtf16(units);
    }
    std::string text;
    for (uint8_t c : data) text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return text;
}

// Fails with the reader's range error on a record cut short.
Record ReadRecord(std::span<const uint8_t> record) {
    PsdReader r(record);
    r.Skip(4);
    const std::span<const uint8_t> kind = r.ReadSpan(4);
    if (std::string_view(reinterpret_cast<const char*>(kind.data()), 4) != "txtA") return {std::nullopt, record};
    PsdNote note;
    note.Open = r.ReadU8() != 0;
    r.Skip(1 + 2);
    const int32_t top = r.ReadI32();
    const int32_t left = r.ReadI32();
    // Skips the icon's bottom and right edges, then the pop-up's four; TextRecord derives them
    // again from the corner.
    r.Skip(8 + 16);
    const uint16_t space = r.ReadU16();
    std::array<uint16_t, 4> components{};
    // All four components are consumed although RGB uses three, or the strings after them would be
    // read from the wrong place.
    for (uint16_t& c : components) c = r.ReadU16();
    if (space == RgbSpace)
        note.Color = std::make_shared<const std::array<float, 3>>(
            std::array<float, 3>{components[0] / 65535.0f, components[1] / 65535.0f, components[2] / 65535.0f});
    note.Author = r.ReadPascalString(2);
    r.ReadPascalString(2);
    note.Modified = r.ReadPascalString(2);
    // Passes over the outer text length and the "txtC" tag, neither of which is checked.
    r.Skip(4 + 4);
    const uint32_t length = r.ReadU32();
    note.Text = DecodeText(r.ReadSpan(length));
    note.X = left;
    note.Y = top;
    return {std::move(note), record};
}

std::optional<std::vector<Record>> ReadRecords(std::span<const uint8_t> block) {
    try {
        PsdReader r(block);
        r.Skip(4);
        const uint32_t count = r.ReadU32();
        std::vector<Record> records;
        // Nothing is reserved from count, so an inflated one just runs into the range error when
        // the data ends.
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t start = r.Position();
            const uint32_t length = r.ReadU32();
            // The length includes its own four bytes, which have just been read: with 96 bytes
            // remaining, 100 is the largest length accepted.
            if (length < 4 || length > r.Remaining() + 4) return std::nullopt;
            // Going back to the length field makes the span the complete record, so Write can copy
            // it verbatim.
            r.SetPosition(start);
            records.push_back(ReadRecord(r.ReadSpan(length)));
        }
        return records;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int32_t Coordinate(double v) { return SaturateToInt32(RoundHalfEven(v)); }

// The sum is taken in 64 bits, so INT32_MAX - 10 moved by 32 clamps to INT32_MAX instead of
// overflowing.
int32_t Offset(int32_t v, int32_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + by, INT32_MIN, INT32_MAX));
}

uint16_t Component(float v) {
    // Written as a negation so that NaN also becomes 0.
    if (!(v > 0)) return 0;
    return v >= 1 ? 65535 : static_cast<uint16_t>(std::lround(v * 65535.0f));
}

std::vector<uint8_t> TextRecord(const PsdNote& note) {
    PsdWriter w;
    // Room for the record's length, filled in once the size is known.
    w.WriteU32(0);
    w.WriteAscii("txtA");
    w.WriteU8(note.Open ? 1 : 0);
    w.WriteU8(0);
    w.WriteU16(1);
    const int32_t x = Coordinate(note.X), y = Coordinate(note.Y);
    // Edges go top, left, bottom, right. A note at x 10, y 20 gets the icon 20, 10, 52, 42 and the
    // pop-up 20, 42, 160, 282.
    for (int32_t v : {y, x, Offset(y, IconSize), Offset(x, IconSize)}) w.WriteI32(v);
    const int32_t px = Offset(x, IconSize);
    for (int32_t v : {y, px, Offset(y, PopupHeight), Offset(px, PopupWidth)}) w.WriteI32(v);
    const std::array<float, 3> rgb = note.Color ? *note.Color : std::array<float, 3>{1.0f, 0.88f, 0.4f};
    w.WriteU16(RgbSpace);
    for (float c : rgb) w.WriteU16(Component(c));
    w.WriteU16(0);
    w.WritePascalString(note.Author, 2);
    w.WritePascalString("", 2);
    w.WritePascalString(note.Modified, 2);
    PsdWriter text;
    text.WriteU16(0xFEFF);
    for (char16_t u : ToUtf16(note.Text)) text.WriteU16(u);
    // The outer length covers itself, the tag and the inner length, 12 bytes in all: "Hi" takes 6
    // bytes with its mark, giving 18 here and 6 below.
    w.WriteU32(static_cast<uint32_t>(text.Size() + 12));
    w.WriteAscii("txtC");
    w.WriteU32(static_cast<uint32_t>(text.Size()));
    w.WriteBytes(text.Bytes());
    std::vector<uint8_t> bytes = w.Take();
    const auto total = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(total >> (24 - 8 * i));
    return bytes;
}

}  // namespace

std::optional<PsdNotes> Read(std::span<const uint8_t> block) {
    const std::optional<std::vector<Record>> records = ReadRecords(block);
    if (!records) return std::nullopt;
    PsdNotes notes;
    for (const Record& record : *records)
        if (record.Text) notes.Notes.push_back(*record.Text);
    notes.Extra = std::vector<uint8_t>(block.begin(), block.end());
    return notes;
}

std::vector<uint8_t> Write(const PsdNotes& notes) {
    std::vector<Record> kept;
    if (notes.Extra) {
        if (std::optional<std::vector<Record>> records = ReadRecords(*notes.Extra)) {
            PsdNotes stored;
            for (const Record& record : *records)
                if (record.Text) stored.Notes.push_back(*record.Text);
            stored.Extra = notes.Extra;
            if (SameNoteContent(stored, notes)) return *notes.Extra;
            // The spans point into notes.Extra, not into the vector being moved, so they stay
            // valid until the block is written.
            kept = std::move(*records);
        }
    }
    std::vector<std::span<const uint8_t>> sounds;
    for (const Record& record : kept)
        if (!record.Text) sounds.push_back(record.Bytes);
    if (notes.Notes.empty() && sounds.empty()) return {};
    PsdWriter w;
    w.WriteU16(2);
    w.WriteU16(1);
    w.WriteU32(static_cast<uint32_t>(notes.Notes.size() + sounds.size()));
    for (const PsdNote& note : notes.Notes) w.WriteBytes(TextRecord(note));
    for (std::span<const uint8_t> sound : sounds) w.WriteBytes(sound);
    return w.Take();
}

}  // namespace zamo::psd::PsdAnnotations
