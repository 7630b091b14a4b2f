/*
 * Builds a folder's replacement beside it and exchanges the two in one step. create() must succeed
 * first; the caller then writes its files under path(), and publish() adds the entries it did not
 * write, syncs, and swaps. The member staging_ carries the state: while it is set the destructor
 * deletes that folder, and publish() clears it at the end. A process that dies skips the
 * destructor, so the name carries the process id by which a later run recognises the leftover.
 */
#include "StagedFolder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace levelmaker {

namespace {

// Whether a staging folder's name says its program has ended: ".levelmaker-<folder>-<pid>-XXXXXX", the
// pid no longer running. A name without a pid (made by earlier versions, inside the folder) is stale.
bool isStale(const std::string& name) {
    const std::string prefix = StagedFolder::PREFIX;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    // The name is taken apart from the right because the folder's own name may contain dashes:
    // ".levelmaker-my-cat-412-AbC123" gives the process id 412. ".levelmaker-AbC123" has no dash
    // left for an id and counts as stale.
    const std::size_t lastDash = name.rfind('-');
    const std::size_t pidDash =
        lastDash == std::string::npos || lastDash == 0 ? std::string::npos : name.rfind('-', lastDash - 1);
    if (pidDash == std::string::npos || pidDash < prefix.size()) return true;
    const std::string pidText = name.substr(pidDash + 1, lastDash - pidDash - 1);
    char* end = nullptr;
    const long pid = std::strtol(pidText.c_str(), &end, 10);
    if (pidText.empty() || *end != '\0' || pid <= 0) return true;
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means that it is
    // gone; a refusal for lack of permission means it is alive under another user, and its folder
    // must stay.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool syncPath(const std::string& path, bool wholeFileSystem) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = (wholeFileSystem ? ::syncfs(fd) : ::fsync(fd)) == 0;
    // close() may change errno, and the callers print the error of the sync.
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return synced;
}

} // namespace

StagedFolder::~StagedFolder() {
    std::error_code ignored;
    if (!staging_.empty()) fs::remove_all(staging_, ignored);
}

std::vector<std::string> StagedFolder::findStale(const std::string& directory) {
    std::vector<std::string> stale;
    std::error_code ec;
    // Uses the error_code forms, so a directory that cannot be opened gives an empty list instead
    // of an exception.
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && isStale(it->path().filename().string()))
            stale.push_back(it->path().string());
    }
    std::sort(stale.begin(), stale.end());
    return stale;
}

bool StagedFolder::create(const std::string& folder, std::string& error) {
    std::error_code ec;
    // Resolves links and a trailing '/', so that the parent and the name are those of the real
    // folder. The swap then exchanges that folder and not a link to it.
    const fs::path resolved = fs::canonical(folder, ec);
    if (ec) {
        error = "cannot find " + folder + ": " + ec.message();
        return false;
    }
    folder_ = resolved.string();
    const std::string parent = resolved.parent_path().string();
    const std::string name = resolved.filename().string();
    // Runs on this folder that died: beside it, and (earlier versions) inside it.
    const std::string mine = std::string(PREFIX) + name + "-";
    for (const std::string& stale : findStale(parent))
        if (fs::path(stale).filename().string().compare(0, mine.size(), mine) == 0) fs::remove_all(stale, ec);
    for (const std::string& stale : findStale(folder_))
        fs::remove_all(stale, ec);

    // The parent is used because the rename and the hard links work only within one file system.
    // mkdtemp replaces the X's in this string, so afterwards `pattern` is the real path.
    std::string pattern =
        parent + "/" + PREFIX + name + "-" + std::to_string(static_cast<long>(::getpid())) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a staging folder beside " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    // From here on the destructor removes the folder, also when the caller gives up halfway.
    staging_ = pattern + "/";
    // The swapped-in folder keeps the old one's permissions (mkdtemp makes it private).
    struct stat info {};
    if (::stat(folder_.c_str(), &info) == 0) ::chmod(pattern.c_str(), info.st_mode & 07777);
    return true;
}

bool StagedFolder::publish(std::string& error) {
    const std::string staging = staging_.substr(0, staging_.size() - 1);
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const fs::path target = fs::path(staging) / name;
        std::error_code exists;
        // What the staging folder already holds is the new content and wins over the old entry.
        // symlink_status does not follow links, so a dangling link counts as present too.
        if (name.compare(0, std::strlen(PREFIX), PREFIX) == 0 ||
            fs::symlink_status(target, exists).type() != fs::file_type::not_found)
            continue;
        std::error_code copyError;
        const auto options = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
        fs::copy(it->path(), target, options | fs::copy_options::create_hard_links, copyError);
        if (copyError) {
            // A failed attempt may have linked part of a directory, so it is cleared away before
            // the plain copy starts afresh.
            fs::remove_all(target, copyError);
            fs::copy(it->path(), target, options, copyError);
        }
        if (copyError) {
            error = "cannot carry " + it->path().string() + " into the new folder: " + copyError.message();
            return false;
        }
    }
    // A listing that broke off would leave entries behind, and they would be deleted with the old
    // content after the swap.
    if (ec) {
        error = "cannot list " + folder_ + ": " + ec.message();
        return false;
    }
    // One sync of the file system holding both: no reader after the swap can see bytes a crash loses.
    if (!syncPath(staging, true)) {
        error = "cannot sync " + staging + ": " + std::strerror(errno);
        return false;
    }
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder_.c_str(), RENAME_EXCHANGE) != 0) {
        error = "cannot swap " + staging + " with " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    // The swap is durable once the parent is synced; the staging name now holds the old content.
    const std::string parent = fs::path(folder_).parent_path().string();
    // Only a warning, because the exchange has already happened and returning false would tell the
    // caller that the folder is untouched.
    if (!syncPath(parent, false))
        std::fprintf(stderr, "levelmaker: cannot sync %s: %s; the new folder may not survive a crash\n",
                     parent.c_str(), std::strerror(errno));
    // A failure here is not reported: the new content is in place, and what remains carries this
    // process's id, so a later create() on the folder finds it stale.
    fs::remove_all(staging, ec);
    staging_.clear();
    return true;
}

} // namespace levelmaker
