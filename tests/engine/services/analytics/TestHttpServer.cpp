// The analytics tests' loopback HTTP server, on plain POSIX sockets.
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace knead::test {

namespace {

constexpr int kReadTimeoutMs = 3000;
constexpr std::size_t kMaxRequestBytes = 8 * 1024 * 1024;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    std::size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Reads more bytes within the timeout; false on timeout, error or close.
bool ReadMore(int fd, std::string& buffer) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kReadTimeoutMs) <= 0) return false;
    char chunk[16384];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return buffer.size() <= kMaxRequestBytes;
}

void SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

TestHttpServer::TestHttpServer(int maxRequests) : maxRequests_(maxRequests) {}

TestHttpServer::~TestHttpServer() {
    Stop();
}

bool TestHttpServer::Start(int port) {
    Stop();
    stopping_ = false;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void TestHttpServer::Stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::Serve() {
    int served = 0;
    while (!stopping_ && served < maxRequests_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Handle(fd);
        ::close(fd);
        ++served;
    }
}

void TestHttpServer::Handle(int fd) {
    std::string buffer;
    std::size_t headerEnd;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!ReadMore(fd, buffer)) return;

    RecordedRequest req;
    std::size_t lineEnd = buffer.find("\r\n");
    std::string requestLine = buffer.substr(0, lineEnd);
    std::size_t sp1 = requestLine.find(' ');
    std::size_t sp2 = requestLine.find(' ', sp1 + 1);
    req.method = requestLine.substr(0, sp1);
    req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t pos = lineEnd + 2;
    while (pos < headerEnd) {
        std::size_t e = buffer.find("\r\n", pos);
        std::string line = buffer.substr(pos, e - pos);
        std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            req.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
        pos = e + 2;
    }
    std::size_t length = 0;
    if (auto it = req.headers.find("content-length"); it != req.headers.end())
        length = std::stoul(it->second);
    std::size_t bodyStart = headerEnd + 4;
    while (buffer.size() < bodyStart + length)
        if (!ReadMore(fd, buffer)) return;
    req.body = buffer.substr(bodyStart, length);
    req.at = std::chrono::steady_clock::now();

    Mode mode = mode_;
    if (mode == Mode::Stall) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(req);
        }
        changed_.notify_all();
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(stallMs_.load());
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;  // closes without an answer
    }
    int status = 200;
    if (mode == Mode::Fail500) status = 500;
    if (mode == Mode::RejectMarked && req.body.find("poison") != std::string::npos) status = 400;
    req.answeredStatus = status;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(req);
    }
    std::string reason = status == 200   ? "OK"
                         : status == 400 ? "Bad Request"
                                         : "Internal Server Error";
    std::string body = status == 200 ? "{\"ok\":true}" : "{\"ok\":false}";
    SendAll(fd, "HTTP/1.1 " + std::to_string(status) + " " + reason +
                    "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
    changed_.notify_all();
}

std::vector<RecordedRequest> TestHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<nlohmann::json> TestHttpServer::AcceptedEvents() const {
    std::vector<nlohmann::json> out;
    for (const RecordedRequest& r : Requests()) {
        if (r.answeredStatus != 200) continue;
        nlohmann::json batch = nlohmann::json::parse(r.body, nullptr, false);
        if (!batch.is_object() || !batch.contains("events")) continue;
        for (const auto& e : batch["events"]) out.push_back(e);
    }
    return out;
}

bool TestHttpServer::WaitForAcceptedEvents(std::size_t count,
                                           std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (AcceptedEvents().size() >= count) return true;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return AcceptedEvents().size() >= count;
}

bool TestHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

}  // namespace knead::test
