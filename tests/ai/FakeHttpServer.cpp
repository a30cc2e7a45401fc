/*
 * Runs a small HTTP/1.1 server on loopback sockets. One thread polls for connections and gives
 * each its own thread, which reads a request, records it, asks the handler for a reply and writes
 * that reply in the chosen framing. The recorded requests and the list of connection threads share
 * one mutex; the waiting loops watch an atomic stop flag, so the destructor can join them.
 * ParseMultipart stands apart and only reads a recorded request.
 */
#include "ai/FakeHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace zamo::test {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// One send may take only part of the data, so the loop drops what was taken and goes on. With
// MSG_NOSIGNAL a peer that has hung up gives false here instead of a SIGPIPE, which by default
// ends the process.
bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int Listen(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0)
        throw std::runtime_error("fake server: cannot listen");
    // The bind asked for port 0, which lets the kernel choose a free one, so the real number can
    // only be read back afterwards.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

std::string RecordedRequest::Header(std::string_view name) const {
    const std::string want = Lower(name);
    for (const auto& [k, v] : Headers)
        if (Lower(k) == want) return v;
    return {};
}

// Tells a missing header from one sent with an empty value, which Header returns alike.
bool RecordedRequest::HasHeader(std::string_view name) const {
    const std::string want = Lower(name);
    for (const auto& [k, v] : Headers)
        if (Lower(k) == want) return true;
    return false;
}

std::vector<FormPart> ParseMultipart(const RecordedRequest& req) {
    const std::string type = req.Header("Content-Type");
    const size_t at = type.find("boundary=");
    if (at == std::string::npos) return {};
    // Delimiters in the body carry two more hyphens than the declared boundary: boundary=X is
    // looked up as --X.
    const std::string boundary = "--" + type.substr(at + 9);
    std::vector<FormPart> parts;
    size_t pos = req.Body.find(boundary);
    while (pos != std::string::npos) {
        pos += boundary.size();
        // Two hyphens straight after a delimiter mark the last one.
        if (req.Body.compare(pos, 2, "--") == 0) break;
        const size_t headEnd = req.Body.find("\r\n\r\n", pos);
        const size_t next = req.Body.find(boundary, headEnd);
        if (headEnd == std::string::npos || next == std::string::npos) break;
        const std::string head = req.Body.substr(pos + 2, headEnd - pos - 2);
        FormPart p;
        p.Disposition = head.substr(0, head.find("\r\n"));
        if (const size_t ct = head.find("Content-Type: "); ct != std::string::npos)
            p.ContentType = head.substr(ct + 14);
        // The value starts after the four-byte blank line and stops before the CRLF that precedes
        // the next delimiter. With headEnd 50 and next 61 it is the 5 bytes from 54 to 58.
        p.Value = req.Body.substr(headEnd + 4, next - headEnd - 6);
        parts.push_back(std::move(p));
        pos = next;
    }
    return parts;
}

// Listening comes first, so the port is known when the constructor returns and early clients wait
// in the backlog. The thread starts in the body because it uses mutex_, which is declared after
// acceptThread_.
FakeHttpServer::FakeHttpServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = Listen(port_);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

FakeHttpServer::~FakeHttpServer() {
    stopping_ = true;
    // The accept thread goes first, so that no connection is added after the swap below. The
    // connection threads are joined outside the lock, since one of them may still need it to
    // record its request.
    acceptThread_.join();
    ::close(listenFd_);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(connections_);
    }
    for (auto& t : threads) t.join();
}

int FakeHttpServer::ClosedPort() {
    int port = 0;
    const int fd = Listen(port);
    ::close(fd);
    return port;
}

std::vector<RecordedRequest> FakeHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FakeHttpServer::AcceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

void FakeHttpServer::Serve(int fd) {
    std::string data;
    char buffer[65536];
    // Gives true once at least one byte was added to data, and false when the peer closed, the
    // read failed or the server is stopping.
    const auto readMore = [&] {
        while (!stopping_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
            return true;
        }
        return false;
    };
    size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!readMore()) return;
    RecordedRequest request;
    // This view points into data, which readMore may reallocate, so all that is needed from it is
    // copied before the body is read.
    std::string_view head(data.data(), headerEnd);
    const size_t firstLine = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, firstLine);
    const size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
    request.Method = std::string(requestLine.substr(0, s1));
    request.Target = std::string(requestLine.substr(s1 + 1, s2 - s1 - 1));
    size_t pos = firstLine == std::string_view::npos ? head.size() : firstLine + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(pos, end - pos);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            while (value.starts_with(' ')) value.remove_prefix(1);
            request.Headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        }
        pos = end + 2;
    }
    // A client that sent this header may hold its body back until the interim reply, so it must go
    // out before the body loop.
    if (Lower(request.Header("Expect")) == "100-continue") SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    const std::string lengthText = request.Header("Content-Length");
    const size_t length = lengthText.empty() ? 0 : std::stoull(lengthText);
    while (data.size() - (headerEnd + 4) < length)
        if (!readMore()) return;
    request.Body = data.substr(headerEnd + 4, length);
    {
        // Recording comes before the handler runs, so even a request that is never answered shows
        // up in Requests. The lock is released first, which lets a handler call Requests itself.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const FakeReply reply = handler_(request);
    if (reply.Kind == FakeReply::Mode::NeverAnswer) {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    if (reply.DelayBeforeHeaders.count() > 0) {
        const auto until = std::chrono::steady_clock::now() + reply.DelayBeforeHeaders;
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.Status) + " Status\r\n";
    out += "Content-Type: " + reply.ContentType + "\r\nConnection: close\r\n";
    switch (reply.Kind) {
        case FakeReply::Mode::Fixed:
            out += "Content-Length: " + std::to_string(reply.Body.size()) + "\r\n\r\n";
            SendAll(fd, out) && SendAll(fd, reply.Body);
            break;
        case FakeReply::Mode::DeclareLength:
            out += "Content-Length: " + std::to_string(reply.DeclaredLength) + "\r\n\r\n";
            SendAll(fd, out) && SendAll(fd, reply.Body);
            break;
        case FakeReply::Mode::Chunked: {
            out += "Transfer-Encoding: chunked\r\n\r\n";
            if (!SendAll(fd, out)) return;
            constexpr size_t kChunk = 1 << 16;
            // Each piece is preceded by its size in hex: a body of 70000 bytes goes out as 10000
            // and 1170. An empty body sends just the closing zero chunk.
            for (size_t at = 0; at < reply.Body.size(); at += kChunk) {
                const std::string_view piece = std::string_view(reply.Body).substr(at, kChunk);
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                if (!SendAll(fd, size) || !SendAll(fd, piece) || !SendAll(fd, "\r\n")) return;
            }
            SendAll(fd, "0\r\n\r\n");
            break;
        }
        case FakeReply::Mode::NeverAnswer: break;
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace zamo::test
