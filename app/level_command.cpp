/*
 * Parses the words after --levels into a LevelCommand and runs it on a folder of level files,
 * giving back a line of JSON or a line of error text. Parsing happens while the flags are read;
 * app::Run runs the command before it makes a runtime, so a LevelForgeConfig is built on the spot.
 * The two Use functions serve a normal game run instead, passing the folder and level number to a
 * live runtime.
 */
#include "app/level_command.h"

#include <cstdio>

#include "content/content.h"
#include "content/levels/level_templates.h"
#include "content/scenes/level_editor.h"
#include "engine/core/format.h"
#include "engine/core/number_text.h"
#include "engine/core/text_file.h"
#include "engine/json/json_record.h"
#include "game/levels/json_level_reader.h"
#include "game/levels/level_forge_config.h"

namespace app {

// On entry i is the index of --levels itself. With `--levels read 3` at index 0 it ends at 2, so
// the caller's own ++i lands on the next flag.
std::optional<LevelCommand> ParseLevelCommand(std::span<const std::string_view> args, size_t& i, std::string& error) {
  auto next = [&](const char* what) -> std::optional<std::string_view> {
    if (i + 1 >= args.size()) {
      error = engine::Format("--levels {0}", what);
      return std::nullopt;
    }
    return args[++i];
  };
  std::optional<std::string_view> verb = next("needs count, read N, write N FILE or delete N");
  if (!verb) return std::nullopt;
  LevelCommand c;
  // The verb already defaults to Count. No number is taken, so a word after it is parsed as the
  // next option.
  if (*verb == "count") return c;
  if (*verb == "read")
    c.verb = LevelCommand::Verb::Read;
  else if (*verb == "write")
    c.verb = LevelCommand::Verb::Write;
  else if (*verb == "delete")
    c.verb = LevelCommand::Verb::Delete;
  else {
    error = engine::Format("--levels: unknown command '{0}' (count, read N, write N FILE, delete N)", *verb);
    return std::nullopt;
  }
  // The formatted text is a temporary that lives until the call returns; next must not keep the
  // pointer.
  std::optional<std::string_view> number = next(engine::Format("{0} needs a level number", *verb).c_str());
  if (!number) return std::nullopt;
  std::optional<int> n = engine::ParseInt(*number);
  if (!n || *n < 1) {
    error = engine::Format("--levels {0}: the level number must be a whole number from 1, not '{1}'", *verb, *number);
    return std::nullopt;
  }
  c.level = *n;
  if (c.verb == LevelCommand::Verb::Write) {
    std::optional<std::string_view> file = next("write needs a level number and a file");
    if (!file) return std::nullopt;
    c.file = std::string(*file);
  }
  return c;
}

void UseLevelsDir(engine::Runtime& runtime, const std::filesystem::path& folder) {
  if (!folder.empty()) content::LevelConfig(runtime)->folder = folder;
}

// Zero is the default of Options::editLevel and means the flag was not given.
void UseEditLevel(engine::Runtime& runtime, int level) {
  if (level > 0) content::SetEditLevel(runtime, level);
}

int RunLevelCommand(const LevelCommand& command, const std::filesystem::path& folder, std::string& out,
                    std::string& err) {
  game::LevelForgeConfig config;
  config.folder = folder;
  auto fail = [&](const std::string& why) {
    err = "crumple: --levels: " + why + "\n";
    return 1;
  };
  switch (command.verb) {
    case LevelCommand::Verb::Count:
      out = engine::Format("{{\"count\":{0}}}\n", game::JSONLevelReader::GetLevelCount(config));
      return 0;
    case LevelCommand::Verb::Read: {
      std::optional<game::LevelJSON> level = game::JSONLevelReader::ReadLevel(config, command.level);
      if (!level) return fail(engine::Format("there is no level {0} in {1}", command.level, folder.string()));
      out = engine::ToJson(*level) + "\n";
      return 0;
    }
    case LevelCommand::Verb::Write: {
      std::string why;
      std::optional<std::string> text = engine::ReadTextFile(command.file, why);
      if (!text) return fail(command.file.string() + " cannot be read (" + why + ")");
      std::optional<game::LevelJSON> level = game::JSONLevelReader::ParseLevel(*text, why);
      if (!level) return fail(command.file.string() + ": " + why);
      // The number from the command line replaces the one in the file: a record saying 3, written
      // with `write 7`, is stored as level 7.
      level->level = command.level;
      // WriteLevel and DeleteLevel report failure as text; an empty string means success.
      if (std::string result = game::JSONLevelReader::WriteLevel(config, level, command.level); !result.empty())
        return fail(result);
      // Counted after the write, so the figure describes the store as it now is.
      out = engine::Format("{{\"written\":{0},\"count\":{1}}}\n", command.level,
                           game::JSONLevelReader::GetLevelCount(config));
      return 0;
    }
    case LevelCommand::Verb::Delete: {
      if (std::string result = game::JSONLevelReader::DeleteLevel(config, command.level); !result.empty())
        return fail(result);
      out = engine::Format("{{\"deleted\":{0},\"count\":{1}}}\n", command.level,
                           game::JSONLevelReader::GetLevelCount(config));
      return 0;
    }
  }
  // Each verb returns inside the switch; this covers a value outside the enum.
  return fail("unknown command");
}

int RunLevelCommand(const LevelCommand& command, const std::filesystem::path& folder) {
  const std::filesystem::path where =
      folder.empty() ? std::filesystem::path(content::ContentDir()) / "resources" / game::LevelForgeConfig::kFolderName
                     : folder;
  std::string out, err;
  const int status = RunLevelCommand(command, where, out, err);
  // One of the two strings is empty and prints nothing. fputs takes percent signs in them as plain
  // text.
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  return status;
}

}  // namespace app
