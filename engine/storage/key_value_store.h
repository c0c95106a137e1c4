#pragma once
// The player's saved data: a case-sensitive key mapped to one typed value (32-bit int, 32-bit float
// or UTF-8 string). There is no save file; components read keys when they start and write a key the
// moment its value changes.
//
// Durability: every Set/Delete is written through to SQLite (WAL journal, synchronous=NORMAL) before
// it returns, so a game killed right after a write keeps the value. (A power cut may lose the last
// writes; a process kill, the usual death of a phone game, does not.)
//
// Reads are served from a map loaded once at open: components read keys inside frame callbacks, and
// the store is the file's only writer, so going to SQLite for each read would only cost time.
//
// Main thread only, like every other engine call; nothing is locked.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
 public:
  // Opens (or creates) the store file, creating its parent directory when missing, and holds it
  // locked until the store is destroyed. Never null:
  // - a damaged file (not a database, truncated, or a foreign table layout: other columns, types,
  //   primary key or key collation) is moved aside to "<file>.corrupt-<UTC YYYYMMDD-HHMMSS>" with its
  //   -wal/-shm companions, one error is logged, and the store starts empty on a fresh file;
  // - when no file can be used (unwritable place, or the file held by another copy of the game) one
  //   error is logged and the store lives in memory: the game runs but forgets on exit.
  //   IsPersistent() tells. Opening never waits for a lock, and no later write can.
  static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file);
  // A store that is never written to disk (tests, and the fallback above).
  static std::unique_ptr<KeyValueStore> OpenInMemory();

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // The stored value, or `def` when the key is absent or holds another type (no conversion).
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;

  // Stores or replaces the value (a replace may change its type). A failed disk write logs an error;
  // the value still reads back for the rest of the run.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  size_t KeyCount() const { return values_.size(); }
  // False for an in-memory store, asked for or fallen back to.
  bool IsPersistent() const { return !file_.empty(); }
  // The database file; empty when in memory.
  const std::filesystem::path& File() const { return file_; }

 private:
  using Value = std::variant<int, float, std::string>;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  KeyValueStore() = default;
  void Put(std::string_view key, Value value);
  const Value* Find(std::string_view key) const;
  // Runs a prepared statement that returns no rows, then resets it; logs the first of a run of failures.
  void Run(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
  void Close();

  friend class KeyValueStoreOpener;

  Map values_;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  bool writeFailing_ = false;
};

}  // namespace engine
