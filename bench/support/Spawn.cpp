/*
 * Starts a child with its output on a pipe, reads the pipe until it closes, then reaps the child
 * and fills in times and resource use. Draining comes before waiting, because a child blocked on a
 * full pipe would never exit. The temporary directory helpers stand apart from this.
 */
#include "bench/support/Spawn.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

SpawnResult spawnAndWait(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    SpawnResult result;
    if (argv.empty()) return result;
    int out[2];
    if (::pipe(out) != 0) return result;

    // The strings are complete before pointers into them are taken, since a growing vector could
    // move them.
    std::vector<std::string> envText;
    for (char** entry = environ; *entry; ++entry)
        envText.emplace_back(*entry);
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp, args;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = argv;
    for (auto& a : argText)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child applies these in order: the write end becomes standard output first, and only then
    // are the original descriptors closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // No PATH search takes place, so argv[0] has to be a path to the program.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    // The parent's write end is closed next as well; while it stayed open, the read loop would
    // never see end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    result.started = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
        // A negative value means no newline has arrived yet, so only the first one sets the time.
        // It stays -1 if the child prints none.
        if (result.firstLineSeconds < 0 && std::memchr(buffer, '\n', static_cast<std::size_t>(n)))
            result.firstLineSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports usage for this child, not a total over all children so far, and is retried
    // when a signal interrupts it.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.totalSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakResidentKiB = usage.ru_maxrss;
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return result;
}

std::string makeTempDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    return made ? std::string(made) + "/" : std::string();
}

// Skips the empty path that makeTempDir returns on failure, and ignores removal errors.
void removeTree(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

} // namespace bench
