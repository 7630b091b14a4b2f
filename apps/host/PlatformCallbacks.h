#pragma once
// The script language's `platform ...` lines, run alike by every front end: each
// calls the game's callback as the phone's platform layer would.
#include <string>
#include <vector>

namespace host {

// args[0] names the callback (reward-success, fb-success, invite-success, prompt-consent,
// text-message TITLE MESSAGE, params FILE). False, with one log line, for an unknown callback, wrong
// arguments, or a parameters file that cannot be read or holds a NUL byte.
bool runPlatformCallback(const std::vector<std::string>& args);

} // namespace host
