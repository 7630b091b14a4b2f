#pragma once
// The offer of extra time for a rewarded video before the countdown starts. However it closes (close
// button, back key or a watched video) it posts "EVENT_START_TIMER" once it has gone; the play scene
// grants the time itself.
#include "game/ui/VDialog.h"

#include <string>

namespace game {

class ExtraTimeDialog : public VDialog {
public:
    static constexpr int TAG_CLOSE = 0;
    static constexpr int TAG_WATCH = 1;

    // The category is not used by the dialog; call show() on the result.
    static ExtraTimeDialog* createDialog(engine::ColorLayer* dimLayer, const std::string& categoryName);

    void onClick(engine::Node* button) override;
    void onNewCustomEvent(std::string eventName) override;
    void onDialogDidHide() override;
    void dismiss() override;
    // Swept away by another overlay: the offer is gone: the puzzle starts as if it had been declined.
    void onSweptAway() override;

protected:
    friend class VDialog; // takes initDialog for the creation helper
    GT_CREATE_FRIEND;
    ExtraTimeDialog() = default;
    virtual bool initDialog(engine::ColorLayer* dimLayer, const std::string& categoryName);
};

} // namespace game
