#pragma once
// A folder's new content, made in a hidden staging folder beside it and swapped in whole: one rename
// that exchanges the two folders (so a reader, or a crash at any moment, sees all of the old content
// or all of the new, never a mix), after which the old content is removed. Staging folders are named
// ".levelmaker-<folder>-<pid>-XXXXXX"; one whose program no longer runs was left by a run that died,
// and is removed by the next run on the same folder (and reported by findStale).
#include <string>
#include <vector>

namespace levelmaker {

class StagedFolder {
public:
    static constexpr const char* PREFIX = ".levelmaker-";

    StagedFolder() = default;
    // Removes the staging folder unless it was published.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Makes the staging folder beside `folder` (which must exist), after removing the stale ones of
    // ended runs on it; false with `error`.
    bool create(const std::string& folder, std::string& error);
    // The staging folder, ending with '/'.
    const std::string& path() const { return staging_; }

    // Carries every entry of the folder that the staging folder does not hold (as hard links, copies
    // where links cannot be made), makes the staging folder durable, and exchanges the two folders in
    // one rename; the old content is then removed. False with `error`: the folder is untouched.
    bool publish(std::string& error);

    // Staging folders of ended runs directly inside `directory` (full paths, sorted).
    static std::vector<std::string> findStale(const std::string& directory);

private:
    std::string folder_;  // without a trailing '/'
    std::string staging_; // ends with '/'; empty once published or removed
};

} // namespace levelmaker
