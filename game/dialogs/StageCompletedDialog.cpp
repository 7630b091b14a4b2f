/*
 * Builds the panel for a solved stage, reports the progress while building it, and turns the
 * player's choice into an event once the panel has closed. initDialog compares the stage with
 * LAST_STAGE and so picks the buttons, their positions and the achievements. onClick or dismiss()
 * stores a tag, which onDialogDidHide translates into the event to post. The category report is
 * static, so UnplayableStageDialog can send it without creating this dialog.
 */
#include "game/dialogs/StageCompletedDialog.h"

#include "game/platform/PuzzlePayload.h"

#include "engine/scene/Label.h"
#include "game/core/AccessModes.h"
#include "game/core/CustomEvents.h"
#include "game/core/VGame.h"
#include "game/platform/PC.h"

#include <string>

namespace game {

namespace {
constexpr float CENTRE_X = VDialog::PANEL_WIDTH / 2;
constexpr engine::Color3B NEXT_TINT(126, 190, 34);
// With high contrast: darker green and red, white captions at least 6:1 on them.
constexpr engine::Color3B GREEN_HIGH_CONTRAST(0, 110, 60);
constexpr engine::Color3B RED_HIGH_CONTRAST(190, 30, 30);
constexpr engine::Color3B BACK_TINT(236, 48, 48);
constexpr float CAPTION_SCALE = 0.85f;
constexpr float BACK_Y_WITH_NEXT = 165.0f;
constexpr float BACK_Y_ALONE = 200.0f;

// Achievements (the platform knows what they mean).
constexpr int ACHIEVEMENT_CATEGORY_COMPLETED = 2;
constexpr int ACHIEVEMENT_STAGE_COMPLETED = 7;
constexpr int ACHIEVEMENT_COUNTRIES_18 = 8;
constexpr int ACHIEVEMENT_SOCIAL_COMPLETED = 9;
} // namespace

StageCompletedDialog* StageCompletedDialog::createDialog(engine::ColorLayer* dimLayer,
                                                         const std::string& categoryName, int stage) {
    return createWith<StageCompletedDialog>(dimLayer, categoryName, stage);
}

std::string StageCompletedDialog::categoryCompletedParams(const std::string& categoryName) {
    return categoryCompletedPayload(categoryName);
}

bool StageCompletedDialog::initDialog(engine::ColorLayer* dim, const std::string& categoryName, int stage) {
    if (!initWithDimLayer(dim)) return false;
    addCloseButton(TAG_BACK);

    const std::string largeFont = game ? game->getLargeFont() : std::string();
    if (engine::Label* title =
            engine::Label::createWithBMFont(largeFont, "Stage " + std::to_string(stage) + " Completed!")) {
        title->setScale(0.85f);
        title->setColor(engine::Color3B::BLACK);
        title->setDimensions(632, 230);
        title->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        title->setMaxLineWidth(553);
        title->setPosition(CENTRE_X, 820);
        panel->addChild(title);
    }
    addWatermark(categoryName, 550, 0.5f);

    // With LAST_STAGE at 25, stage 24 gets "Next Stage" at y 300 and "Back" at 165; stage 25 gets
    // "Back" alone at 200 and the category report instead of the stage achievement.
    const bool categoryCompleted = stage >= LAST_STAGE;
    if (!categoryCompleted) {
        addCaptionedButton("Next Stage", 300, TAG_NEXT, highContrast() ? GREEN_HIGH_CONTRAST : NEXT_TINT);
        // Sent while the dialog is being built, before the player has chosen anything, so each
        // dialog created for a stage below the last reports it.
        PCCompleteAchievement(ACHIEVEMENT_STAGE_COMPLETED);
        // Comes on top of the general achievement: stage 18 of "countries" completes both, stage
        // 18 of another category only the first.
        if (stage == 18 && categoryName == "countries") PCCompleteAchievement(ACHIEVEMENT_COUNTRIES_18);
    }
    addCaptionedButton("Back", categoryCompleted ? BACK_Y_ALONE : BACK_Y_WITH_NEXT, TAG_BACK,
                       highContrast() ? RED_HIGH_CONTRAST : BACK_TINT);

    // Reached only if initWithDimLayer succeeded, so a dialog that fails there reports nothing.
    if (categoryCompleted) reportCategoryCompleted(categoryName);
    return true;
}

void StageCompletedDialog::reportCategoryCompleted(const std::string& categoryName) {
    // One payload serves both the tracked event and the engagement, so the two name the category
    // in the same way.
    const std::string params = categoryCompletedParams(categoryName);
    PCTrackEventDDNA("categoryCompleted", params);
    PCEngagementWithDecisionPoint("CategoryCompleted", params);
    PCCompleteAchievement(ACHIEVEMENT_CATEGORY_COMPLETED);
    if (categoryName == "social") PCCompleteAchievement(ACHIEVEMENT_SOCIAL_COMPLETED);
}

void StageCompletedDialog::addCaptionedButton(const std::string& caption, float y, int tag,
                                              const engine::Color3B& tint) {
    // Button and caption are both placed on the panel at the same centre. The tint therefore
    // applies to the button alone, and if one of the two cannot be created the other is still
    // added.
    if (engine::Sprite* button = addFrameButton("button-white.png", CENTRE_X, y, tag)) button->setColor(tint);
    const std::string mediumFont = game ? game->getMediumFont() : std::string();
    if (engine::Label* label = engine::Label::createWithBMFont(mediumFont, caption)) {
        label->setScale(CAPTION_SCALE);
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setPosition(CENTRE_X, y);
        panel->addChild(label);
    }
}

void StageCompletedDialog::onClick(engine::Node* button) {
    // Must be set before hide(), since onDialogDidHide has only this tag to tell the two outcomes
    // apart.
    clickedTag = button->getTag();
    hide();
}

void StageCompletedDialog::onNewCustomEvent(std::string) {}

void StageCompletedDialog::onDialogDidHide() {
    if (!game) return;
    // A tag still at -1 matches neither branch and posts nothing.
    if (clickedTag == TAG_NEXT)
        game->sendCustomEvent(events::EVENT_NEXT_STAGE);
    else if (clickedTag == TAG_BACK)
        game->sendCustomEvent(events::EVENT_SHOW_STAGES);
}

void StageCompletedDialog::dismiss() {
    // There is no clicked button here, so the tag is set by hand to make this count as "Back".
    clickedTag = TAG_BACK;
    hide();
}

} // namespace game
