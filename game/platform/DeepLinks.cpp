#include "game/platform/DeepLinks.h"

#include "game/core/Navigator.h"
#include "game/platform/PC.h"

#include <string>

namespace game {

namespace {

constexpr float STATS_SLIDE_SECONDS = 0.2f;

struct DeepLinkRow {
    const char* text;
    DeepLinkAction action;
};

// Tested in this order; the first row whose text the link contains decides.
constexpr DeepLinkRow DEEP_LINKS[] = {
    {"gtl://stats", DeepLinkAction::Stats},
    {"gtl://ratetheapp", DeepLinkAction::RateTheApp},
    {"gtl://share", DeepLinkAction::Share},
    {"gtl://login", DeepLinkAction::Login},
    {"gtl://invitefriends", DeepLinkAction::InviteFriends},
};

// The navigator logs when the scene cannot be opened.
void openStatistics() {
    navigator().showStatistics(SceneChange::slideInFromRight(STATS_SLIDE_SECONDS));
}

} // namespace

DeepLinkAction matchDeepLink(std::string_view link) {
    for (const DeepLinkRow& row : DEEP_LINKS)
        if (link.find(row.text) != std::string_view::npos) return row.action;
    return DeepLinkAction::None;
}

void handleDDNADeepLink(const char* link) {
    const std::string copy = link ? link : "";
    switch (matchDeepLink(copy)) {
    case DeepLinkAction::Stats:
        openStatistics();
        break;
    case DeepLinkAction::RateTheApp:
        PCRateApp(); // "rateTheApp", then the rate call
        break;
    case DeepLinkAction::Share:
        PCShare();
        break;
    case DeepLinkAction::Login:
        PCConnectFacebook();
        break;
    case DeepLinkAction::InviteFriends:
        PCInviteFriends("DEEPLINK");
        break;
    case DeepLinkAction::None:
        break;
    }
}

} // namespace game
