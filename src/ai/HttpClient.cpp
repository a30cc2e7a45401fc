/*
 * Runs one blocking libcurl transfer per call and builds multipart form bodies. Send keeps a
 * Transfer on its stack and gives its address to three curl callbacks, which run on the calling
 * thread inside curl_easy_perform: one reads the headers, one gathers the body under the cap, and
 * one watches the stop token and the deadline. A callback that stops the transfer sets a flag
 * first, and Send turns that flag into the matching exception afterwards. MultipartForm gathers
 * its parts in one string, and Finish returns the content type and body that HttpRequest::Post
 * takes.
 */
#include "ai/HttpClient.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <mutex>

#include "ai/AiErrors.h"
#include "ai/HttpText.h"
#include "core/Errors.h"
#include "core/Guid.h"

namespace zamo {
namespace {

// libcurl's global set-up is not thread-safe on every platform, so the first Send runs it while
// any others wait for it to finish.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Limit only points at the caller's BodyLimit, which stays alive because Send does not return
// before the transfer ends. The flags are needed because curl reports a stopping callback merely
// as a general write or abort error.
struct Transfer {
    const BodyLimit* Limit = nullptr;
    HttpResponse Response;
    bool HeadersDone = false;
    bool OverLimit = false;
    bool Cancelled = false;
    bool TimedOut = false;
    bool TimeoutUntilHeaders = false;
    std::chrono::steady_clock::time_point Deadline;
    std::stop_token Cancel;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim 1xx reply came before.
        t->Response.DeclaredLength.reset();
        return line.size();
    }
    if (line == "\r\n" || line == "\n") {
        t->HeadersDone = true;
        return line.size();
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return line.size();
    std::string name(line.substr(0, colon));
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (name == "content-length") {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        uint64_t length = 0;
        // No terminator is needed: from_chars stops at the line break, so a value of 1234 followed
        // by CR LF gives 1234. Text that is no number, or one beyond 64 bits, leaves the length
        // undeclared, and OnBody still applies the cap.
        const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (ec == std::errc()) {
            t->Response.DeclaredLength = length;
            if (t->Limit->CheckDeclaredLength && length > t->Limit->MaxBytes) {
                t->OverLimit = true;
                // Returning anything but the line's size makes curl stop the transfer.
                return 0;
            }
        }
    }
    return line.size();
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The test comes before the append, so the body never grows past the cap. With a cap of 10 and
    // 8 bytes held, 2 more are taken, while 3 more would make 11 and stop the transfer.
    if (t->Response.Body.size() + n > t->Limit->MaxBytes) {
        t->OverLimit = true;
        return 0;
    }
    // Reserving once avoids repeated growth. The smaller of the declared length and the cap is
    // used, so a server cannot force a huge allocation just by declaring one.
    if (t->Response.Body.empty() && t->Response.DeclaredLength)
        t->Response.Body.reserve(static_cast<size_t>(std::min(*t->Response.DeclaredLength, t->Limit->MaxBytes)));
    t->Response.Body.append(data, n);
    return n;
}

// curl calls this during the transfer and also while it waits, so a stop request is noticed even
// when no data arrives, though with a short delay. A non-zero return ends the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->Cancel.stop_requested()) {
        t->Cancelled = true;
        return 1;
    }
    // With TimeoutUntilHeaders the deadline stops counting once the headers are in: after headers
    // at 5 s, a 100 s limit no longer ends a slow body.
    if ((!t->HeadersDone || !t->TimeoutUntilHeaders) && std::chrono::steady_clock::now() > t->Deadline) {
        t->TimedOut = true;
        return 1;
    }
    return 0;
}

// The scheme, host and port of a URL, for an error text.
std::string AddressOf(std::string_view url) {
    const auto uri = HttpText::ParseAbsoluteUri(url);
    if (!uri) return "the given address";
    const std::string host = uri->Host.find(':') != std::string::npos ? "[" + uri->Host + "]" : uri->Host;
    return uri->Scheme + "://" + host + (uri->Port ? ":" + std::to_string(*uri->Port) : std::string());
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

}  // namespace

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest r;
    r.Url = std::move(url);
    return r;
}

