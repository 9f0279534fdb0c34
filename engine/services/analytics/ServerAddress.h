// An analytics server address, checked before anything is sent to it.
#pragma once

#include <string>

namespace knead {

// Events go over https to any host; plain http is accepted only for loopback hosts
// (127.0.0.0/8, localhost, [::1]) so that tests can run a local server, and never carries
// events off the machine unencrypted.
struct ServerAddress {
    bool valid = false;
    std::string url;     // normalised full address, used for the requests
    std::string scheme;  // "https" or "http"
    std::string host;
    bool loopback = false;
    std::string problem;  // why an address was refused

    static ServerAddress Parse(const std::string& text);
    static bool IsLoopbackHost(const std::string& host);

    // scheme://host[:port]/path, without user name, password, query or fragment, which may
    // carry secrets: the only form of the address that goes into log lines.
    std::string ForLog() const { return forLog_; }

  private:
    std::string forLog_;
};

// The same redaction for any text that may be an address (refused ones included).
std::string RedactAddress(const std::string& text);

}  // namespace knead
