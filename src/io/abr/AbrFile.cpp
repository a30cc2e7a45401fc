/*
 * Decodes the bytes of an .abr brush file into an AbrFileData. A Parser is built for one buffer,
 * reads the version and takes either the legacy path, a counted list of brushes, or the modern
 * path, a run of tagged sections. Damage inside a brush, sample entry or section becomes a warning
 * and reading goes on, while overspending the decode budget ends the whole parse. Samples and
 * patterns draw on that one budget. Group tokens are collected while sections are read and
 * resolved after the last one, because they are matched to presets by position. Compressed sample
 * planes go through the PackBits functions at the end.
 */
#include "io/abr/AbrFile.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "io/ByteReader.h"

namespace zamo::abr {
namespace {

using Bytes = std::span<const uint8_t>;

// IsBudget recognises this failure by its opening words, so a change to them must be made in both
// places.
constexpr std::string_view BudgetMessage = "Sample budget exceeded: the file expands beyond the 512 MiB decode cap.";
// Groups nested deeper than this are not opened; presets inside them get the path of the 32 groups
// already open.
constexpr size_t MaxGroupDepth = 32;
// Counted in UTF-16 code units, as is the sum below; a longer name is cut, not refused.
constexpr size_t MaxGroupName = 255;
constexpr uint64_t MaxGroupNameSum = 16777216;
constexpr uint32_t MaxLegacyName = 4096;

[[noreturn]] void Fail(const std::string& message) { throw ZamoException(message); }

// Fail throws the same type for every problem, so the text is what separates a spent budget, which
// must end the parse, from damage that costs one record.
bool IsBudget(const Exception& error) { return std::string_view(error.what()).starts_with("Sample budget exceeded"); }

// Every read of a record is checked; one past its end fails the record.
void ShortRead(uint64_t position, uint64_t, uint64_t) {
    Fail("Unexpected end of .abr data at offset " + std::to_string(position) + ".");
}

std::string Ascii(Bytes bytes) {
    std::string text;
    // One character per byte (Latin-1), kept as UTF-8.
    for (const uint8_t b : bytes) {
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            // Bytes from 0x80 up take two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 |
            // 0x29 = 0xA9.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

// Reads a u32 count and that many UTF-16 units. Both checks come before the loop, so a false count
// cannot make the string grow. A name made up of NULs gives an empty string.
std::string ReadUnicodeCapped(ByteReader& r, uint32_t cap) {
    const uint32_t count = r.ReadU32();
    if (count > cap) Fail("A name carries more than " + std::to_string(cap) + " code units.");
    // Widened first, as doubling a count of 0x80000000 in 32 bits would wrap to 0 and pass.
    if (uint64_t{count} * 2 > r.Remaining()) Fail("Truncated Unicode name.");
    std::u16string units;
    for (uint32_t i = 0; i < count; ++i) units.push_back(static_cast<char16_t>(r.ReadU16()));
    // NULs are stripped at both ends, so the five units of "Ink" and two terminators give "Ink";
    // one between other characters stays.
    const size_t first = units.find_first_not_of(u'\0');
    if (first == std::u16string::npos) return "";
    units = units.substr(first, units.find_last_not_of(u'\0') - first + 1);
    return FromUtf16(units);
}

std::string ReadPascalId(ByteReader& r) {
    const uint8_t length = r.ReadU8();
    if (length > r.Remaining()) Fail("Truncated pascal uuid.");
    return Ascii(r.ReadSpan(length));
}

// Good for a single Parse call, which moves the collected data and warnings out.
class Parser {
public:
    explicit Parser(Bytes bytes) : bytes_(bytes) {}

    AbrFileData Parse() {
        if (bytes_.size() < 2) Fail("An .abr file needs at least its u16 version.");
        // The high byte comes first: 00 06 is version 6.
        data_.Version = static_cast<uint16_t>(bytes_[0] << 8 | bytes_[1]);
        ByteReader rest(bytes_.subspan(2), ShortRead);
        if (data_.Version == 1 || data_.Version == 2) {
            ParseLegacy(rest);
        } else if (data_.Version >= 6 && data_.Version <= 10) {
            ParseModern(rest);
        } else {
            Fail("Unsupported .abr version " + std::to_string(data_.Version) + " (legacy 1/2 or modern 6..10).");
        }
        data_.Warnings = std::move(warnings_);
        return std::move(data_);
    }

private:
    void Warn(std::string warning) { warnings_.push_back(std::move(warning)); }

    // The comparison comes before the subtraction, so a charge cannot take the budget below zero:
    // with 100 bytes left, 100 passes and leaves 0, while 101 fails.
    void Spend(uint64_t bytes) {
        if (bytes > static_cast<uint64_t>(budget_)) {
            budget_ = -1;
            Fail(std::string(BudgetMessage));
        }
        budget_ -= static_cast<int64_t>(bytes);
    }

    // The first warning is given as the cause, since it tells more than the fallback, which serves
    // when nothing was warned about.
    [[noreturn]] void NothingReadable(std::string_view fallback) const {
        Fail("The .abr file holds no readable brushes: " + (warnings_.empty() ? std::string(fallback) : warnings_[0]));
    }

    void ParseLegacy(ByteReader& r) {
        if (r.Remaining() < 2) Fail("Truncated .abr: missing the brush count.");
        const uint16_t count = r.ReadU16();
        for (uint32_t i = 0; i < count; ++i) {
            if (data_.LegacyBrushes.size() >= AbrFile::MaxEntries) {
                Warn("Legacy brush count beyond the cap: the rest of the brushes are skipped.");
                break;
            }
            // A brush header is 6 bytes: a u16 type and a u32 length. Running out here keeps the
            // brushes read so far.
            if (r.Remaining() < 6) {
                Warn("The file ends after " + std::to_string(i) + " of " + std::to_string(count) + " brushes.");
                break;
            }
            const uint16_t type = r.ReadU16();
            uint64_t length = r.ReadU32();
            // A length with its top bit set, or past the end, is taken as the rest of the file.
            // That brush may still parse, but nothing is left for the ones after it.
            if ((length & 0x80000000u) || length > r.Remaining()) length = r.Remaining();
            // The brush gets a reader of its own, so a failure halfway through it does not shift
            // where the next brush starts.
            ByteReader body = r.Sub(length);
            try {
                data_.LegacyBrushes.push_back(ParseLegacyBrush(body, type));
            } catch (const Exception& error) {
                if (IsBudget(error)) throw;
                Warn("Damaged brush " + std::to_string(i) + " skipped: " + error.what());
            }
        }
        if (data_.LegacyBrushes.empty()) NothingReadable("no brushes parsed");
    }

    // Type 1 is a computed tip, described by four numbers; type 2 carries a sampled bitmap. The
    // fields are read in file order, so a read added or dropped shifts everything after it.
    AbrLegacyBrush ParseLegacyBrush(ByteReader& r, uint16_t type) {
        if (type != 1 && type != 2) Fail("Unknown legacy brush type " + std::to_string(type) + ".");
        AbrLegacyBrush brush;
        r.Skip(4);
        brush.SpacingPct = r.ReadU16();
        if (type == 1) {
            AbrComputedTip tip;
            tip.Diameter = r.ReadU16();
            tip.RoundnessPct = r.ReadU16();
            // The angle is signed: 0xFFD3 is -45.
            tip.AngleDeg = static_cast<int16_t>(r.ReadU16());
            tip.HardnessPct = r.ReadU16();
            brush.Tip = tip;
            return brush;
        }
        // Version 1 files have no name field here; reading one would take the anti-alias flag and
        // what follows as its count.
        if (data_.Version == 2) brush.Name = ReadUnicodeCapped(r, MaxLegacyName);
        brush.AntiAlias = r.ReadU8() != 0;
        r.Skip(8);
        brush.Tip = AbrSampledTip{ReadSampleBody(r, "")};
        return brush;
    }

    // Shared by legacy brushes, which pass an empty id, and samp entries. The plane is stored as
    // the file's own bytes, with no byte swap for 16-bit samples.
    AbrSample ReadSampleBody(ByteReader& r, std::string id) {
        const int32_t top = static_cast<int32_t>(r.ReadU32());
        const int32_t left = static_cast<int32_t>(r.ReadU32());
        const int32_t bottom = static_cast<int32_t>(r.ReadU32());
        const int32_t right = static_cast<int32_t>(r.ReadU32());
        // Subtracted in 64 bits because corners at the two ends of the 32-bit range would
        // overflow: -2147483648 to 2147483647 is 4294967295 wide, which the edge cap then refuses.
        const int64_t width = int64_t{right} - left;
        const int64_t height = int64_t{bottom} - top;
        if (width <= 0 || height <= 0) Fail("A sample needs a positive rectangle.");
        if (width > AbrFile::MaxSampleEdge || height > AbrFile::MaxSampleEdge)
            Fail("A sample edge caps at " + std::to_string(AbrFile::MaxSampleEdge) + " pixels.");
        const uint16_t depth = r.ReadU16();
        if (depth != 8 && depth != 16) Fail("Unsupported sample depth " + std::to_string(depth) + " (8 or 16).");
        const uint8_t compression = r.ReadU8();
        // A 100 x 50 sample at depth 16 needs 100 * 50 * 2 = 10000 bytes. The edge checks above
        // keep the product small.
        const uint64_t plane = static_cast<uint64_t>(width * height) * (depth / 8);
        // Charged before the plane is allocated, so a tiny file that claims huge samples fails
        // without using the memory.
        Spend(plane);
        AbrSample sample;
        sample.Id = std::move(id);
        sample.Width = static_cast<int32_t>(width);
        sample.Height = static_cast<int32_t>(height);
        sample.Depth = depth;
        if (compression == 0) {
            if (r.Remaining() < plane) Fail("Truncated raw sample plane.");
            const Bytes raw = r.ReadSpan(static_cast<size_t>(plane));
            sample.Data.assign(raw.begin(), raw.end());
        } else if (compression == 1) {
            // The row table has 2-byte counts here, and a 16-bit row is twice as many bytes as it
            // has pixels.
            sample.Data = AbrPackBits::DecodeChannelRows(r.ReadSpan(r.Remaining()), height, width * (depth / 8), false);
            if (sample.Data.size() != plane) Fail("Decoded sample plane size mismatch.");
        } else {
            Fail("Unsupported sample compression " + std::to_string(compression) + " (0 raw, 1 PackBits).");
        }
        return sample;
    }

    void ParseModern(ByteReader& r) {
        if (r.Remaining() < 2) Fail("Truncated .abr: missing the subversion.");
        data_.Subversion = r.ReadU16();
        if (data_.Subversion != 1 && data_.Subversion != 2)
            Fail("Unsupported .abr subversion " + std::to_string(data_.Subversion) + " (only 1 or 2).");
        while (r.Remaining() > 0) {
            // A section header is 12 bytes: signature, tag and u32 length. Trailing bytes that do
            // not form one end the loop with a warning, and what was read before them is kept.
            if (r.Remaining() < 12 ||
                !std::ranges::equal(r.Data().subspan(r.Position(), 4), std::string_view("8BIM"))) {
                Warn("Unexpected data at offset " + std::to_string(r.Position()) + ".");
                break;
            }
            r.Skip(4);
            const std::string tag = Ascii(r.ReadSpan(4));
            uint64_t length = r.ReadU32();
            bool truncated = false;
            // An overlong section is still parsed with the bytes there are; the flag adds a
            // warning afterwards.
            if ((length & 0x80000000u) || length > r.Remaining()) {
                length = r.Remaining();
                truncated = true;
            }
            ByteReader payload = r.Sub(length);
            try {
                if (tag == "samp") {
                    ParseSampleSection(payload);
                } else if (tag == "desc") {
                    ParseDescriptorSection(payload);
                } else if (tag == "patt") {
                    ParsePatternSection(payload);
                } else if (tag == "phry") {
                    // A later phry section replaces an earlier one, even when the later one turns
                    // out to be unreadable.
                    hierarchy_.clear();
                    ParseHierarchyTokens(payload);
                } else {
                    Warn("Section " + tag + " ignored.");
                }
            } catch (const Exception& error) {
                if (IsBudget(error)) throw;
                Warn("Section " + tag + " unreadable: " + error.what());
            }
            if (truncated) Warn("Section " + tag + " truncated.");
        }
        // Must follow the loop: phry may stand before desc, and the paths are matched against the
        // full preset list.
        ApplyHierarchy();
        // Patterns alone do not make a file readable; it needs a sample or a preset.
        if (data_.Samples.empty() && data_.Presets.empty()) NothingReadable("no samples or presets parsed");
    }

    // A failure inside one section loses that section's patterns only.
    void ParsePatternSection(ByteReader& r) {
        int64_t used = 0;
        std::vector<AbrPattern> patterns;
        try {
            // The decoder gets the remaining budget and reports through `used` what it took, which
            // is charged once it has succeeded.
            patterns = AbrPatternBlock::DecodeBlock(r.Data(), budget_, used);
        } catch (const Exception& error) {
            Warn(std::string("Embedded patterns unreadable: ") + error.what());
            return;
        }
        Spend(static_cast<uint64_t>(used));
        for (AbrPattern& pattern : patterns) data_.Patterns.push_back(std::move(pattern));
    }

    // Walks entries that each have a u32 length, the data and padding to a multiple of 4. A length
    // of zero ends the section.
    void ParseSampleSection(ByteReader& r) {
        while (r.Remaining() >= 4) {
            uint64_t length = r.ReadU32();
            if (length == 0) return;
            if (length & 0x80000000u) length = r.Remaining();
            if (length > r.Remaining()) {
                Warn("Section samp truncated.");
                return;
            }
            // A length of 13 takes 16 bytes. The minimum lets the last entry lack its padding.
            const uint64_t padded = std::min<uint64_t>((length + 3) / 4 * 4, r.Remaining());
            // The outer reader moves past the padding while the entry's reader stops at the real
            // length, so the padding is not read as sample data.
            ByteReader entry = r.Over(r.ReadSpan(padded).first(static_cast<size_t>(length)));
            try {
                std::string id = ReadPascalId(entry);
                // These bytes are not used, but their number depends on the subversion; with the
                // wrong one the rectangle would be read from the wrong place.
                entry.Skip(data_.Subversion == 1 ? 10 : 264);
                AbrSample sample = ReadSampleBody(entry, std::move(id));
                if (data_.Samples.size() < AbrFile::MaxEntries) {
                    data_.Samples.push_back(std::move(sample));
                } else {
                    Warn("samp entries beyond the cap are skipped.");
                }
            } catch (const Exception& error) {
                if (IsBudget(error)) throw;
                Warn(std::string("Damaged sample entry skipped: ") + error.what());
            }
        }
    }

    // The leading u32 is consumed without a check; the descriptor structure starts right after it.
    static psd::DescriptorStructure ParseVersioned(ByteReader& r) {
        psd::SliceCursor cursor(r.Data().subspan(r.Position()));
        cursor.ReadU32();
        return psd::PsdDescriptorParser::ReadDescriptorStructure(cursor);
    }

    static std::string Text(const psd::DescriptorStructure& descriptor, std::string_view key) {
        const std::string* text = descriptor.Get<std::string>(key);
        return text ? *text : "";
    }

    void ParseDescriptorSection(ByteReader& r) {
        const psd::DescriptorStructure root = ParseVersioned(r);
        const psd::FieldList* list = root.Get<psd::FieldList>("Brsh");
        if (!list) {
            Warn("The desc section holds no Brsh preset list.");
            return;
        }
        const size_t taken = std::min(list->Items.size(), AbrFile::MaxEntries);
        for (size_t i = 0; i < taken; ++i) {
            const psd::FieldDescriptor* item = list->Items[i].As<psd::FieldDescriptor>();
            // Items without a descriptor are dropped silently, so a preset's index can be lower
            // than its place in the list.
            if (!item || !item->Value) continue;
            const psd::DescriptorStructure& preset = *item->Value;
            AbrPreset entry;
            entry.Name = Text(preset, "Nm  ");
            // "Brsh" names the preset list at the root, but the tip inside a preset. A preset with
            // no such child keeps an empty SampleId.
            if (const psd::DescriptorStructure* tip = preset.Child("Brsh")) entry.SampleId = Text(*tip, "sampledData");
            // Both lists grow together, so the same index gives a preset and its full descriptor.
            data_.Presets.push_back(std::move(entry));
            data_.PresetDescriptors.push_back(preset);
        }
        if (list->Items.size() > AbrFile::MaxEntries) Warn("desc presets beyond the cap are skipped.");
    }

    void ParseHierarchyTokens(ByteReader& r) {
        try {
            const psd::DescriptorStructure root = ParseVersioned(r);
            const psd::FieldList* list = root.Get<psd::FieldList>("hierarchy");
            if (!list) {
                Warn("The phry section holds no hierarchy list.");
                return;
            }
            for (const psd::DescriptorField& token : list->Items)
                if (const psd::FieldDescriptor* item = token.As<psd::FieldDescriptor>(); item && item->Value)
                    hierarchy_.push_back(item->Value);
        } catch (const Exception& error) {
            Warn(std::string("The phry hierarchy is unreadable: ") + error.what());
        }
    }

    // Replays the tokens with a stack of open groups, and the nth preset token gives the path of
    // the nth preset. Grup "Ink", Grup "Fine", preset, groupEnd, preset gives "Ink/Fine" and then
    // "Ink". With no tokens GroupPaths stays empty; otherwise it ends up as long as Presets.
    void ApplyHierarchy() {
        if (hierarchy_.empty()) return;
        std::vector<std::string> open;
        size_t skipped = 0;
        uint64_t nameSum = 0;
        bool overflow = false;
        std::vector<std::string>& paths = data_.GroupPaths;
        const size_t bound = std::min(data_.Presets.size(), AbrFile::MaxEntries);
        for (const auto& token : hierarchy_) {
            const std::string kind(token->ClassId.begin(), token->ClassId.end());
            if (kind == "Grup") {
                if (open.size() >= MaxGroupDepth) {
                    // Counted so that the matching groupEnd is used up here instead of closing a
                    // group that is really open.
                    ++skipped;
                    continue;
                }
                std::u16string name = ToUtf16(Trim(Text(*token, "Nm  ")));
                if (name.size() > MaxGroupName) name.resize(MaxGroupName);
                if (name.empty()) name = u"Group";
                nameSum += name.size();
                // From here on paths stay empty, but each preset token still takes its slot, so
                // the later positions hold.
                if (nameSum > MaxGroupNameSum) overflow = true;
                open.push_back(FromUtf16(name));
            } else if (kind == "groupEnd") {
                if (skipped > 0) {
                    --skipped;
                } else if (!open.empty()) {
                    open.pop_back();
                } else {
                    Warn("Unbalanced groupEnd in the phry hierarchy.");
                }
            } else if (kind == "preset") {
                if (paths.size() >= bound) {
                    Warn("phry binds more presets than desc holds: extra entries ignored.");
                    continue;
                }
                std::string path;
                if (!overflow)
                    for (size_t i = 0; i < open.size(); ++i) path += (i ? "/" : "") + open[i];
                paths.push_back(std::move(path));
            }
        }
        // The missing paths are filled with empty strings, which stand for the top level.
        if (paths.size() < data_.Presets.size()) {
            Warn("phry binds fewer presets than desc holds: the rest were imported at the top level.");
            paths.resize(data_.Presets.size());
        }
    }

    // A view, not a copy: the caller's buffer must outlive the Parser.
    Bytes bytes_;
    AbrFileData data_;
    std::vector<std::string> warnings_;
    // Shared ownership keeps the tokens alive after the descriptor tree they came from is gone.
    std::vector<std::shared_ptr<const psd::DescriptorStructure>> hierarchy_;
    // Bytes that may still be decoded, counted over the whole file and not per section.
    int64_t budget_ = AbrFile::DecodeBudget;
};

}  // namespace

AbrFileData AbrFile::Parse(std::span<const uint8_t> bytes) { return Parser(bytes).Parse(); }

// Fills the destination exactly or fails. Source bytes left over once it is full are ignored.
void AbrPackBits::Decode(std::span<const uint8_t> source, std::span<uint8_t> destination) {
    size_t in = 0;
    size_t out = 0;
    while (in < source.size() && out < destination.size()) {
        // The control byte is signed: 0 to 127 copies the next n + 1 bytes, -1 to -127 repeats the
        // next byte 1 - n times, and -128 does nothing. FE AA 01 10 20 decodes to AA AA AA 10 20.
        const int8_t n = static_cast<int8_t>(source[in++]);
        if (n >= 0) {
            const size_t run = static_cast<size_t>(n) + 1;
            if (run > source.size() - in || run > destination.size() - out) Fail("Truncated PackBits literal run.");
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(in), run,
                        destination.begin() + static_cast<std::ptrdiff_t>(out));
            in += run;
            out += run;
        } else if (n != -128) {
            const size_t run = static_cast<size_t>(1 - n);
            if (in >= source.size() || run > destination.size() - out) Fail("Truncated PackBits repeat run.");
            std::fill_n(destination.begin() + static_cast<std::ptrdiff_t>(out), run, source[in++]);
            out += run;
        }
    }
    if (out < destination.size())
        Fail("PackBits stream decoded " + std::to_string(out) + " of " + std::to_string(destination.size()) +
             " expected bytes.");
}

// The source starts with a table of packed row lengths, followed by the rows in order. With 3 rows
// and 2-byte counts the data begins at byte 6; if the first row packs to 4 bytes, the second
// begins at 10.
std::vector<uint8_t> AbrPackBits::DecodeChannelRows(std::span<const uint8_t> source, int64_t rows, int64_t bytesPerRow,
                                                    bool wideCounts) {
    const size_t countSize = wideCounts ? 4 : 2;
    if (rows <= 0 || bytesPerRow <= 0 || static_cast<uint64_t>(rows) * countSize > source.size())
        Fail("Truncated PackBits row table.");
    // The plane is bounded by the caller's budget and edge caps.
    std::vector<uint8_t> plane(static_cast<size_t>(rows * bytesPerRow));
    size_t at = static_cast<size_t>(rows) * countSize;
    for (int64_t row = 0; row < rows; ++row) {
        const size_t entry = static_cast<size_t>(row) * countSize;
        uint64_t packed = 0;
        // Counts are big-endian: 01 2C is 300.
        for (size_t k = 0; k < countSize; ++k) packed = packed << 8 | source[entry + k];
        if (wideCounts && (packed & 0x80000000u)) Fail("Truncated PackBits row data.");
        // `at` stays within the source, by the table check at first and by this one after each
        // row, so the subtraction cannot wrap.
        if (packed > source.size() - at) Fail("Truncated PackBits row data.");
        // Every row is decoded between its own bounds, so a run that crosses into the next row is
        // an error.
        Decode(source.subspan(at, static_cast<size_t>(packed)),
               std::span<uint8_t>(plane).subspan(static_cast<size_t>(row * bytesPerRow),
                                                 static_cast<size_t>(bytesPerRow)));
        at += static_cast<size_t>(packed);
    }
    return plane;
}

}  // namespace zamo::abr
