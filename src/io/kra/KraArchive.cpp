#include "io/kra/KraArchive.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <utility>

#include "core/Errors.h"
#include "io/DeflateBlocks.h"

namespace zamo::kra {
namespace {

std::string ZipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

[[noreturn]] void ThrowEntryError(std::string_view name, std::string_view what) {
    throw ZamoException("KRA member '" + std::string(name) + "' " + std::string(what));
}

// A deflated entry inflated by ISA-L from its stored bytes, several times as
// fast as zlib through libzip: counted against maxBytes as it comes, and
// checked against its declared size and checksum at the end. The declared
// size only sizes the buffer, no larger than the stored bytes could inflate
// to.
std::vector<uint8_t> Inflate(std::string_view name, const std::vector<uint8_t>& stored, uint64_t size, uint32_t crc,
                             uint64_t maxBytes) {
    // Deflate inflates a byte to at most 1032.
    const uint64_t most = std::min<uint64_t>(maxBytes, stored.size() * uint64_t{1032} + 64);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(size, 1 << 16), most)));
    inflate_state stream;
    isal_inflate_init(&stream);
    stream.next_in = const_cast<uint8_t*>(stored.data());
    stream.avail_in = static_cast<uint32_t>(std::min<size_t>(stored.size(), UINT32_MAX));
    size_t inflated = 0;
    for (;;) {
        stream.next_out = bytes.data() + inflated;
        stream.avail_out = static_cast<uint32_t>(std::min<size_t>(bytes.size() - inflated, UINT32_MAX));
        const int result = isal_inflate(&stream);
        inflated = static_cast<size_t>(stream.next_out - bytes.data());
        if (result < 0 || result == ISAL_NEED_DICT) ThrowEntryError(name, "cannot be read: Zlib error: data error");
        if (stream.block_state == ISAL_BLOCK_FINISH) break;
        const size_t consumed = static_cast<size_t>(stream.next_in - stored.data());
        if (stream.avail_in == 0 && consumed < stored.size())
            stream.avail_in = static_cast<uint32_t>(std::min<size_t>(stored.size() - consumed, UINT32_MAX));
        if (stream.avail_out > 0 && stream.avail_in == 0)
            ThrowEntryError(name, "cannot be read: Premature end of file");
        if (inflated == bytes.size()) {
            if (bytes.size() >= maxBytes)
                ThrowEntryError(name, "is larger than " + std::to_string(maxBytes) + " bytes");
            bytes.resize(static_cast<size_t>(std::min<uint64_t>(maxBytes + 1, uint64_t{bytes.size()} * 2)));
        }
    }
    if (inflated > maxBytes) ThrowEntryError(name, "is larger than " + std::to_string(maxBytes) + " bytes");
    bytes.resize(inflated);
    if (inflated != size || crc32_gzip_refl(0, bytes.data(), bytes.size()) != crc)
        ThrowEntryError(name, "cannot be read: CRC error");
    return bytes;
}

}  // namespace

KraArchiveReader::KraArchiveReader(std::span<const uint8_t> bytes) : archiveBytes_(bytes.size()) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) throw ZamoException("Not a KRA archive: " + ZipErrorText(&error));
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
        zip_source_free(source);
        throw ZamoException("Not a KRA archive: " + ZipErrorText(&error));
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        names_.emplace_back(name ? name : "");
    }
}

KraArchiveReader::~KraArchiveReader() {
    if (archive_) zip_discard(archive_);
}

bool KraArchiveReader::Contains(std::string_view name) const {
    for (const std::string& entry : names_)
        if (entry == name) return true;
    return false;
}

std::optional<std::string> KraArchiveReader::FirstEndingWith(std::string_view suffix, std::string_view within) const {
    for (const std::string& entry : names_)
        if (entry.ends_with(suffix) && (within.empty() || entry.find(within) != std::string::npos)) return entry;
    return std::nullopt;
}

