#include "engine/storage/key_value_store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {

// One row per key. The value column has no declared type, so SQLite keeps the storage class it was
// given: INTEGER for ints, REAL for floats, TEXT for strings. That storage class *is* the value's type.
// NaN is the exception: SQLite turns a NaN REAL into NULL, so a NaN float is kept as its 4 raw bytes.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr const char* kPut = "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)";
constexpr const char* kDelete = "DELETE FROM kv WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM kv";
constexpr const char* kLoad = "SELECT key, value FROM kv";

// The layout kCreateTable makes, as SQLite reports it. The value column must stay untyped: any
// affinity would convert values and lose their type. Keys compare as bytes, or "CarID" and "carid"
// would be one key.
struct ExpectedColumn {
  const char* name;
  const char* type;        // declared type, compared without case
  int primaryKeyPosition;  // 0: not part of the primary key
};
constexpr ExpectedColumn kLayout[] = {{"key", "TEXT", 1}, {"value", "", 0}};
constexpr const char* kKeyCollation = "BINARY";

enum class OpenStatus {
  Ok,
  Damaged,      // the file is there but is not a store we can read: move it aside
  InUse,        // another copy of the game holds the file: leave it alone
  Unavailable,  // the file cannot be used at all (no permission, no space): leave it alone
};

struct OpenResult {
  OpenStatus status = OpenStatus::Ok;
  std::string reason;
};

struct SqlResult {
  int rc = SQLITE_OK;
  std::string message;
  bool ok() const { return rc == SQLITE_OK; }
};

OpenResult Fail(const SqlResult& r) {
  int primary = r.rc & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT) {
    return {OpenStatus::Damaged, r.message};
  }
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return {OpenStatus::InUse, r.message};
  return {OpenStatus::Unavailable, r.message};
}

OpenResult Damaged(std::string reason) {
  return {OpenStatus::Damaged, std::move(reason)};
}

SqlResult Error(sqlite3* db, int rc) {
  return {rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Runs one SQL statement, handing each result row to `onRow`.
template <typename OnRow>
SqlResult Query(sqlite3* db, const char* sql, OnRow&& onRow) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return Error(db, rc);
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
  SqlResult result = rc == SQLITE_DONE ? SqlResult{} : Error(db, rc);
  sqlite3_finalize(stmt);
  return result;
}

SqlResult Execute(sqlite3* db, const char* sql) {
  return Query(db, sql, [](sqlite3_stmt*) {});
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  int bytes = sqlite3_column_bytes(stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)) : std::string();
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  size_t n = std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
  return std::string(buf, n);
}

std::filesystem::path AsidePath(const std::filesystem::path& file) {
  std::string base = file.string() + ".corrupt-" + UtcStamp();
  std::filesystem::path aside = base;
  std::error_code ec;
  // Two damaged files within one second must not overwrite each other.
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
  return aside;
}

