#include "engine/storage/data_dir.h"

#include <cstdlib>

namespace engine {

std::filesystem::path DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) {
    std::filesystem::path base(xdg);
    if (base.is_absolute()) return base / "crumple";
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "crumple";
  return std::filesystem::path(".") / "crumple-data";
}

}  // namespace engine
