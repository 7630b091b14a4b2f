#pragma once
// The player's data-protection choices after the first launch: ask for a copy of their stored data
// (the platform's data request), or change the advertising consent (the consent page replaces the
// running scene once the dialog has closed). The close button and the back key only close it.
#include "game/ui/VDialog.h"

namespace game {

class DataSettingsDialog : public VDialog {
public:
    static constexpr int TAG_CLOSE = 0;
    static constexpr int TAG_CHANGE_CONSENT = 1;
    static constexpr int TAG_MY_DATA = 2;

    // Call show() on the result.
    static DataSettingsDialog* createDialog(engine::ColorLayer* dimLayer);

    void onClick(engine::Node* button) override;
    void onNewCustomEvent(std::string eventName) override;
    void onDialogDidHide() override;
    void dismiss() override;

    int getClickedTag() const { return clickedTag; }

protected:
    friend class VDialog; // takes initDialog for the creation helper
    GT_CREATE_FRIEND;
    DataSettingsDialog() = default;
    virtual bool initDialog(engine::ColorLayer* dimLayer);

private:
    int clickedTag = -1;
};

} // namespace game
