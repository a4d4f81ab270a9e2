// URL split and cookie merge with any address, header block and cookie strings.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "net/cookies.h"
#include "net/url.h"

using tarnelo::fuzz::check;

namespace {

// Every "name=value" item of a "; "-joined cookie string.
template <typename Visit>
void forEachItem(std::string_view cookies, Visit visit) {
    // An empty string visits nothing, and a trailing "; " leaves nothing after it. "a; ; b" still
    // visits an empty middle item, which the item checks catch.
    while (!cookies.empty()) {
        const std::size_t end = cookies.find("; ");
        visit(cookies.substr(0, end));
        cookies.remove_prefix(end == std::string_view::npos ? cookies.size() : end + 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnelo::fuzz::FuzzInput input(data, size);
    // Bit 0 is passed on to urlHost; bit 1 replaces the new cookies with those taken from the
    // header block.
    const std::uint8_t flags = input.flags();
    const std::string_view url = input.text();
    const std::string_view headers = input.text();
    std::string cookies(input.text());
    std::string newCookies(input.text());

    (void)tarnelo::isHttpsUrl(url);
    const std::string host = tarnelo::urlHost(url, (flags & 1) != 0);
    for (char c : host) {
        check(!(c >= 'A' && c <= 'Z'), "host not in lower case");
    }
    // Whatever the address, the port is never negative and the path always starts with '/'.
    check(tarnelo::urlPort(url) >= 0, "negative port");
    const std::string path = tarnelo::urlPath(url);
    check(!path.empty() && path.front() == '/', "path does not start with /");

    const std::string normalized = tarnelo::normalizeSetCookie(headers);
    // Normalising must keep the length and set the same cookies as the raw headers.
    check(normalized.size() == headers.size(), "normalising changed the header length");
    const std::string fromHeaders = tarnelo::cookiesFromHeaders(headers);
    check(tarnelo::cookiesFromHeaders(normalized) == fromHeaders,
          "normalised headers set other cookies");

    if ((flags & 2) != 0) {
        newCookies = fromHeaders;
    }
    // Validity is taken before merging, since mergeCookies rewrites both strings (the new ones
    // lose their blanks).
    const bool validText =
        tarnelo::fuzz::isValidUtf8(cookies) && tarnelo::fuzz::isValidUtf8(newCookies);
    tarnelo::mergeCookies(cookies, newCookies);
    check(newCookies.find(' ') == std::string::npos, "blank left in the new cookies");
    // Every merged item is non-empty, holds no blank or ';', and never has the value "deleted".
    forEachItem(cookies, [](std::string_view item) {
        check(!item.empty(), "empty item in the merged cookies");
        check(item.find_first_of("; ") == std::string_view::npos, "blank or ; inside an item");
        const std::size_t equals = item.find('=');
        if (equals != std::string_view::npos) {
            check(item.substr(equals + 1) != "deleted", "deleted cookie kept");
        }
    });

    // Merging what is already there changes nothing. Not checked for byte junk: taking a
    // full-width space out of it can join the bytes around into another one.
    if (!validText) {
        return 0;
    }
    std::string again = cookies;
    std::string same = cookies;
    // Copies are merged so the result can be compared with the untouched merged string.
    tarnelo::mergeCookies(again, same);
    check(again == cookies, "merging the cookies into themselves changed them");
    return 0;
}
