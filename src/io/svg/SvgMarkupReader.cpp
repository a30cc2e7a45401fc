/*
 * Loads SVG markup from a file or from memory as UTF-8 and writes it back, with a name ending in
 * ".svgz" selecting gzip in both directions. Both readers feed Inflate through a callback, and
 * MaxBytes bounds the expanded text as well as plain input. Plain files are decoded by their
 * byte-order mark, while plain bytes in memory lose only a UTF-8 mark. The content itself is not
 * examined to detect compression.
 */
#include "io/svg/SvgMarkupReader.h"

#include <zlib.h>

#include <fstream>
#include <functional>
#include <vector>

#include "core/Errors.h"
#include "core/Unicode.h"

namespace zamo::SvgMarkupReader {

namespace {

constexpr size_t kChunk = 65536;
const std::string kLimitText = std::to_string(MaxBytes);

[[noreturn]] void ExpandsBeyondLimit() { throw FormatError("SVGZ expands beyond the " + kLimitText + "-byte limit"); }

// Valid text is copied as it stands; other input is decoded and encoded again character by
// character. The loop ends only because DecodeUtf8 moves pos forward, so it must do so on
// malformed bytes too.
std::string SanitizeUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) AppendUtf8(out, DecodeUtf8(bytes, pos));
    return out;
}

std::string FromUtf16(std::string_view b, bool bigEndian) {
    std::u16string units;
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        // Picks the high byte by position: 3C 00 in little-endian order gives hi 00 and lo 3C,
        // which is "<".
        const auto hi = static_cast<uint8_t>(b[bigEndian ? i : i + 1]),
                   lo = static_cast<uint8_t>(b[bigEndian ? i + 1 : i]);
        units.push_back(static_cast<char16_t>(hi << 8 | lo));
    }
    // A lone last byte can't form a unit, so it shows up as a replacement character instead of
    // vanishing.
    if (b.size() % 2) units.push_back(u'\uFFFD');
    // The qualifier is needed: the function of the same name in this file hides the outer one.
    return zamo::FromUtf16(units);
}

std::string FromUtf32(std::string_view b, bool bigEndian) {
    std::string out;
    for (size_t i = 0; i + 3 < b.size(); i += 4) {
        uint32_t cp = 0;
        for (int k = 0; k < 4; ++k) {
            // Bytes are taken from the most significant down, so little-endian input is read from
            // offset 3 back to 0.
            const auto byte = static_cast<uint8_t>(b[i + static_cast<size_t>(bigEndian ? k : 3 - k)]);
            cp = cp << 8 | byte;
        }
        // Surrogates and values above 0x10FFFF have no valid UTF-8 form and are replaced.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        AppendUtf8(out, static_cast<char32_t>(cp));
    }
    if (b.size() % 4) AppendUtf8(out, 0xFFFD);
    return out;
}

// Text decoded the way plain files are: a byte-order mark picks the
// encoding and is removed; UTF-8 otherwise.
std::string DecodeWithMark(std::string_view b) {
    auto starts = [&](std::initializer_list<uint8_t> mark) {
        if (b.size() < mark.size()) return false;
        size_t i = 0;
        for (uint8_t m : mark)
            if (static_cast<uint8_t>(b[i++]) != m) return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF})) return SanitizeUtf8(b.substr(3));
    // Must be tested before the UTF-16 mark FF FE, which is the start of this one; otherwise
    // UTF-32 text would be read as UTF-16.
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(b.substr(4), false);
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(b.substr(4), true);
    if (starts({0xFF, 0xFE})) return FromUtf16(b.substr(2), false);
    if (starts({0xFE, 0xFF})) return FromUtf16(b.substr(2), true);
    return SanitizeUtf8(b);
}

// Inflates gzip data (concatenated members included) from `source`, which
// fills a buffer and returns the byte count (0 at the end), stopping as soon
// as the output passes the limit.
std::string Inflate(const std::function<size_t(uint8_t*, size_t)>& source, std::stop_token stop) {
    z_stream z{};
    // 31 is the largest window, 15, plus 16, which makes zlib expect a gzip wrapper.
    if (inflateInit2(&z, 31) != Z_OK) throw FormatError("The SVGZ decompressor could not be started.");
    // Frees the zlib state on every way out, including exceptions from the source, the limit and
    // cancellation.
    struct Guard {
        z_stream* z;
        ~Guard() { inflateEnd(z); }
    } guard{&z};
    std::vector<uint8_t> in(kChunk), chunk(kChunk);
    std::string out;
    int64_t total = 0;
    // ended means the current member is complete; inputDone means the source has returned 0.
    bool ended = false, inputDone = false;
    while (true) {
        if (stop.stop_requested()) throw OperationCanceledError();
        // Refilled only when zlib has used up the buffer, since next_in points into it.
        if (z.avail_in == 0 && !inputDone) {
            const size_t n = source(in.data(), in.size());
            if (n == 0) inputDone = true;
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
        }
        if (z.avail_in == 0 && inputDone) break;
        if (ended) {
            // Another member follows only when its magic does; anything else
            // after a complete stream is ignored.
            if (z.next_in[0] != 0x1F) break;
            // Resets the decoder but keeps the input position, so the next member continues from
            // the bytes already loaded. The total is not reset, so the limit covers all members
            // together.
            inflateReset(&z);
            ended = false;
        }
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means that no progress was possible with the buffers given, so it isn't
        // treated as corrupt data.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw FormatError(std::string("The SVGZ data is not valid gzip data") +
                              (z.msg ? std::string(": ") + z.msg : ""));
        const size_t produced = chunk.size() - z.avail_out;
        if (produced > 0) {
            total += static_cast<int64_t>(produced);
            // Checked before appending, so out never grows past MaxBytes; output of exactly that
            // size is accepted.
            if (total > MaxBytes) ExpandsBeyondLimit();
            out.append(reinterpret_cast<const char*>(chunk.data()), produced);
        }
        if (rc == Z_STREAM_END)
            ended = true;
        else if (rc == Z_BUF_ERROR && inputDone && z.avail_in == 0)
            break;
    }
    // Reached with ended false when the input is empty or stops inside a member, so a truncated
    // file fails instead of returning partial markup.
    if (!ended) throw FormatError("The SVGZ data ends before its gzip stream is complete");
    return out;
}

