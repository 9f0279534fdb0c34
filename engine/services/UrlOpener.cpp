// Web-address checks and the platform opener, started with posix_spawnp and an argv array.
#include "engine/services/UrlOpener.h"

#include <atomic>
#include <cstring>

#include "engine/app/AppRunner.h"
#include "engine/base/Log.h"

#if !defined(__EMSCRIPTEN__) && !defined(__ANDROID__) && !defined(_WIN32)
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>
extern char** environ;
#endif

namespace knead {

namespace {

constexpr size_t kMaxUrlLength = 2048;

// Atomic so that OpenUrl can read the mode on one thread while another changes it; the hook below
// overwrites any value set before it runs.
std::atomic<bool> g_logOnly{false};
PlatformUrlOpener g_platformOpener = nullptr;

// Headless and bot runs only log the addresses they would open.
struct RunHook {
    // Runs during static initialisation of g_runHook, so the hook is registered without any
    // explicit call; the mode itself is set only when the hook is called.
    RunHook() {
        AddAppStartHook([](bool windowed) { SetUrlOpenerLogOnly(!windowed); });
    }
};
RunHook g_runHook;
std::atomic<bool> g_warnedNoOpener{false};

// The first failure to reach the platform's opener is worth a warning; repeating it is noise.
void WarnNoOpener(const std::string& text) {
    // exchange returns the old value, so exactly one caller sees false and logs, even with several
    // threads. The flag is shared by every caller: after one failed start, a different failure
    // stays silent too, and only the false result shows it.
    if (!g_warnedNoOpener.exchange(true)) Log::Warning(text);
}
// Must stay lower case: IsOpenableUrl folds only the input before comparing.
constexpr std::string_view kScheme = "https://";

bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Returns false so that a check can refuse in one return statement. The text continues "refused an
// address that ...", so it starts with a verb; a null reason is allowed.
bool Refuse(std::string* reason, const char* why) {
    if (reason) *reason = why;
    return false;
}

bool IsHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    size_t start = 0;
    while (start <= host.size()) {
        // Walks the labels between dots. "a.b" gives "a" with dot = 1, then "b" with no dot left,
        // which ends in true. A trailing dot as in "a." leaves an empty last label and is refused.
        size_t dot = host.find('.', start);
        std::string_view label =
            host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        for (char c : label) {
            if (!IsAlnum(c) && c != '-') return false;
        }
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
    return false;
}

bool IsPort(std::string_view port) {
    // Five digits at most keep value at 99999 or below, so it cannot overflow; 70000 gets through
    // the loop and fails the range test.
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

#if !defined(__EMSCRIPTEN__) && !defined(__ANDROID__) && !defined(_WIN32)
// Starts `program url` directly (PATH lookup, no shell) and reaps it in the background so no
// zombie is left behind.
bool Spawn(const char* program, const std::string& url) {
    // argv needs writable char pointers, so both strings are copied into locals that outlive the
    // spawn call.
    std::string programArg = program;
    std::string urlArg = url;
    char* argv[] = {programArg.data(), urlArg.data(), nullptr};

    // The opener gets default signal handling and an empty signal mask whatever ours are.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so without this the opener would inherit, say, an
    // ignored SIGPIPE.
    for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // The signal set and mask stored above take effect only when their flags are set here.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, which is why result
    // goes into the error text below.
    int result = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (result != 0) {
        WarnNoOpener(std::string("OpenUrl: cannot start ") + program + ": " +
                     std::error_code(result, std::generic_category()).message());
        return false;
    }
    // Waiting on a detached thread keeps OpenUrl from blocking until the opener exits. pid is
    // captured by value because this frame is gone by then. The exit status is dropped, so true
    // means only that the program was started.
    std::thread([pid] {
        int status = 0;
        // A signal may interrupt the wait, which is then retried; any other error ends the loop.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
#endif

}  // namespace

// The character pass comes first, so the later steps deal only with printable ASCII. reason is
// written only on refusal.
bool IsOpenableUrl(std::string_view url, std::string* reason) {
    if (url.size() > kMaxUrlLength) return Refuse(reason, "longer than 2048 characters");
    for (size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        // Covers both kinds of char: bytes above 0x7F are negative where char is signed and caught
        // by the first test, and caught by the second where it is unsigned.
        if (c <= ' ' || c >= 0x7F) {
            return Refuse(reason, "holds a space, control character or non-ASCII character");
        }
        // strchr would also match the terminating zero, but a zero byte has already been refused
        // above.
        if (std::strchr("\"<>\\^`{|}", c))
            return Refuse(reason, "holds a character not allowed in addresses");
        // The length test comes first so that neither look-ahead reads past the end: "%4" as the
        // last two characters is refused.
        if (c == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2]))) {
            return Refuse(reason, "holds a '%' that is not followed by two hex digits");
        }
    }
    if (url.size() < kScheme.size()) return Refuse(reason, "is not an https:// address");
    for (size_t i = 0; i < kScheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kScheme[i]) return Refuse(reason, "is not an https:// address");
    }
    std::string_view rest = url.substr(kScheme.size());
    // After the scheme, "host:8080/a#b" splits into authority "host:8080" and tail "/a#b". With no
    // delimiter the authority is all of rest.
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    // Only the authority is searched, so an '@' in the path or query is accepted.
    if (authority.find('@') != std::string_view::npos) {
        return Refuse(reason, "holds a user name or password part");
    }
    std::string_view tail =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    size_t hash = tail.find('#');
    if (hash != std::string_view::npos && tail.find('#', hash + 1) != std::string_view::npos) {
        return Refuse(reason, "holds more than one '#'");
    }

    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    // Colons inside brackets belong to the address, so the port is looked for only after ']'.
    // "[::1]:8080" has close = 4, which gives host "::1" and port "8080".
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return Refuse(reason, "has an unclosed '[' in its host");
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return Refuse(reason, "has text after its bracketed host");
            port = after.substr(1);
            hasPort = true;
        }
        if (host.empty() || host.find(':') == std::string_view::npos) {
            return Refuse(reason, "has a bad IPv6 host");
        }
        for (char c : host) {
            if (!IsHex(c) && c != ':' && c != '.') return Refuse(reason, "has a bad IPv6 host");
        }
    } else {
        // Splits at the first colon; in "a:1:2" the port becomes "1:2", which IsPort refuses.
        size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            hasPort = true;
        }
        if (host.empty()) return Refuse(reason, "has no host");
        if (!IsHostName(host)) return Refuse(reason, "has a bad host name");
    }
    // hasPort tells a missing port from an empty one: "host" passes, while "host:" is refused.
    if (hasPort && !IsPort(port)) return Refuse(reason, "has a bad port");
    return true;
}

