#pragma once
// A low floor reaching back up: the check must refuse this include.
#include "game/core/Time.h"
#include "game/ui/Panel.h"
