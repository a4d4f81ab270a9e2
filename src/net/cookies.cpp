/*
 * Pulls cookie items out of raw response header blocks and folds new items into an existing cookie
 * string. cookiesFromHeaders first rewrites each Set-Cookie name that findText reports to one
 * exact spelling. It then keeps the name=value part before the first ';' of each such header line
 * and joins those parts with "; ". mergeCookies strips blanks from both strings and lets new items
 * win over old items with the same name. It then drops items ending in "=deleted" and repeats, and
 * writes the result back into `cookies`. It also leaves `newCookies` without blanks.
 */
#include "net/cookies.h"

#include <algorithm>
#include <vector>

#include "net/text.h"
#include "net/text_between.h"

namespace tarnelo {
namespace {

constexpr std::string_view kSetCookie = "Set-Cookie";
constexpr std::string_view kSetCookieName = "Set-Cookie:";
constexpr std::string_view kDeletedSuffix = "=deleted";

// Empty parts are kept: "a;;b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(separator, pos);
        if (hit == std::string_view::npos) {
            parts.emplace_back(text.substr(pos));
            return parts;
        }
        parts.emplace_back(text.substr(pos, hit - pos));
        pos = hit + separator.size();
    }
}

std::string cookieName(std::string_view item) {
    // An item without '=' uses its whole trimmed text as the name.
    return trimBlanks(item.substr(0, item.find('=')));
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            result.append(separator);
        }
        result.append(items[i]);
    }
    return result;
}

// Items of a compacted cookie string; empty items (from doubled or trailing ";") are none.
std::vector<std::string> cookieItems(std::string_view cookies) {
    std::vector<std::string> items = splitAt(cookies, ";");
    std::erase(items, std::string());
    return items;
}

}  // namespace

std::string normalizeSetCookie(std::string_view headerBlock) {
    std::string result(headerBlock);
    std::size_t pos = 0;
    // Moving pos past the replaced text stops the same match from being found again.
    while ((pos = findText(result, kSetCookie, pos, true)) != std::string::npos) {
        result.replace(pos, kSetCookie.size(), kSetCookie);
        pos += kSetCookie.size();
    }
    return result;
}

std::string cookiesFromHeaders(std::string_view headerBlock) {
    // Skips all splitting and copying when no header sets a cookie.
    if (findText(headerBlock, kSetCookie, 0, true) == std::string_view::npos) {
        return {};  // most answers set no cookie
    }
    const std::string block = normalizeSetCookie(headerBlock);
    std::vector<std::string> items;
    // Header lines are split at "\r\n" only.
    for (const std::string& line : splitAt(block, "\r\n")) {
        // Only a Set-Cookie header sets a cookie; the name elsewhere in a line sets nothing.
        if (!line.starts_with(kSetCookieName)) {
            continue;
        }
        const std::string_view value = std::string_view(line).substr(kSetCookieName.size());
        // Attributes after the first ';' are dropped: "Set-Cookie: id=7; Path=/" yields "id=7".
        std::string item = trimBlanks(value.substr(0, value.find(';')));
        if (!item.empty()) {
            items.push_back(std::move(item));
        }
    }
    return join(items, "; ");
}

void mergeCookies(std::string& cookies, std::string& newCookies) {
    // Both strings lose their blanks, so names compare without spaces; the caller's `newCookies`
    // is rewritten too.
    cookies = removeBlanks(cookies);
    newCookies = removeBlanks(newCookies);

    // New items come first, and an old item is appended only when its name is unseen: old "a=1;
    // b=2" with new "a=3" gives "a=3; b=2".
    std::vector<std::string> merged = cookieItems(newCookies);
    for (std::string& item : cookieItems(cookies)) {
        const std::string name = cookieName(item);
        const bool known = std::any_of(merged.begin(), merged.end(), [&](const std::string& other) {
            return cookieName(other) == name;
        });
        if (!known) {
            merged.push_back(std::move(item));
        }
    }

    // Deleted cookies go; exact duplicates are kept once.
    std::vector<std::string> kept;
    for (std::string& item : merged) {
        // This runs after the merge, so a new "x=deleted" already shut out the old x and now goes
        // itself, removing x entirely.
        if (item.ends_with(kDeletedSuffix)) {
            continue;
        }
        // An item identical to one already kept, such as one repeated in the new string, is kept
        // once.
        if (std::find(kept.begin(), kept.end(), item) == kept.end()) {
            kept.push_back(std::move(item));
        }
    }
    cookies = join(kept, "; ");
}

}  // namespace tarnelo
