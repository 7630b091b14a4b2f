/*
 * Keeps the game-wide state in one lazily made object and ties it to the attached engine. The
 * settings setters write the store and then ask for one delayed flush, so changes made close
 * together share a save. A message image crosses two threads: the worker decodes the file and
 * parks the pixels in a mutex-guarded slot, then the success callback posts an event and the
 * picture can be taken. attach has to come before init for the stored settings to be read, and
 * detach has to run while the engine still exists, because it cancels a timer on that engine's
 * scheduler.
 */
#include "game/core/VGame.h"

#include "engine/base/Log.h"
#include "engine/runtime/Downloader.h"
#include "engine/runtime/Engine.h"
#include "game/core/CustomEvents.h"
#include "game/core/ScreenProfile.h"
#include "game/core/SettingsKeys.h"
#include "game/core/StorageNotice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace game {

namespace {

constexpr const char* LOG_TAG = "VGame";
// The timer is scheduled and unscheduled by this key together with the object as target; both have
// to match or a cancelled flush would still fire.
constexpr const char* FLUSH_KEY = "flushCallback";
constexpr float FLUSH_DELAY_SECONDS = 2.0f;
constexpr std::size_t FORMATTED_NAME_MAX_CHARS = 12;
constexpr const char* MESSAGE_IMAGE_FILE = "message.png";

// The popup shows the file as a picture: a body that is not a PNG or JPEG within the picture cap (an
// error page answered with 200, say, or a decompression bomb) is not one. Decodes it here, on the
// downloader's worker thread, so the main thread never waits for a decode. Must not touch the engine.
engine::DecodedImage readMessagePicture(const std::string& path) {
    std::vector<uint8_t> data;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    uint8_t block[64 * 1024];
    std::size_t length = 0;
    while ((length = std::fread(block, 1, sizeof(block), file)) > 0)
        data.insert(data.end(), block, block + length);
    // fread returns 0 at the end of the file and on an error alike, so only ferror tells a whole
    // body from a cut one, and it has to be asked before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return {};
    return engine::decodeImage(data.data(), data.size(), VGame::messagePictureLimits());
}

// A local static is built on first call, so the slot is ready even for code that runs during
// static initialisation.
std::unique_ptr<VGame>& instanceSlot() {
    static std::unique_ptr<VGame> instance;
    return instance;
}

// Continuation bytes have the bit form 10xxxxxx. In the two-byte letter C3 A9, C3 & C0 is C0, a
// start, while A9 & C0 is 80, a continuation.
bool isUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

const std::array<std::string, 26> VGame::RANDOM_LETTERS{"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                        "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                        "S", "T", "U", "V", "W", "X", "Y", "Z"};

const std::array<engine::Color3B, 5> VGame::COLORS_3B{
    engine::Color3B{142, 42, 255}, engine::Color3B{124, 182, 24}, engine::Color3B{236, 48, 48},
    engine::Color3B{27, 112, 226}, engine::Color3B{255, 126, 0}};

const std::array<std::string, 5> VGame::CONNECTOR_COLORS{"purple", "green", "red", "blue", "orange"};

VGame* VGame::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) instance.reset(new (std::nothrow) VGame());
    return instance.get();
}

// reset empties the slot before the destructor runs, so during the teardown hasInstance() is
// already false and appServices() gives null.
void VGame::destroyInstance() {
    instanceSlot().reset();
}

bool VGame::hasInstance() {
    return instanceSlot() != nullptr;
}

struct VGame::PictureSlot {
    std::mutex mutex;
    engine::DecodedImage image;
};

// The slot exists from the start because takeMessagePicture and the download options use it
// without a null check.
VGame::VGame() : pictureSlot_(std::make_shared<PictureSlot>()) {}

void VGame::attach(AppServices services) {
    // The services go in first, since createDownloader takes the engine from them. It keeps a
    // downloader that already exists, so changing engines needs a detach in between.
    services_ = std::move(services);
    createDownloader();
}

