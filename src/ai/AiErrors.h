#pragma once

#include <optional>
#include <string>

#include "core/Errors.h"

namespace zamo {

// A transport failure of an HTTP request: no connection, name lookup, TLS,
// or a failure status (StatusCode set). Never carries a URL's query or any
// header, so no key can travel in its text.
class HttpRequestError : public Exception {
public:
    explicit HttpRequestError(std::string message, std::optional<int> statusCode = std::nullopt)
        : Exception(std::move(message)), statusCode_(statusCode) {}
    const std::optional<int>& StatusCode() const noexcept { return statusCode_; }

private:
    std::optional<int> statusCode_;
};

// A request the server did not answer within its time. Address is the
// scheme, host and port of the URL asked (no path, query or header), so no
// key can travel in it.
class HttpTimeoutError : public HttpRequestError {
public:
    explicit HttpTimeoutError(std::string address)
        : HttpRequestError("The service at " + address + " did not answer in time."), address_(std::move(address)) {}
    const std::string& Address() const noexcept { return address_; }

private:
    std::string address_;
};

// A provider or server answered something the operation cannot use; the
// message is the operation's own text.
class AiOperationError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace zamo
