#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace zamo {

// The bytes of a GIF in memory, read by giflib through Open: each read hands
// over what is left up to the length asked, and a read that finds too few
// marks the input as run out.
class GifMemoryInput {
public:
    explicit GifMemoryInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // giflib's handle over these bytes (null, with its error, when the
    // header is refused); the input must outlive it.
    GifFileType* Open(int& error) { return DGifOpen(this, Read, &error); }

    std::span<const uint8_t> Bytes() const { return bytes_; }
    bool RanOut() const { return ranOut_; }

private:
    static int Read(GifFileType* gif, GifByteType* buffer, int length) {
        auto* self = static_cast<GifMemoryInput*>(gif->UserData);
        const size_t left = self->bytes_.size() - self->position_;
        const size_t n = std::min(left, static_cast<size_t>(std::max(length, 0)));
        std::memcpy(buffer, self->bytes_.data() + self->position_, n);
        self->position_ += n;
        if (n < static_cast<size_t>(length)) self->ranOut_ = true;
        return static_cast<int>(n);
    }

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool ranOut_ = false;
};

}  // namespace zamo
