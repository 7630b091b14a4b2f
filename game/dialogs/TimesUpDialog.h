#pragma once
// Time's up: more time for a rewarded video, or the end of the puzzle. Closed without a watched video
// (close button, "no thanks" or the back key) it posts "EVENT_EXIT_GAME" once it has gone; after a
// watched video it posts nothing (the play scene grants the time).
#include "game/ui/VDialog.h"

#include <string>

namespace game {

class TimesUpDialog : public VDialog {
public:
    static constexpr int TAG_CLOSE = 0;
    static constexpr int TAG_WATCH = 1;
    static constexpr int TAG_NO_THANKS = 2;

    // The category is not used by the dialog; call show() on the result.
    static TimesUpDialog* createDialog(engine::ColorLayer* dimLayer, const std::string& categoryName);

    void onClick(engine::Node* button) override;
    void onNewCustomEvent(std::string eventName) override;
    void onDialogDidHide() override;
    void dismiss() override;
    // Swept away by another overlay: the time is still out: leave the puzzle as the dialog would.
    void onSweptAway() override;

    bool isRewarded() const { return rewarded; }

protected:
    friend class VDialog; // takes initDialog for the creation helper
    GT_CREATE_FRIEND;
    TimesUpDialog() = default;
    virtual bool initDialog(engine::ColorLayer* dimLayer, const std::string& categoryName);

private:
    bool rewarded = false;
};

} // namespace game
