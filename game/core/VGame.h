#pragma once
// The one game-wide context: the screen profile and fonts chosen at launch, the sound and guided-demo
// flags, per-category progress, the category list and titles, the colour and letter tables, the
// deferred settings flush, the custom-message image download and custom event posting.
// Everything runs on the engine's main thread.
#include "engine/base/Color.h"
#include "engine/scene/ImageDecoder.h"
#include "game/core/AppServices.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Downloader;
struct DownloaderOptions;
class Scheduler;
class SettingsStore;
} // namespace engine

namespace game {

class VGame {
public:
    // Display accessors (set by init; nothing in the game calls the setters).
    virtual float getScale() const { return scale; }
    virtual void setScale(float value) { scale = value; }
    virtual int getScreenType() const { return screenType; }
    virtual void setScreenType(int value) { screenType = value; }
    virtual int getOS() const { return os; }
    virtual void setOS(int value) { os = value; }
    virtual std::string getSmallFont() const { return smallFont; }
    virtual void setSmallFont(std::string value) { smallFont = std::move(value); }
    virtual std::string getMediumFont() const { return mediumFont; }
    virtual void setMediumFont(std::string value) { mediumFont = std::move(value); }
    virtual std::string getLargeFont() const { return largeFont; }
    virtual void setLargeFont(std::string value) { largeFont = std::move(value); }
    virtual ~VGame();

    bool isHD() const { return hd; }

    // Fill letters of the generators: "A" .. "Z".
    static const std::array<std::string, 26> RANDOM_LETTERS;
    // Found-word colours; the same index names the same colour in both tables.
    static const std::array<engine::Color3B, 5> COLORS_3B;
    static const std::array<std::string, 5> CONNECTOR_COLORS;

    // Created on first use; null only if that allocation fails.
    static VGame* getInstance();
    // Deletes the instance (a pending deferred flush is cancelled, not written). Tests use it to start
    // from a fresh context on a fresh engine: destroy before the engine it was initialised with goes.
    static void destroyInstance();
    // Whether the instance exists (without creating it).
    static bool hasInstance();

    // What the app context that created this instance lends the game (see AppServices.h). Attaching
    // gives the game context its engine: its settings, timers, sounds, events and the message image
    // downloader all go to that engine; until then (and after detach) there are none.
    void attach(AppServices services);
    void detach();
    AppServices& services() { return services_; }
    const AppServices& services() const { return services_; }

    // Stores the profile, picks the fonts, counts the start in the running engine's settings and reads
    // the sound and helped flags. Always true.
    bool init(int os, int screenType, float scale, bool hd);

    // Requests a flush of the settings store 2.0 s from now unless one is already pending.
    void scheduleUserDefaultFlush();
    // Writes the settings store now and drops any pending deferred flush (for writers that flush at
    // once, and for the app going to the background or ending).
    void flushNow();
    bool isFlushScheduled() const { return flushScheduled; }

    bool isSoundEnabled() const { return soundEnabled; }
    void setSoundEnabled(bool enabled);
    // Plays a sound effect once when sound is on. Every sound of the game goes through here.
    void playSound(const std::string& path);

    bool isHelped() const { return helped; }
    void setHelped(bool value);

    // Reads "fb_connected" from the store each time.
    bool isFBConnected() const;

    // Progress: the highest stage solved in a category; setPosition only ever raises it.
    void setPosition(const std::string& categoryNamespace, int stage);
    int getPosition(const std::string& categoryNamespace) const;

    int getUserDataIntForKey(const std::string& key) const;
    void setUserDataIntForKey(const std::string& key, int value);

    // "session_count", 1 when never written.
    int getCurrentSessionCount() const;

    // The title recorded for a namespace; "" for a namespace the category list did not name.
    std::string getCategoryName(const std::string& categoryNamespace) const;
    // The name up to its first space, at most 12 characters (UTF-8 characters, never a split one).
    static std::string getFormattedName(const std::string& name);
    // Wall-clock seconds since 1970: the running app context's clock (tests and scripted sessions set
    // the date with it), else the system clock.
    static int getCurrentTimeInSec();

