// Refused: a relative include of a scene.
#include "../scenes/HomeScene.h"