void SetUrlOpenerLogOnly(bool logOnly) { g_logOnly = logOnly; }

void SetPlatformUrlOpener(PlatformUrlOpener opener) { g_platformOpener = opener; }

bool UrlOpenerLogOnly() { return g_logOnly; }

bool OpenUrl(const std::string& url) {
    std::string reason;
    // Checked before the log-only test, so headless runs refuse the same addresses as windowed
    // ones.
    if (!IsOpenableUrl(url, &reason)) {
        // The address is not echoed whole: it may hold control characters or be very long.
        Log::Warning("OpenUrl: refused an address that " + reason);
        return false;
    }
    if (g_logOnly) {
        // Checked above: printable ASCII of bounded length, safe to log.
        Log::Info("OpenUrl: would open " + url);
        return true;
    }
    // An installed opener takes precedence on every platform, and its failure does not fall back
    // to Spawn.
    if (g_platformOpener) {
        // The backend hands the address to the browser (web) or an intent (Android) as data.
        std::string problem;
        if (g_platformOpener(url, problem)) return true;
        WarnNoOpener("OpenUrl: the platform could not open the address: " + problem);
        return false;
    }
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
    WarnNoOpener("OpenUrl: no platform opener is installed");
    return false;
#elif defined(_WIN32)
    WarnNoOpener("OpenUrl: opening addresses is not supported on this platform");
    return false;
#elif defined(__APPLE__)
    // The checked address begins with the scheme, so the program cannot mistake it for an option
    // starting with '-'.
    return Spawn("open", url);
#else
    return Spawn("xdg-open", url);
#endif
}

}  // namespace knead
