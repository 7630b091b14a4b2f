#pragma once
// A review picture: every frame of the given sheets and every given picture over the game's
// background, then two keys with a connector piece for each of the eight directions, composed as
// the play scene places them.
#include <string>
#include <vector>

namespace artgen {

class ContactSheet {
public:
    // sheets: plist paths; pictures: PNG paths drawn as they are. Writes outPath.
    static bool write(const std::vector<std::string>& sheets, const std::vector<std::string>& pictures,
                      const std::string& outPath);
};

} // namespace artgen
