/*
 * Decides whether the start-up network check can be skipped or must ask the system. isLoopbackHost
 * reduces a configured address to its lower-case host name and accepts "localhost", "::1" or a
 * 127.x.x.x dotted quad. startupConnectivityPasses passes at once only when all three configured
 * hosts are loopback, and otherwise defers to the probe. SystemConnectivityProbe asks WinINet on
 * Windows; elsewhere it scans the interface list for an interface that is up, is not loopback and
 * has a usable address.
 */
#include "shell/automation/platform_connectivity.h"

#include <algorithm>
#include <cctype>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <wininet.h>
#ifdef _MSC_VER
#pragma comment(lib, "wininet.lib")
#endif
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace tarnelo {
namespace {

// "http://name:port/path" → "name"; "[::1]:80" → "::1".
std::string hostName(std::string_view host) {
    if (const auto scheme = host.find("://"); scheme != std::string_view::npos) {
        host.remove_prefix(scheme + 3);
    }
    host = host.substr(0, host.find_first_of("/?#"));
    // rfind drops any user information before the last '@'.
    if (const auto at = host.rfind('@'); at != std::string_view::npos) {
        host.remove_prefix(at + 1);
    }
    if (!host.empty() && host.front() == '[') {
        // A bracketed IPv6 host is returned without lower-casing. If there is no ']', find gives
        // npos, and everything after '[' is kept.
        return std::string(host.substr(1, host.find(']') - 1));
    }
    // More than one colon without brackets: a bare IPv6 address, no port.
    if (std::count(host.begin(), host.end(), ':') == 1) {
        // Exactly one colon means host:port. For example, "Localhost:8080" becomes "Localhost"
        // here and then "localhost".
        host = host.substr(0, host.find(':'));
    }
    std::string name(host);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Dotted quad whose first number is 127.
bool isLoopbackIpv4(const std::string& name) {
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = name.find('.', start);
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(),
                         [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(part) > 255) {
            return false;
        }
        if (parts == 0 && part != "127") {
            return false;
        }
        ++parts;
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // Exactly four parts are required, so "127.1" is not accepted.
    return parts == 4;
}

#ifndef _WIN32
bool hasUsableAddress(const sockaddr* address) {
    if (address == nullptr) {
        return false;
    }
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return v4->sin_addr.s_addr != 0;
    }
    if (address->sa_family == AF_INET6) {
        // A link-local address alone reaches no further than the cable.
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr);
    }
    // Other families, such as link-layer entries, never count as connected.
    return false;
}
#endif

}  // namespace

bool isLoopbackHost(std::string_view host) {
    const std::string name = hostName(host);
    return name == "localhost" || name == "::1" || isLoopbackIpv4(name);
}

bool startupConnectivityPasses(const ServiceConfig& config, ConnectivityProbe& probe) {
    if (isLoopbackHost(config.mainHost) && isLoopbackHost(config.wechatHost) &&
        isLoopbackHost(config.mobileHost)) {
        return true;
    }
    return probe.isConnected();
}

bool SystemConnectivityProbe::isConnected() {
#ifdef _WIN32
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // A failed interface query is reported as not connected.
        return false;
    }
    bool connected = false;
    // The loop stops at the first entry that qualifies; the list is freed after it in every case
    // where it was allocated.
    for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
        const bool up = (entry->ifa_flags & IFF_UP) != 0;
        const bool loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        connected = up && !loopback && hasUsableAddress(entry->ifa_addr);
    }
    freeifaddrs(list);
    return connected;
#endif
}

}  // namespace tarnelo
