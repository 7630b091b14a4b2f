/*
 * Offers a rewarded video and posts EVENT_START_TIMER when the dialog goes, whether or not the
 * video was watched. Choosing the video only starts it; the dialog hides when the success event
 * reaches onNewCustomEvent.
 */
#include "game/dialogs/ExtraTimeDialog.h"

#include "game/core/CustomEvents.h"
#include "game/core/VGame.h"
#include "game/platform/PC.h"

namespace game {

namespace {
constexpr float CENTRE_X = VDialog::PANEL_WIDTH / 2;
} // namespace

ExtraTimeDialog* ExtraTimeDialog::createDialog(engine::ColorLayer* dimLayer,
                                               const std::string& categoryName) {
    return createWith<ExtraTimeDialog>(dimLayer, categoryName);
}

bool ExtraTimeDialog::initDialog(engine::ColorLayer* dim, const std::string&) {
    if (!initWithDimLayer(dim)) return false;
    addCloseButton(TAG_CLOSE);
    addPicture("extra_time.png", CENTRE_X, 550);
    addFrameButton("watch_video.png", CENTRE_X, 160, TAG_WATCH);
    return true;
}

void ExtraTimeDialog::onClick(engine::Node* button) {
    switch (button->getTag()) {
    case TAG_WATCH:
        // The dialog stays up while the video plays; a watched video closes it through the event.
        if (game) game->playSound("sounds/Click.mp3");
        PCWatchRewardVideo("MORE_TIME_BEFORE");
        break;
    case TAG_CLOSE:
        hide();
        break;
    default:
        break;
    }
}

void ExtraTimeDialog::onNewCustomEvent(std::string eventName) {
    // Other events are ignored, so without a success event the offer stays open and can be tried
    // again or closed.
    if (eventName == events::EVENT_REWARD_VIDEO_SUCCESS) hide();
}

void ExtraTimeDialog::onDialogDidHide() {
    // The outcome is not tested, because the countdown has to start either way.
    if (game) game->sendCustomEvent(events::EVENT_START_TIMER);
}

void ExtraTimeDialog::dismiss() {
    hide();
}

void ExtraTimeDialog::onSweptAway() {
    // Runs the same step as a normal close, so the timer event is posted here too.
    onDialogDidHide();
}

} // namespace game
