#pragma once
// A higher floor including a lower one: allowed.
#include "game/core/Clock.h"
