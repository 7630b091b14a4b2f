#pragma once
// Progress per category: a grid of category icons; choosing one shows the category's title, the words
// found so far and the completion percentage inside two animated rings. Opened from the category
// board's stats tile and by the stats deep link; it only ever leaves for the category board. It keeps
// a dim layer for the side menu, the data-settings dialog and the message popup.
#include "game/ui/MenuBars.h"
#include "game/ui/TopBar.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/ColorLayer.h"

#include <string>
#include <vector>

namespace engine {
class EventListenerTouchOneByOne;
class Layer;
class ProgressRing;
class Ref;
class Scene;
class Sprite;
class Touch;
} // namespace engine

namespace game {

class VLabel;

class StatsScene : public engine::ColorLayer {
public:
    // Click tags of handleClick.
    static constexpr int BACK_BUTTON_TAG = 0;
    static constexpr int MENU_BUTTON_TAG = 1;
    static constexpr int CATEGORY_ICON_TAG = 2;
    // At most this many categories (rows of 6, 6, 6 and 4) are shown.
    static constexpr std::size_t MAX_ICONS = 22;
    // Words in all 25 stages of a category: 10 stages of 6 words and 15 of 9.
    static constexpr int WORDS_PER_CATEGORY = 195;
    static constexpr int STAGE_COUNT = 25;
    // Node names, for tests, scripts and the scene dump.
    static constexpr const char* CONTENT_NAME = "content";
    static constexpr const char* DIM_LAYER_NAME = "dimLayer";
    static constexpr const char* TITLE_LABEL_NAME = "titleLabel";
    static constexpr const char* WORDS_LABEL_NAME = "wordsLabel";
    static constexpr const char* PERCENT_LABEL_NAME = "percentLabel";
    static constexpr const char* WORDS_RING_NAME = "wordsRing";
    static constexpr const char* PROGRESS_RING_NAME = "progressRing";
    static constexpr const char* BACK_BUTTON_NAME = TopBar::BACK_BUTTON_NAME;
    static constexpr const char* MENU_BUTTON_NAME = TopBar::MENU_BUTTON_NAME;

    // A new engine scene holding a new statistics screen (built, reported to analytics, the first
    // category chosen); null when it cannot be made.
    static engine::Scene* createScene();

    // Words found when stages 1..solvedStages are solved (stages outside 0..25 are clamped).
    static int wordsFound(int solvedStages);
    // Completion of a category with `words` found, in whole percent (truncated).
    static int completionPercent(int words);

    // The back button (tag 0), the menu button (tag 1) or a category icon (tag 2).
    void handleClick(engine::Ref* sender);
    // Registers the touch, key and custom-event listeners (done on entering the screen).
    void addEvents();

    // --- read-only state (tests, scripts) -------------------------------------------------------
    engine::Layer* getContent() const { return content.get(); }
    const std::vector<engine::RefPtr<engine::Sprite>>& getCategoryIcons() const { return categoryIcons; }
    engine::Sprite* getSelectedIcon() const { return selectedIcon.get(); }
    VLabel* getTitleLabel() const { return titleLabel.get(); }
    VLabel* getWordsLabel() const { return wordsLabel.get(); }
    VLabel* getPercentLabel() const { return percentLabel.get(); }
    const std::vector<engine::RefPtr<engine::Sprite>>& getMenuBars() const { return menuBars.getBars(); }
    engine::ColorLayer* getDimLayer() const { return dimLayer.get(); }
    engine::ProgressRing* getWordsRing() const { return wordsRing.get(); }
    engine::ProgressRing* getProgressRing() const { return progressRing.get(); }

    // --- engine hooks ---------------------------------------------------------------------------
    bool init() override;
    void onEnter() override;
    void onExit() override;

protected:
    GT_CREATE_FRIEND;
    StatsScene();
    ~StatsScene() override;

private:
    void buildTopBar();
    void buildContent();
    void buildIcons();
    engine::ProgressRing* addRing(const engine::Color3B& color, float x, float y, const char* name);
    void chooseIcon(engine::Sprite* icon);
    // The first icon, in list order, whose bounding box holds a point of `content`; null if none.
    engine::Sprite* iconAt(const engine::Vec2& contentPoint) const;
    bool onTouchBegan(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onBackKey();
    void onCustomEvent(const std::string& name);
    void goHome();
    void removeListeners();

    float visibleWidth = 0;
    float visibleHeight = 0;
    float uiScale = 1.0f;
    int screenType = 0;
    engine::RefPtr<engine::Layer> content;
    std::vector<engine::RefPtr<engine::Sprite>> categoryIcons;
    engine::RefPtr<engine::Sprite> selectedIcon;
    engine::RefPtr<VLabel> titleLabel;
    engine::RefPtr<VLabel> wordsLabel;
    engine::RefPtr<VLabel> percentLabel;
    MenuBars menuBars;
    engine::RefPtr<engine::ColorLayer> dimLayer;
    engine::RefPtr<engine::Sprite> pressedIcon;
    engine::RefPtr<engine::ProgressRing> wordsRing;
    engine::RefPtr<engine::ProgressRing> progressRing;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
};

} // namespace game
