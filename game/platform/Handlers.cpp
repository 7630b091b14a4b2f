#include "game/platform/Handlers.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Scene.h"
#include "game/core/AppServices.h"
#include "game/core/CustomEvents.h"
#include "game/core/Navigator.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/AnalyticsParams.h"
#include "game/platform/PC.h"

#include <string>

namespace game {

namespace {

constexpr const char* LOG_TAG = "Handlers";

std::string text(const char* value) {
    return value ? std::string(value) : std::string();
}

} // namespace

void handleRewardVideoSucces() {
    if (VGame* game = VGame::getInstance()) game->sendCustomEvent(events::EVENT_REWARD_VIDEO_SUCCESS);
}

void handleFBConnectSuccess() {
    VGame* game = VGame::getInstance();
    engine::Engine* running = appEngine();
    if (!game || !running) return;
    // Written and flushed before the event, so whatever is built next shows the logged-in state.
    keys::write(running->settings(), keys::FB_CONNECTED, true);
    game->flushNow();
    game->sendCustomEvent(events::EVENT_FB_CONNECTED);
}

void handleInviteFriendsSuccess() {
    engine::Engine* running = appEngine();
    const std::string source = running ? keys::read(running->settings(), keys::INVITE_TRIGGERED_BY) : "";
    PCTrackEventDDNA("facebookInvite", facebookInviteParams(source));
}

void handlePromptConsent() {
    VGame* game = VGame::getInstance();
    engine::Engine* running = appEngine();
    if (!game || !running) return;
    keys::write(running->settings(), keys::SHOW_TERMS, true);
    keys::write(running->settings(), keys::CONSENT_DIALOG_SHOWN, true);
    game->flushNow();

    if (game->getGameLoaded() != 1) {
        // The splash scene opens the terms page when it hands over.
        game->setConsentPromptPending(1);
        return;
    }
    // Over the running scene, which stays underneath; the navigator logs when it cannot be opened.
    navigator().showTerms(false, SceneChange::push());
}

void handleDDNATextMessage(const char* title, const char* message) {
    engine::Engine* running = appEngine();
    if (!running || !running->platform()) {
        GT_LOGE(LOG_TAG, "text message: no platform to show it");
        return;
    }
    // The platform hands over bytes; the message box shows them as UTF-8, so anything else is replaced.
    std::string shownTitle = text(title), shownMessage = text(message);
    if (!engine::isValidUtf8(shownTitle) || !engine::isValidUtf8(shownMessage)) {
        GT_LOGW(LOG_TAG, "text message: text that is not UTF-8 shown with U+FFFD in its place");
        shownTitle = engine::toValidUtf8(shownTitle);
        shownMessage = engine::toValidUtf8(shownMessage);
    }
    running->platform()->messageBox(shownMessage, shownTitle);
}

void handleDDNAImageMessageAction(const char* /*action*/) {}

} // namespace game