std::vector<uint8_t> Deflate(std::string_view markup) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw FormatError("The SVGZ compressor could not be started.");
    // deflateBound gives the largest possible result, which lets one deflate call with Z_FINISH do
    // the whole job.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(markup.size())) + 32);
    // zlib declares its input pointer non-const but doesn't write through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(markup.data()));
    z.avail_in = static_cast<uInt>(markup.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Released before the result is checked, so the failure path doesn't leak the state.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw FormatError("The SVGZ data could not be compressed.");
    return out;
}

}  // namespace

// Accepts a bare extension as well as a full name, in any case: ".svgz" and "logo.SVGZ" both
// match.
bool IsCompressedName(std::string_view name) { return EndsWithIgnoreCase(name, ".svgz"); }

std::string Read(const std::filesystem::path& path, std::stop_token stop) {
    if (stop.stop_requested()) throw OperationCanceledError();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // The path is examined only after opening has failed, to tell a missing file from an
        // unreadable one.
        if (!std::filesystem::exists(path)) throw FileNotFoundError("Could not find file '" + path.string() + "'.");
        throw IoError("Could not read file '" + path.string() + "'.");
    }
    if (IsCompressedName(path.filename().string())) {
        return SanitizeUtf8(Inflate(
            [&](uint8_t* buf, size_t size) {
                file.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(size));
                // A short read at the end of the file sets the fail and end flags but not bad. Its
                // bytes are still returned, and the next call yields 0, which Inflate takes as the
                // end.
                if (file.bad()) throw IoError("Could not read file '" + path.string() + "'.");
                return static_cast<size_t>(file.gcount());
            },
            stop));
    }
    // At most one byte past the limit is read, so a file that grows after
    // its size was taken cannot slip past the bound.
    std::string bytes;
    char buf[kChunk];
    while (file) {
        if (stop.stop_requested()) throw OperationCanceledError();
        file.read(buf, sizeof buf);
        bytes.append(buf, static_cast<size_t>(file.gcount()));
        if (static_cast<int64_t>(bytes.size()) > MaxBytes) {
            // The size is wanted only for the message. The error_code overload doesn't throw if
            // the lookup fails, and the count read so far is used instead.
            std::error_code ec;
            const auto size = std::filesystem::file_size(path, ec);
            const int64_t length = ec ? static_cast<int64_t>(bytes.size()) : static_cast<int64_t>(size);
            throw FormatError("SVG file is " + std::to_string(length) + " bytes, above the " + kLimitText +
                              "-byte limit");
        }
    }
    // The loop stops on an I/O error just as it does at the end of the file, so the two are told
    // apart here.
    if (file.bad()) throw IoError("Could not read file '" + path.string() + "'.");
    return DecodeWithMark(bytes);
}

std::string ReadFromBytes(std::span<const uint8_t> bytes, std::optional<std::string_view> name) {
    // Without a name the bytes count as plain SVG. The compressed path gets an empty stop token,
    // so it can't be cancelled.
    if (name && IsCompressedName(*name)) {
        size_t offset = 0;
        return SanitizeUtf8(Inflate(
            [&](uint8_t* buf, size_t size) {
                // Once offset reaches the end, n is 0, which signals the end of the input to
                // Inflate.
                const size_t n = std::min(size, bytes.size() - offset);
                std::copy_n(bytes.data() + offset, n, buf);
                offset += n;
                return n;
            },
            {}));
    }
    // Tested before the text is copied, so an oversized payload costs no further memory.
    if (static_cast<int64_t>(bytes.size()) > MaxBytes)
        throw FormatError("SVG payload is " + std::to_string(bytes.size()) + " bytes, above the " + kLimitText +
                          "-byte limit");
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.size() >= 3 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return SanitizeUtf8(text);
}

void WriteToStream(std::string_view markup, OutputSink& target, std::string_view fileNameOrExtension) {
    if (IsCompressedName(fileNameOrExtension)) {
        target.Write(Deflate(markup));
    } else {
        target.Write(markup);
    }
}

void Write(std::string_view markup, const std::filesystem::path& path) {
    // The name comes from the destination path, so its extension decides the compression whatever
    // the sink writes to.
    AtomicWriteFile(path, [&](OutputSink& sink) { WriteToStream(markup, sink, path.filename().string()); });
}

}  // namespace zamo::SvgMarkupReader
