// Refused: an include through a macro.
#define SCENE_HEADER "game/scenes/HomeScene.h"
#include SCENE_HEADER
