#include "apps/host/PlatformCallbacks.h"

#include "engine/base/Log.h"
#include "game/platform/Handlers.h"
#include "game/platform/RemoteParameters.h"

#include <fstream>
#include <string>

namespace host {

bool runPlatformCallback(const std::vector<std::string>& args) {
    const std::string& what = args.empty() ? std::string() : args[0];
    if (what == "reward-success") {
        game::handleRewardVideoSucces();
    } else if (what == "fb-success") {
        game::handleFBConnectSuccess();
    } else if (what == "invite-success") {
        game::handleInviteFriendsSuccess();
    } else if (what == "prompt-consent") {
        game::handlePromptConsent();
    } else if (what == "text-message" && args.size() == 3) {
        game::handleDDNATextMessage(args[1].c_str(), args[2].c_str());
    } else if (what == "params" && args.size() == 2) {
        std::ifstream in(args[1], std::ios::binary);
        if (!in) {
            GT_LOGE("script", "cannot read the parameters file %s", args[1].c_str());
            return false;
        }
        // One byte past the handler's cap is enough for it to refuse the text: an endless file
        // (/dev/zero, a pipe) is never read to its end.
        std::string text(game::RemoteParameters::MAX_TEXT_BYTES + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (in.bad()) {
            GT_LOGE("script", "cannot read the parameters file %s", args[1].c_str());
            return false;
        }
        // The handler takes C text: a NUL would silently cut off the rest of the parameters.
        if (text.find('\0') != std::string::npos) {
            GT_LOGE("script", "the parameters file %s holds a NUL byte", args[1].c_str());
            return false;
        }
        game::handleGameParameterChanged("", text.c_str());
    } else {
        GT_LOGE("script", "unknown platform callback: %s", what.c_str());
        return false;
    }
    return true;
}

} // namespace host
