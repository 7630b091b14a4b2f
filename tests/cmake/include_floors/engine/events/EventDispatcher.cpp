// Refused: events sits below the scene, and a relative include does not hide it.
#include "../scene/Node.h"
