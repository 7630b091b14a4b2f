/*
 * Asks whether to leave the running puzzle and posts the exit event if the answer is yes. A click
 * records the button's tag and hides the dialog; onDialogDidHide then posts EVENT_EXIT_GAME for
 * TAG_EXIT alone. dismiss() takes the same route with the tag set by hand.
 */
#include "game/dialogs/ExitPuzzleDialog.h"

#include "engine/base/Color.h"
#include "game/core/AccessModes.h"
#include "game/core/CustomEvents.h"
#include "game/core/VGame.h"
#include "game/ui/VLabel.h"

namespace game {

namespace {
constexpr engine::Color3B KEEP_TINT(126, 190, 34);
// With high contrast: darker green and red, white captions at least 6:1 on them.
constexpr engine::Color3B GREEN_HIGH_CONTRAST(0, 110, 60);
constexpr engine::Color3B RED_HIGH_CONTRAST(190, 30, 30);
constexpr engine::Color3B EXIT_TINT(236, 48, 48);
constexpr float CENTRE_X = VDialog::PANEL_WIDTH / 2;
constexpr float BUTTON_LABEL_SIZE = 44.0f;
} // namespace

ExitPuzzleDialog* ExitPuzzleDialog::createDialog(engine::ColorLayer* dimLayer,
                                                 const std::string& categoryName) {
    return createWith<ExitPuzzleDialog>(dimLayer, categoryName);
}

bool ExitPuzzleDialog::initDialog(engine::ColorLayer* dim, const std::string& categoryName) {
    if (!initWithDimLayer(dim)) return false;
    // Shares its tag with "Keep Playing", so this button closes the dialog without leaving the
    // puzzle, unlike dismiss().
    addCloseButton(TAG_KEEP_PLAYING);
    addWatermark(categoryName, 510, 0.575f);
    if (VLabel* title = addLabel("Exit Puzzle?", 100, CENTRE_X, 810)) title->setColor(engine::Color3B::BLACK);
    if (VLabel* message = addLabel("Current game progress will be lost.", 36, CENTRE_X, 730))
        message->setColor(engine::Color3B::BLACK);
    // The caption is a separate label on the same centre, so the two y values (260 here, 130 for
    // "Exit") must be changed in pairs.
    if (engine::Sprite* keep = addFrameButton("button-white.png", CENTRE_X, 260, TAG_KEEP_PLAYING))
        keep->setColor(highContrast() ? GREEN_HIGH_CONTRAST : KEEP_TINT);
    addLabel("Keep Playing", BUTTON_LABEL_SIZE, CENTRE_X, 260);
    if (engine::Sprite* exit = addFrameButton("button-white.png", CENTRE_X, 130, TAG_EXIT))
        exit->setColor(highContrast() ? RED_HIGH_CONTRAST : EXIT_TINT);
    addLabel("Exit", BUTTON_LABEL_SIZE, CENTRE_X, 130);
    return true;
}

void ExitPuzzleDialog::onClick(engine::Node* button) {
    clickedTag = button->getTag();
    hide();
}

void ExitPuzzleDialog::onNewCustomEvent(std::string) {}

void ExitPuzzleDialog::onDialogDidHide() {
    if (clickedTag == TAG_EXIT && game) game->sendCustomEvent(events::EVENT_EXIT_GAME);
}

void ExitPuzzleDialog::dismiss() {
    // No button was clicked on this path. With the tag left at -1 the dialog would close without
    // posting the exit event.
    clickedTag = TAG_EXIT;
    hide();
}

} // namespace game
