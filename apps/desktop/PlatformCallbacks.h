#pragma once
// The script language's `platform ...` lines, shared by the desktop program and the browser build: each
// calls the game's callback as the phone's platform layer would.
#include <string>
#include <vector>

namespace desktop {

// args[0] names the callback (reward-success, fb-success, invite-success, prompt-consent,
// text-message TITLE MESSAGE, params FILE). False, with one log line, for an unknown callback, wrong
// arguments, or a parameters file that cannot be read or holds a NUL byte.
bool runPlatformCallback(const std::vector<std::string>& args);

} // namespace desktop
