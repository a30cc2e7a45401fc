#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zamo::test {

struct RecordedRequest {
    std::string Method;
    std::string Target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;

    // The first header of that name (any case), or empty.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
    std::string Path() const { return Target.substr(0, Target.find('?')); }
};

// One part of a multipart/form-data body.
struct FormPart {
    std::string Disposition;  // the whole Content-Disposition line
    std::string ContentType;
    std::string Value;
};
std::vector<FormPart> ParseMultipart(const RecordedRequest& request);

struct FakeReply {
    enum class Mode {
        Fixed,          // Content-Length and the body
        Chunked,        // chunked, no length
        DeclareLength,  // Content-Length: DeclaredLength, then the body and close
        NeverAnswer,    // holds the connection until the server stops
    };
    int Status = 200;
    std::string ContentType = "application/json";
    std::string Body;
    Mode Kind = Mode::Fixed;
    uint64_t DeclaredLength = 0;
    std::chrono::milliseconds DelayBeforeHeaders{0};

    static FakeReply Json(std::string body, int status = 200) {
        FakeReply r;
        r.Status = status;
        r.Body = std::move(body);
        return r;
    }
};

// An HTTP/1.1 server on 127.0.0.1 with an ephemeral port, one thread per
// connection, one request per connection. Every request is recorded.
class FakeHttpServer {
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    explicit FakeHttpServer(Handler handler);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<RecordedRequest> Requests() const;

    // A port nothing listens on (bound, then closed).
    static int ClosedPort();

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::thread> connections_;
};

}  // namespace zamo::test
