/*
 * Stands in for a phone's platform layer by logging each call as a JSON line and answering at
 * once. The calls go through record(), which builds the JSON, and appendRecord(), which writes it
 * and then tells onRecord. A rewarded video is the one request with a later outcome: a scheduler
 * tick counts down and then calls the game's success handler. The port uses the engine even in its
 * destructor, so the engine must outlive it.
 */
#include "apps/host/LoggingPort.h"

#include "engine/base/Log.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "game/core/VGame.h"
#include "game/platform/Handlers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int OVERLAY_Z = 10000;
constexpr const char* OVERLAY_NAME = "reward_video_overlay";
constexpr const char* MAKER_PAGE = "https://www.brisklarkgames.com/";

} // namespace

LoggingPort::LoggingPort(engine::Engine& engine, const std::string& analyticsPath) : engine_(engine) {
    // O_APPEND puts each write at the current end of the file, and O_NOFOLLOW makes the open fail
    // when the path itself is a symbolic link.
    log_ = ::open(analyticsPath.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // Without a log the port still answers calls, but appendRecord() then returns early and
    // onRecord is not called.
    if (log_ < 0) {
        GT_LOGE("port", "cannot write the analytics log %s: %s", analyticsPath.c_str(), std::strerror(errno));
        return;
    }
    // (Read access for the last byte below.) A record torn by an earlier session (a full disk, a power cut)
    // must not swallow this session's first one: start on a fresh line when the file does not end with one.
    struct stat info {};
    // Starts as a newline so that an empty or unreadable file counts as ending cleanly.
    char last = '\n';
    if (::fstat(log_, &info) == 0 && info.st_size > 0 && ::pread(log_, &last, 1, info.st_size - 1) == 1 &&
        last != '\n')
        needsNewline_ = true;
}

LoggingPort::~LoggingPort() {
    // The countdown's lambda holds this, so a tick left scheduled would run on a destroyed port.
    engine_.scheduler().unscheduleAllForTarget(this);
    if (log_ >= 0) ::close(log_);
}

void LoggingPort::appendRecord(const std::string& line) {
    if (log_ < 0) return;
    std::string text;
    text.reserve(line.size() + 2);
    // The repairing newline goes out in the same write as the record, and the flag is cleared only
    // once that write is complete.
    if (needsNewline_) text += '\n';
    text += line;
    text += '\n';
    struct stat info {};
    // The size before the write is where a short write is cut back to; only a regular file has a
    // length that can be restored this way.
    const bool sized = ::fstat(log_, &info) == 0 && S_ISREG(info.st_mode);
    // One write per record; a short one (the disk filled up) is cut back off, so every line in the file
    // is a whole record.
    ssize_t written;
    // Retries only when a signal interrupted the call before it wrote anything; a short count
    // leaves the loop.
    do
        written = ::write(log_, text.data(), text.size());
    while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(text.size())) {
        needsNewline_ = false;
        if (onRecord) onRecord(line);
        return;
    }
    // A short write sets no errno, so it is reported as a full disk.
    const int savedErrno = written < 0 ? errno : ENOSPC;
    // With 100 bytes in the file and 15 of a 40-byte record written, this cuts back to 100. If the
    // cut fails, the fragment stays and the next record starts on a fresh line.
    if (written > 0 && sized && ::ftruncate(log_, info.st_size) != 0) needsNewline_ = true;
    if (!writeFailed_)
        GT_LOGE("port", "analytics record not written: %s (further failures are not logged)",
                std::strerror(savedErrno));
    writeFailed_ = true;
}

// Strings come before integers in the one args array, so completeAchievement(7) logs
// {"call":"PCCompleteAchievement","args":[7]}. The writer escapes newlines inside strings, which
// keeps a record on one line.
void LoggingPort::record(const char* call, const std::vector<std::string>& args,
                         const std::vector<int>& ints) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("call");
    out.String(call);
    out.Key("args");
    out.StartArray();
    for (const std::string& arg : args)
        out.String(arg.c_str(), static_cast<rapidjson::SizeType>(arg.size()));
    for (int value : ints)
        out.Int(value);
    out.EndArray();
    out.EndObject();
    appendRecord(std::string(buffer.GetString(), buffer.GetSize()));
}

// With no platform the page is skipped, though callers have already logged the request.
void LoggingPort::openPage(const std::string& url) {
    if (engine::Platform* platform = engine_.platform()) platform->openURL(url);
}

// For "de_AT@euro" the loop collects A and T and stops at the @, giving "AT". "C" has no
// underscore and "es_419" has digits where capitals are required, so both give an empty string.
std::string LoggingPort::countryFromLocale(const std::string& locale) {
    // language[_TERRITORY][.codeset][@modifier]
    auto underscore = locale.find('_');
    if (underscore == std::string::npos) return "";
    std::string territory;
    for (std::size_t i = underscore + 1; i < locale.size(); ++i) {
        char c = locale[i];
        if (c == '.' || c == '@') break;
        if (c < 'A' || c > 'Z') return "";
        territory += c;
    }
    return territory.size() == 2 ? territory : "";
}