// Moves the database and its companions. The -wal must not stay behind: SQLite would replay its
// pages into the fresh file.
bool MoveAside(const std::filesystem::path& file, const std::filesystem::path& aside, std::string& error) {
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path companion = file.string() + suffix;
    if (!std::filesystem::exists(companion, ec)) continue;
    std::filesystem::rename(companion, aside.string() + suffix, ec);
    if (ec && !std::filesystem::remove(companion, ec)) {
      error = "cannot move " + companion.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace

// Owns the SQLite side of opening, so the header needs no SQLite types beyond two declarations.
class KeyValueStoreOpener {
 public:
  static OpenResult Connect(KeyValueStore& store, const std::string& path, bool onDisk) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    store.db_ = db;  // even a failed open hands back a handle to close
    if (rc != SQLITE_OK) return Fail(Error(db, rc));
    // SQLite quietly opens a write-protected file read-only; every write would then fail.
    if (onDisk && sqlite3_db_readonly(db, "main") == 1) return {OpenStatus::Unavailable, "the file is read-only"};
    // The file is held from the first read below until the store closes, and nothing waits for a
    // lock (no busy timeout): a second copy of the game finds out at once, at open, instead of every
    // write waiting for a lock that never comes free. The WAL index then lives in this process's
    // memory, with no -shm file.
    if (onDisk) {
      if (SqlResult r = Execute(db, "PRAGMA locking_mode=EXCLUSIVE"); !r.ok()) return Fail(r);
    }

    // Nothing may change the file before it is known to be ours: a damaged one is kept aside as it
    // was. So no checkpoint on close (it would fold a -wal into the file, then delete the -wal), and
    // the checks below only read.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (onDisk) {
      // The file is small; checking it now beats finding a broken page in the middle of a race.
      std::string check;
      SqlResult r = Query(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* s) { check = ColumnText(s, 0); });
      if (!r.ok()) return Fail(r);
      if (check != "ok") return Damaged(check.empty() ? std::string("integrity check failed") : check);
    }
    bool tableExists = false;
    OpenResult schema = CheckSchema(db, tableExists);
    if (schema.status != OpenStatus::Ok) return schema;

    if (onDisk) {
      std::string mode;
      SqlResult r = Query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); });
      if (!r.ok()) return Fail(r);
      if (mode != "wal") Log::Warning("Saved data {0}: WAL journal refused (mode is '{1}')", path, mode);
      // In WAL mode NORMAL does not fsync each commit, but every commit is in the file (the OS cache)
      // before the write returns: durable against a killed process.
      if (r = Execute(db, "PRAGMA synchronous=NORMAL"); !r.ok()) return Fail(r);
    }
    if (!tableExists) {
      if (SqlResult r = Execute(db, kCreateTable); !r.ok()) return Fail(r);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {kPut, &store.put_}, {kDelete, &store.delete_}, {kDeleteAll, &store.deleteAll_}};
    for (auto [sql, stmt] : statements) {
      rc = sqlite3_prepare_v2(db, sql, -1, stmt, nullptr);
      if (rc != SQLITE_OK) return Fail(Error(db, rc));
    }
    return Load(store);
  }

 private:
  // A file without our table is simply new (or only holds tables of its own); one whose "kv" has
  // another layout is not ours to write into.
  static OpenResult CheckSchema(sqlite3* db, bool& exists) {
    std::string type;
    SqlResult r = Query(db, "SELECT type FROM sqlite_master WHERE name = 'kv'",
                        [&](sqlite3_stmt* s) { type = ColumnText(s, 0); });
    if (!r.ok()) return Fail(r);
    exists = !type.empty();
    if (!exists) return {};
    if (type != "table") return Damaged("'kv' is a " + type + ", not a table");

    struct Column {
      std::string name, type;
      int primaryKeyPosition = 0;
    };
    std::vector<Column> columns;
    r = Query(db, "PRAGMA table_info(kv)", [&](sqlite3_stmt* s) {
      columns.push_back({ColumnText(s, 1), ColumnText(s, 2), sqlite3_column_int(s, 5)});
    });
    if (!r.ok()) return Fail(r);

    bool namesMatch = columns.size() == std::size(kLayout);
    for (size_t i = 0; namesMatch && i < columns.size(); ++i) namesMatch = columns[i].name == kLayout[i].name;
    if (!namesMatch) {
      std::string list;
      for (const Column& c : columns) list += (list.empty() ? "" : ", ") + c.name;
      return Damaged("table kv has columns (" + list + "), expected (key, value)");
    }
    for (size_t i = 0; i < columns.size(); ++i) {
      const Column& have = columns[i];
      const ExpectedColumn& want = kLayout[i];
      if (sqlite3_stricmp(have.type.c_str(), want.type) != 0) {
        return Damaged("column " + have.name + " is declared " + (have.type.empty() ? "without a type" : have.type) +
                       ", expected " + (*want.type ? want.type : "no type"));
      }
      if (have.primaryKeyPosition != want.primaryKeyPosition) {
        return Damaged(want.primaryKeyPosition ? "column " + have.name + " is not the primary key"
                                               : "column " + have.name + " is part of the primary key");
      }
    }

    const char* collation = nullptr;
    int rc = sqlite3_table_column_metadata(db, "main", "kv", "key", nullptr, &collation, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(Error(db, rc));
    if (!collation || sqlite3_stricmp(collation, kKeyCollation) != 0) {
      return Damaged(std::string("column key collates ") + (collation ? collation : "(unknown)") + ", expected " +
                     kKeyCollation);
    }
    // Another unique index would make INSERT OR REPLACE drop rows whose keys differ (say, only in case).
    std::string otherUnique;
    r = Query(db, "PRAGMA index_list(kv)", [&](sqlite3_stmt* s) {
      if (sqlite3_column_int(s, 2) == 1 && ColumnText(s, 3) != "pk" && otherUnique.empty()) {
        otherUnique = ColumnText(s, 1);
      }
    });
    if (!r.ok()) return Fail(r);
    if (!otherUnique.empty()) return Damaged("table kv has a unique index " + otherUnique + " beside its primary key");
    return {};
  }

  static OpenResult Load(KeyValueStore& store) {
    int skipped = 0;
    SqlResult r = Query(store.db_, kLoad, [&](sqlite3_stmt* s) {
      std::string key = ColumnText(s, 0);
      switch (sqlite3_column_type(s, 1)) {
        case SQLITE_INTEGER: {
          sqlite3_int64 v = sqlite3_column_int64(s, 1);
          if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) break;
          store.values_.emplace(std::move(key), static_cast<int>(v));
          return;
        }
        case SQLITE_FLOAT: {
          double v = sqlite3_column_double(s, 1);
          if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) break;
          store.values_.emplace(std::move(key), static_cast<float>(v));
          return;
        }
        case SQLITE_TEXT:
          store.values_.emplace(std::move(key), ColumnText(s, 1));
          return;
        case SQLITE_BLOB: {
          if (sqlite3_column_bytes(s, 1) != sizeof(float)) break;
          float v;
          std::memcpy(&v, sqlite3_column_blob(s, 1), sizeof v);
          store.values_.emplace(std::move(key), v);
          return;
        }
      }
      ++skipped;
    });
    if (!r.ok()) return Fail(r);
    if (skipped > 0) Log::Warning("Saved data: ignored {0} entries that hold no int, float or string", skipped);
    return {};
  }
};

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
  std::unique_ptr<KeyValueStore> store(new KeyValueStore);
  // SQLite in memory keeps one code path with the disk store. Should even that fail, the map alone
  // still answers and the SQL side is skipped.
  if (KeyValueStoreOpener::Connect(*store, ":memory:", false).status != OpenStatus::Ok) store->Close();
  return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& file) {
  const std::string name = file.string();
  constexpr const char* kForgetting = "the game runs but forgets progress on exit";

  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    Log::Error("Saved data {0}: cannot create its folder ({1}); {2}", name, ec.message(), kForgetting);
    return OpenInMemory();
  }

  std::unique_ptr<KeyValueStore> store(new KeyValueStore);
  OpenResult result = KeyValueStoreOpener::Connect(*store, name, true);
  if (result.status == OpenStatus::Ok) {
    store->file_ = file;
    return store;
  }
  store->Close();
  store->values_.clear();
  if (result.status == OpenStatus::InUse) {
    Log::Error("Saved data {0} is in use by another copy of the game; {1}", name, kForgetting);
    return OpenInMemory();
  }
  if (result.status == OpenStatus::Unavailable) {
    Log::Error("Saved data {0}: cannot open ({1}); {2}", name, result.reason, kForgetting);
    return OpenInMemory();
  }

  std::filesystem::path aside = AsidePath(file);
  std::string moveError;
  if (!MoveAside(file, aside, moveError)) {
    Log::Error("Saved data {0} is damaged ({1}) and cannot be moved aside to {2} ({3}); {4}", name, result.reason,
               aside.string(), moveError, kForgetting);
    return OpenInMemory();
  }
  OpenResult fresh = KeyValueStoreOpener::Connect(*store, name, true);
  if (fresh.status != OpenStatus::Ok) {
    store->Close();
    Log::Error("Saved data {0} was damaged ({1}); moved it to {2}, but a new file cannot be created ({3}); {4}", name,
               result.reason, aside.string(), fresh.reason, kForgetting);
    return OpenInMemory();
  }
  Log::Error("Saved data {0} was damaged ({1}); moved it to {2} and started with empty saved data", name, result.reason,
             aside.string());
  store->file_ = file;
  return store;
}

