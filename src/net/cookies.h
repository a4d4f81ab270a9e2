#pragma once
// Cookie strings: "name=value" items joined by "; ".

#include <string>
#include <string_view>

namespace tarnelo {

// Every occurrence of "Set-Cookie", in any letter case, rewritten as "Set-Cookie".
std::string normalizeSetCookie(std::string_view headerBlock);

// The cookies a response header block sets, as "name=value" items (attributes dropped)
// in header order joined by "; "; empty when it sets none.
std::string cookiesFromHeaders(std::string_view headerBlock);

// Merges newCookies into cookies. Both are left without blanks. The new items come
// first, then the old items whose name is not among them; items whose value is
// "deleted" and empty items are dropped; exact duplicates are kept once.
void mergeCookies(std::string& cookies, std::string& newCookies);

}  // namespace tarnelo
