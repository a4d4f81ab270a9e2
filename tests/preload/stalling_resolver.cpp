// Preloaded into tarnelo-cli by the end-to-end tests: a name lookup of any host under
// "stall.test" hangs for 20 seconds, as one does when the name server never answers, and
// then fails. Every other lookup goes to the C library.

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
    constexpr const char* kStalled = "stall.test";
    if (node != nullptr) {
        const std::size_t length = std::strlen(node);
        const std::size_t suffix = std::strlen(kStalled);
        if (length >= suffix && std::strcmp(node + length - suffix, kStalled) == 0) {
            ::sleep(20);
            return EAI_AGAIN;
        }
    }
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}
