#pragma once
// Setting and removing environment variables of the test process, on every platform.

#include <string>

namespace tarnelo::testing {

void setEnvironment(const std::string& name, const std::string& value);
void unsetEnvironment(const std::string& name);

}  // namespace tarnelo::testing
