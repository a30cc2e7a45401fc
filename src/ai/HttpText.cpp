/*
 * Small text helpers for the HTTP code: splitting and judging addresses, percent-encoding, and
 * preparing status codes and server text for messages. ParseAbsoluteUri does the splitting that
 * IsHttpUri builds on. The functions keep no state between calls, and a malformed address gives an
 * empty result instead of an exception.
 */
#include "ai/HttpText.h"

#include <array>
#include <charconv>

#include "core/Unicode.h"

namespace zamo::HttpText {

std::optional<Uri> ParseAbsoluteUri(std::string_view text) {
    const size_t sep = text.find("://");
    if (sep == std::string_view::npos || sep == 0) return std::nullopt;
    Uri uri;
    for (char c : text.substr(0, sep)) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '-' || c == '.';
        if (!ok) return std::nullopt;
        uri.Scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    std::string_view rest = text.substr(sep + 3);
    // The authority ends at the first of these characters, so an @ or a colon in the path or query
    // cannot be taken for part of the host. A fragment stays in PathAndQuery.
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    uri.PathAndQuery = end == std::string_view::npos ? "" : std::string(rest.substr(end));
    // User info is dropped. The last @ counts, so a@b@host names host.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view portText;
    // An IPv6 address contains colons itself, so the port is looked for only after the closing
    // bracket: [::1]:8188 gives the host ::1 and port 8188.
    if (authority.starts_with('[')) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        uri.Host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            portText = after.substr(1);
        }
    } else {
        // Without a colon the position is npos, and substr then takes the whole authority as the
        // host.
        const size_t colon = authority.rfind(':');
        uri.Host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    }
    if (uri.Host.empty()) return std::nullopt;
    // Blanks, control characters and backslashes are refused, as other URL parsers may read them
    // differently and see another host.
    for (char c : uri.Host)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\\') return std::nullopt;
    // A colon with nothing after it counts as no port.
    if (!portText.empty()) {
        int port = 0;
        const auto [p, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // Checking p refuses trailing text: for 80x the number parses as 80, but p stops at the x.
        if (ec != std::errc() || p != portText.data() + portText.size() || port < 0 || port > 65535)
            return std::nullopt;
        uri.Port = port;
    }
    return uri;
}

bool IsHttpUri(std::string_view text) {
    const auto uri = ParseAbsoluteUri(text);
    return uri && (uri->Scheme == "http" || uri->Scheme == "https");
}

// The name is matched in any letter case. The digits-and-dots test keeps out names such as
// 127.example.com, which may point anywhere. Other spellings of ::1 are not recognised and count
// as remote.
bool IsLoopbackHost(std::string_view host) {
    if (EqualsIgnoreCase(host, "localhost") || host == "::1") return true;
    return host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

int DefaultPort(std::string_view scheme) { return scheme == "https" ? 443 : scheme == "http" ? 80 : -1; }

std::string_view TrimTrailingSlashes(std::string_view text) {
    while (text.ends_with('/')) text.remove_suffix(1);
    return text;
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte above 127 in a signed char would give a negative table
    // index. The two bytes of é, C3 and A9, become %C3%A9.
    for (unsigned char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string StatusName(int status) {
    struct Row {
        int Code;
        const char* Name;
    };
    // The size must equal the number of rows. A larger one would add rows with code 0 and a null
    // name, and status 0 would then build a string from null.
    static constexpr std::array<Row, 46> kNames{{
        {100, "Continue"},
        {101, "SwitchingProtocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "NonAuthoritativeInformation"},
        {204, "NoContent"},
        {205, "ResetContent"},
        {206, "PartialContent"},
        {300, "MultipleChoices"},
        {301, "MovedPermanently"},
        {302, "Found"},
        {303, "SeeOther"},
        {304, "NotModified"},
        {307, "TemporaryRedirect"},
        {308, "PermanentRedirect"},
        {400, "BadRequest"},
        {401, "Unauthorized"},
        {402, "PaymentRequired"},
        {403, "Forbidden"},
        {404, "NotFound"},
        {405, "MethodNotAllowed"},
        {406, "NotAcceptable"},
        {407, "ProxyAuthenticationRequired"},
        {408, "RequestTimeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "LengthRequired"},
        {412, "PreconditionFailed"},
        {413, "RequestEntityTooLarge"},
        {414, "RequestUriTooLong"},
        {415, "UnsupportedMediaType"},
        {416, "RequestedRangeNotSatisfiable"},
        {417, "ExpectationFailed"},
        {421, "MisdirectedRequest"},
        {422, "UnprocessableEntity"},
        {423, "Locked"},
        {424, "FailedDependency"},
        {426, "UpgradeRequired"},
        {429, "TooManyRequests"},
        {500, "InternalServerError"},
        {501, "NotImplemented"},
        {502, "BadGateway"},
        {503, "ServiceUnavailable"},
        {504, "GatewayTimeout"},
        {505, "HttpVersionNotSupported"},
    }};
    for (const auto& row : kNames)
        if (row.Code == status) return row.Name;
    return std::to_string(status);
}

// Counts code points, not bytes, so a multi-byte character is not cut in half. Each CR and LF
// counts towards the limit even when it adds no blank: a, CR, LF, b counts 4 and gives "a b".
std::string QuoteBody(std::string_view body) {
    constexpr size_t kMax = 500;
    std::string out;
    size_t pos = 0, count = 0;
    while (pos < body.size() && count < kMax) {
        const size_t start = pos;
        const char32_t cp = DecodeUtf8(body, pos);
        if (cp == U'\r' || cp == U'\n') {
            if (!out.ends_with(' ')) out += ' ';
        } else {
            out.append(body.substr(start, pos - start));
        }
        ++count;
    }
    // The ellipsis appears only when text was left over, so a body of exactly 500 characters ends
    // without one.
    if (pos < body.size()) out += "\u2026";
    return out;
}

// Valid text is returned unchanged; otherwise every character is decoded and written again, which
// puts the replacement character where a sequence was malformed.
std::string DecodeUtf8Lossy(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    size_t pos = 0;
    while (pos < bytes.size()) AppendUtf8(out, DecodeUtf8(bytes, pos));
    return out;
}

}  // namespace zamo::HttpText
