/*
 * Reads, counts and rewrites levels kept in numbered JSON files. Load parses and checks one whole
 * file and reports it as missing, broken or ok; counting and deleting run over consecutive files
 * from the first. Writing and deleting assemble FileChange records and hand them to Commit, which
 * writes temporary files, swaps them in and reads the result back. The checks and the writing
 * functions report errors as text, empty meaning success.
 */
#include "game/levels/json_level_reader.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/core/text_file.h"
#include "engine/json/json_record.h"
#include "game/levels/level_forge_config.h"

namespace game {

namespace {

// ReadChecked compares this with the JSON reader's issue message. If the two wordings drift apart,
// files with extra keys are refused.
constexpr const char* kUnknownField = "is not a known field";  // keys we do not read are allowed

// A Broken file can still hold text and levels, as Load fills them before its checks finish, so
// look at state before using them.
struct LevelFile {
  enum class State { Missing, Broken, Ok };
  State state = State::Missing;
  std::string text;  // as read, for putting it back
  std::vector<LevelJSON> levels;
  std::string error;  // Broken: what is wrong
};

std::string FileLabel(const LevelForgeConfig& config, int k) {
  return JSONLevelReader::FilePath(config, k).filename().string();
}

// Deepest bracket nesting outside strings. The records are read recursively, so a file nested
// thousands deep must be refused before it is read.
int JsonDepth(std::string_view text) {
  // The text {"a":["]"]} gives 2: the bracket inside the string does not count.
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// The first number string of pos/rot/sc that is not an invariant number, as "path = text".
std::string CheckNumbers(const std::optional<std::vector<std::string>>& values, const std::string& path) {
  if (!values) return {};
  for (size_t i = 0; i < values->size(); ++i)
    if (!engine::ParseFloat((*values)[i]))
      return engine::Format("'{0}[{1}]' = \"{2}\" is not a number", path, i, (*values)[i]);
  return {};
}

// Checks the object's own arrays, then its children depth first, and returns the first error. The
// path grows on the way down, as in levels[0].objects[2].c[1].pos. The nesting limit in
// ReadChecked bounds this recursion.
std::string CheckObject(const LevelJSONGameObject& o, const std::string& path) {
  for (const auto& [values, key] : {std::pair{&o.pos, "pos"}, std::pair{&o.rot, "rot"}, std::pair{&o.sc, "sc"}})
    if (std::string e = CheckNumbers(*values, path + "." + key); !e.empty()) return e;
  for (size_t i = 0; i < o.c.size(); ++i)
    if (std::string e = CheckObject(o.c[i], engine::Format("{0}.c[{1}]", path, i)); !e.empty()) return e;
  return {};
}

// Reads a record with the checks every level text gets; `error` says what is wrong when it fails.
template <typename T>
std::optional<T> ReadChecked(std::string_view text, std::string& error) {
  if (JsonDepth(text) > JSONLevelReader::kMaxJsonDepth) {
    error = engine::Format("nested deeper than {0} brackets", JSONLevelReader::kMaxJsonDepth);
    return std::nullopt;
  }
  engine::JsonRead<T> read = engine::ReadJson<T>(text);
  if (!read.value) {
    error = read.error;
    return std::nullopt;
  }
  // A value can come together with issues: unknown keys pass, and the first issue of another kind
  // refuses the text.
  for (const engine::JsonIssue& issue : read.issues)
    if (issue.message != kUnknownField) {
      error = issue.Text();
      return std::nullopt;
    }
  return std::move(read.value);
}

std::string CheckLevel(const LevelJSON& level, const std::string& path) {
  for (size_t j = 0; j < level.objects.size(); ++j)
    if (std::string e = CheckObject(level.objects[j], engine::Format("{0}objects[{1}]", path, j)); !e.empty()) return e;
  return {};
}

LevelFile Load(const LevelForgeConfig& config, int k) {
  LevelFile file;
  const std::filesystem::path path = JSONLevelReader::FilePath(config, k);
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone counts as present and
  // ends up Broken, not Missing.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return file;
  // Broken is the assumption from here on: each early return below keeps it, and only passing all
  // checks turns it to Ok.
  file.state = LevelFile::State::Broken;
  std::string why;
  std::optional<std::string> text = engine::ReadTextFile(path, why);
  if (!text) {
    file.error = "cannot be read (" + why + ")";
    return file;
  }
  file.text = std::move(*text);
  std::optional<LevelJSONData> data = ReadChecked<LevelJSONData>(file.text, file.error);
  if (!data) return file;
  if (!data->levels) {
    file.error = "has no \"levels\" array";
    return file;
  }
  file.levels = std::move(*data->levels);
  for (size_t i = 0; i < file.levels.size(); ++i)
    if (std::string e = CheckLevel(file.levels[i], engine::Format("levels[{0}].", i)); !e.empty()) {
      file.error = e;
      return file;
    }
  file.state = LevelFile::State::Ok;
  return file;
}

void LogBroken(const LevelForgeConfig& config, int k, const LevelFile& file) {
  engine::Log::Error("LevelForge Error: {0}: {1}", JSONLevelReader::FilePath(config, k).string(), file.error);
}

// Files 1, 2, ... while they load; a broken one is logged and ends the run.
std::vector<LevelFile> LoadConsecutive(const LevelForgeConfig& config) {
  std::vector<LevelFile> files;
  // A gap ends the run: with files 1, 2 and 4 on disk, only 1 and 2 are returned.
  for (int k = 1; k <= JSONLevelReader::kMaxFiles; ++k) {
    LevelFile file = Load(config, k);
    if (file.state == LevelFile::State::Broken) LogBroken(config, k, file);
    if (file.state != LevelFile::State::Ok) break;
    files.push_back(std::move(file));
  }
  return files;
}

int CountOf(const std::vector<LevelFile>& files) {
  size_t count = 0;
  for (const LevelFile& f : files) count += f.levels.size();
  return static_cast<int>(count);
}

std::string FileText(std::vector<LevelJSON> levels) {
  LevelJSONData data;
  data.levels = std::move(levels);
  return engine::ToJson(data) + "\n";
}

// Call it right after the failed operation, before another library call can change errno.
std::string ErrnoText() {
  return std::error_code(errno, std::generic_category()).message();
}

bool WriteWhole(const std::filesystem::path& path, const std::string& text, std::string& why) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    why = path.filename().string() + ": " + ErrnoText();
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fflush stands first in the condition so that it runs even after a short write; buffered data
  // may fail only at this point.
  ok = std::fflush(f) == 0 && ok;
  if (!ok) why = path.filename().string() + ": " + ErrnoText();
  // fclose is called in every case, which releases the handle. Its error is reported only if
  // nothing failed earlier, so the first message is kept.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    why = path.filename().string() + ": " + ErrnoText();
  }
  return ok;
}

// One file's new state: its new text, or none to delete it; `before` is its old text (none: it did
// not exist).
struct FileChange {
  std::filesystem::path path;
  std::optional<std::string> after;
  std::optional<std::string> before;
};

// The temporary file sits beside its target, x_1.json.tmp for x_1.json, so the rename stays within
// one directory.
std::filesystem::path TempOf(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  return temp;
}

// Undoes one applied change: a file that did not exist before is deleted, any other gets its old
// text back through a temporary file. Failures here are not reported; Commit returns the error
// that led to the rollback.
void PutBack(const FileChange& change) {
  std::error_code ec;
  std::string why;
  if (!change.before) {
    std::filesystem::remove(change.path, ec);
  } else if (WriteWhole(TempOf(change.path), *change.before, why)) {
    std::filesystem::rename(TempOf(change.path), change.path, ec);
  }
}

// Applies every change or, as far as the file system lets us, none. Empty text on success.
std::string Commit(const std::filesystem::path& folder, const std::vector<FileChange>& changes) {
  // Works in three passes: write all new texts to temporary files, rename or delete, read back. No
  // target is touched until every temporary is complete, so a full disk in the first pass leaves
  // the levels as they were.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return folder.string() + ": " + ec.message();
  std::string why;
  size_t written = 0;
  for (; written < changes.size(); ++written) {
    const FileChange& c = changes[written];
    if (c.after && !WriteWhole(TempOf(c.path), *c.after, why)) break;
  }
  if (written < changes.size()) {
    // Includes the index written itself, whose temporary may be half done. Removing a file that is
    // not there is no error for std::filesystem.
    for (size_t i = 0; i <= written && i < changes.size(); ++i) std::filesystem::remove(TempOf(changes[i].path), ec);
    return why;
  }
  for (size_t i = 0; i < changes.size(); ++i) {
    const FileChange& c = changes[i];
    if (c.after)
      std::filesystem::rename(TempOf(c.path), c.path, ec);
    else
      std::filesystem::remove(c.path, ec);
    if (ec) {
      why = c.path.filename().string() + ": " + ec.message();
      // Changes from i on have at most a temporary to clear; those before i are already in place
      // and get their old state back.
      for (size_t j = i; j < changes.size(); ++j) std::filesystem::remove(TempOf(changes[j].path), ec);
      for (size_t j = 0; j < i; ++j) PutBack(changes[j]);
      return why;
    }
  }
  for (const FileChange& c : changes) {
    std::string readWhy;
    std::optional<std::string> back = engine::ReadTextFile(c.path, readWhy);
    // Both sides are optional: for a deletion after is empty, and reading the deleted file yields
    // empty as well, so they match.
    if (back != c.after) return c.path.filename().string() + ": reads back differently from what was written";
  }
  return {};
}

}  // namespace

