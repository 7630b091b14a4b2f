#pragma once
// The params texts of the platform bridge's own analytics events, written with rapidjson's writer: a
// value holding a quotation mark, a backslash or a control character is escaped, ordinary values give
// exactly the plain text, e.g. {"cohortNumber":7,"userCountry":"US"}.
#include <string>

namespace game {

// {"cohortNumber":<cohort>,"userCountry":<country>}: the first-start "newPlayer" event.
std::string newPlayerParams(int cohortNumber, const std::string& countryCode);
// {"inviteTriggeredBy":<source>}: the "facebookInvite" event.
std::string facebookInviteParams(const std::string& source);

} // namespace game
