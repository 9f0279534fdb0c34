// Parsing and checking analytics server addresses with libcurl's URL parser, the same parser
// the requests use, so the host checked is the host connected to.
#include "engine/services/analytics/ServerAddress.h"

#include "engine/services/analytics/CurlLibrary.h"

#include <algorithm>
#include <cctype>

namespace knead {

namespace {

// Turns address text into a ServerAddress that is either valid or carries a problem. Parse stores
// redacted log text, has libcurl split the address, copies the parts out and then applies the
// scheme rule: https with a host, or http to a loopback host. IsLoopbackHost compares text and
// resolves no names. RedactAddress works on raw text, so it also serves addresses that libcurl
// refuses.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsDottedQuadInLoopback(const std::string& host) {
    // Exactly four decimal parts, each 0..255, the first 127. Shorthand forms are refused.
    int parts = 0;
    std::size_t i = 0;
    int first = -1;
    while (i <= host.size()) {
        std::size_t j = i;
        while (j < host.size() && std::isdigit(static_cast<unsigned char>(host[j]))) ++j;
        // An empty run means an empty host, a doubled dot or a trailing dot. The three-digit limit
        // also keeps stoi from overflowing.
        if (j == i || j - i > 3) return false;
        int value = std::stoi(host.substr(i, j - i));
        if (value > 255) return false;
        if (parts == 0) first = value;
        ++parts;
        if (j == host.size()) break;
        if (host[j] != '.') return false;
        i = j + 1;
    }
    return parts == 4 && first == 127;
}

std::string GetPart(const CurlApi& curl, CURLU* u, CURLUPart part) {
    char* value = nullptr;
    std::string out;
    if (curl.urlGet(u, part, &value, 0) == CURLUE_OK && value) out = value;
    curl.free(value);
    return out;
}

}  // namespace

bool ServerAddress::IsLoopbackHost(const std::string& rawHost) {
    std::string host = Lower(rawHost);
    if (host == "localhost") return true;
    if (host == "[::1]" || host == "::1") return true;
    return IsDottedQuadInLoopback(host);
}

std::string RedactAddress(const std::string& text) {
    std::string out = text;
    std::size_t scheme = out.find("://");
    std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    // Query and fragment go first, so a / or @ inside them cannot be mistaken for part of the host
    // section.
    std::size_t cut = out.find_first_of("?#", start);
    if (cut != std::string::npos) out.erase(cut);
    std::size_t hostEnd = out.find('/', start);
    std::size_t at = out.rfind('@', hostEnd == std::string::npos ? out.size() : hostEnd);
    if (at != std::string::npos && at >= start) out.erase(start, at + 1 - start);
    return out;
}

ServerAddress ServerAddress::Parse(const std::string& text) {
    ServerAddress a;
    // Set before the early returns, so a refused address still has text for the log.
    a.forLog_ = RedactAddress(text);
    if (text.empty()) {
        a.problem = "no address";
        return a;
    }
    const CurlApi* curl = Curl();
    if (!curl) {
        a.problem = "libcurl is not available";
        return a;
    }
    CURLU* u = curl->url();
    if (!u) {
        a.problem = "out of memory";
        return a;
    }
    // Without flags libcurl does not guess a scheme, so a bare host name is refused here.
    if (curl->urlSet(u, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        curl->urlCleanup(u);
        a.problem = "not a valid address";
        return a;
    }
    a.scheme = Lower(GetPart(*curl, u, CURLUPART_SCHEME));
    a.host = GetPart(*curl, u, CURLUPART_HOST);
    a.url = GetPart(*curl, u, CURLUPART_URL);
    std::string port = GetPart(*curl, u, CURLUPART_PORT);
    std::string path = GetPart(*curl, u, CURLUPART_PATH);
    curl->urlCleanup(u);

    a.loopback = IsLoopbackHost(a.host);
    a.forLog_ = a.scheme + "://" + a.host + (port.empty() ? "" : ":" + port) + path;
    if (a.scheme == "https") {
        a.valid = !a.host.empty();
        if (!a.valid) a.problem = "no host";
    } else if (a.scheme == "http") {
        a.valid = a.loopback;
        if (!a.valid) a.problem = "plain http is allowed only to this machine (loopback)";
    } else {
        a.problem = "only https addresses are allowed";
    }
    // A refused address leaves no url behind for a request to use.
    if (!a.valid) a.url.clear();
    return a;
}

}  // namespace knead
