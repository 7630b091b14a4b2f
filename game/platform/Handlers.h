#pragma once
// The game's side of the platform layer's callbacks. The front end's exported functions convert their
// arguments to NUL-terminated UTF-8 strings (null reads as "") and call these. Every callback must be
// made on the engine's main thread. Remote parameters and deep links are in their own headers.
#include "game/platform/DeepLinks.h"
#include "game/platform/RemoteParameters.h"

namespace game {

// A rewarded video was watched to the end: posts "EVENT_REWARD_VIDEO_SUCCESS".
void handleRewardVideoSucces();
// A Facebook login succeeded: writes "fb_connected" true, flushes at once, posts "EVENT_FB_CONNECTED".
void handleFBConnectSuccess();
// A friend invitation succeeded: sends the deltaDNA event "facebookInvite" with
// {"inviteTriggeredBy": the stored source}.
void handleInviteFriendsSuccess();
// The platform asks for consent: stores "show_terms" and "consent_dialog_shown" (flushed at once); pushes
// the terms page when the category board was reached in this run, otherwise leaves it to the splash.
void handlePromptConsent();
// An engagement text message: shown in the native message box.
void handleDDNATextMessage(const char* title, const char* message);
// An image message action: accepted and ignored.
void handleDDNAImageMessageAction(const char* action);

} // namespace game
