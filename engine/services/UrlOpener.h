// Opening a web page in the player's browser, for well-formed https addresses only.
#pragma once

#include <string>
#include <string_view>

namespace knead {

// Starts the platform's opener for `url` (xdg-open on Linux, open on macOS) as a separate
// process with the address as its single argument, never through a shell. Addresses that
// IsOpenableUrl() refuses are not opened and give a warning. Returns whether the opener started
// (not whether a browser showed the page).
bool OpenUrl(const std::string& url);

// True for an absolute https address we are willing to hand to another program: printable
// ASCII only (no spaces or control characters; other text must be percent-encoded), a host
// name or bracketed IPv6 host, an optional port, no user name or password part, and at most
// 2048 characters. Otherwise `reason` (when given) says what is wrong.
bool IsOpenableUrl(std::string_view url, std::string* reason = nullptr);

}  // namespace knead
