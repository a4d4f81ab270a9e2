#include "support/environment.h"

#include <cstdlib>

namespace tarnelo::testing {

#ifdef _WIN32

// _putenv_s keeps the C runtime's copy (getenv) and the process environment in step.
// An empty value removes the variable there, as Windows has no empty variables.
void setEnvironment(const std::string& name, const std::string& value) {
    ::_putenv_s(name.c_str(), value.c_str());
}

void unsetEnvironment(const std::string& name) {
    ::_putenv_s(name.c_str(), "");
}

#else

void setEnvironment(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironment(const std::string& name) {
    ::unsetenv(name.c_str());
}

#endif

}  // namespace tarnelo::testing
