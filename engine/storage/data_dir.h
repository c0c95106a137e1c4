#pragma once
// Where the player's saved data lives on a desktop build.
#include <filesystem>

namespace engine {

// The saved-data store inside the data directory.
inline constexpr const char* kPlayerStoreFileName = "player.db";

// $XDG_DATA_HOME/crumple when XDG_DATA_HOME is set and absolute (the XDG rules say a relative value
// is to be ignored), else $HOME/.local/share/crumple, else ./crumple-data. The command line's
// --data-dir overrides this in the app.
std::filesystem::path DefaultDataDir();

// Files the game can make again (rendered sounds): $XDG_CACHE_HOME/crumple when XDG_CACHE_HOME is
// set and absolute, else $HOME/.cache/crumple, else ./crumple-cache.
std::filesystem::path DefaultCacheDir();

}  // namespace engine
