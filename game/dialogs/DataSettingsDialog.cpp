/*
 * Shows two picture buttons and acts on the player's choice only after the panel has closed. A
 * click stores the button's tag and starts hiding; onDialogDidHide then reads that tag and either
 * replaces the running scene with the consent page or calls the platform's data request.
 */
#include "game/dialogs/DataSettingsDialog.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Label.h"
#include "game/core/Navigator.h"
#include "game/core/VGame.h"
#include "game/platform/PC.h"

namespace game {

namespace {
constexpr float CENTRE_X = VDialog::PANEL_WIDTH / 2;
} // namespace

DataSettingsDialog* DataSettingsDialog::createDialog(engine::ColorLayer* dimLayer) {
    return createWith<DataSettingsDialog>(dimLayer);
}

bool DataSettingsDialog::initDialog(engine::ColorLayer* dim) {
    if (!initWithDimLayer(dim)) return false;
    addCloseButton(TAG_CLOSE);

    const std::string largeFont = game ? game->getLargeFont() : std::string();
    // A title label that cannot be created is left out, and the buttons are still added.
    if (engine::Label* title = engine::Label::createWithBMFont(largeFont, "Data Settings")) {
        title->setScale(0.8f);
        title->setColor(engine::Color3B::BLACK);
        title->setDimensions(632, 230);
        title->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        title->setMaxLineWidth(750.5f);
        title->setPosition(CENTRE_X, 820);
        panel->addChild(title);
    }
    // The two frames carry their captions in their art.
    addFrameButton("my_data.png", CENTRE_X, 500, TAG_MY_DATA);
    addFrameButton("change_consent.png", CENTRE_X, 290, TAG_CHANGE_CONSENT);
    return true;
}

void DataSettingsDialog::onClick(engine::Node* button) {
    // Stored before hide(), so that the choice is in place whenever onDialogDidHide runs.
    clickedTag = button->getTag();
    hide();
}

void DataSettingsDialog::onNewCustomEvent(std::string) {}

void DataSettingsDialog::onDialogDidHide() {
    switch (clickedTag) {
    case TAG_CHANGE_CONSENT: {
        // Straight to the advertising-consent page, whatever scene is running.
        navigator().showTerms(true, SceneChange::replace());
        break;
    }
    case TAG_MY_DATA:
        PCRequestData();
        break;
    // TAG_CLOSE ends here, and so does the initial -1 that remains when dismiss() closes the
    // dialog without a click.
    default:
        break;
    }
}

void DataSettingsDialog::dismiss() {
    hide();
}

} // namespace game
