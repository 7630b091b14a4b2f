// glyphtrail: Glyph Trail on the desktop.
#include "apps/desktop/DesktopApp.h"
#include "apps/desktop/Options.h"

#include "engine/base/Log.h"

#include <cstdio>

// Parses the arguments, then exits with 2 and a message on stderr for a bad option, with 0 after
// printing the usage, or with whatever the app's run() returns.
int main(int argc, char** argv) {
    GT_LOGD("main", "glyphtrail starting");
    std::string error;
    std::optional<desktop::Options> options = desktop::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "glyphtrail: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(desktop::usageText().c_str(), stdout);
        return 0;
    }
    desktop::DesktopApp app(*options);
    return app.run();
}
