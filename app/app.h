#pragma once
#include <string>

#include "app/options.h"

namespace app {

// Sets up the runtime (saved data, content, systems), runs the loop, returns the exit code.
int Run(const Options& options);
// --help: the flags, then the scenes and cars this build has.
std::string HelpText();

}  // namespace app
