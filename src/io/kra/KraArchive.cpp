#include "io/kra/KraArchive.h"

#include <zip.h>

#include <deque>

#include "core/Errors.h"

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

}  // namespace

KraArchiveReader::KraArchiveReader(std::span<const uint8_t> bytes) {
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
    std::vector<uint8_t> bytes;
    zip_int64_t index = -1;
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) {
            index = static_cast<zip_int64_t>(i);
            break;
        }
    if (index < 0) return bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
        stat.size > maxBytes)
        ThrowEntryError(name, "is larger than " + std::to_string(maxBytes) + " bytes");
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) ThrowEntryError(name, std::string("cannot be read: ") + zip_strerror(archive_));
    // The declared size is only a hint: the data is inflated in chunks and
    // counted as it comes.
    constexpr size_t Chunk = 1 << 16;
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

struct KraArchiveWriter::State {
    zip_source_t* Source = nullptr;
    zip_t* Archive = nullptr;
    // libzip reads the entry buffers only when the archive is closed.
    std::deque<std::vector<uint8_t>> Buffers;
};

KraArchiveWriter::KraArchiveWriter() : state_(std::make_unique<State>()) {
    zip_error_t error;
    zip_error_init(&error);
    state_->Source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!state_->Source) throw IoError("Cannot create the KRA archive: " + ZipErrorText(&error));
    zip_source_keep(state_->Source);
    state_->Archive = zip_open_from_source(state_->Source, ZIP_TRUNCATE, &error);
    if (!state_->Archive) {
        zip_source_free(state_->Source);
        throw IoError("Cannot create the KRA archive: " + ZipErrorText(&error));
    }
    zip_error_fini(&error);
}

KraArchiveWriter::~KraArchiveWriter() {
    if (state_->Archive) zip_discard(state_->Archive);
    if (state_->Source) zip_source_free(state_->Source);
}

void KraArchiveWriter::Add(std::string_view name, std::vector<uint8_t> bytes, bool deflate) {
    std::vector<uint8_t>& held = state_->Buffers.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(state_->Archive, held.data(), held.size(), 0);
    if (!source) throw IoError("Cannot add " + std::string(name) + " to the KRA archive");
    const zip_int64_t index =
        zip_file_add(state_->Archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        throw IoError("Cannot add " + std::string(name) + " to the KRA archive");
    }
    zip_set_file_compression(state_->Archive, static_cast<zip_uint64_t>(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                             deflate ? 6 : 0);
}

void KraArchiveWriter::Add(std::string_view name, std::string_view text, bool deflate) {
    Add(name, std::vector<uint8_t>(text.begin(), text.end()), deflate);
}

void KraArchiveWriter::AddDirectory(std::string_view name) {
    if (zip_dir_add(state_->Archive, std::string(name).c_str(), ZIP_FL_ENC_UTF_8) < 0)
        throw IoError("Cannot add " + std::string(name) + " to the KRA archive");
}

std::vector<uint8_t> KraArchiveWriter::Finish() {
    if (zip_close(state_->Archive) != 0)
        throw IoError(std::string("Cannot write the KRA archive: ") + zip_strerror(state_->Archive));
    state_->Archive = nullptr;
    zip_source_t* source = state_->Source;
    std::vector<uint8_t> bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || zip_source_open(source) != 0)
        throw IoError("Cannot read back the KRA archive");
    bytes.resize(static_cast<size_t>(stat.size));
    const zip_int64_t got = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (got < 0 || static_cast<uint64_t>(got) != bytes.size()) throw IoError("Cannot read back the KRA archive");
    return bytes;
}

}  // namespace zamo::kra