std::vector<uint8_t> KraArchiveReader::Read(std::string_view name, uint64_t maxBytes) const {
    zip_int64_t index = -1;
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) {
            index = static_cast<zip_int64_t>(i);
            break;
        }
    if (index < 0) return {};
    zip_stat_t stat;
    zip_stat_init(&stat);
    {
        const std::lock_guard lock(zipLock_);
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0) zip_stat_init(&stat);
    }
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxBytes)
        ThrowEntryError(name, "is larger than " + std::to_string(maxBytes) + " bytes");
    constexpr zip_uint64_t Known =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    if ((stat.valid & Known) == Known && stat.comp_method == ZIP_CM_DEFLATE && stat.encryption_method == ZIP_EM_NONE &&
        stat.comp_size <= archiveBytes_)
        return Inflate(name, Stored(name, static_cast<zip_uint64_t>(index), stat), stat.size, stat.crc, maxBytes);
    return ReadThroughLibzip(name, static_cast<zip_uint64_t>(index), maxBytes);
}

// Any other entry is read through libzip as a whole, one reader at a time.
std::vector<uint8_t> KraArchiveReader::ReadThroughLibzip(std::string_view name, uint64_t index,
                                                         uint64_t maxBytes) const {
    const std::lock_guard lock(zipLock_);
    zip_file_t* file = zip_fopen_index(archive_, index, 0);
    if (!file) ThrowEntryError(name, std::string("cannot be read: ") + zip_strerror(archive_));
    // The declared size is only a hint: the data is inflated in chunks and
    // counted as it comes.
    constexpr size_t Chunk = 1 << 16;
    std::vector<uint8_t> bytes;
    for (;;) {
        const size_t at = bytes.size();
        bytes.resize(at + Chunk);
        const zip_int64_t got = zip_fread(file, bytes.data() + at, Chunk);
        if (got < 0) {
            const std::string why = zip_file_strerror(file);
            zip_fclose(file);
            ThrowEntryError(name, "cannot be read: " + why);
        }
        bytes.resize(at + static_cast<size_t>(got));
        if (bytes.size() > maxBytes) {
            zip_fclose(file);
            ThrowEntryError(name, "is larger than " + std::to_string(maxBytes) + " bytes");
        }
        if (got == 0) break;
    }
    zip_fclose(file);
    return bytes;
}

// The deflated bytes of an entry as the archive stores them.
std::vector<uint8_t> KraArchiveReader::Stored(std::string_view name, uint64_t index,
                                              const struct zip_stat& stat) const {
    std::vector<uint8_t> stored(static_cast<size_t>(stat.comp_size));
    const std::lock_guard lock(zipLock_);
    zip_file_t* file = zip_fopen_index(archive_, index, ZIP_FL_COMPRESSED);
    if (!file) ThrowEntryError(name, std::string("cannot be read: ") + zip_strerror(archive_));
    const zip_int64_t got = stored.empty() ? 0 : zip_fread(file, stored.data(), stored.size());
    const std::string why = got < 0 ? zip_file_strerror(file) : "";
    zip_fclose(file);
    if (got < 0) ThrowEntryError(name, "cannot be read: " + why);
    if (static_cast<uint64_t>(got) != stored.size()) ThrowEntryError(name, "cannot be read: Premature end of file");
    return stored;
}

struct KraArchiveWriter::State {
    struct Entry {
        std::string Name;
        std::vector<uint8_t> Bytes;
        bool Deflate = false;
        bool Directory = false;
    };
    std::vector<Entry> Entries;
    uint64_t Large = 0xFFFFFFFFu;
};

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

// What the central directory needs of an entry once its data is written.
struct Stored {
    uint32_t Crc = 0;
    uint64_t Size = 0;
    uint64_t Compressed = 0;
    uint16_t Method = 0;
    uint64_t Offset = 0;
};

// The MS-DOS time and date of now, as the headers keep them.
std::pair<uint16_t, uint16_t> DosNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    return {static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2),
            static_cast<uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday)};
}

}  // namespace

