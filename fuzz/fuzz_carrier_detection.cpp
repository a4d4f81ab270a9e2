// The carrier list page and the detection answer cut into codes and names, and the
// requests built from a number and a code: whatever the service sends, the table answers
// every code it holds, and a request address never leaves its host.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/carrier_table.h"
#include "engine/service_config.h"
#include "engine/tracking_protocol.h"
#include "fuzz_input.h"
#include "net/text.h"
#include "net/url.h"

using tarnelo::fuzz::check;
using tarnelo::fuzz::isValidUtf8;

namespace {

bool isUnreservedOrEscape(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '%';
}

// The query values of a request address carry only unreserved characters and %XX escapes.
void checkAddress(const std::string& url, const std::string& host) {
    check(tarnelo::urlHost(url, true) == host, "a request address left its host");
    const std::size_t query = url.find('?');
    check(query != std::string::npos, "a request address without its query");
    for (std::size_t i = query + 1; i < url.size(); ++i) {
        const char c = url[i];
        check(c == '=' || c == '&' || isUnreservedOrEscape(c),
              "a request address with an unescaped character");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnelo::fuzz::FuzzInput input(data, size);
    const std::string carrierPage = tarnelo::toValidUtf8(input.text());
    const std::string detection = tarnelo::toValidUtf8(input.text());
    const std::string number(input.text());

    tarnelo::RegexObject regex;
    const tarnelo::CarrierTable table = tarnelo::parseCarrierTable(carrierPage, regex);
    for (const tarnelo::CarrierEntry& entry : table.entries()) {
        check(isValidUtf8(entry.code) && isValidUtf8(entry.name), "a carrier entry is no UTF-8");
        // The name of a code is that of its last entry.
        std::string expected;
        for (const tarnelo::CarrierEntry& other : table.entries()) {
            if (other.code == entry.code) {
                expected = other.name;
            }
        }
        check(table.carrierNameForCode(entry.code) == expected, "a code names the wrong carrier");
    }

    const std::vector<std::string> codes = tarnelo::parseCandidateCodes(detection, regex);
    tarnelo::ServiceConfig config;
    config.mainHost = "main.test:1";
    config.wechatHost = "wechat.test:2";
    checkAddress(tarnelo::detectionRequest(config, number).url, config.mainHost);
    for (const std::string& code : codes) {
        check(isValidUtf8(code), "a candidate code is no UTF-8");
        checkAddress(tarnelo::detailRequest(config, code, number).url, config.wechatHost);
    }
    return 0;
}