std::optional<LevelJSON> JSONLevelReader::ParseLevel(std::string_view text, std::string& error) {
  std::optional<LevelJSON> level = ReadChecked<LevelJSON>(text, error);
  // Overwrites error with empty text when the level passes, so a message left from an earlier call
  // does not refuse it.
  if (level) error = CheckLevel(*level, "");
  if (!error.empty()) return std::nullopt;
  return level;
}

std::filesystem::path JSONLevelReader::FilePath(const LevelForgeConfig& config, int fileIndex) {
  return config.folder / (config.fileName + "_" + std::to_string(fileIndex) + ".json");
}

std::string JSONLevelReader::CheckConfig(const LevelForgeConfig& config) {
  // Level numbers are divided by this value, so zero must not get past here.
  if (config.levelsPerFile < 1) return "levelsPerFile must be at least 1";
  if (config.fileName.empty()) return "the file name is empty";
  // With no separators or dots allowed, the name cannot lead out of the folder.
  for (char c : config.fileName) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain) return "the file name \"" + config.fileName + "\" may hold only letters, digits, '_' and '-'";
  }
  return {};
}

std::optional<LevelJSON> JSONLevelReader::ReadLevel(const LevelForgeConfig& config, int levelNumber) {
  if (levelNumber <= 0) return std::nullopt;
  if (std::string bad = CheckConfig(config); !bad.empty()) {
    engine::Log::Error("LevelForge Error: {0}", bad);
    return std::nullopt;
  }
  // With 10 levels per file, level 10 is index 9 of file 1 and level 23 is index 2 of file 3.
  const int k = (levelNumber - 1) / config.levelsPerFile + 1;
  const size_t j = static_cast<size_t>((levelNumber - 1) % config.levelsPerFile);
  LevelFile file = Load(config, k);
  if (file.state == LevelFile::State::Broken) LogBroken(config, k, file);
  if (file.state != LevelFile::State::Ok || j >= file.levels.size()) return std::nullopt;
  return std::move(file.levels[j]);
}

