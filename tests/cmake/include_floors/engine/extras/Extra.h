// engine/extras/: a folder without a floor.
#pragma once