KeyValueStore::~KeyValueStore() {
  Close();
}

void KeyValueStore::Close() {
  for (sqlite3_stmt** stmt : {&put_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  sqlite3_close(db_);
  db_ = nullptr;
}

const KeyValueStore::Value* KeyValueStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

int KeyValueStore::GetInt(std::string_view key, int def) const {
  const Value* v = Find(key);
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : def;
}

float KeyValueStore::GetFloat(std::string_view key, float def) const {
  const Value* v = Find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : def;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view def) const {
  const Value* v = Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(def);
}

bool KeyValueStore::HasKey(std::string_view key) const {
  return Find(key) != nullptr;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
  Put(key, value);
}
void KeyValueStore::SetFloat(std::string_view key, float value) {
  Put(key, value);
}
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

void KeyValueStore::Put(std::string_view key, Value value) {
  if (put_) {
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
      sqlite3_bind_int(put_, 2, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      if (std::isnan(*f)) {
        sqlite3_bind_blob(put_, 2, f, sizeof *f, SQLITE_STATIC);
      } else {
        sqlite3_bind_double(put_, 2, static_cast<double>(*f));
      }
    } else {
      const std::string& s = std::get<std::string>(value);
      sqlite3_bind_text(put_, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    Run(put_, "write", key);
  }
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  if (delete_) {
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    Run(delete_, "delete", key);
  }
  values_.erase(it);
}

void KeyValueStore::DeleteAll() {
  if (deleteAll_) Run(deleteAll_, "delete all keys", "");
  values_.clear();
}

void KeyValueStore::Run(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) {
    writeFailing_ = false;
  } else if (!writeFailing_) {
    // One line per run of failures: a full disk would otherwise log on every coin picked up.
    Log::Error("Saved data {0}: cannot {1} '{2}' ({3}); the change lasts only until the game exits",
               file_.empty() ? std::string("(memory)") : file_.string(), what, key, Error(db_, rc).message);
    writeFailing_ = true;
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

}  // namespace engine