void VGame::detach() {
    // The timer goes while services_ still names the engine: once that is cleared, timers() gives
    // null and the scheduler would keep a callback that captured this object. A second call finds
    // nothing pending, so a detach followed by the destructor does no harm.
    if (flushScheduled)
        if (engine::Scheduler* flushTimers = timers()) flushTimers->unschedule(FLUSH_KEY, this);
    flushScheduled = false;
    downloader.reset();
    services_ = {};
}

// Asks hasInstance first because getInstance would create the object; merely looking for the
// services must not do that.
AppServices* appServices() {
    return VGame::hasInstance() ? &VGame::getInstance()->services() : nullptr;
}

engine::Engine* appEngine() {
    const AppServices* services = appServices();
    return services ? services->engine : nullptr;
}

VGame::~VGame() {
    // The flush timer targets this object: it goes from the attached engine's scheduler.
    detach();
}

void VGame::createDownloader() {
    if (downloader) return;
    createDownloader(messageImageDownloadOptions());
}

// Callers make sure there is no downloader yet. Assigning over a live one would build the new one
// before the old one ended.
void VGame::createDownloader(const engine::DownloaderOptions& options) {
    engine::Engine* running = services_.engine;
    if (!running) return; // made once an engine is attached
    downloader = std::make_unique<engine::Downloader>(running->scheduler(), options);
    downloader->onTaskProgress = [](const engine::DownloadTask&, int64_t, int64_t) {};
    // With the default options acceptBody has already filled the picture slot by now, so a
    // listener can call takeMessagePicture() straight away.
    downloader->onFileTaskSuccess = [](const engine::DownloadTask&) {
        if (VGame* game = VGame::getInstance()) game->sendCustomEvent(events::EVENT_SHOW_MESSAGE_POPUP);
    };
    // A failed image download shows nothing and is not retried; one a newer message replaced is no
    // failure at all.
    downloader->onTaskError = [](const engine::DownloadTask& task, int code, int status,
                                 const std::string& message) {
        if (code == engine::Downloader::ERROR_REPLACED) return;
        GT_LOGW(LOG_TAG, "message image from %s not used: %s (code %d, status %d)", task.requestURL.c_str(),
                message.c_str(), code, status);
    };
}

engine::DownloaderOptions VGame::messageImageDownloadOptions() const {
    engine::DownloaderOptions options;
    options.connectTimeoutSeconds = 10;
    options.totalTimeoutSeconds = 30;
    options.lowSpeedBytes = 1;
    options.lowSpeedSeconds = 10;
    options.maxBytes = 2 * 1024 * 1024;
    options.maxRedirects = 5;
    options.acceptBody = [slot = pictureSlot_](const std::string& path) {
        engine::DecodedImage image = readMessagePicture(path);
        // A refused body returns before the slot is touched, so a picture still waiting there
        // survives.
        if (!image.error.empty() || image.rgba.empty()) return false;
        // The decode is finished by now; the lock covers just the move, so the main thread hardly
        // waits for it.
        std::lock_guard lock(slot->mutex);
        slot->image = std::move(image);
        return true;
    };
    return options;
}

void VGame::waitForMessageImage() {
    if (downloader) downloader->waitForIdle();
}

// Without an engine the old downloader still goes but no new one is made, and the options are not
// remembered: the next attach or downloadImage uses the default caps.
void VGame::setMessageImageDownloadOptions(const engine::DownloaderOptions& options) {
    downloader.reset();
    createDownloader(options);
}

