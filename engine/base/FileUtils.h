#pragma once
// Asset lookup and whole-file I/O. A relative name is looked up, for each search path in order, first
// under each entry of the resolution order ("w1600/name" or "w800/name"), then directly ("name").
// Absolute paths are used as they are. Relative names with a ".." component are refused (never found), so
// a name can not reach outside the search paths. With no search paths, names are relative to the cwd.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    const std::vector<std::string>& getSearchResolutionsOrder() const { return resolutionOrder_; }

    // The full path of the first match, or "" when none exists (no log line: callers decide).
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;

    // Whole-file reads through the lookup; "" / empty when missing (one log line).
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<uint8_t> getDataFromFile(const std::string& filename) const;

    // Writes a whole file (a full path), replacing it atomically (temp file + rename). False on failure.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    // The atomic replacement behind both: writes a temp file of its own ("<fullPath>.tmp.<pid>.<n>",
    // created exclusively, never through a link), fsyncs it, renames it over fullPath and fsyncs the
    // directory, so after a crash the file holds either the old or the new bytes, and concurrent writers
    // never tear each other's files. With setAsideDirectory, a directory standing at fullPath is set
    // aside (renamed to "<fullPath>.blocked", one log line) so it cannot block saving for ever (the
    // settings file); otherwise it fails the write. The temp file is removed on failure. False (one log
    // line, or the reason in `error` when given) on failure, also when the folder could not be synced
    // after the rename: the new bytes are then in place but not yet durable, and the caller should write
    // again later.
    // Without `sync` the file and the directory are not fsynced: for files made in a private folder
    // that the caller makes durable as a whole before publishing them.
    static bool replaceFileAtomically(const std::string& fullPath, const char* data, std::size_t size,
                                      bool setAsideDirectory = false, bool sync = true,
                                      std::string* error = nullptr);
    // Removes temp files of replaceFileAtomically(fullPath) ("<fullPath><suffix><pid>.<n>") left by
    // writers that died mid-write (their process no longer runs); files of running writers are kept.
    // Other writers' partial files follow the same pattern with their own suffix (the downloader's
    // ".part."); with untaggedAreStale, names with no pid after the suffix (written by earlier versions)
    // are removed too.
    static void removeStaleTempFiles(const std::string& fullPath, const char* suffix = TEMP_SUFFIX,
                                     bool untaggedAreStale = false);
    static constexpr const char* TEMP_SUFFIX = ".tmp.";

    // Whether writeStringToFile/writeDataToFile fsync (the default). A tool that writes a batch into a
    // private folder turns it off and syncs the batch once before publishing it.
    void setSyncWrites(bool sync) { syncWrites_ = sync; }

    // Where the game may write (ends with '/'); created when set.
    void setWritablePath(const std::string& path);
    const std::string& getWritablePath() const { return writablePath_; }

    // A directory as given (absolute, or relative to the cwd), else a relative one through the lookup.
    bool isDirectoryExist(const std::string& path) const;
    // Creates the directory and its parents.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool removeDirectory(const std::string& path) const;
    // Full paths of the entries of a directory, sorted; sub-directories end with '/'.
    std::vector<std::string> listFiles(const std::string& directory) const;

private:
    static std::string makeTempPath(const std::string& fullPath);
    // Moves a directory at fullPath out of the way; false when there is none or it cannot be moved.
    static bool setAsideObstacle(const std::string& fullPath);
    // Directory paths tried for a relative name, in lookup order (each ends with '/' or is "").
    std::vector<std::string> candidateDirectories() const;

    std::vector<std::string> searchPaths_;
    std::vector<std::string> resolutionOrder_;
    std::string writablePath_;
    bool syncWrites_ = true;
};

} // namespace engine
