#pragma once
// A body in gzip form, as a server with compression forced sends it whatever the client
// asked for. The data goes in stored (uncompressed) deflate blocks: a valid gzip stream
// every client decodes, made without a compression library.

#include <string>
#include <string_view>

namespace tarnelo::sim {

std::string gzipStored(std::string_view body);

}  // namespace tarnelo::sim