bool VGame::init(int osCode, int type, float profileScale, bool isHd) {
    screenType = type;
    os = osCode;
    scale = profileScale;
    hd = isHd;
    const FontSet fonts = fontsFor(hd);
    smallFont = fonts.small;
    mediumFont = fonts.medium;
    largeFont = fonts.large;

    // Partial pictures of downloads that died with an earlier run (up to 2 MiB each) go at start.
    if (engine::Engine* running = services_.engine;
        running && !running->fileUtils().getWritablePath().empty())
        engine::FileUtils::removeStaleTempFiles(messageImagePath(), engine::Downloader::PART_SUFFIX, true);
    if (engine::SettingsStore* store = settings()) {
        // The notices and the raise-only rule go in before the first write, so they cover this
        // start's count as well.
        watchSettingsStore(*store);
        keys::increment(*store, keys::SESSION_COUNT);
        helped = keys::read(*store, keys::HELPED);
        soundEnabled = keys::read(*store, keys::SOUND);
    }
    scheduleUserDefaultFlush();
    return true;
}

// Looked up on each call instead of being cached, so after a detach callers get null and skip
// their store work.
engine::SettingsStore* VGame::settings() const {
    return services_.engine ? &services_.engine->settings() : nullptr;
}

engine::Scheduler* VGame::timers() const {
    return services_.engine ? &services_.engine->scheduler() : nullptr;
}

void VGame::scheduleUserDefaultFlush() {
    if (flushScheduled) return; // the pending flush also writes this change
    engine::Scheduler* flushTimers = timers();
    if (!flushTimers) return;
    // The delay runs from the first change and later ones do not extend it: changes at 0 s and 1.5
    // s are both written at 2.0 s.
    flushScheduled = true;
    flushTimers->schedule(
        [this](float) {
            if (engine::SettingsStore* settingsStore = settings()) settingsStore->flush();
            // Cleared once the flush has run, so the next change starts a new timer.
            flushScheduled = false;
        },
        this, FLUSH_DELAY_SECONDS, 0, 0.0f, false, FLUSH_KEY);
}

// The pending timer is dropped because this flush writes what it would have written. The store is
// flushed even with no timer pending, for values written to it directly.
void VGame::flushNow() {
    if (flushScheduled) {
        if (engine::Scheduler* flushTimers = timers()) flushTimers->unschedule(FLUSH_KEY, this);
        flushScheduled = false;
    }
    if (engine::SettingsStore* settingsStore = settings()) settingsStore->flush();
}

void VGame::setSoundEnabled(bool enabled) {
    // The field changes even without an engine, so playSound obeys at once; only the stored copy
    // needs the store.
    soundEnabled = enabled;
    if (engine::SettingsStore* settingsStore = settings()) keys::write(*settingsStore, keys::SOUND, enabled);
    scheduleUserDefaultFlush();
}

void VGame::playSound(const std::string& path) {
    if (!soundEnabled) return;
    if (services_.engine) services_.engine->audio().playEffect(path, false, 1.0f);
}

void VGame::setHelped(bool value) {
    helped = value;
    if (engine::SettingsStore* settingsStore = settings()) keys::write(*settingsStore, keys::HELPED, value);
    scheduleUserDefaultFlush();
}

bool VGame::isFBConnected() const {
    const engine::SettingsStore* settingsStore = settings();
    return settingsStore ? keys::read(*settingsStore, keys::FB_CONNECTED) : keys::FB_CONNECTED.defaultValue;
}

void VGame::setPosition(const std::string& categoryNamespace, int stage) {
    if (engine::SettingsStore* settingsStore = settings()) {
        const std::string key = keys::positionKey(categoryNamespace);
        // Only raises, within 0..POSITION_MAX; a stored value outside that range is put right.
        const int stored = settingsStore->getIntegerForKey(key, keys::POSITION_DEFAULT);
        const int current = std::clamp(stored, 0, keys::POSITION_MAX);
        // With 7 stored, stage 5 leaves 7 and writes nothing, while stage 30 is cut to 25 and
        // stored. With -3 stored, stage 0 gives 0, which differs from the stored value and is
        // written.
        const int next = std::max(current, std::min(stage, keys::POSITION_MAX));
        if (next != stored) settingsStore->setIntegerForKey(key, next);
    }
    scheduleUserDefaultFlush();
}

