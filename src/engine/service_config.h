#pragma once
// Where the tracking service and the announcement feeds live. Hosts are "name[:port]".

#include <string>

namespace tarnelo {

struct ServiceConfig {
    std::string mainHost;    // carrier auto-detection
    std::string wechatHost;  // tracking detail pages
    std::string mobileHost;  // carrier list
    std::string startupFeed;
    std::string queryFeed;
    std::string downloadPage;

    // Built-in defaults overridden by TARNELO_MAIN_HOST, TARNELO_WECHAT_HOST,
    // TARNELO_MOBILE_HOST, TARNELO_STARTUP_FEED, TARNELO_QUERY_FEED, TARNELO_DOWNLOAD_PAGE.
    static ServiceConfig fromEnvironment();
};

}  // namespace tarnelo
