#pragma once
// `crumple --levels count | read N | write N FILE | delete N`: the level store from scripts. Prints
// one JSON line on success and exits 0; a failure prints one "crumple: ..." line to stderr and exits
// non-zero. The folder is --levels-dir, else content/resources/LevelForge of the checkout.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class Runtime;
}

namespace app {

struct LevelCommand {
  enum class Verb { Count, Read, Write, Delete };
  Verb verb = Verb::Count;
  int level = 0;               // read, write, delete
  std::filesystem::path file;  // write: the level record to store
};

// The words after --levels starting at args[i]; moves i to the last word used. None, with `error`
// set, when they do not form a command.
std::optional<LevelCommand> ParseLevelCommand(std::span<const std::string_view> args, size_t& i, std::string& error);

// Points the game's level configuration (the runner demo, the editor) at `folder` when one is given.
void UseLevelsDir(engine::Runtime& runtime, const std::filesystem::path& folder);

// --edit-level N: the level editor opens level N.
void UseEditLevel(engine::Runtime& runtime, int level);

// Runs the command on the folder; `out` gets the JSON line, `err` the failure. Returns the exit code.
int RunLevelCommand(const LevelCommand& command, const std::filesystem::path& folder, std::string& out,
                    std::string& err);
// The same on stdout and stderr, with the folder defaulting to the checkout's.
int RunLevelCommand(const LevelCommand& command, const std::filesystem::path& folder);

}  // namespace app
