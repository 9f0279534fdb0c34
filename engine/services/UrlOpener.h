// Opening a web page in the player's browser, for well-formed https addresses only.
#pragma once

#include <string>
#include <string_view>

namespace knead {

// Starts the platform's opener for `url` (xdg-open on Linux, open on macOS) as a separate
// process with the address as its single argument, never through a shell. Addresses that
// IsOpenableUrl() refuses are not opened and give a warning. Returns whether the opener started
// (not whether a browser showed the page).
// A platform opener that cannot be started gives one warning per run, not one per address.
bool OpenUrl(const std::string& url);

// Headless and bot runs set this: OpenUrl then checks the address and only logs it.
void SetUrlOpenerLogOnly(bool logOnly);
bool UrlOpenerLogOnly();

// Where the platform opens addresses itself (browser build, Android), its backend installs
// this; it gets only addresses IsOpenableUrl() accepted. False with `problem` set on failure.
using PlatformUrlOpener = bool (*)(const std::string& url, std::string& problem);
void SetPlatformUrlOpener(PlatformUrlOpener opener);

// Opens one of this build's own pages, shipped in the content folder (`rel` such as
// "legal/terms.html": letters, digits, '_', '-', one or more folders, an .html name; the file must
// exist there). The desktop's opener gets the page's file:// address; where the platform opens
// pages itself (the browser build: the copy served beside the game's page), its page opener
// gets `rel`. Headless and bot runs only log it. Nothing else of the disk can be opened.
bool OpenBundledPage(const std::string& rel);
using PlatformPageOpener = bool (*)(const std::string& rel, std::string& problem);
void SetPlatformPageOpener(PlatformPageOpener opener);

// True for an absolute https address we are willing to hand to another program: printable
// ASCII only (no spaces or control characters; other text must be percent-encoded), a host
// name or bracketed IPv6 host, an optional port, no user name or password part, and at most
// 2048 characters. Otherwise `reason` (when given) says what is wrong.
bool IsOpenableUrl(std::string_view url, std::string* reason = nullptr);

}  // namespace knead
