#include "game/platform/DeepLinks.h"

#include "engine/base/Log.h"
#include "game/content/CategoryList.h"
#include "game/core/Navigator.h"
#include "game/core/VGame.h"
#include "game/platform/PC.h"

#include <string>

namespace game {

namespace {

constexpr const char* LOG_TAG = "DeepLinks";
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

bool followPendingDeepLink() {
    VGame* game = VGame::getInstance();
    if (game) game->setStartUpOver(true);
    if (!game || !game->isStatsLinkPending()) return false;
    game->setStatsLinkPending(false);
    // The statistics come before any category board: read the list as the board would, so the icons
    // and titles are there.
    if (game->getCategoryList().empty()) {
        for (const CategoryEntry& entry : CategoryList::load().entries) {
            if (!entry.isCategory()) continue;
            game->getCategoryList().push_back(entry.nameSpace);
            game->getTitleMap().emplace(entry.nameSpace, entry.title); // a repeated namespace keeps its first
        }
    }
    openStatistics();
    return true;
}

DeepLinkAction matchDeepLink(std::string_view link) {
    for (const DeepLinkRow& row : DEEP_LINKS)
        if (link.find(row.text) != std::string_view::npos) return row.action;
    return DeepLinkAction::None;
}

void handleDDNADeepLink(const char* link) {
    const std::string copy = link ? link : "";
    switch (matchDeepLink(copy)) {
    case DeepLinkAction::Stats:
        if (VGame* game = VGame::getInstance(); game && !game->isStartUpOver()) {
            // The start-up has not handed over yet: replacing the splash or the terms page now would skip
            // the consent step. The link is followed at the hand-over.
            GT_LOGI(LOG_TAG, "stats link during start-up: followed once the game has loaded");
            game->setStatsLinkPending(true);
            break;
        }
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
