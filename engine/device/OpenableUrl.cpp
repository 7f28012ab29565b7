// What counts as an address the game may open: shared by the desktop's opener and the browser's.
#include "engine/device/UrlOpener.h"

#include <cctype>
#include <string>

#include "engine/core/Log.h"

namespace ff {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool IsHostNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Five characters at most keep the sum at 99999 or below, so the int cannot overflow before the
// range test: "65536" is refused, "00080" passes as 80.
bool IsValidPort(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Splits into a host and a rest that keeps its colon: "[::1]:8080" closes at index 4, giving host
// "::1" and rest ":8080". The brackets are needed because an IPv6 host has colons of its own.
bool IsValidHostAndPort(std::string_view hostPort) {
    std::string_view host;
    std::string_view rest;
    if (!hostPort.empty() && hostPort.front() == '[') {
        size_t close = hostPort.find(']');
        if (close == std::string_view::npos) return false;
        host = hostPort.substr(1, close - 1);
        rest = hostPort.substr(close + 1);
        if (host.empty()) return false;
        for (char c : host) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        }
    } else {
        size_t colon = hostPort.find(':');
        host = hostPort.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : hostPort.substr(colon);
        bool hasAlnum = false;
        for (char c : host) {
            if (!IsHostNameChar(c)) return false;
            hasAlnum = hasAlnum || std::isalnum(static_cast<unsigned char>(c));
        }
        if (!hasAlnum) return false;
    }
    // The kept colon tells "host", which needs no port, from "host:", whose empty port fails.
    if (rest.empty()) return true;
    return rest.front() == ':' && IsValidPort(rest.substr(1));
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return false;
    }
    std::string_view rest;
    if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else
        return false;
    // The authority ends at the first '/', '?' or '#', or runs to the end when there is none:
    // "a.com:443/x?y" gives "a.com:443".
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Drops user info up to the last '@', so the host test sees only what follows it.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    return IsValidHostAndPort(authority);
}

bool AcceptUrl(std::string_view url) {
    if (IsOpenableUrl(url)) return true;
    // Only printable characters of a rejected address reach the log, so it cannot forge log lines.
    std::string shown;
    for (char c : url.substr(0, 200)) {
        auto u = static_cast<unsigned char>(c);
        shown += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    Log::Error("Open URL: refusing '" + shown + "' (expected an http:// or https:// address with a host, "
               "without spaces or control characters)");
    return false;
}

}  // namespace ff
