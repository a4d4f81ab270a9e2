/*
 * Collects the name, version and licence of each library compiled into the core. Versions come
 * from the libraries at run time where they report one (libcurl, zlib through libcurl, PCRE2) and
 * from compile-time macros otherwise. The returned order is the order of the push_back calls.
 */
#include "results/built_with.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#ifdef TARNELO_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace tarnelo {

std::string tarneloVersion() {
    return TARNELO_VERSION;
}

std::vector<BuiltInLibrary> coreLibraries() {
    std::vector<BuiltInLibrary> libraries;
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    libraries.push_back({"libcurl", curl->version, "curl"});
    // zlib is listed only when libcurl reports a zlib version.
    if (curl->libz_version != nullptr) {
        libraries.push_back({"zlib", curl->libz_version, "Zlib"});
    }
    char pcre2[32] = {};
    // pcre2_config writes the version text into the zeroed buffer; on a negative return PCRE2 is
    // still listed, with an empty version.
    if (pcre2_config(PCRE2_CONFIG_VERSION, pcre2) < 0) {
        pcre2[0] = '\0';
    }
    libraries.push_back({"PCRE2", pcre2, "BSD-3-Clause"});
    // Formats the version as major.minor.patch, joined from the three header macros.
    libraries.push_back({"nlohmann-json",
                         std::to_string(NLOHMANN_JSON_VERSION_MAJOR) + "." +
                             std::to_string(NLOHMANN_JSON_VERSION_MINOR) + "." +
                             std::to_string(NLOHMANN_JSON_VERSION_PATCH),
                         "MIT"});
#ifdef TARNELO_HAVE_XLSXWRITER
    // It carries minizip and tmpfileplus inside.
    libraries.push_back({"libxlsxwriter", LXW_VERSION, "BSD-2-Clause AND Zlib AND MPL-2.0"});
#endif
    return libraries;
}

}  // namespace tarnelo
