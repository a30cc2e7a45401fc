/*
 * Turns an image reference into raster pixels or SVG markup, or into a sentence saying why it
 * could not. Classify sorts the trimmed reference by its form, and Fetch turns away the kinds
 * RefusalReason has a reason for before decoding or reading. The bytes then come from the
 * reference itself (DecodeDataUri) or from the installed loader, and both routes end in Decode,
 * which inflates gzip, recognises markup and leaves other data to the loader. The loader is the
 * only state shared between calls and is reached under a mutex.
 */
#include "svg/SvgImageSource.h"

#include <zlib.h>

#include <mutex>

#include "core/Base64.h"

namespace zamo::svg::SvgImageSource {

namespace {

std::mutex loaderLock;
// Null until SetLoader is called, and again after SetLoader(nullptr); guarded by loaderLock.
std::shared_ptr<const ISvgImageLoader> installed;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// %XX escapes decoded; a malformed escape stays as written.
std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie within the text, so "%4" at the end is copied as it stands.
        // Decoding is a single pass: "%2541" gives "%41", not "A".
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// The length of a URI scheme and its colon at the start, or 0.
size_t SchemeLength(std::string_view s) {
    if (s.empty() || !IsAlpha(s[0])) return 0;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ':') return i + 1;
        if (!(IsAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return 0;
    }
    return 0;
}

// The path part of a relative reference: without its query and fragment,
// escapes decoded.
std::string RelativePath(std::string_view href) {
    const size_t end = href.find_first_of("?#");
    return PercentDecode(href.substr(0, end));
}

// False when the relative path climbs above its starting folder.
bool StaysInside(std::string_view path) {
    int depth = 0;
    size_t start = 0;
    // The bound is inclusive so that the last part is examined too; after it, start is size + 1
    // and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            // Fails at the first step above the start, whatever follows: "a/../../b" goes 1, 0, -1
            // and is refused there, though "b" would bring the depth back to 0.
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

bool IsGzip(std::span<const uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b; }

// Inflates a gzip stream, stopping (and giving nothing) past MaxImageBytes.
std::optional<std::vector<uint8_t>> Gunzip(std::span<const uint8_t> bytes) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    int rc = Z_OK;
    uint8_t chunk[16384];
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        // Checked after every chunk, so the output passes the limit by at most one chunk before
        // the loop stops. It also overrides Z_STREAM_END, so a stream that finishes beyond the
        // limit still gives nothing.
        if (out.size() > MaxImageBytes) rc = Z_MEM_ERROR;
        // Input used up with room left in the chunk means the stream was cut short. With the chunk
        // full, inflate may still hold output, so the loop goes round again.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

bool LooksLikeMarkup(std::span<const uint8_t> bytes) {
    size_t i = 0;
    // Skips a UTF-8 byte order mark, which would otherwise hide the opening '<'.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    while (i < bytes.size() && IsSpace(static_cast<char>(bytes[i]))) ++i;
    return i < bytes.size() && bytes[i] == '<';
}

// Takes the media type in lower case, or empty when unknown. Inflation comes first, so that the
// markup test sees the document rather than its gzip header.
FetchResult Decode(std::vector<uint8_t> bytes, std::string_view mediaType) {
    if (IsGzip(bytes)) {
        auto inflated = Gunzip(bytes);
        if (!inflated) return {std::nullopt, "its compressed data does not inflate"};
        bytes = std::move(*inflated);
    }
    // A declared SVG type is enough without looking at the content; other types, even a wrong one,
    // still count as markup when the text starts with '<'. This path needs no loader.
    if (mediaType == "image/svg+xml" || LooksLikeMarkup(bytes))
        return {FetchedImage{nullptr, std::string(bytes.begin(), bytes.end())}, {}};
    const auto loader = Loader();
    if (!loader) return {std::nullopt, "no raster image decoder is installed"};
    auto raster = loader->DecodeRaster(bytes);
    if (!raster || raster->Width <= 0 || raster->Height <= 0) return {std::nullopt, "its data is not a readable image"};
    // Widening to 64 bits keeps the product from overflowing. The buffer must hold exactly four
    // bytes per pixel, so 10 by 10 needs 400; a buffer of another length gets the same failure
    // text.
    if (int64_t{raster->Width} * raster->Height > MaxImagePixels ||
        raster->Rgba.size() != static_cast<size_t>(int64_t{raster->Width} * raster->Height * 4))
        return {std::nullopt, "the image is too large"};
    return {FetchedImage{std::make_shared<const SvgRasterImage>(std::move(*raster)), std::nullopt}, {}};
}

}  // namespace

void SetLoader(std::shared_ptr<const ISvgImageLoader> loader) {
    const std::lock_guard guard(loaderLock);
    installed = std::move(loader);
}

// Returns a counted reference, so a caller's loader stays alive while in use even if SetLoader
// replaces it meanwhile.
std::shared_ptr<const ISvgImageLoader> Loader() {
    const std::lock_guard guard(loaderLock);
    return installed;
}

// The order of the tests matters: "data:" and drive letters would otherwise be taken for schemes
// and end up as Network, and "//host" must be tested before the single slash.
HrefKind Classify(std::string_view href) {
    const std::string_view h = Trim(href);
    if (h.empty()) return HrefKind::Empty;
    if (h.size() >= 5 && Lower(h[0]) == 'd' && Lower(h[1]) == 'a' && Lower(h[2]) == 't' && Lower(h[3]) == 'a' &&
        h[4] == ':')
        return HrefKind::Data;
    // A drive letter reads like a one-letter scheme.
    if (h.size() >= 3 && IsAlpha(h[0]) && h[1] == ':' && (h[2] == '/' || h[2] == '\\')) return HrefKind::Absolute;
    if (const size_t scheme = SchemeLength(h)) {
        std::string name;
        for (char c : h.substr(0, scheme - 1)) name.push_back(Lower(c));
        return name == "file" ? HrefKind::Absolute : HrefKind::Network;
    }
    if (h.starts_with("//") || h.starts_with("\\\\")) return HrefKind::Network;
    if (h.front() == '/' || h.front() == '\\') return HrefKind::Absolute;
    // The path is judged after its escapes are decoded, so "%2e%2e/x.png" counts as "../x.png" and
    // gives AboveFolder.
    return StaysInside(RelativePath(h)) ? HrefKind::Relative : HrefKind::AboveFolder;
}

std::optional<std::string> RefusalReason(std::string_view href) {
    switch (Classify(href)) {
        case HrefKind::Absolute: return "it is an absolute path outside the document's folder and is not read";
        case HrefKind::AboveFolder: return "it leads above the document's folder and is not read";
        case HrefKind::Network: return "it is a network address and is not fetched";
        case HrefKind::Empty:
        case HrefKind::Data:
        case HrefKind::Relative: return std::nullopt;
    }
    return std::nullopt;
}

// Input without the gzip signature, empty input included, is copied unchanged; inflated output is
// held to MaxImageBytes.
std::optional<std::vector<uint8_t>> InflateIfCompressed(std::span<const uint8_t> bytes) {
    if (!IsGzip(bytes)) return std::vector<uint8_t>(bytes.begin(), bytes.end());
    return Gunzip(bytes);
}

std::optional<DataUri> DecodeDataUri(std::string_view href) {
    const std::string_view h = Trim(href);
    if (Classify(h) != HrefKind::Data) return std::nullopt;
    const size_t comma = h.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view header = h.substr(5, comma - 5), payload = h.substr(comma + 1);
    if (payload.size() > MaxImageBytes * 2) return std::nullopt;
    DataUri uri;
    bool base64 = false;
    size_t start = 0;
    // The first part is the media type, even when empty, and "base64" counts only after it:
    // "image/PNG;base64" gives "image/png" and sets the flag. Other parameters, such as a charset,
    // are skipped.
    for (bool first = true; start <= header.size(); first = false) {
        size_t end = header.find(';', start);
        if (end == std::string_view::npos) end = header.size();
        std::string part;
        for (char c : Trim(header.substr(start, end - start))) part.push_back(Lower(c));
        if (first)
            uri.MediaType = part;
        else if (part == "base64")
            base64 = true;
        start = end + 1;
    }
    if (!base64) {
        const std::string text = PercentDecode(payload);
        uri.Bytes.assign(text.begin(), text.end());
        return uri;
    }
    // Base64 in markup is wrapped and sometimes unpadded.
    std::string text;
    text.reserve(payload.size());
    // Escapes are decoded before white space is dropped, so an escaped line break ("%0A") goes
    // too. The length is then that of the real digits, and padding to a multiple of four comes out
    // right: "QUI" becomes "QUI=".
    for (char c : PercentDecode(payload))
        if (!IsSpace(c)) text.push_back(c);
    while (text.size() % 4 != 0) text.push_back('=');
    auto bytes = Base64Decode(text);
    if (!bytes) return std::nullopt;
    uri.Bytes = std::move(*bytes);
    return uri;
}

FetchResult Fetch(std::string_view href, const std::optional<std::filesystem::path>& folder) {
    if (auto reason = RefusalReason(href)) return {std::nullopt, std::move(*reason)};
    switch (Classify(href)) {
        case HrefKind::Data: {
            auto uri = DecodeDataUri(href);
            if (!uri) return {std::nullopt, "its data: URI is malformed"};
            return Decode(std::move(uri->Bytes), uri->MediaType);
        }
        case HrefKind::Relative: {
            if (!folder) return {std::nullopt, "the document has no folder to resolve it against"};
            const auto loader = Loader();
            if (!loader) return {std::nullopt, "no image loader is installed"};
            // Built from the same trimming and decoding that Classify judged, so the path handed
            // to the loader is the one that was checked.
            const std::filesystem::path relative(RelativePath(Trim(href)));
            auto bytes = loader->ReadBeside(*folder, relative);
            if (!bytes) return {std::nullopt, "the file cannot be read"};
            const std::string ext = relative.extension().string();
            // The extension stands in for a media type. The comparison is case-sensitive, so
            // ".SVG" passes an empty type and relies on the content being recognised as markup.
            return Decode(std::move(*bytes), ext == ".svg" || ext == ".svgz" ? "image/svg+xml" : "");
        }
        // Only Empty arrives here, as the refused kinds have returned above.
        default: return {std::nullopt, "it is empty"};
    }
}

}  // namespace zamo::svg::SvgImageSource
