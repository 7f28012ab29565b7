// Opens a web address (store page, privacy policy) in the desktop's browser, safely and without waiting.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace ff {

// An absolute http:// or https:// address with a host (name, IPv4 or [IPv6], optional numeric port),
// made only of printable ASCII: no spaces, no control characters. Anything outside ASCII must be
// percent-encoded. Characters such as ; $ ( ) ' " are allowed in the path and query: they reach the
// opener as data, never through a shell.
bool IsOpenableUrl(std::string_view url);
// IsOpenableUrl, with one error line for an address it refuses: what every opener checks first.
bool AcceptUrl(std::string_view url);

// Rejects anything IsOpenableUrl refuses with one error line and false. Otherwise hands the address,
// as one argument, to the opener program (xdg-open unless changed) and returns true at once; the
// opener is reaped in the background, so no zombie is left. With no desktop (neither DISPLAY nor
// WAYLAND_DISPLAY set) or no opener program found, it logs "Open URL: <url>" and returns true, which
// is what headless runs and tests rely on. Returns false with an error line if the opener cannot be
// started.
bool OpenUrl(std::string_view url);

// The opener program: a name looked up on PATH, or a path. Empty restores "xdg-open".
void SetUrlOpenerProgram(std::string program);
std::string UrlOpenerProgram();

// Waits until every opener started so far has exited, up to the timeout; true if none is left. For
// tests and orderly shutdown: a browser started by the opener is not waited for.
bool WaitForUrlOpeners(std::chrono::milliseconds timeout);

}  // namespace ff
