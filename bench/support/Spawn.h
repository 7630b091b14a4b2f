#pragma once
// Runs a program of the build as a child process, for the start-up, memory and content-tool benchmarks.
#include <string>
#include <vector>

namespace bench {

struct SpawnResult {
    bool started = false;
    int exitStatus = -1;          // the child's exit status, -1 when it did not exit normally
    double firstLineSeconds = -1; // from the spawn to the first full line on its standard output
    double totalSeconds = 0;      // from the spawn to its exit
    long peakResidentKiB = 0;     // the child's peak resident memory (getrusage ru_maxrss)
    double cpuSeconds = 0;        // the child's user + system CPU time
    std::string output;           // its standard output (standard error goes to /dev/null)
};

// Spawns argv[0] with the arguments and the extra environment entries ("NAME=value"), reads its output
// to the end and waits for it.
SpawnResult spawnAndWait(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// A fresh directory under /tmp (ends with '/'), and its removal.
std::string makeTempDir(const char* prefix);
void removeTree(const std::string& path);

} // namespace bench
