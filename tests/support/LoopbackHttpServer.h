#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for downloader tests. Each connection gets
// its own thread and one response (then "Connection: close"). A route may hold its connection open after
// its body ("hang") until the client goes away or the server stops; the destructor stops everything
// promptly and joins every thread. Nothing here sleeps: threads block in poll() on their socket and on a
// stop pipe.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // The Content-Length header sent: BODY_LENGTH (the body's real size), NO_LENGTH (none; the body
        // ends when the connection closes), or any other number (a lie when it differs from the body).
        long long contentLength = BODY_LENGTH;
        // Keep the connection open after the body until the client closes it or the server stops.
        bool hangAfterBody = false;
    };
    static constexpr long long BODY_LENGTH = -1;
    static constexpr long long NO_LENGTH = -2;

    static Response reply(int status, std::string body) {
        Response response;
        response.status = status;
        response.body = std::move(body);
        return response;
    }
    static Response redirect(std::string location) {
        Response response = reply(302, "");
        response.headers.emplace_back("Location", std::move(location));
        return response;
    }

    LoopbackHttpServer(); // listens at once; port() is 0 when it could not
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void addRoute(const std::string& path, Response response);
    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;
    // Requests received for a path (the query string is not part of the path).
    int requestCount(const std::string& path) const;
    // Blocks until `path` has been requested at least `count` times.
    void waitForRequests(const std::string& path, int count = 1);
    // Blocks until every connection accepted so far has been closed by its handler.
    void waitForConnectionsClosed();

private:
    void acceptLoop();
    void serve(int connection);
    bool sendAll(int connection, const std::string& data);
    // Waits until `fd` is ready for `events` or the server stops; false when it stopped or failed.
    bool waitFor(int fd, short events);

    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    std::map<std::string, Response> routes_;
    std::map<std::string, int> requestCounts_;
    std::vector<std::thread> connectionThreads_;
    int openConnections_ = 0;
    std::condition_variable changed_; // a request arrived or a connection closed
};

} // namespace testing_support
