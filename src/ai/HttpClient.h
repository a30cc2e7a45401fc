#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zamo {

struct HttpRequest {
    std::string Method = "GET";
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    // The time-out covers the wait for the headers only (the body is then
    // read until it ends, is cancelled or passes the limit), or the whole
    // exchange.
    bool TimeoutUntilHeaders = false;
    // A shorter limit of this request's own (the client's still applies).
    std::optional<std::chrono::milliseconds> Timeout;

    static HttpRequest Get(std::string url);
    static HttpRequest Post(std::string url, std::string contentType, std::string body);
};

// The reply body's hard cap: passing MaxBytes fails with Message (a body of
// exactly MaxBytes is read). With CheckDeclaredLength a declared length
// above the cap fails before the body is read.
struct BodyLimit {
    uint64_t MaxBytes = 16u << 20;
    std::string Message;
    bool CheckDeclaredLength = false;
};

struct HttpResponse {
    int Status = 0;
    std::optional<uint64_t> DeclaredLength;
    std::string Body;
    bool IsSuccess() const { return Status >= 200 && Status <= 299; }
};

struct HttpClientOptions {
    std::chrono::milliseconds Timeout = std::chrono::seconds(100);
};

// Blocking HTTP/1.1 over libcurl, safe to share between threads (each call
// is its own transfer). Certificates are always verified, redirects are not
// followed, only http and https are spoken, and no request detail (URL,
// headers) is ever written to a log or an error text.
// Failures: no connection, name lookup, TLS -> HttpRequestError without a
// status; cancellation -> OperationCanceledError; no answer within the
// time-out (connecting included) -> HttpTimeoutError with the address; the body
// cap -> AiOperationError with the limit's message. A failure status is a
// response like any other; callers decide.
class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {}) : options_(options) {}

    HttpResponse Send(const HttpRequest& request, const BodyLimit& limit, std::stop_token cancel = {}) const;

    const HttpClientOptions& Options() const { return options_; }

private:
    HttpClientOptions options_;
};

// A multipart/form-data body with a fresh boundary.
class MultipartForm {
public:
    MultipartForm();
    // With extendedName the file name is also given in its UTF-8 form
    // (filename*=utf-8''...).
    void AddFile(std::string_view name, std::string_view fileName, std::string_view contentType,
                 std::span<const uint8_t> bytes, bool extendedName = false);
    void AddText(std::string_view name, std::string_view value, std::string_view contentType);
    // Closes the form; the content type header's value and the body.
    std::pair<std::string, std::string> Finish();

private:
    std::string boundary_;
    std::string body_;
};

}  // namespace zamo
