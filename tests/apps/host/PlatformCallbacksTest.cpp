// The script's `platform params FILE`: a parameters file without end (a pipe that never closes, a
// device) is read only to one byte past the handler's cap, then refused.
#include "apps/host/PlatformCallbacks.h"

#include "game/platform/RemoteParameters.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(PlatformParams, AnEndlessFileIsReadOnlyToTheCapAndRefused) {
    testing_support::HeadlessApp app;
    testing_support::TestContext context{app.engine()};
    constexpr std::size_t cap = game::RemoteParameters::MAX_TEXT_BYTES;
    // The writer stops when the reader closes its end, or after far more than any bounded read takes.
    constexpr std::size_t plenty = 64 * cap;
    char dir[] = "/tmp/glyphtrail-params-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/params";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);

    std::atomic<std::size_t> written{0};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        const std::string block(4096, ' ');
        while (fd >= 0 && written < plenty) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        if (fd >= 0) ::close(fd);
    });
    testing_support::LogCapture log;
    EXPECT_TRUE(host::runPlatformCallback({"params", fifo}));
    writer.join();
    std::signal(SIGPIPE, previous);
    // What the reader took, plus what the pipe held when it closed.
    EXPECT_LT(written.load(), 4 * cap);
    bool refused = false;
    for (const auto& line : log.lines())
        refused = refused || line.message.find("parameters refused") != std::string::npos;
    EXPECT_TRUE(refused);
    ::unlink(fifo.c_str());
    ::rmdir(dir);
}

} // namespace
