/*
 * Turns the error kind of a failed response into the short reason that follows the network-error
 * prefix in a row's record.
 */
#include "engine/network_error.h"

namespace tarnelo {

std::string networkErrorReason(const HttpResponse& response) {
    // Each listed kind has a case; Other breaks out to the generic reason below, which also covers
    // any value outside the listed kinds.
    switch (response.error) {
        case HttpErrorKind::None:
            return {};
        case HttpErrorKind::CouldNotConnect:
            return "无法连接服务器";
        case HttpErrorKind::TimedOut:
            return "服务器无响应（超时）";
        case HttpErrorKind::HttpStatus:
            // Only this reason carries a number: status 503 gives text ending in "HTTP 503".
            return "服务器返回错误 HTTP " + std::to_string(response.status);
        case HttpErrorKind::BodyTooLarge:
            return "应答过大";
        case HttpErrorKind::Cancelled:
            return "查询已取消";
        case HttpErrorKind::TooManyRedirects:
            return "重定向次数过多";
        case HttpErrorKind::RedirectRefused:
            return "重定向到其他协议";
        case HttpErrorKind::HeaderTooLarge:
            return "应答头过长";
        case HttpErrorKind::Other:
            break;
    }
    return "连接中断";
}

}  // namespace tarnelo
