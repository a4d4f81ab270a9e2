#include "engine/service_config.h"

#include <cstdlib>

namespace tarnelo {
namespace {

// tracking-sim listens here unless told otherwise, so a fresh checkout runs its demo as is.
constexpr const char* kDefaultHost = "127.0.0.1:18080";
constexpr const char* kDefaultStartupFeed = "http://127.0.0.1:18080/feed/startup.xml";
constexpr const char* kDefaultQueryFeed = "http://127.0.0.1:18080/feed/query.xml";
constexpr const char* kDefaultDownloadPage = "http://127.0.0.1:18080/download.html";

// The variable's value when it is set and not empty, otherwise the fallback.
std::string environmentOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? std::string(value) : std::string(fallback);
}

}  // namespace

ServiceConfig ServiceConfig::fromEnvironment() {
    ServiceConfig config;
    config.mainHost = environmentOr("TARNELO_MAIN_HOST", kDefaultHost);
    config.wechatHost = environmentOr("TARNELO_WECHAT_HOST", kDefaultHost);
    config.mobileHost = environmentOr("TARNELO_MOBILE_HOST", kDefaultHost);
    config.startupFeed = environmentOr("TARNELO_STARTUP_FEED", kDefaultStartupFeed);
    config.queryFeed = environmentOr("TARNELO_QUERY_FEED", kDefaultQueryFeed);
    config.downloadPage = environmentOr("TARNELO_DOWNLOAD_PAGE", kDefaultDownloadPage);
    return config;
}

}  // namespace tarnelo
