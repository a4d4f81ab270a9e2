#pragma once
// Splits a request address into host, port and path. An address without "http://" or
// "https://" at its start is plain HTTP.

#include <string>
#include <string_view>

namespace tarnelo {

// True when the address starts with "https://", in any letter case.
bool isHttpsUrl(std::string_view url);

// The host in lower case, with its ":port" only when keepPort is true. An IPv6 literal keeps
// its brackets ("[::1]"), as an address built from the host needs them.
std::string urlHost(std::string_view url, bool keepPort = false);

// The explicit port, else 443 for HTTPS and 80 for HTTP. A port that is not a number
// gives 0.
int urlPort(std::string_view url);

// Everything from the first "/" after the host to the end, query and fragment included,
// in the caller's letter case; "/" when nothing follows the host.
std::string urlPath(std::string_view url);

}  // namespace tarnelo
