#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zamo::HttpText {

struct Uri {
    std::string Scheme;  // lower case
    std::string Host;    // without brackets for IPv6
    std::optional<int> Port;
    std::string PathAndQuery;
};

// "scheme://authority[/path][?query]" with a non-empty host; anything else
// is not an absolute URI here.
std::optional<Uri> ParseAbsoluteUri(std::string_view text);
bool IsHttpUri(std::string_view text);
// 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(std::string_view host);
int DefaultPort(std::string_view scheme);

std::string_view TrimTrailingSlashes(std::string_view text);

// Every byte except ASCII letters, digits and "-_.~" as %XX (upper-case hex).
std::string PercentEncode(std::string_view text);

// The one-word name of a status code ("NotFound", "InternalServerError"),
// or its decimal number when it has none.
std::string StatusName(int status);

// A server's text quoted into a message: line breaks collapsed to blanks and
// cut at 500 characters, so a huge body cannot flood a status line.
std::string QuoteBody(std::string_view body);

// UTF-8 text with malformed sequences replaced by U+FFFD.
std::string DecodeUtf8Lossy(std::string_view bytes);

}  // namespace zamo::HttpText
