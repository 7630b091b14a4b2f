/*
 * Tells the player that a stage is passed without being played, then asks for the stage list.
 * Every way out, by button, dismiss() or onSweptAway(), ends in onDialogDidHide, where the left
 * flag keeps the event from being posted twice. For the last stage, building the dialog also sends
 * the category report through StageCompletedDialog.
 */
#include "game/dialogs/UnplayableStageDialog.h"

#include "engine/base/Color.h"
#include "game/core/CustomEvents.h"
#include "game/core/VGame.h"
#include "game/dialogs/StageCompletedDialog.h"
#include "game/ui/VLabel.h"

namespace game {

namespace {
constexpr engine::Color3B OK_TINT(126, 190, 34);
constexpr float CENTRE_X = VDialog::PANEL_WIDTH / 2;
constexpr float MESSAGE_SIZE = 36.0f;
constexpr float BUTTON_LABEL_SIZE = 44.0f;
} // namespace

UnplayableStageDialog* UnplayableStageDialog::createDialog(engine::ColorLayer* dimLayer,
                                                           const std::string& categoryName, int stage) {
    return createWith<UnplayableStageDialog>(dimLayer, categoryName, stage);
}

bool UnplayableStageDialog::initDialog(engine::ColorLayer* dim, const std::string& categoryName, int stage) {
    if (!initWithDimLayer(dim)) return false;
    addCloseButton(TAG_OK);
    addWatermark(categoryName, 510, 0.575f);
    if (VLabel* title = addLabel("Stage " + std::to_string(stage), 100, CENTRE_X, 810))
        title->setColor(engine::Color3B::BLACK);
    if (VLabel* message = addLabel("This stage cannot be played.", MESSAGE_SIZE, CENTRE_X, 730))
        message->setColor(engine::Color3B::BLACK);
    if (VLabel* message = addLabel("It counts as passed.", MESSAGE_SIZE, CENTRE_X, 680))
        message->setColor(engine::Color3B::BLACK);
    if (engine::Sprite* ok = addFrameButton("button-white.png", CENTRE_X, 200, TAG_OK)) ok->setColor(OK_TINT);
    addLabel("OK", BUTTON_LABEL_SIZE, CENTRE_X, 200);
    // Passing the last stage completes the category, as solving it would.
    if (stage >= StageCompletedDialog::LAST_STAGE)
        StageCompletedDialog::reportCategoryCompleted(categoryName);
    return true;
}

void UnplayableStageDialog::onClick(engine::Node*) {
    // The tag is not read, since "OK" and the close button have the same outcome.
    hide();
}

void UnplayableStageDialog::onNewCustomEvent(std::string) {}

void UnplayableStageDialog::onDialogDidHide() {
    // A normal close and onSweptAway() can both arrive here for one dialog; the second call
    // returns at once. Without a game nothing is posted and the flag stays false.
    if (left || !game) return;
    // Raised before the event goes out, so a handler that leads back into this method finds it
    // already set.
    left = true;
    game->sendCustomEvent(events::EVENT_SHOW_STAGES);
}

void UnplayableStageDialog::dismiss() {
    hide();
}

void UnplayableStageDialog::onSweptAway() {
    onDialogDidHide();
}

} // namespace game
