#pragma once
// The remote custom message: a title, an optional picture and one button with a caption and a link,
// on a panel that slides up over the scene's dim layer. Closing it (close button or back key) slides
// the panel down; using the message button does the same and then follows the link: a "gtl" deep link
// of the game, or an http(s) web address opened by the system. Any other link is logged and ignored.
// The message itself is read from the settings store ("cmTitleText", "cmButtonText", "cmButtonLink",
// "cmImageLink"); the picture is "message.png" in the writable directory.
#include "engine/scene/ColorLayer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/ui/ScrollView.h"

#include <string>

namespace engine {
class Label;
class Sprite;
} // namespace engine

namespace game {

class VGame;

class VMessagePopup : public engine::ScrollView {
public:
    static constexpr int TAG_CLOSE = 0;
    static constexpr int TAG_BUTTON = 1;
    // Shown when the downloaded picture is missing or is not an image.
    static constexpr const char* FALLBACK_PICTURE = "emojis/1f600.png";

    // Built on the scene's dim layer (removing any overlay there) and reported as shown; call show().
    static VMessagePopup* createPopup(engine::ColorLayer* dimLayer);

    // Slides the panel in (0.3 s) and dims the scene. False when already showing.
    bool show();
    // Slides the panel out (0.25 s), then runs onPopupHide() and removes the popup. False when not
    // showing (already leaving).
    bool hide();
    // The click handler of both buttons (by tag).
    void handleClick(engine::Ref* sender);
    // The message button's follow-up, at the end of the closing animation.
    void onPopupHide();

    bool showing() const { return isShowing; }
    bool wasButtonClicked() const { return buttonClicked; }
    const std::string& getButtonLink() const { return buttonLink; }
    engine::NineSliceSprite* getPanel() const { return panel; }
    // The picture shown (null without an image) and the file it came from.
    engine::Sprite* getPicture() const { return picture; }
    const std::string& getPictureSource() const { return pictureSource; }
    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::Node* getMessageButton() const { return messageButton; }
    engine::Node* getCloseButton() const { return closeButton; }

protected:
    GT_CREATE_FRIEND;
    VMessagePopup();
    bool initWithDimLayer(engine::ColorLayer* dimLayer);

private:
    // The downloaded picture when it decodes as an image, otherwise the fallback.
    engine::Sprite* makePicture();
    // A title taller than the room beside the button, or wider than its lines, is shrunk and centred
    // in the space above the button.
    void fitTitle(float maxLineWidth);
    void followLink() const;

    bool isShowing = false;
    bool buttonClicked = false;
    std::string buttonLink;
    engine::ColorLayer* dimLayer = nullptr;   // the parent; not owned
    engine::NineSliceSprite* panel = nullptr; // child
    VGame* game = nullptr;

    engine::Sprite* picture = nullptr; // child of the panel, or null
    std::string pictureSource;
    engine::Label* titleLabel = nullptr;   // child of the panel
    engine::Node* messageButton = nullptr; // child of the panel
    engine::Node* closeButton = nullptr;   // child of the panel
};

} // namespace game
