#pragma once
// A solved stage: "Next Stage" (below the last stage) or "Back". Once closed it posts
// "EVENT_NEXT_STAGE" or "EVENT_SHOW_STAGES"; the close button and the back key count as "Back".
// Building it reports the progress to the platform: the category completion after the last stage,
// otherwise the stage achievement.
#include "game/ui/VDialog.h"

#include <string>

namespace game {

class StageCompletedDialog : public VDialog {
public:
    static constexpr int TAG_NEXT = 1;
    static constexpr int TAG_BACK = 2;
    // The last stage of a category.
    static constexpr int LAST_STAGE = 25;

    // For the category and the number of the stage just solved; call show() on the result.
    static StageCompletedDialog* createDialog(engine::ColorLayer* dimLayer, const std::string& categoryName,
                                              int stage);

    // The analytics parameters of a completed category: {"categoryName":"<name>"}, compact, the name
    // escaped as a JSON string.
    static std::string categoryCompletedParams(const std::string& categoryName);
    // Tells the platform a category was completed: its analytics event, its engagement and its
    // achievements. Called for the last stage solved, or passed because it cannot be played.
    static void reportCategoryCompleted(const std::string& categoryName);

    void onClick(engine::Node* button) override;
    void onNewCustomEvent(std::string eventName) override;
    void onDialogDidHide() override;
    void dismiss() override;

    int getClickedTag() const { return clickedTag; }

protected:
    friend class VDialog; // takes initDialog for the creation helper
    GT_CREATE_FRIEND;
    StageCompletedDialog() = default;
    virtual bool initDialog(engine::ColorLayer* dimLayer, const std::string& categoryName, int stage);

private:
    // A white button tinted, with a caption in the medium font.
    void addCaptionedButton(const std::string& caption, float y, int tag, const engine::Color3B& tint);

    int clickedTag = -1;
};

} // namespace game
