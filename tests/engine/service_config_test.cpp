#include "engine/service_config.h"

#include <gtest/gtest.h>

#include "support/environment.h"

namespace tarnelo {
namespace {

// A variable that is set and not empty replaces its built-in default; the others keep
// pointing at a local tracking-sim.
TEST(ServiceConfigTest, EnvironmentOverridesDefaults) {
    const char* names[] = {"TARNELO_MAIN_HOST",    "TARNELO_WECHAT_HOST", "TARNELO_MOBILE_HOST",
                           "TARNELO_STARTUP_FEED", "TARNELO_QUERY_FEED",  "TARNELO_DOWNLOAD_PAGE"};
    for (const char* name : names) {
        testing::unsetEnvironment(name);
    }
    testing::setEnvironment("TARNELO_MAIN_HOST", "main.example:8080");
    testing::setEnvironment("TARNELO_QUERY_FEED", "http://feeds.example/q.xml");
    // An empty value counts as unset, so wechatHost keeps its default just like the variables that
    // were never set.
    testing::setEnvironment("TARNELO_WECHAT_HOST", "");

    const ServiceConfig config = ServiceConfig::fromEnvironment();
    EXPECT_EQ(config.mainHost, "main.example:8080");
    EXPECT_EQ(config.wechatHost, "127.0.0.1:18080");
    EXPECT_EQ(config.mobileHost, "127.0.0.1:18080");
    EXPECT_EQ(config.startupFeed, "http://127.0.0.1:18080/feed/startup.xml");
    EXPECT_EQ(config.queryFeed, "http://feeds.example/q.xml");
    EXPECT_EQ(config.downloadPage, "http://127.0.0.1:18080/download.html");

    // Clearing again keeps these values from reaching later tests in the same process.
    for (const char* name : names) {
        testing::unsetEnvironment(name);
    }
}

}  // namespace
}  // namespace tarnelo
