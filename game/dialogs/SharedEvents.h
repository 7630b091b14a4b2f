#pragma once
// The custom events that the four scenes hosting overlays answer alike.
#include <string>

namespace engine {
class ColorLayer;
} // namespace engine

namespace game {

class MenuBars;

// The message popup (when the dim layer is free, see OverlayPolicy.h) and the data-settings dialog open
// on the dim layer; the menu bars come back once the side menu has closed. Returns false for any other
// event, which is the scene's own to answer.
bool answerSharedEvent(const std::string& name, engine::ColorLayer* dimLayer, MenuBars& menuBars);

} // namespace game