int VGame::getPosition(const std::string& categoryNamespace) const {
    const engine::SettingsStore* settingsStore = settings();
    if (!settingsStore) return keys::POSITION_DEFAULT;
    const std::string key = keys::positionKey(categoryNamespace);
    const int stored = settingsStore->getIntegerForKey(key, keys::POSITION_DEFAULT);
    // Only the returned value is clamped; the store keeps the bad one until setPosition replaces
    // it.
    const int position = std::clamp(stored, 0, keys::POSITION_MAX);
    // Once per key and value: screens read progress every time they are built.
    if (position != stored && loggedBadPositions.insert(key + "=" + std::to_string(stored)).second)
        GT_LOGW(LOG_TAG, "progress %d of '%s' is not a stage count; read as %d", stored,
                categoryNamespace.c_str(), position);
    return position;
}

int VGame::getUserDataIntForKey(const std::string& key) const {
    const engine::SettingsStore* settingsStore = settings();
    return settingsStore ? settingsStore->getIntegerForKey(key, 0) : 0;
}

void VGame::setUserDataIntForKey(const std::string& key, int value) {
    if (engine::SettingsStore* settingsStore = settings()) settingsStore->setIntegerForKey(key, value);
    scheduleUserDefaultFlush();
}

int VGame::getCurrentSessionCount() const {
    const engine::SettingsStore* settingsStore = settings();
    // The default here is 1, not the key's own 0, so a read before init has counted the start
    // reports a first session. A negative stored count reads as 0.
    return settingsStore ? std::max(settingsStore->getIntegerForKey(keys::SESSION_COUNT.name, 1), 0) : 1;
}

std::string VGame::getCategoryName(const std::string& categoryNamespace) const {
    auto found = titleMap.find(categoryNamespace);
    return found == titleMap.end() ? std::string() : found->second;
}

std::string VGame::getFormattedName(const std::string& name) {
    // Without a space, find gives npos and substr takes the whole name; a leading space gives an
    // empty result.
    const std::string first = name.substr(0, name.find(' '));
    // Count characters, not bytes, so a multi-byte letter is never cut in half.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (isUtf8Continuation(static_cast<unsigned char>(first[i]))) continue;
        // Reached at the first byte of the 13th character, so the cut falls between characters:
        // "abcdefghijklmn" stops at i = 12 and gives "abcdefghijkl".
        if (characters == FORMATTED_NAME_MAX_CHARS) return first.substr(0, i);
        ++characters;
    }
    return first;
}

int VGame::getCurrentTimeInSec() {
    if (const AppServices* services = appServices(); services && services->clock) return services->clock();
    using namespace std::chrono;
    return static_cast<int>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

engine::DecodedImage VGame::takeMessagePicture() {
    std::lock_guard lock(pictureSlot_->mutex);
    engine::DecodedImage image = std::move(pictureSlot_->image);
    // A moved-from image is not guaranteed to be empty, so the slot is blanked explicitly;
    // otherwise a second take could return leftovers.
    pictureSlot_->image = {};
    return image;
}

// Without an engine this is the bare file name, a relative path; init therefore checks for an
// engine and a writable directory before its clean-up.
std::string VGame::messageImagePath() {
    engine::Engine* running = appEngine();
    return (running ? running->fileUtils().getWritablePath() : std::string()) + MESSAGE_IMAGE_FILE;
}

void VGame::downloadImage(const std::string& url) {
    // Does nothing when a downloader exists, so it is still null below only when no engine is
    // attached.
    createDownloader();
    if (!downloader) {
        GT_LOGE(LOG_TAG, "no engine to download the message image with");
        return;
    }
    downloader->createDownloadFileTask(url, messageImagePath(), "");
}

void VGame::sendCustomEvent(const std::string& eventName) {
    engine::Engine* running = services_.engine;
    if (!running) return;
    // Listeners get a pointer to the caller's string, not a copy. It holds only during this call,
    // so they must copy the name to keep it and must not write through the pointer.
    running->eventDispatcher().dispatchCustomEvent(events::VTG_CUSTOM_EVENT,
                                                   const_cast<std::string*>(&eventName));
}

} // namespace game