KraArchiveWriter::KraArchiveWriter(uint64_t large) : state_(std::make_unique<State>()) {
    state_->Large = std::min<uint64_t>(large, 0xFFFFFFFFu);
}

KraArchiveWriter::~KraArchiveWriter() = default;

void KraArchiveWriter::Add(std::string_view name, std::vector<uint8_t> bytes, bool deflate) {
    State::Entry entry{std::string(name), std::move(bytes), deflate, false};
    // A name added again replaces the entry where it stands.
    for (State::Entry& e : state_->Entries) {
        if (e.Name == entry.Name) {
            e = std::move(entry);
            return;
        }
    }
    state_->Entries.push_back(std::move(entry));
}

void KraArchiveWriter::Add(std::string_view name, std::string_view text, bool deflate) {
    Add(name, std::vector<uint8_t>(text.begin(), text.end()), deflate);
}

void KraArchiveWriter::AddDirectory(std::string_view name) {
    std::string directory(name);
    if (directory.empty()) throw IoError("Cannot add an unnamed folder to the KRA archive");
    if (directory.back() != '/') directory += '/';
    state_->Entries.push_back({std::move(directory), {}, false, true});
}

// The entries in the order they were added, each with a local header before
// its data, then the central directory and its end record, with zip64
// records where a size or offset passes 32 bits.
std::vector<uint8_t> KraArchiveWriter::Finish() {
    const std::vector<State::Entry>& entries = state_->Entries;
    // The earlier entry of the same bytes that a deflated entry takes its
    // data from, and whether a later one takes an entry's.
    std::vector<size_t> sameAs(entries.size(), SIZE_MAX);
    std::vector<bool> taken(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        for (size_t j = 0; j < i && entries[i].Deflate; ++j) {
            if (entries[j].Deflate && sameAs[j] == SIZE_MAX && entries[j].Bytes == entries[i].Bytes) {
                sameAs[i] = j;
                taken[j] = true;
                break;
            }
        }
    }
    std::vector<Stored> stored(entries.size());
    std::vector<std::vector<uint8_t>> deflated(entries.size());
    uint64_t total = 0;
    for (const State::Entry& entry : entries) total += entry.Bytes.size();

    // What a 32-bit field of the headers holds: the value, or the mark that
    // the zip64 extra field holds it.
    const uint64_t large32 = state_->Large;
    const auto field32 = [&](uint64_t v) { return v >= large32 ? 0xFFFFFFFFu : static_cast<uint32_t>(v); };
    const std::pair<uint16_t, uint16_t> now = DosNow();
    const uint16_t time = now.first, date = now.second;
    std::vector<uint8_t> file;
    // No more than the entries' own bytes, of which only what is written
    // is ever touched.
    file.reserve(total + entries.size() * 160 + 100);
    // The fields both headers of an entry begin with after their signature
    // (the central one after its maker): the version needed, the flags (bit
    // 11: names in UTF-8), the method, the time and date and the checksum.
    const auto common = [&](const Stored& s, bool large) {
        Put16(file, large ? 45 : 20);
        Put16(file, 0x0800);
        Put16(file, s.Method);
        Put16(file, time);
        Put16(file, date);
        Put32(file, s.Crc);
    };
    // Each entry is deflated (in blocks on the thread pool) just before it is
    // written, and its deflated bytes let go of after it unless a later entry
    // of the same bytes takes them.
    for (size_t i = 0; i < entries.size(); ++i) {
        const State::Entry& entry = entries[i];
        Stored& s = stored[i];
        const std::vector<uint8_t>* data = &entry.Bytes;
        s.Size = entry.Bytes.size();
        if (sameAs[i] != SIZE_MAX) {
            const Stored& same = stored[sameAs[i]];
            s.Crc = same.Crc;
            s.Method = same.Method;
            data = &deflated[sameAs[i]];
        } else if (entry.Deflate) {
            DeflateBlocks::Stream stream = DeflateBlocks::Contiguous(entry.Bytes, DeflateBlocks::Check::Crc);
            deflated[i] = std::move(stream.Bytes);
            s.Crc = stream.Crc;
            s.Method = 8;
            data = &deflated[i];
        } else {
            s.Crc = static_cast<uint32_t>(crc32_z(0, entry.Bytes.data(), entry.Bytes.size()));
        }
        s.Compressed = data->size();
        s.Offset = file.size();
        const uint64_t compressed = s.Compressed;
        const bool large = s.Size >= large32 || compressed >= large32;
        Put32(file, 0x04034b50);
        common(s, large);
        Put32(file, large ? 0xFFFFFFFFu : static_cast<uint32_t>(compressed));
        Put32(file, large ? 0xFFFFFFFFu : static_cast<uint32_t>(s.Size));
        Put16(file, static_cast<uint32_t>(entry.Name.size()));
        Put16(file, large ? 20 : 0);
        file.insert(file.end(), entry.Name.begin(), entry.Name.end());
        if (large) {
            Put16(file, 0x0001);
            Put16(file, 16);
            Put64(file, s.Size);
            Put64(file, compressed);
        }
        file.insert(file.end(), data->begin(), data->end());
        if (!taken[i]) deflated[i] = {};
    }

    const uint64_t directoryAt = file.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Stored& s = stored[i];
        const uint64_t compressed = s.Compressed;
        std::vector<uint8_t> extra;
        if (s.Size >= large32) Put64(extra, s.Size);
        if (compressed >= large32) Put64(extra, compressed);
        if (s.Offset >= large32) Put64(extra, s.Offset);
        const bool large = !extra.empty();
        Put32(file, 0x02014b50);
        // Made on Unix by an implementation of zip 4.5.
        Put16(file, 3 << 8 | 45);
        common(s, large);
        Put32(file, field32(compressed));
        Put32(file, field32(s.Size));
        Put16(file, static_cast<uint32_t>(entries[i].Name.size()));
        Put16(file, large ? static_cast<uint32_t>(extra.size() + 4) : 0);
        Put16(file, 0);  // comment
        Put16(file, 0);  // disk
        Put16(file, 0);  // internal attributes
        // Unix permissions in the high half; MS-DOS's folder bit for folders.
        Put32(file, entries[i].Directory ? (040755u << 16 | 0x10) : 0100644u << 16);
        Put32(file, field32(s.Offset));
        file.insert(file.end(), entries[i].Name.begin(), entries[i].Name.end());
        if (large) {
            Put16(file, 0x0001);
            Put16(file, static_cast<uint32_t>(extra.size()));
            file.insert(file.end(), extra.begin(), extra.end());
        }
    }
    const uint64_t directorySize = file.size() - directoryAt;
    const uint64_t count = entries.size();
    if (count >= 0xFFFF || directoryAt >= large32 || directorySize >= large32) {
        const uint64_t recordAt = file.size();
        Put32(file, 0x06064b50);
        Put64(file, 44);
        Put16(file, 3 << 8 | 45);
        Put16(file, 45);
        Put32(file, 0);
        Put32(file, 0);
        Put64(file, count);
        Put64(file, count);
        Put64(file, directorySize);
        Put64(file, directoryAt);
        Put32(file, 0x07064b50);
        Put32(file, 0);
        Put64(file, recordAt);
        Put32(file, 1);
    }
    Put32(file, 0x06054b50);
    Put16(file, 0);
    Put16(file, 0);
    Put16(file, static_cast<uint32_t>(std::min<uint64_t>(count, 0xFFFF)));
    Put16(file, static_cast<uint32_t>(std::min<uint64_t>(count, 0xFFFF)));
    Put32(file, field32(directorySize));
    Put32(file, field32(directoryAt));
    Put16(file, 0);
    return file;
}

}  // namespace zamo::kra
