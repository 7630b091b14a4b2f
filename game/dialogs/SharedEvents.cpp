/*
 * Maps three event names to their actions and tells the calling scene, through the return value,
 * whether the event has been answered.
 */
#include "game/dialogs/SharedEvents.h"

#include "game/core/CustomEvents.h"
#include "game/dialogs/DataSettingsDialog.h"
#include "game/ui/MenuBars.h"
#include "game/ui/OverlayPolicy.h"

namespace game {

bool answerSharedEvent(const std::string& name, engine::ColorLayer* dimLayer, MenuBars& menuBars) {
    if (name == events::EVENT_SHOW_MESSAGE_POPUP) {
        requestMessagePopup(dimLayer);
    } else if (name == events::EVENT_SHOW_DATA_SETTINGS) {
        // If the dialog cannot be created nothing opens, yet the event still counts as answered.
        if (DataSettingsDialog* dialog = DataSettingsDialog::createDialog(dimLayer)) dialog->show();
    } else if (name == events::EVENT_SIDE_MENU_CLOSED) {
        menuBars.slideIn();
    } else {
        return false;
    }
    return true;
}

} // namespace game
