/*
 * Offers a rewarded video when the time has run out and ends the puzzle if none was watched. The
 * rewarded flag links the two steps: onNewCustomEvent sets it when the success event arrives, and
 * onDialogDidHide posts EVENT_EXIT_GAME only while it is false.
 */
#include "game/dialogs/TimesUpDialog.h"

#include "game/core/CustomEvents.h"
#include "game/core/VGame.h"
#include "game/platform/PC.h"
#include "game/ui/VLabel.h"

namespace game {

namespace {
constexpr float CENTRE_X = VDialog::PANEL_WIDTH / 2;
constexpr float WATCH_Y = 260.0f;
// The offer text sits this far above the watch button.
constexpr float OFFER_ABOVE_WATCH = 120.0f;
} // namespace

TimesUpDialog* TimesUpDialog::createDialog(engine::ColorLayer* dimLayer, const std::string& categoryName) {
    return createWith<TimesUpDialog>(dimLayer, categoryName);
}

bool TimesUpDialog::initDialog(engine::ColorLayer* dim, const std::string&) {
    if (!initWithDimLayer(dim)) return false;
    addCloseButton(TAG_CLOSE);
    addPicture("times_up.png", CENTRE_X, 630);
    engine::Sprite* watch = addFrameButton("watch_video.png", CENTRE_X, WATCH_Y, TAG_WATCH);
    // Read from the button when there is one, otherwise taken from the constant, so the text keeps
    // its distance: a button at 260 puts the offer at 380.
    const float watchY = watch ? watch->getPositionY() : WATCH_Y;
    if (VLabel* offer = addLabel("Watch an ad to continue\nplaying with more time.", 36, CENTRE_X,
                                 watchY + OFFER_ABOVE_WATCH))
        offer->setColor(engine::Color3B::BLACK);
    addFrameButton("no_thanks.png", CENTRE_X, 130, TAG_NO_THANKS);
    return true;
}

void TimesUpDialog::onClick(engine::Node* button) {
    switch (button->getTag()) {
    case TAG_CLOSE:
    case TAG_NO_THANKS:
        hide();
        break;
    case TAG_WATCH:
        // The dialog stays up while the video plays.
        if (game) game->playSound("sounds/Click.mp3");
        PCWatchRewardVideo("MORE_TIME_AFTER");
        break;
    default:
        break;
    }
}

void TimesUpDialog::onNewCustomEvent(std::string eventName) {
    if (eventName != events::EVENT_REWARD_VIDEO_SUCCESS) return;
    // Set before hide(), because onDialogDidHide reads it to decide whether the puzzle ends.
    rewarded = true;
    hide();
}

void TimesUpDialog::onDialogDidHide() {
    if (!rewarded && game) game->sendCustomEvent(events::EVENT_EXIT_GAME);
}

void TimesUpDialog::dismiss() {
    hide();
}

void TimesUpDialog::onSweptAway() {
    // The flag still counts here: swept away after a success event, the dialog does not end the
    // puzzle.
    onDialogDidHide();
}

} // namespace game
