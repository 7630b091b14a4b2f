#pragma once
// Deep links of the scheme "gtl": a link runs the first action whose text it contains anywhere; a link
// that contains none does nothing.
#include <string_view>

namespace game {

enum class DeepLinkAction { None, Stats, RateTheApp, Share, Login, InviteFriends };

// The table, tested in this order: "gtl://stats", "gtl://ratetheapp", "gtl://share", "gtl://login",
// "gtl://invitefriends".
DeepLinkAction matchDeepLink(std::string_view link);

// Runs the link's action: statistics (slide in from the right, 0.2 s), rate ("rateTheApp" then the rate
// call), share, Facebook login as PCConnectFacebook, or PCInviteFriends("DEEPLINK"). A statistics link
// that arrives before the splash has handed over waits for followPendingDeepLink().
void handleDDNADeepLink(const char* link);
// The start-up is over (the splash's hand-over to the board, or the terms page answered): opens the
// statistics for a link that waited; false without one.
bool followPendingDeepLink();

} // namespace game
