// Picture downloads queued faster than they finish, as a burst of remote messages queues them: the
// threads and memory the downloader holds with 30,000 tasks waiting, to one file (each message's
// picture replaces the one before) and to as many files. The server accepts the connections and never
// answers, so every transfer stays under way until the downloader is destroyed.
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/runtime/Downloader.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int TASKS = 30000;

int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A loopback port whose connections wait in the backlog, never answered.
struct SilentServer {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    SilentServer() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd, 64) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (fd >= 0) ::close(fd);
    }
};

void queueMany(benchmark::State& state, bool oneTarget) {
    engine::setLogLevel(engine::LogLevel::Error); // the cancelled transfers each log a line
    SilentServer server;
    if (server.port == 0) {
        state.SkipWithError("no loopback port");
        return;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/picture.png";
    const std::string dir = std::filesystem::temp_directory_path() / "glyphtrail-download-bench";
    std::filesystem::create_directories(dir);
    const int threadsBefore = threadCount();
    const double residentBefore = residentMegabytes();
    int threadsAdded = 0;
    double residentAdded = 0;
    for (auto _ : state) {
        engine::Scheduler scheduler;
        engine::DownloaderOptions options;
        options.connectTimeoutSeconds = 60;
        options.totalTimeoutSeconds = 60;
        auto downloader = std::make_unique<engine::Downloader>(scheduler, options);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < TASKS; ++i)
            downloader->createDownloadFileTask(url, dir + "/" + (oneTarget ? "message" : std::to_string(i)) +
                                                        ".png");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        threadsAdded = std::max(threadsAdded, threadCount() - threadsBefore);
        residentAdded = std::max(residentAdded, residentMegabytes() - residentBefore);
        downloader.reset(); // cancels the transfers, drops the queue
        scheduler.update(0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    state.counters["threads_added"] = threadsAdded;
    state.counters["resident_added_mb"] = residentAdded;
}

void BM_QueueDownloadsToOneFile(benchmark::State& state) {
    queueMany(state, true);
}
BENCHMARK(BM_QueueDownloadsToOneFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QueueDownloadsToManyFiles(benchmark::State& state) {
    queueMany(state, false);
}
BENCHMARK(BM_QueueDownloadsToManyFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