    // Downloads into "message.png" in the writable directory; on success posts
    // "EVENT_SHOW_MESSAGE_POPUP", a failure is ignored. Only a PNG or JPEG body within the caps of
    // messageImageDownloadOptions() is published; anything else leaves the earlier file in place.
    void downloadImage(const std::string& url);
    // The caps of the message image download: 2 MiB, 10 s to connect, 30 s in all, and a stall guard.
    engine::DownloaderOptions messageImageDownloadOptions() const;
    // Replaces the message image downloader with one of other caps (tests shorten the time-outs).
    // Downloads still running are cancelled.
    void setMessageImageDownloadOptions(const engine::DownloaderOptions& options);
    // Blocks until a message image download that is running has ended; its result is then delivered
    // on the next tick (tests and shutdown).
    void waitForMessageImage();
    // The full path of the downloaded message image.
    static std::string messageImagePath();
    // The cap of a message picture: a popup picture needs no more, and its decoded pixels stay within
    // 4 MiB. Larger pictures are refused before any pixel is decoded.
    static engine::ImageLimits messagePictureLimits() { return {1024, std::size_t{1024} * 1024}; }
    // The last message picture, decoded on the downloader's worker thread before it was published;
    // empty pixels when there is none. Taking it leaves the slot empty (one picture is kept at a time).
    engine::DecodedImage takeMessagePicture();

    // Posts a custom event by name under "VTG_CUSTOM_EVENT"; returns when every listener has run.
    void sendCustomEvent(const std::string& eventName);

    // Category namespaces in list order and namespace -> title; filled by the category board.
    std::map<std::string, std::string>& getTitleMap() { return titleMap; }
    const std::map<std::string, std::string>& getTitleMap() const { return titleMap; }
    std::vector<std::string>& getCategoryList() { return categoryList; }
    const std::vector<std::string>& getCategoryList() const { return categoryList; }

    // 1 when the platform asked for consent before the category board was first shown.
    int getConsentPromptPending() const { return consentPromptPending; }
    void setConsentPromptPending(int value) { consentPromptPending = value; }
    // 1 once the splash scene has handed over to the category board.
    int getGameLoaded() const { return gameLoaded; }
    void setGameLoaded(int value) { gameLoaded = value; }
    // A statistics deep link that arrived before the splash handed over; it is followed at the hand-over
    // (or after the terms page), so the splash's own start-up steps still run.
    bool isStatsLinkPending() const { return statsLinkPending; }
    void setStatsLinkPending(bool pending) { statsLinkPending = pending; }
    // False from the splash's creation until the start-up is over: the splash has handed over to the
    // board, or the terms page it handed over to has been answered. Meanwhile a statistics link waits.
    bool isStartUpOver() const { return startUpOver; }
    void setStartUpOver(bool over) { startUpOver = over; }
    // A message popup waits for a free dim layer (OverlayPolicy.h); it may wait into the next scene.
    bool isMessageWaiting() const { return messageWaiting; }
    void setMessageWaiting(bool waiting) { messageWaiting = waiting; }

private:
    VGame();
    VGame(const VGame&) = delete;
    VGame& operator=(const VGame&) = delete;

    // The attached engine's settings store and scheduler; null without an engine.
    engine::SettingsStore* settings() const;
    engine::Scheduler* timers() const;
    void createDownloader();
    void createDownloader(const engine::DownloaderOptions& options);

    // Declared first so that it is still there while the members below go (the downloader's end).
    AppServices services_;
    // The picture decoded on the downloader's worker thread, waiting for the popup that shows it; shared
    // with the download options, which may outlive this object on that thread.
    struct PictureSlot;
    std::shared_ptr<PictureSlot> pictureSlot_;
    bool soundEnabled = true;
    // Out-of-range progress values already logged ("<key>=<value>").
    mutable std::set<std::string> loggedBadPositions;
    bool flushScheduled = false;
    bool hd = false;
    bool helped = false;
    std::unique_ptr<engine::Downloader> downloader;
    float scale = 1.0f;
    int screenType = 0;
    int os = 0;
    std::string smallFont, mediumFont, largeFont;
    int consentPromptPending = 0;
    int gameLoaded = 0;
    bool statsLinkPending = false;
    bool startUpOver = true;
    bool messageWaiting = false;
    std::map<std::string, std::string> titleMap;
    std::vector<std::string> categoryList;
};

} // namespace game
