/*
 * Builds per-user folder paths from environment variables, read afresh on each call; nothing is
 * created on disk here.
 */
#include "engine/storage/data_dir.h"

#include <cstdlib>

namespace engine {
namespace {

std::filesystem::path XdgDir(const char* variable, const std::filesystem::path& belowHome, const char* fallback) {
  const char* xdg = std::getenv(variable);
  if (xdg && *xdg) {
    std::filesystem::path base(xdg);
    // A relative value falls through to HOME: XDG_DATA_HOME=saves with HOME=/home/p gives
    // /home/p/.local/share/crumple.
    if (base.is_absolute()) return base / "crumple";
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / belowHome / "crumple";
  return std::filesystem::path(".") / fallback;
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  return XdgDir("XDG_DATA_HOME", std::filesystem::path(".local") / "share", "crumple-data");
}

std::filesystem::path DefaultCacheDir() {
  return XdgDir("XDG_CACHE_HOME", ".cache", "crumple-cache");
}

}  // namespace engine
