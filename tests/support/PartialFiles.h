// What a download leaves next to its target while it runs: tests check none is left behind.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

// True when a partial download of `target` ("<target>.part", "<target>.part.XXXXXX") is left next to it.
inline bool hasPartialFile(const std::string& target) {
    namespace fs = std::filesystem;
    const fs::path path(target);
    const std::string prefix = path.filename().string() + ".part";
    std::error_code ec;
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0 && !fs::is_symlink(it->symlink_status()))
            return true;
    return false;
}

} // namespace testing_support
