// crumple: the game. See --help.
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/app.h"

// Errors are checked before help, so a bad flag beats --help. Exit code 2 means bad flags, and the
// usage text then goes to stderr.
int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "crumple: %s\n%s", parsed.error.c_str(), app::Usage().c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::printf("%s", app::HelpText().c_str());
    return 0;
  }
  return app::Run(parsed.options);
}