// Nothing is cached: each call reads and parses the consecutive files again.
int JSONLevelReader::GetLevelCount(const LevelForgeConfig& config) {
  if (std::string bad = CheckConfig(config); !bad.empty()) {
    engine::Log::Error("LevelForge Error: {0}", bad);
    return 0;
  }
  return CountOf(LoadConsecutive(config));
}

std::string JSONLevelReader::WriteLevel(const LevelForgeConfig& config, const std::optional<LevelJSON>& jsonLevel,
                                        int levelNumber) {
  if (levelNumber <= 0) return "Level must be greater than 0";
  if (std::string bad = CheckConfig(config); !bad.empty()) return bad;
  const int count = GetLevelCount(config);
  // Only an existing level or the one right after the last can be written: with 10 levels, 11 is
  // accepted and 12 refused.
  if (levelNumber > count + 1) return "The next level you can save is " + std::to_string(count + 1);
  const int k = (levelNumber - 1) / config.levelsPerFile + 1;
  const size_t j = static_cast<size_t>((levelNumber - 1) % config.levelsPerFile);
  LevelFile file = Load(config, k);
  if (file.state == LevelFile::State::Broken)  // writing over it would lose its other levels
    return FileLabel(config, k) + " " + file.error + "; nothing was written";
  std::vector<LevelJSON> levels = std::move(file.levels);
  if (!jsonLevel) {
    if (j < levels.size()) levels.erase(levels.begin() + static_cast<std::ptrdiff_t>(j));
  } else if (j < levels.size()) {
    levels[j] = *jsonLevel;
  } else {
    levels.push_back(*jsonLevel);
  }
  FileChange change{FilePath(config, k), FileText(std::move(levels)), std::nullopt};
  // For a file that was Missing, before stays empty, so a rollback deletes it.
  if (file.state == LevelFile::State::Ok) change.before = std::move(file.text);
  if (std::string why = Commit(config.folder, {change}); !why.empty()) return "Error during file saving: " + why;
  return {};
}

