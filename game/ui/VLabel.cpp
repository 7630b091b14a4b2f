/*
 * Turns a requested text size into a bitmap font and a scale, then builds a centred label from
 * that choice. Without a VGame the font name is empty, so no font is set but the scale still
 * applies.
 */
#include "game/ui/VLabel.h"

#include "game/core/VGame.h"

#include <new>

namespace game {

namespace {
constexpr float SMALL_LIMIT = 30.0f;
constexpr float MEDIUM_LIMIT = 60.0f;
constexpr float SMALL_BASE = 24.0f;
constexpr float MEDIUM_BASE = 48.0f;
constexpr float LARGE_BASE = 96.0f;
} // namespace

VLabel::FontChoice VLabel::fontFor(float size) {
    VGame* game = VGame::getInstance();
    // The limits are inclusive: 30 still takes the small font at 30 / 24 = 1.25, while 36 takes
    // the medium one at 36 / 48 = 0.75.
    if (size <= SMALL_LIMIT) return {game ? game->getSmallFont() : std::string(), size / SMALL_BASE};
    if (size <= MEDIUM_LIMIT) return {game ? game->getMediumFont() : std::string(), size / MEDIUM_BASE};
    return {game ? game->getLargeFont() : std::string(), size / LARGE_BASE};
}

VLabel* VLabel::create(const std::string& text, float size) {
    VLabel* label = new (std::nothrow) VLabel();
    if (!label) return nullptr;
    label->initWithTextAndSize(text, size);
    label->autorelease();
    return label;
}

bool VLabel::initWithTextAndSize(const std::string& text, float size) {
    Label::init();
    const FontChoice choice = fontFor(size);
    // A font that cannot be loaded leaves an empty-looking label; the label itself is still usable.
    if (!choice.fontFile.empty()) setBMFontFilePath(choice.fontFile);
    setHorizontalAlignment(engine::TextHAlignment::CENTER);
    setString(text);
    setScale(choice.scale);
    return true;
}

} // namespace game
