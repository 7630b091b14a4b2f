#pragma once
// Sound effects by asset path (resolved through its engine's FileUtils), played through the installed
// backend.
#include <memory>
#include <string>
#include <unordered_set>

namespace engine {

class AudioBackend;
class FileUtils;

class Audio {
public:
    explicit Audio(AudioBackend* backend = nullptr) : backend_(backend) {}
    // The backend is told the file lookup (AudioBackend::setFileLookup).
    void setBackend(AudioBackend* backend);
    AudioBackend* backend() const { return backend_; }
    // The lookup asset paths are resolved through (its engine's; not owned); none: the default lookup.
    void setFileLookup(const FileUtils* files);

    // Missing files log one line and play nothing.
    void preloadEffect(const std::string& path);
    unsigned playEffect(const std::string& path, bool loop = false, float volume = 1.0f);
    void pauseAll();
    void resumeAll();
    void stopAll();
    // Releases the backend's resources; later calls do nothing.
    void end();

private:
    // The full path of an asset (through the file lookup), "" when missing (logged once).
    std::string resolve(const std::string& path);

    AudioBackend* backend_; // not owned
    const FileUtils* files_ = nullptr;
    bool ended_ = false;
    std::unordered_set<std::string> reportedMissing_;
};

} // namespace engine