std::string JSONLevelReader::DeleteLevel(const LevelForgeConfig& config, int levelNumber) {
  if (std::string bad = CheckConfig(config); !bad.empty()) return bad;
  std::vector<LevelFile> files = LoadConsecutive(config);
  const int count = CountOf(files);
  if (levelNumber <= 0 || levelNumber > count)
    return "There is no level " + std::to_string(levelNumber) + "; the store holds " + std::to_string(count);
  std::vector<LevelJSON> all;
  all.reserve(static_cast<size_t>(count));
  for (LevelFile& f : files)
    for (LevelJSON& l : f.levels) all.push_back(std::move(l));
  all.erase(all.begin() + (levelNumber - 1));
  // The erase moved the later levels down one place, and their level fields follow. Deleting level
  // 4 of 8 gives indexes 3 to 6 the numbers 4 to 7.
  for (int m = levelNumber; m <= count - 1; ++m) all[static_cast<size_t>(m - 1)].level = m;

  // Files before the deleted level's keep their text; every later one is laid out afresh. A file
  // that held no level (an empty array in the middle) stays as it is, as counting skips it.
  std::vector<FileChange> changes;
  size_t next = 0;  // index into `all` of the first level of the file at hand
  for (size_t f = 0; f < files.size(); ++f) {
    const int k = static_cast<int>(f) + 1;
    // A file keeps as many levels as it held while enough remain, and the last takes the rest.
    // With 3, 3 and 2 levels, deleting level 4 leaves file 1 alone, refills file 2 to 3 and leaves
    // 1 in file 3.
    const size_t held =
        (f + 1 == files.size()) ? all.size() - next : std::min(files[f].levels.size(), all.size() - next);
    const bool touched = next + files[f].levels.size() >= static_cast<size_t>(levelNumber);
    if (touched && !(files[f].levels.empty() && f + 1 != files.size())) {
      std::vector<LevelJSON> slice(all.begin() + static_cast<std::ptrdiff_t>(next),
                                   all.begin() + static_cast<std::ptrdiff_t>(next + held));
      FileChange change{FilePath(config, k), std::nullopt, std::move(files[f].text)};
      // A rewritten file left without levels keeps after empty, which makes Commit delete it.
      if (!slice.empty()) change.after = FileText(std::move(slice));
      changes.push_back(std::move(change));
    }
    next += held;
  }
  if (std::string why = Commit(config.folder, changes); !why.empty()) return "Error during file saving: " + why;
  return {};
}

}  // namespace game