HttpRequest HttpRequest::Post(std::string url, std::string contentType, std::string body) {
    HttpRequest r;
    r.Method = "POST";
    r.Url = std::move(url);
    r.Headers.emplace_back("Content-Type", std::move(contentType));
    r.Body = std::move(body);
    return r;
}

HttpResponse HttpClient::Send(const HttpRequest& request, const BodyLimit& limit, std::stop_token cancel) const {
    GlobalInit();
    if (cancel.stop_requested()) throw OperationCanceledError();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw HttpRequestError("The HTTP client could not be created.");
    CURL* c = curl.get();

    Transfer t;
    t.Limit = &limit;
    t.Cancel = cancel;
    t.TimeoutUntilHeaders = request.TimeoutUntilHeaders;
    // A request can shorten the client's limit but not lengthen it: against 100 s, a request for 5
    // s gets 5 s and one for 300 s gets 100 s.
    const auto timeout = request.Timeout ? std::min(*request.Timeout, options_.Timeout) : options_.Timeout;
    t.Deadline = std::chrono::steady_clock::now() + timeout;

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    const auto addHeader = [&](const std::string& line) {
        // The append returns the head of the same list, so ownership is released first; otherwise
        // reset would free the nodes the new head still belongs to. curl copies the text, so a
        // temporary line is fine.
        headers.reset(curl_slist_append(headers.release(), line.c_str()));
    };
    for (const auto& [name, value] : request.Headers) addHeader(name + ": " + value);
    // No "Expect: 100-continue" stall against servers that ignore it.
    addHeader("Expect:");

    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 3xx reply comes back as an ordinary response, so the request's headers are not sent on to
    // another address.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for time-outs, which would be unsound with several threads
    // sending.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    if (request.Method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // curl does not copy this data, so request.Body must stay unchanged until the transfer
        // ends. The explicit size lets the body contain zero bytes, as an uploaded image does.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.Body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    } else if (request.Method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    }

    const CURLcode code = curl_easy_perform(c);
    // The flags are checked before the curl code, since a transfer stopped by a callback also ends
    // with an error code and would otherwise be reported as a connection failure.
    if (t.OverLimit) throw AiOperationError(limit.Message);
    if (t.Cancelled) throw OperationCanceledError();
    if (t.TimedOut || code == CURLE_OPERATION_TIMEDOUT) throw HttpTimeoutError(AddressOf(request.Url));
    if (code != CURLE_OK) {
        std::string message = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
        throw HttpRequestError(message);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    t.Response.Status = static_cast<int>(status);
    return std::move(t.Response);
}

// A new GUID for each form makes it very unlikely that the boundary also occurs inside a part's
// bytes.
MultipartForm::MultipartForm() {
    const std::string id = Guid::NewGuid().ToString();
    boundary_ = "----zamo" + id;
}

void MultipartForm::AddFile(std::string_view name, std::string_view fileName, std::string_view contentType,
                            std::span<const uint8_t> bytes, bool extendedName) {
    body_ += "--" + boundary_ + "\r\n";
    body_ += "Content-Disposition: form-data; name=\"" + std::string(name) + "\"; filename=\"" + std::string(fileName) +
             "\"";
    if (extendedName) body_ += "; filename*=utf-8''" + HttpText::PercentEncode(fileName);
    body_ += "\r\nContent-Type: " + std::string(contentType) + "\r\n\r\n";
    // Appended by length, so zero bytes in the file are kept.
    body_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    body_ += "\r\n";
}

void MultipartForm::AddText(std::string_view name, std::string_view value, std::string_view contentType) {
    body_ += "--" + boundary_ + "\r\n";
    body_ += "Content-Disposition: form-data; name=\"" + std::string(name) + "\"\r\n";
    body_ += "Content-Type: " + std::string(contentType) + "\r\n\r\n";
    body_ += value;
    body_ += "\r\n";
}

// The closing marker is the boundary with two dashes on both sides, while the header value carries
// it without them. The body is moved out, so the form is finished after this call.
std::pair<std::string, std::string> MultipartForm::Finish() {
    body_ += "--" + boundary_ + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary_, std::move(body_)};
}

}  // namespace zamo