bool LoggingPort::getOS(int& platformCode) {
    record("PCGetPlatform", {});
    platformCode = PLATFORM_CODE;
    return true;
}

// The first variable that is set and not empty decides, even when it names no country: LC_ALL=C
// with LANG=de_DE yields an empty code.
bool LoggingPort::getCountryCode(std::string& countryCode) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    countryCode.clear();
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && *value) {
            countryCode = countryFromLocale(value);
            break;
        }
    }
    record("PCGetCountryCode", {});
    return true;
}

bool LoggingPort::trackEvent(const std::string& name, const std::string& params) {
    record("PCTrackEvent", {name, params});
    return true;
}

bool LoggingPort::trackEventDDNA(const std::string& name, const std::string& params) {
    record("PCTrackEventDDNA", {name, params});
    return true;
}

bool LoggingPort::engagementWithDecisionPoint(const std::string& decisionPoint, const std::string& params) {
    record("PCEngagementWithDecisionPoint", {decisionPoint, params});
    return true;
}

bool LoggingPort::trackCMShown() {
    record("PCTrackCMShown", {});
    return true;
}

bool LoggingPort::trackCMButtonClick(const std::string& link) {
    record("PCTrackCMButtonClick", {link});
    return true;
}

bool LoggingPort::watchRewardVideo(const std::string& placement) {
    record("PCWatchRewardVideo", {placement});
    startRewardVideo();
    return true;
}

// Does nothing without a running scene or while a video is playing, so two countdowns never
// overlap and one success is reported per countdown.
void LoggingPort::startRewardVideo() {
    engine::Scene* scene = engine_.getRunningScene();
    if (!scene || videoPlaying_) return;
    videoPlaying_ = true;
    engine::Size size = engine_.getVisibleSize();
    engine::RefPtr<engine::ColorLayer> overlay =
        engine::ColorLayer::create(engine::Color4B(0, 0, 0, 230), size.width, size.height);
    overlay->setName(OVERLAY_NAME);
    engine::RefPtr<engine::Label> label = engine::Label::createWithTTF(
        "Rewarded video", "fonts/Roboto-Bold.ttf", 56, engine::Size(0, 0), engine::TextHAlignment::CENTER);
    // Without a label the countdown still runs, only with no caption.
    if (label) {
        label->setPosition(size.width / 2, size.height / 2);
        overlay->addChild(label.get());
    }
    scene->addChild(overlay.get(), OVERLAY_Z);

    // A full-screen ad takes every touch while it plays.
    engine::RefPtr<engine::EventListenerTouchOneByOne> blocker = engine::EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine_.eventDispatcher().addEventListenerWithFixedPriority(blocker.get(), -1000);

    // The count is shared because the caption and the tick are separate lambdas that must see the
    // same number.
    auto secondsLeft = std::make_shared<int>(static_cast<int>(REWARD_VIDEO_SECONDS));
    auto caption = [label, secondsLeft] {
        if (label) label->setString("Rewarded video\n" + std::to_string(*secondsLeft));
    };
    caption();
    // The tick holds its own references to the overlay and blocker, so both stay valid if the
    // scene is replaced. From 3, the ticks leave 2 and then 1, each redrawn; the third reaches 0
    // and ends the video.
    engine_.scheduler().schedule(
        [this, overlay, blocker, secondsLeft, caption](float) {
            if (--*secondsLeft > 0) {
                caption();
                return;
            }
            engine_.scheduler().unschedule("reward_video", this);
            engine_.eventDispatcher().removeEventListener(blocker.get());
            // The scene may have been replaced meanwhile; the overlay then went with it.
            overlay->removeFromParentAndCleanup(true);
            // Cleared before the handler runs, so the game may start another video from inside it;
            // the record goes first to keep the log in order.
            videoPlaying_ = false;
            record("handleRewardVideoSuccess", {});
            game::handleRewardVideoSucces();
        },
        this, 1.0f, false, "reward_video");
}

// Only logs the request. The success handler is not called from here; a script's fb-success line
// does that.
bool LoggingPort::connectFB() {
    record("PCConnectFacebook", {});
    return true;
}

bool LoggingPort::inviteFBFriends() {
    record("PCInviteFriends", {});
    return true;
}

bool LoggingPort::shareFB() {
    record("PCShareOnFacebook", {});
    return true;
}

bool LoggingPort::shareEmail() {
    record("PCShare", {});
    return true;
}

bool LoggingPort::moreApps() {
    record("PCShowMoreApps", {});
    openPage(MAKER_PAGE);
    return true;
}

bool LoggingPort::onRateApp() {
    record("PCRateApp", {});
    openPage(MAKER_PAGE);
    return true;
}

bool LoggingPort::showAchievements() {
    record("PCShowAchievements", {});
    return true;
}

bool LoggingPort::completeAchievement(int achievementId) {
    record("PCCompleteAchievement", {}, {achievementId});
    return true;
}

bool LoggingPort::notifyConsent(int value) {
    record("PCNotifyConsent", {}, {value});
    return true;
}

bool LoggingPort::requestUserData() {
    record("PCRequestData", {});
    return true;
}

} // namespace host
