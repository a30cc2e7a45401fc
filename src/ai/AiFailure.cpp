/*
 * Words a failed request as one sentence: Describe rethrows the stored exception so that the catch
 * clauses can sort it by type, and HostText cuts the endpoint down to host and port for the text.
 */
#include "ai/AiFailure.h"

#include "ai/AiErrors.h"
#include "ai/HttpText.h"
#include "core/Errors.h"

namespace zamo::AiFailure {

std::string HostText(std::string_view endpoint) {
    const auto uri = HttpText::ParseAbsoluteUri(endpoint);
    if (!uri) return std::string(endpoint);
    // An IPv6 host holds colons, so it gets brackets to keep a following port readable: host ::1
    // with port 8080 gives [::1]:8080.
    std::string host = uri->Host.find(':') != std::string::npos ? "[" + uri->Host + "]" : uri->Host;
    // Port 443 under https is dropped, 8443 is kept.
    if (uri->Port && *uri->Port != HttpText::DefaultPort(uri->Scheme)) host += ":" + std::to_string(*uri->Port);
    return host;
}

std::string Describe(const std::exception_ptr& exception, std::optional<std::string_view> endpoint) {
    if (!exception) throw ArgumentNullError("exception");
    try {
        // Clause order matters: HttpTimeoutError derives from HttpRequestError, so listed later it
        // would never be reached.
        std::rethrow_exception(exception);
    } catch (const OperationCanceledError&) {
        return "the request was cancelled.";
    } catch (const HttpTimeoutError& e) {
        return "the service at " + e.Address() + " did not answer in time.";
    } catch (const HttpRequestError& e) {
        const std::string host = endpoint ? HostText(*endpoint) : std::string();
        if (const auto status = e.StatusCode()) {
            if (*status == 401 || *status == 403)
                return "the endpoint rejected the request (401/403) \u2014 check the API key.";
            // A server that answered is not unreachable: say what it answered.
            return "the endpoint (" + host + ") answered HTTP " + std::to_string(*status) + " (" +
                   HttpText::StatusName(*status) + ") \u2014 check the address and the model.";
        }
        return "the endpoint could not be reached (" + host + ") \u2014 is the server running?";
    } catch (const std::exception& e) {
        return std::string("the request failed: ") + e.what();
    } catch (...) {
        return "the request failed: unknown error";
    }
}

}  // namespace zamo::AiFailure
