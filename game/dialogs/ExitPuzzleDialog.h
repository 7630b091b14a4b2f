#pragma once
// "Exit Puzzle?": keep playing, or leave the puzzle ("EVENT_EXIT_GAME" once the dialog has closed).
// The back key leaves the puzzle, as "Exit" does.
#include "game/ui/VDialog.h"

#include <string>

namespace game {

class ExitPuzzleDialog : public VDialog {
public:
    // Button tags.
    static constexpr int TAG_EXIT = 0;
    static constexpr int TAG_KEEP_PLAYING = 1;

    // Built on the scene's dim layer for the category of the running puzzle; call show() on it.
    static ExitPuzzleDialog* createDialog(engine::ColorLayer* dimLayer, const std::string& categoryName);

    void onClick(engine::Node* button) override;
    void onNewCustomEvent(std::string eventName) override;
    void onDialogDidHide() override;
    void dismiss() override;

    int getClickedTag() const { return clickedTag; }

protected:
    friend class VDialog; // takes initDialog for the creation helper
    GT_CREATE_FRIEND;
    ExitPuzzleDialog() = default;
    virtual bool initDialog(engine::ColorLayer* dimLayer, const std::string& categoryName);

private:
    int clickedTag = -1;
};

} // namespace game
