#pragma once
// The slide-in panel of settings and social actions that every scene's menu button opens. It is an
// overlay on the scene's dim layer, like a dialog: it dims the scene, swallows touches, closes on the
// back key, and posts "EVENT_SIDE_MENU_CLOSED" when it has gone. Its rows either act in place (the
// sound and video-ad toggles) or close the menu and then act (a custom event or a platform call).
#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Sprite.h"

#include <cstddef>
#include <string>
#include <vector>

namespace game {

class VGame;
class VLabel;

class SideMenu : public engine::ColorLayer {
public:
    // Rows, top to bottom; 0 is "Close Menu".
    enum Row {
        ROW_CLOSE = 0,
        ROW_HOME = 1,
        ROW_INVITE = 2,
        ROW_FACEBOOK_SHARE = 3,
        ROW_FACEBOOK_LOGIN = 4,
        ROW_MORE_APPS = 5,
        ROW_RATE = 6,
        ROW_SHARE = 7,
        ROW_ACHIEVEMENTS = 8,
        ROW_VIDEO_ADS = 9,
        ROW_SOUND = 10,
        ROW_DATA_SETTINGS = 11,
    };
    static constexpr float PANEL_WIDTH = 450.0f;
    // Touch priority: after a dialog (-12), before every scene listener.
    static constexpr int TOUCH_PRIORITY = -11;
    // Height of a row (design points).
    static constexpr float ROW_HEIGHT = 80.0f;
    // Height of a row's touch band: the rows' whole pitch, so the bands meet with no dead gap between.
    static constexpr float ROW_TOUCH_HEIGHT = 86.0f;

    // Built just off the right edge of the dim layer's area (removing any overlay there); call show().
    static SideMenu* createSideMenu(engine::ColorLayer* dimLayer);

    // Slides the panel in (0.2 s), dims the scene and brings the rows in. False when already showing.
    bool show();
    // Slides it out (0.2 s); then posts "EVENT_SIDE_MENU_CLOSED", removes the panel and runs the chosen
    // row's action. False when not showing (the closing event and action happen once).
    bool hide();
    // The rows' entrance.
    void animate();
    // Another overlay took the dim layer before the menu had closed: posts "EVENT_SIDE_MENU_CLOSED"
    // (once) so that the scene brings its menu button back. The chosen row's action is dropped.
    void sweptAway();
    // A row was tapped.
    void handleClick(int row);
    // The row hit test: x within the panel's width, y strictly within height / 2 of the node's y
    // (point in panel coordinates).
    bool containsTouch(const engine::Node* node, const engine::Vec2& point, float height) const;
    // The touch band's height of a row: ROW_TOUCH_HEIGHT, except the close row's, which stands apart
    // above the others and reaches down to meet the first row's band.
    float rowTouchHeight(std::size_t row) const;
    void onTouchBegin(int row);
    void onTouchEnd(int row);

    void onEnter() override;
    void onExit() override;

    bool showing() const { return isShowing; }
    int getChosenAction() const { return chosenAction; }
    float getPanelHeight() const { return panelHeight; }
    engine::Sprite* getHighlight() const { return highlight; }
    // Parallel lists: index 0 is the close target and "Close Menu", then one entry per row.
    const std::vector<engine::RefPtr<engine::Sprite>>& getRowIcons() const { return rowIcons; }
    const std::vector<engine::RefPtr<VLabel>>& getRowLabels() const { return rowLabels; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getMenuBars() const { return menuBars; }

protected:
    GT_CREATE_FRIEND;
    SideMenu();
    bool initWithDimLayer(engine::ColorLayer* dimLayer);

private:
    void addRow(int row, const std::string& iconFrame, const std::string& text, float y);
    void setRow(int row, const std::string& iconFrame, const std::string& text);
    void finishHide();
    void runChosenAction();

    engine::Sprite* highlight = nullptr; // child
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::Node* pressedRow = nullptr; // retained by rowLabels
    VGame* game = nullptr;
    int chosenAction = ROW_CLOSE;
    float panelWidth = PANEL_WIDTH;
    float panelHeight = 0;
    bool isShowing = false;
    bool closedPosted = false;
    engine::ColorLayer* dimLayer = nullptr; // the parent; not owned
    engine::Node* panel = nullptr;          // this layer: the node that moves in and out
    std::vector<engine::RefPtr<engine::Sprite>> rowIcons;
    std::vector<engine::RefPtr<engine::Sprite>> menuBars;
    std::vector<engine::RefPtr<VLabel>> rowLabels;
};

} // namespace game
