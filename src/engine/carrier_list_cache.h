#pragma once
// The carrier list, kept once it has been loaded: later runs of the same program use it
// without asking the service again. Its owner (one per program) hands it to every run;
// runs on different threads may use it at the same time.

#include <mutex>
#include <optional>

#include "engine/carrier_table.h"

namespace tarnelo {

class CarrierListCache {
public:
    // The list, when a run has loaded one.
    std::optional<CarrierTable> table() const {
        std::lock_guard lock(mutex_);
        return table_;
    }

    void store(CarrierTable table) {
        std::lock_guard lock(mutex_);
        table_ = std::move(table);
    }

private:
    mutable std::mutex mutex_;
    std::optional<CarrierTable> table_;
};

}  // namespace tarnelo
