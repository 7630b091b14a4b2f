/*
 * Serves canned responses over real sockets on the loopback interface. One thread accepts
 * connections and gives each its own thread, which reads one request, counts it, answers from the
 * route table and closes. The routes, counters and thread list are shared under one mutex, and a
 * condition variable wakes tests waiting for a count to change. Blocking waits on sockets go
 * through waitFor(), which also watches a stop pipe, so the destructor can end all the threads.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// Any failure returns early with no accept thread running; the destructor copes with whatever was
// opened by then.
LoopbackHttpServer::LoopbackHttpServer() {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so parallel test runs do not collide; getsockname()
    // then tells which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses the listener and the stop pipe at once.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The stop pipe becomes readable for good: every poll() in every thread wakes and returns.
    if (stopPipe_[1] >= 0) {
        const char stop = 's';
        [[maybe_unused]] ssize_t ignored = ::write(stopPipe_[1], &stop, 1);
    }
    // Joined before the list is taken, since the accept thread is the one that adds to it.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // The threads are joined outside the lock: serve() takes the mutex at its end, so joining
        // while holding it would deadlock.
        threads.swap(connectionThreads_);
    }
    for (auto& thread : threads)
        thread.join();
    if (listener_ >= 0) ::close(listener_);
    for (int fd : stopPipe_)
        if (fd >= 0) ::close(fd);
}

// A second call for the same path replaces the response. serve() works on a copy, so a request
// already being answered keeps the old one.
void LoopbackHttpServer::addRoute(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LoopbackHttpServer::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = requestCounts_.find(path);
    return it == requestCounts_.end() ? 0 : it->second;
}

// There is no timeout: the call blocks until the count is reached. Requests are counted before
// they are answered, so the response may still be on its way when this returns.
void LoopbackHttpServer::waitForRequests(const std::string& path, int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return requestCounts_[path] >= count; });
}

// Also returns at once when no connection has been accepted yet, so wait for the request first.
void LoopbackHttpServer::waitForConnectionsClosed() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return openConnections_ == 0; });
}

// Waits without a time limit until fd has something to report, or returns false once the server is
// stopping. Stopping wins even if fd is ready too. Errors and hang-ups also count as ready, and
// the caller's next recv() or send() finds out which it was.
bool LoopbackHttpServer::waitFor(int fd, short events) {
    pollfd fds[2] = {{fd, events, 0}, {stopPipe_[0], POLLIN, 0}};
    while (true) {
        int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || fds[1].revents != 0) return false;
        return fds[0].revents != 0;
    }
}

void LoopbackHttpServer::acceptLoop() {
    while (waitFor(listener_, POLLIN)) {
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        // Held over both steps, so the count and the thread list change together.
        std::lock_guard lock(mutex_);
        ++openConnections_;
        connectionThreads_.emplace_back([this, connection] { serve(connection); });
    }
}

bool LoopbackHttpServer::sendAll(int connection, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        if (!waitFor(connection, POLLOUT)) return false;
        // send() may take only part of the data, hence the running offset. MSG_NOSIGNAL turns a
        // client that has hung up into an error return instead of a SIGPIPE that would end the
        // test process.
        ssize_t count = ::send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

void LoopbackHttpServer::serve(int connection) {
    // Read the request head (the tests send no bodies).
    std::string request;
    char buffer[4096];
    // The head may arrive in several pieces, so the whole text is searched again after each one.
    // The size limit ends the loop for a client that never sends the blank line.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        if (!waitFor(connection, POLLIN)) break;
        ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (count <= 0) break;
        request.append(buffer, static_cast<std::size_t>(count));
    }

    std::string path;
    const std::size_t firstSpace = request.find(' ');
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which gives "/a?x=1" and, without the
    // query, "/a". With no space at all, npos + 1 wraps to 0 and this search fails as well,
    // leaving the path empty.
    const std::size_t secondSpace = request.find(' ', firstSpace + 1);
    if (firstSpace != std::string::npos && secondSpace != std::string::npos)
        path = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    path = path.substr(0, path.find('?'));

    Response response;
    {
        std::lock_guard lock(mutex_);
        // A connection closed before sending a request line is counted under the empty path and
        // gets no answer.
        ++requestCounts_[path];
        changed_.notify_all();
        auto it = routes_.find(path);
        if (it != routes_.end())
            response = it->second;
        else {
            response.status = 404;
            response.body = "no such route";
        }
    }

    if (!path.empty()) {
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                           reasonPhrase(response.status) + "\r\nConnection: close\r\n";
        // Any other length is sent as given, even if it differs from the body, so a route can
        // announce more bytes than it delivers.
        if (response.contentLength == BODY_LENGTH)
            head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        else if (response.contentLength != NO_LENGTH)
            head += "Content-Length: " + std::to_string(response.contentLength) + "\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        if (sendAll(connection, head) && sendAll(connection, response.body) && response.hangAfterBody) {
            // Until the client hangs up (readable with EOF) or the server stops.
            while (waitFor(connection, POLLIN)) {
                // What the client still sends is read and dropped, so that its hang-up can be
                // noticed.
                ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
                if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) break;
            }
        }
    }
    ::shutdown(connection, SHUT_RDWR);
    ::close(connection);
    // Counted down only after the close, so waitForConnectionsClosed() does not return while a
    // socket is still open.
    std::lock_guard lock(mutex_);
    --openConnections_;
    changed_.notify_all();
}

} // namespace testing_support
