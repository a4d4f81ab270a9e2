#pragma once
// What a row says when the service could not be asked: a short Chinese reason per
// kind of failure.

#include <string>

#include "net/http_fetch.h"

namespace tarnelo {

// The reason for a failed request ("无法连接服务器", "服务器返回错误 HTTP 500", ...);
// empty when the response is no failure.
std::string networkErrorReason(const HttpResponse& response);

}  // namespace tarnelo
