#pragma once
// Whether the computer is connected to a network, asked once at start-up. The program
// refuses to run offline, unless every tracking host it talks to is on this computer
// (the local stand-in service), in which case no outside connection is needed.

#include <string_view>

#include "engine/service_config.h"

namespace tarnelo {

class ConnectivityProbe {
public:
    virtual ~ConnectivityProbe() = default;
    virtual bool isConnected() = 0;
};

// Asks the operating system: on Windows its connected-state query; elsewhere, whether a
// network interface other than loopback is up and has an address.
class SystemConnectivityProbe : public ConnectivityProbe {
public:
    bool isConnected() override;
};

// True for "localhost", 127.x.x.x and ::1, with or without ":port" (IPv6 in brackets),
// scheme or path.
bool isLoopbackHost(std::string_view host);

// The start-up check: passes when all three tracking hosts are loopback addresses, and
// otherwise asks the probe.
bool startupConnectivityPasses(const ServiceConfig& config, ConnectivityProbe& probe);

}  // namespace tarnelo
