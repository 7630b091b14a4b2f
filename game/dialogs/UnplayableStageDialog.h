#pragma once
// "Stage N" / "This stage cannot be played.": shown over a stage whose level is damaged or cannot be
// won. The stage counts as passed (the play scene has recorded it), so the next one is open; "OK", the
// close button and the back key all lead back to the stage list ("EVENT_SHOW_STAGES" once the dialog
// has closed), and so does being swept away by another overlay, so the player is never left on a board
// with nothing to find.
#include "game/ui/VDialog.h"

#include <string>

namespace game {

class UnplayableStageDialog : public VDialog {
public:
    // Button tags.
    static constexpr int TAG_OK = 0;

    // Built on the scene's dim layer for the category and stage that cannot be played; call show() on it.
    static UnplayableStageDialog* createDialog(engine::ColorLayer* dimLayer, const std::string& categoryName,
                                               int stage);

    void onClick(engine::Node* button) override;
    void onNewCustomEvent(std::string eventName) override;
    void onDialogDidHide() override;
    void dismiss() override;
    void onSweptAway() override;

protected:
    friend class VDialog; // takes initDialog for the creation helper
    GT_CREATE_FRIEND;
    UnplayableStageDialog() = default;
    virtual bool initDialog(engine::ColorLayer* dimLayer, const std::string& categoryName, int stage);

private:
    bool left = false; // the stage list has been asked for
};

} // namespace game
