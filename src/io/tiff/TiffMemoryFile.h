#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tiffio.h>

namespace zamo {

// A libtiff handle over bytes in memory, with libtiff's messages kept per
// handle (its global handlers are shared by every thread). Opening failures
// and Fail() raise a ZamoException of the form "<context>: <libtiff's first
// error>".
class TiffMemoryFile {
public:
    // Reads the bytes, which must outlive the handle; libtiff maps them
    // instead of copying strips.
    TiffMemoryFile(std::span<const uint8_t> bytes, std::string_view context);
    // Writes a new little-endian classic TIFF into a growing buffer.
    explicit TiffMemoryFile(std::string_view context);
    ~TiffMemoryFile();

    TiffMemoryFile(const TiffMemoryFile&) = delete;
    TiffMemoryFile& operator=(const TiffMemoryFile&) = delete;

    TIFF* Tiff() const { return tiff_; }

    // Closes a written file and returns its bytes.
    std::vector<uint8_t> Finish();

    [[noreturn]] void Fail() const;
    [[noreturn]] void Fail(std::string_view fallback) const;

    // The first error libtiff reported on this handle (empty for none).
    const std::string& FirstError() const { return error_; }
    void ForgetErrors() { error_.clear(); }
    // Takes an error another handle over the same bytes reported, as though
    // this one had: it becomes the first unless one came before.
    void NoteError(std::string_view error) {
        if (error_.empty()) error_ = error;
    }

private:
    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size);
    static tmsize_t Write(thandle_t handle, void* buffer, tmsize_t size);
    static toff_t Seek(thandle_t handle, toff_t offset, int whence);
    static int Close(thandle_t handle);
    static toff_t Size(thandle_t handle);
    static int Map(thandle_t handle, void** base, toff_t* size);
    static void Unmap(thandle_t handle, void* base, toff_t size);
    static int OnError(TIFF* tiff, void* self, const char* module, const char* format, va_list args);
    static int OnWarning(TIFF* tiff, void* self, const char* module, const char* format, va_list args);

    void Open(const char* mode);
    uint64_t Length() const { return writing_ ? written_.size() : read_.size(); }

    std::span<const uint8_t> read_;
    std::vector<uint8_t> written_;
    bool writing_ = false;
    uint64_t position_ = 0;
    std::string context_;
    std::string error_;
    TIFF* tiff_ = nullptr;
};

}  // namespace zamo
