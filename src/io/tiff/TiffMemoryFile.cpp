#include "io/tiff/TiffMemoryFile.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "core/Errors.h"

namespace zamo {
namespace {

TiffMemoryFile& Self(thandle_t handle) { return *static_cast<TiffMemoryFile*>(handle); }

// A floor for small files, and the largest expansion of any compression
// libtiff reads here (LZW's 12-bit codes stand for up to 4,096 bytes).
constexpr uint64_t AllocationFloor = uint64_t{16} << 20;
constexpr uint64_t MaxExpansion = 4096;

tmsize_t MaxSingleAllocation(uint64_t fileBytes) {
    constexpr auto limit = static_cast<uint64_t>(std::numeric_limits<tmsize_t>::max());
    const uint64_t justified =
        fileBytes > (limit - AllocationFloor) / MaxExpansion ? limit : AllocationFloor + fileBytes * MaxExpansion;
    return static_cast<tmsize_t>(justified);
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

TiffMemoryFile::TiffMemoryFile(std::span<const uint8_t> bytes, std::string_view context)
    : read_(bytes), context_(context) {
    // "r" leaves memory mapping on, so strips are decoded straight from the bytes.
    Open("r");
}

TiffMemoryFile::TiffMemoryFile(std::string_view context) : writing_(true), context_(context) {
    // Little-endian, classic TIFF, no memory mapping of the growing buffer.
    Open("wlm");
}

TiffMemoryFile::~TiffMemoryFile() {
    if (tiff_) TIFFClose(tiff_);
}

void TiffMemoryFile::Open(const char* mode) {
    const std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &TiffMemoryFile::OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &TiffMemoryFile::OnWarning, this);
    // No single buffer libtiff sizes from the file's fields may exceed what
    // the file's bytes can decode to.
    if (!writing_) TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MaxSingleAllocation(read_.size()));
    tiff_ = TIFFClientOpenExt("image", mode, this, &TiffMemoryFile::Read, &TiffMemoryFile::Write, &TiffMemoryFile::Seek,
                              &TiffMemoryFile::Close, &TiffMemoryFile::Size, &TiffMemoryFile::Map,
                              &TiffMemoryFile::Unmap, options.get());
    if (!tiff_) Fail("the data is not a TIFF file");
}

std::vector<uint8_t> TiffMemoryFile::Finish() {
    TIFF* tiff = tiff_;
    tiff_ = nullptr;
    // Closing flushes what is still buffered; errors are reported through OnError.
    error_.clear();
    TIFFClose(tiff);
    if (!error_.empty()) Fail();
    return std::move(written_);
}

void TiffMemoryFile::Fail() const { Fail("libtiff reported no details"); }

void TiffMemoryFile::Fail(std::string_view fallback) const {
    throw ZamoException(context_ + ": " + (error_.empty() ? std::string(fallback) : error_));
}

tmsize_t TiffMemoryFile::Read(thandle_t handle, void* buffer, tmsize_t size) {
    TiffMemoryFile& self = Self(handle);
    if (self.writing_ || size < 0 || self.position_ >= self.read_.size()) return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(size), self.read_.size() - self.position_);
    std::memcpy(buffer, self.read_.data() + self.position_, count);
    self.position_ += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t TiffMemoryFile::Write(thandle_t handle, void* buffer, tmsize_t size) {
    TiffMemoryFile& self = Self(handle);
    if (!self.writing_ || size < 0) return -1;
    const uint64_t end = self.position_ + static_cast<uint64_t>(size);
    if (end > self.written_.size()) self.written_.resize(end);
    std::memcpy(self.written_.data() + self.position_, buffer, static_cast<size_t>(size));
    self.position_ = end;
    return size;
}

toff_t TiffMemoryFile::Seek(thandle_t handle, toff_t offset, int whence) {
    TiffMemoryFile& self = Self(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = self.position_;
    if (whence == SEEK_END) base = self.Length();
    // Offsets are unsigned; SEEK_CUR and SEEK_END may carry a negative one.
    const uint64_t target = base + offset;
    if (target > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<toff_t>(-1);
    self.position_ = target;
    return target;
}

int TiffMemoryFile::Close(thandle_t) { return 0; }

toff_t TiffMemoryFile::Size(thandle_t handle) { return Self(handle).Length(); }

int TiffMemoryFile::Map(thandle_t handle, void** base, toff_t* size) {
    TiffMemoryFile& self = Self(handle);
    if (self.writing_) return 0;
    // libtiff only reads a mapping of a file it opened for reading.
    *base = const_cast<uint8_t*>(self.read_.data());
    *size = self.read_.size();
    return 1;
}

void TiffMemoryFile::Unmap(thandle_t, void*, toff_t) {}

int TiffMemoryFile::OnError(TIFF*, void* self, const char* module, const char* format, va_list args) {
    TiffMemoryFile& file = *static_cast<TiffMemoryFile*>(self);
    // The first error is the cause; later ones follow from it.
    if (!file.error_.empty()) return 1;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    file.error_ = (module && *module) ? std::string(module) + ": " + text : std::string(text);
    return 1;
}

int TiffMemoryFile::OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace zamo
