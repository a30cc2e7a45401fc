#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_stat;

namespace zamo::kra {

// A zip archive read from bytes held by the caller. Entry names are only
// ever compared with names the reader looks for, never used as paths.
class KraArchiveReader {
public:
    // A corrupt archive fails with a ZamoException.
    explicit KraArchiveReader(std::span<const uint8_t> bytes);
    ~KraArchiveReader();
    KraArchiveReader(const KraArchiveReader&) = delete;
    KraArchiveReader& operator=(const KraArchiveReader&) = delete;

    // All entry names in archive order.
    const std::vector<std::string>& Names() const { return names_; }
    bool Contains(std::string_view name) const;
    // The first name that ends with suffix (and contains `within` when given).
    std::optional<std::string> FirstEndingWith(std::string_view suffix, std::string_view within = {}) const;

    // The whole entry, inflated in chunks that stop at maxBytes: an entry that
    // inflates past it fails with a ZamoException before more is allocated,
    // whatever size its header declares. A missing entry gives empty bytes;
    // a damaged one (a bad checksum, truncated data) fails. Several threads
    // may read at once: a deflated entry's stored bytes are taken out of the
    // archive one reader at a time and inflated apart.
    std::vector<uint8_t> Read(std::string_view name, uint64_t maxBytes) const;

private:
    std::vector<uint8_t> Stored(std::string_view name, uint64_t index, const struct zip_stat& stat) const;
    std::vector<uint8_t> ReadThroughLibzip(std::string_view name, uint64_t index, uint64_t maxBytes) const;

    zip* archive_ = nullptr;
    // libzip's archive and its source keep a read position of their own.
    mutable std::mutex zipLock_;
    uint64_t archiveBytes_ = 0;
    std::vector<std::string> names_;
};

// Builds a zip archive in memory, entries in the order they are added.
class KraArchiveWriter {
public:
    // Sizes and offsets from large on (at most 2^32 - 1, where zip's 32-bit
    // fields end) are written to the zip64 records; tests lower it.
    explicit KraArchiveWriter(uint64_t large = 0xFFFFFFFFu);
    ~KraArchiveWriter();
    KraArchiveWriter(const KraArchiveWriter&) = delete;
    KraArchiveWriter& operator=(const KraArchiveWriter&) = delete;

    void Add(std::string_view name, std::vector<uint8_t> bytes, bool deflate = true);
    void Add(std::string_view name, std::string_view text, bool deflate = true);
    void AddDirectory(std::string_view name);
    // Closes the archive and returns its bytes.
    std::vector<uint8_t> Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zamo::kra
