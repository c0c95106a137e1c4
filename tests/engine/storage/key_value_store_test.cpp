/*
 * Tests a key-value store kept in one SQLite file, and the folder rules that decide where such a
 * file goes. The file tests share a fixture that owns a temporary folder: they put a file there,
 * open a store on it, then close it and open it again to see what really reached the disk. A
 * persistent store holds its file until it is destroyed, so each reopening has to come after the
 * previous store is gone, or it gets a memory-only store. Log capture runs beside most openings,
 * because the number of error lines is part of the expected behaviour.
 */
#include "engine/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>  // only to craft a database with a foreign table layout
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "engine/core/log.h"
#include "engine/storage/data_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string, not a failure, so callers establish that the file exists first.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces whatever the file held. The stream closes on return, so the bytes are handed to the
// system before a store opens the file.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Built by appending: `NumberedKey("f", i)` trips a false -Wrestrict in g++ 12.
std::string NumberedKey(std::string_view prefix, size_t i) {
  std::string key(prefix);
  key += std::to_string(i);
  return key;
}

// Repeatable pseudo-random bytes: the same size and seed give the same content on each run.
// Unsigned arithmetic wraps without undefined behaviour, and bits 16 to 23 are taken because the
// low bits of such a generator repeat quickly. With seed 1 the first step gives 1103527590, whose
// byte at that position is 0xC6, so the data cannot start with SQLite's text header.
std::string Garbage(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return bytes;
}

// Each test gets its own folder under the system temp folder, removed afterwards.
class KeyValueStoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes running side by side out of each
    // other's folders. Ids are reused, so leftovers under the same name are deleted before the
    // folder is made.
    root_ = fs::temp_directory_path() / ("crumple-kv-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    UseFolder(root_);
  }
  // Deletes from the root, not from dir_, because a test with a table of cases may have moved dir_
  // to a subfolder.
  void TearDown() override { fs::remove_all(root_); }

  // Tables of cases give each case a folder of its own under the test's folder.
  void UseFolder(const fs::path& dir) {
    // Moves dir_ and file_ together: Reopen uses file_ while AsideFiles searches dir_, so changing
    // just one would make the checks look in the wrong folder.
    dir_ = dir;
    fs::create_directories(dir_);
    file_ = dir_ / kPlayerStoreFileName;
  }

  // A database made by someone else, as `sql` leaves it.
  void CraftDatabase(const char* sql) {
    // Everything is released before the final check, since a failing ASSERT returns at once. The
    // message is copied first because sqlite3_free ends its life, and closing the connection
    // leaves the file free for the store under test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    // ASSERT inside a helper leaves the helper, not the test that called it, so a failed statement
    // is recorded and the test still goes on.
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << message;
  }

  // Destroy the earlier store before calling this when the saved data matters. While another store
  // holds the file, the result is a working store in memory that shows none of the saved keys.
  std::unique_ptr<KeyValueStore> Reopen() { return KeyValueStore::Open(file_); }

  // The whole name has to match, so with the default suffix a moved "-wal" companion is not
  // counted as a moved database. The suffix is pasted into the pattern, so regex characters in it
  // keep their special meaning.
  std::vector<fs::path> AsideFiles(const std::string& suffix = "") const {
    std::vector<fs::path> found;
    const std::regex pattern(R"(player\.db\.corrupt-\d{8}-\d{6})" + suffix);
    for (const auto& entry : fs::directory_iterator(dir_))
      if (std::regex_match(entry.path().filename().string(), pattern)) found.push_back(entry.path());
    return found;
  }

  // Opening a damaged file: empty store on a fresh file, one error naming both files (and the
  // reason, when given), the old bytes kept aside.
  void ExpectMovedAside(const std::string& originalBytes, std::string_view reason = "") {
    // Capture starts before the opening, because the error line is written while the store opens.
    LogCapture cap;
    std::unique_ptr<KeyValueStore> store = Reopen();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->KeyCount(), 0u);
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_EQ(cap.Lines().size(), 1u);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, reason)) << ::testing::PrintToString(cap.Texts(LogLevel::Error));
    std::vector<fs::path> aside = AsideFiles();
    // Has to be an ASSERT: the lines below index the first entry, which would be out of bounds if
    // nothing had been moved.
    ASSERT_EQ(aside.size(), 1u);
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not kilobytes of
    // binary data.
    EXPECT_TRUE(ReadBytes(aside[0]) == originalBytes) << "the old file was changed before it was moved";
    EXPECT_TRUE(cap.Contains(LogLevel::Error, file_.string()));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, aside[0].string()));

    // The fresh file is a working store.
    store->SetInt("Coins", 5);
    // The store must let go of the file before Reopen, and the capture is cleared so that the last
    // check sees just the lines of the second opening. A clean second opening shows that the
    // replacement file is not itself taken for a damaged one.
    store.reset();
    cap.Clear();
    EXPECT_EQ(Reopen()->GetInt("Coins"), 5);
    EXPECT_TRUE(cap.Lines().empty());
  }

  // root_ is fixed for the whole test and is what gets deleted. dir_ is the folder of the current
  // case, equal to root_ until UseFolder changes it, and file_ is the database path, which a test
  // may point elsewhere.
  fs::path root_;
  fs::path dir_;
  fs::path file_;
};

// ---- Values ----

TEST(KeyValueStore, TypedReadsGiveTheDefaultWhenAbsentOrOfAnotherType) {
  std::unique_ptr<KeyValueStore> store = KeyValueStore::OpenInMemory();
  store->SetInt("Coins", 250);
  store->SetFloat("12BodyColorR", 0.5f);
  store->SetString("Consent", "True");
  store->SetString("Empty", "");
  struct Case {
    const char* key;
    int asInt;             // read with default 7
    float asFloat;         // read with default 7.5
    const char* asString;  // read with default "d"
  };
  // Each stored key answers to one type and gives the default for the other two. Coins holds the
  // int 250, yet reading it as a float gives 7.5 and not 250, so numbers are not converted between
  // int and float.
  const Case cases[] = {
      {"Coins", 250, 7.5f, "d"}, {"12BodyColorR", 7, 0.5f, "d"}, {"Consent", 7, 7.5f, "True"},
      {"Empty", 7, 7.5f, ""},    {"Missing", 7, 7.5f, "d"},
  };
  for (const Case& c : cases) {
    // The defaults 7, 7.5 and "d" differ from all the stored values, so a result shows whether it
    // came from the store or from the default.
    EXPECT_EQ(store->GetInt(c.key, 7), c.asInt) << c.key;
    EXPECT_EQ(store->GetFloat(c.key, 7.5f), c.asFloat) << c.key;
    EXPECT_EQ(store->GetString(c.key, "d"), c.asString) << c.key;
  }
  EXPECT_EQ(store->GetInt("Missing"), 0);
  EXPECT_EQ(store->GetFloat("Missing"), 0.0f);
  EXPECT_EQ(store->GetString("Missing"), "");
  EXPECT_EQ(store->GetInt("Consent"), 0);  // no conversion from "True"
  EXPECT_FALSE(store->IsPersistent());
}

TEST(KeyValueStore, KeysAreCaseSensitive) {
  std::unique_ptr<KeyValueStore> store = KeyValueStore::OpenInMemory();
  store->SetInt("CarID", 1);
  store->SetInt("carid", 2);
  EXPECT_EQ(store->GetInt("CarID"), 1);
  EXPECT_EQ(store->GetInt("carid"), 2);
  EXPECT_FALSE(store->HasKey("CARID"));
  // Deleting a spelling that was never stored must leave both others alone. A delete that ignored
  // case would bring the count below 2.
  store->DeleteKey("CARID");
  EXPECT_EQ(store->KeyCount(), 2u);
}

TEST_F(KeyValueStoreFile, ReplacingMayChangeTheTypeAndSurvivesReopen) {
  {
    // The inner scope destroys the store at its end. Without that, the second Reopen would find
    // the file in use and get an empty store in memory.
    std::unique_ptr<KeyValueStore> store = Reopen();
    store->SetInt("Value", 1);
    store->SetFloat("Value", 2.5f);
    // A key has one value whatever its type, so the float replaced the int. The default of -1
    // would turn into 1 if the old int were still kept beside it.
    EXPECT_EQ(store->GetInt("Value", -1), -1);
    EXPECT_EQ(store->GetFloat("Value"), 2.5f);
    store->SetString("Value", "three");
    EXPECT_EQ(store->GetFloat("Value", -1.0f), -1.0f);
    store->SetInt("Other", 4);
    store->SetInt("Other", 5);
    // Five writes but two keys: three went to Value and two to Other, each replacing the one
    // before.
    EXPECT_EQ(store->KeyCount(), 2u);
  }
  std::unique_ptr<KeyValueStore> store = Reopen();
  EXPECT_EQ(store->KeyCount(), 2u);
  EXPECT_EQ(store->GetString("Value"), "three");
  EXPECT_EQ(store->GetInt("Value", -1), -1);
  EXPECT_EQ(store->GetInt("Other"), 5);
}

TEST_F(KeyValueStoreFile, HasDeleteAndDeleteAllReachTheDisk) {
  {
    std::unique_ptr<KeyValueStore> store = Reopen();
    store->SetInt("CarID0", 3);
    store->SetInt("CarID1", 3);
    store->SetString("Name", "x");
    EXPECT_TRUE(store->HasKey("CarID1"));
    store->DeleteKey("CarID1");
    // Deleting an absent key is allowed and leaves the other keys as they are.
    store->DeleteKey("NeverSet");  // nothing to do, nothing logged
    EXPECT_FALSE(store->HasKey("CarID1"));
    EXPECT_EQ(store->GetInt("CarID1", -1), -1);
  }
  {
    std::unique_ptr<KeyValueStore> store = Reopen();
    EXPECT_TRUE(store->HasKey("CarID0"));
    EXPECT_FALSE(store->HasKey("CarID1"));
    EXPECT_EQ(store->KeyCount(), 2u);
    store->DeleteAll();
    EXPECT_EQ(store->KeyCount(), 0u);
    // Written after DeleteAll in the same session, so the count of 1 at the next opening proves
    // two things: the old keys are gone from disk, and the emptied store still saves.
    store->SetInt("AfterReset", 1);
  }
  std::unique_ptr<KeyValueStore> store = Reopen();
  EXPECT_EQ(store->KeyCount(), 1u);
  EXPECT_TRUE(store->HasKey("AfterReset"));
}

TEST_F(KeyValueStoreFile, FloatsAndIntsRoundTripBitExactlyThroughTheFile) {
  // The edge values are the ones lost by rounding through text, flushing tiny numbers to zero, or
  // treating a NaN as a missing value. The list is indexed by position, and the same index builds
  // the key on both sides.
  const float floats[] = {
      0.1f,
      1.0f / 3.0f,
      -0.0f,
      std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::min(),
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::lowest(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
      std::bit_cast<float>(0x7fc00001u),  // NaN with a payload
  };
  const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  {
    std::unique_ptr<KeyValueStore> store = Reopen();
    for (size_t i = 0; i < std::size(floats); ++i) store->SetFloat(NumberedKey("f", i), floats[i]);
    for (size_t i = 0; i < std::size(ints); ++i) store->SetInt(NumberedKey("i", i), ints[i]);
  }
  std::unique_ptr<KeyValueStore> store = Reopen();
  for (size_t i = 0; i < std::size(floats); ++i) {
    float back = store->GetFloat(NumberedKey("f", i), 42.0f);
    // Compares bit patterns because == would fail for the NaN, which is unequal to itself, and
    // would accept 0.0 in place of -0.0. The default of 42 is in neither list, so a lost key
    // cannot pass for a stored one.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(floats[i])) << floats[i];
  }
  for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store->GetInt(NumberedKey("i", i), 42), ints[i]);
}

TEST_F(KeyValueStoreFile, UnicodeKeysAndValuesSurviveReopen) {
  // The value with the zero byte is built with its length, 3 + 1 + 6 = 10; without it the string
  // would end after "nul". The quotes and SQL text must come back as plain data, which holds when
  // they are bound or escaped rather than pasted into a statement.
  const std::pair<std::string, std::string> entries[] = {
      {"Sıra Numaralı", "Ağaç İğne Şöför Çiçek ğüşıöç"}, {"Main menu sahnesi", "Giriş"},      {"emoji 🚗", "💥🔧"},
      {"with\nnewline", std::string("nul\0inside", 10)}, {"quote'\"", "; DROP TABLE kv; --"},
  };
  {
    std::unique_ptr<KeyValueStore> store = Reopen();
    for (const auto& [key, value] : entries) store->SetString(key, value);
  }
  std::unique_ptr<KeyValueStore> store = Reopen();
  EXPECT_EQ(store->KeyCount(), std::size(entries));
  for (const auto& [key, value] : entries) EXPECT_EQ(store->GetString(key), value) << key;
  // Keys outside ASCII are not case-folded either.
  EXPECT_FALSE(store->HasKey("SIRA NUMARALI"));
}

// ---- Durability ----

TEST_F(KeyValueStoreFile, KeysWrittenBeforeTheProcessIsKilledAreKept) {
  // A real process is needed here, since destroying a store in this one would run its normal
  // close. The child reports trouble by exit code, because a failed expectation there would not
  // reach the parent's test result.
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child does only this: open, write, die without any chance to flush or close.
    std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(file_);
    // Uses _exit so that the child does not run the exit handlers or flush the output buffers it
    // inherited from the test runner.
    if (!store->IsPersistent()) _exit(3);
    store->SetInt("Coins", 7000);
    store->SetFloat("12BodyColorR", 0.3f);
    store->SetString("Consent", "True");
    store->SetInt("CarID0", 3);
    store->SetInt("Coins", 7250);
    // SIGKILL cannot be caught, so no destructor or buffer flush runs, and what the parent finds
    // later was handed to the system by the setters themselves.
    raise(SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Dying by any other route, such as exit code 3 for a store that was not on disk, would prove
  // nothing about durability, so the test stops here.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  LogCapture cap;
  std::unique_ptr<KeyValueStore> store = Reopen();
  EXPECT_TRUE(cap.Lines().empty());
  // Five writes gave four keys, as Coins was written twice. The later 7250 has to win, so the last
  // write before the kill counts too.
  EXPECT_EQ(store->KeyCount(), 4u);
  EXPECT_EQ(store->GetInt("Coins"), 7250);
  EXPECT_EQ(store->GetFloat("12BodyColorR"), 0.3f);
  EXPECT_EQ(store->GetString("Consent"), "True");
  EXPECT_EQ(store->GetInt("CarID0"), 3);
}

// ---- Damaged and unusable files ----

TEST_F(KeyValueStoreFile, GarbageFileIsMovedAsideWithItsCompanions) {
  // Different seeds and sizes make the two files distinguishable, so a swap while moving them
  // aside would show up.
  const std::string garbage = Garbage(10000, 1);
  const std::string walGarbage = Garbage(3000, 2);
  WriteBytes(file_, garbage);
  WriteBytes(file_.string() + "-wal", walGarbage);
  ExpectMovedAside(garbage);
  std::vector<fs::path> wal = AsideFiles("-wal");
  ASSERT_EQ(wal.size(), 1u);
  EXPECT_TRUE(ReadBytes(wal[0]) == walGarbage);
}

TEST_F(KeyValueStoreFile, TruncatedFileIsMovedAside) {
  {
    std::unique_ptr<KeyValueStore> store = Reopen();
    // About 200,000 bytes of values spread over many database pages, so cutting the file in half
    // removes pages that hold data.
    for (int i = 0; i < 2000; ++i)
      store->SetString(NumberedKey("Key", static_cast<size_t>(i)), std::string(100, 'a' + i % 26));
  }  // closing the last connection folds the WAL into the file
  // With a WAL still present, SQLite could take missing pages from it, and the cut would not be
  // sure to damage the database.
  ASSERT_FALSE(fs::exists(file_.string() + "-wal"));
  fs::resize_file(file_, fs::file_size(file_) / 2);
  // The argument is evaluated before the helper opens the store, so it holds the bytes after the
  // cut, just as the file should be kept.
  ExpectMovedAside(ReadBytes(file_));
}

TEST_F(KeyValueStoreFile, ForeignTableLayoutIsMovedAside) {
  CraftDatabase("CREATE TABLE kv (name TEXT, amount INTEGER); INSERT INTO kv VALUES ('Coins', 5);");
  ExpectMovedAside(ReadBytes(file_));
}

// A "kv" whose columns are right by name but wrong in what SQLite does with them would fail every
// write for ever, or quietly merge keys or lose value types: each is not ours, and the line says why.
TEST_F(KeyValueStoreFile, TableWithTheRightNamesButAnotherLayoutIsMovedAsideNamingTheDifference) {
  struct Case {
    const char* sql;
    const char* reason;  // in the one error line
  };
  // Each statement makes a valid database, so the layout check has to reject it. SQLite refuses
  // text in an INTEGER primary key; a TEXT value column turns the int 5 into '5', and REAL turns
  // it into 5.0; NOCASE treats CarID and carid as one key; and a unique index on lower(key)
  // refuses the second of them.
  const Case cases[] = {
      {"CREATE TABLE kv (key INTEGER PRIMARY KEY, value NOT NULL)", "column key is declared INTEGER, expected TEXT"},
      {"CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT)", "column value is declared TEXT, expected no type"},
      {"CREATE TABLE kv (key TEXT PRIMARY KEY, value REAL)", "column value is declared REAL, expected no type"},
      {"CREATE TABLE kv (key, value)", "column key is declared without a type, expected TEXT"},
      {"CREATE TABLE kv (key TEXT, value)", "column key is not the primary key"},
      {"CREATE TABLE kv (key TEXT NOT NULL, value, PRIMARY KEY (key, value))",
       "column value is part of the primary key"},
      {"CREATE TABLE kv (key TEXT COLLATE NOCASE PRIMARY KEY, value)", "column key collates NOCASE, expected BINARY"},
      {"CREATE TABLE kv (key TEXT PRIMARY KEY, value); CREATE UNIQUE INDEX kv_folded ON kv (lower(key))",
       "table kv has a unique index kv_folded beside its primary key"},
      {"CREATE TABLE kv (key TEXT PRIMARY KEY, value, extra)", "table kv has columns (key, value, extra)"},
      {"CREATE TABLE other (x); CREATE VIEW kv AS SELECT x AS key, x AS value FROM other", "'kv' is a view"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.sql);
    // A folder for each case keeps earlier moved files out of the search, which expects exactly
    // one.
    UseFolder(root_ / std::to_string(i));
    CraftDatabase(c.sql);
    ExpectMovedAside(ReadBytes(file_), c.reason);
  }
}

// The store's own layout however it is spelt, and without WITHOUT ROWID, is kept with its keys.
TEST_F(KeyValueStoreFile, OwnLayoutWrittenDifferentlyIsKept) {
  // Column types in lower case and a table with a row id are still accepted. Both spellings of
  // coins are present to show that the keys keep their case-sensitive comparison.
  CraftDatabase(
      "CREATE TABLE kv (key text primary key not null, value not null);"
      "INSERT INTO kv VALUES ('Coins', 5), ('coins', 6), ('Name', 'x');");
  LogCapture cap;
  std::unique_ptr<KeyValueStore> store = Reopen();
  EXPECT_TRUE(cap.Lines().empty());
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("Coins"), 5);
  EXPECT_EQ(store->GetInt("coins"), 6);
  store->SetInt("CarID", 2);
  store.reset();
  EXPECT_EQ(Reopen()->GetInt("CarID"), 2);
  EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(KeyValueStoreFile, CreatesMissingFolders) {
  // SetUp made just dir_, so the store itself has to create both levels below it.
  file_ = dir_ / "a" / "b" / kPlayerStoreFileName;
  LogCapture cap;
  // The temporary store is destroyed at the end of this statement, and the file must remain.
  EXPECT_TRUE(Reopen()->IsPersistent());
  EXPECT_TRUE(fs::exists(file_));
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(KeyValueStoreFile, UnusableLocationFallsBackToMemoryWithOneError) {
  // Permissions do not stop root, so the places are made unusable by their shape instead.
  WriteBytes(dir_ / "blocker", "a file where a folder should be");
  fs::create_directories(dir_ / "folder.db");
  const fs::path places[] = {
      dir_ / "blocker" / "sub" / kPlayerStoreFileName,  // folder cannot be created
      dir_ / "folder.db",                               // the store name is taken by a folder
  };
  for (const fs::path& place : places) {
    LogCapture cap;
    std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(place);
    // Opening gives a usable store even on failure, so callers can test IsPersistent without a
    // null check. ASSERT guards the calls below.
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->IsPersistent()) << place;
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << place;
    EXPECT_EQ(cap.Lines().size(), 1u) << place;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, place.string())) << place;
    store->SetInt("Coins", 10);  // the game still runs
    EXPECT_EQ(store->GetInt("Coins"), 10);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << place;
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.db"));  // not mistaken for a damaged file
  EXPECT_TRUE(AsideFiles().empty());
}

// ---- A second copy of the game ----

// The first copy holds the file from open to close. A second one is told at open, in one line, and
// plays on in memory: its writes neither wait nor fail nor reach the file, and the first copy's do.
TEST_F(KeyValueStoreFile, SecondCopyOfTheGamePlaysInMemoryWhileTheFirstKeepsSaving) {
  // Two one-way channels: the child signals through opened that it holds the file, and the parent
  // answers through done when it has finished trying. They must exist before the fork so that both
  // processes inherit them.
  int opened[2], done[2];
  ASSERT_EQ(pipe(opened), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The first copy: open and write, let the parent try, then write again while the parent's store lives.
    std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(file_);
    if (!store->IsPersistent()) _exit(3);
    store->SetInt("Coins", 100);
    char go = 'o';
    // The read blocks until the parent has opened its store and written to it, which fixes the
    // order of events without sleeping.
    if (write(opened[1], &go, 1) != 1 || read(done[0], &go, 1) != 1) _exit(4);
    LogCapture cap;
    store->SetInt("Coins", 250);
    store->SetString("Consent", "True");
    // Closed by hand because _exit runs no destructors, and before the log is examined so that
    // lines written on closing count too.
    store.reset();
    _exit(cap.Lines().empty() ? 0 : 5);
  }
  char signal = 0;
  ASSERT_EQ(read(opened[0], &signal, 1), 1);
  {
    LogCapture cap;
    std::unique_ptr<KeyValueStore> second = KeyValueStore::Open(file_);
    EXPECT_FALSE(second->IsPersistent());
    EXPECT_EQ(cap.Lines().size(), 1u);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, file_.string() + " is in use by another copy of the game"));
    // Writes 0 to 9, so the value read back is 9. That is neither the child's 100 nor its 250, so
    // it can only come from this store's own memory.
    for (int i = 0; i < 10; ++i) second->SetInt("Coins", i);
    second->SetString("Name", "second");
    EXPECT_EQ(second->GetInt("Coins"), 9);
    EXPECT_EQ(second->GetString("Name"), "second");
    EXPECT_EQ(cap.Lines().size(), 1u) << "a write to memory logged";
    // Sent while the second store is still in scope, so its presence overlaps with the moment the
    // first copy is released.
    ASSERT_EQ(write(done[1], &signal, 1), 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: first copy not on disk, 5: its writes logged";
  for (int fd : {opened[0], opened[1], done[0], done[1]}) close(fd);

  // With both stores gone, the file shows the child's 250 and Consent and no Name, so nothing from
  // the memory store leaked in.
  LogCapture cap;
  std::unique_ptr<KeyValueStore> store = Reopen();
  EXPECT_TRUE(cap.Lines().empty());
  EXPECT_EQ(store->GetInt("Coins"), 250);
  EXPECT_EQ(store->GetString("Consent"), "True");
  EXPECT_FALSE(store->HasKey("Name"));
  EXPECT_TRUE(AsideFiles().empty());
}

// Two stores on one file in one process (two runtimes, say) meet the same rule.
TEST_F(KeyValueStoreFile, SecondStoreOnTheSameFileInOneProcessPlaysInMemory) {
  // POSIX record locks do not conflict within one process, so the test with two processes does not
  // prove this case.
  std::unique_ptr<KeyValueStore> first = Reopen();
  first->SetInt("Coins", 5);
  LogCapture cap;
  std::unique_ptr<KeyValueStore> second = Reopen();
  EXPECT_FALSE(second->IsPersistent());
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "in use by another copy of the game"));
  second->SetInt("Coins", 6);
  first->SetInt("Coins", 7);
  EXPECT_EQ(cap.Lines().size(), 1u);
  // Both are released before the last opening, which reads 7: the first store's later write was
  // saved, and the second store's 6 was not.
  second.reset();
  first.reset();
  EXPECT_EQ(Reopen()->GetInt("Coins"), 7);
}

// ---- Data folder ----

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    // Saves the old value on the first call for a name and not again. A second Set would otherwise
    // record the test's own value as the one to restore. The value is copied because a later
    // setenv may invalidate what getenv returned.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Touches just the names that were set here, and unsets those that did not exist before.
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  // An empty optional means the variable was not set, which differs from being set to empty text.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DataDir, FollowsXdgThenHomeThenTheWorkingFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/p", "/data/xdg/crumple"},
      {"relative/xdg", "/home/p", "/home/p/.local/share/crumple"},  // relative XDG values are ignored
      {"", "/home/p", "/home/p/.local/share/crumple"},
      {nullptr, "/home/p", "/home/p/.local/share/crumple"},
      {nullptr, nullptr, "./crumple-data"},
      {nullptr, "", "./crumple-data"},
  };
  for (const Case& c : cases) {
    // Made inside the loop so that each case puts the environment back before the next one starts,
    // even when an expectation fails.
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", c.xdg);
    env.Set("HOME", c.home);
    EXPECT_EQ(DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
  EXPECT_STREQ(kPlayerStoreFileName, "player.db");
}

TEST(DataDir, TheCacheFollowsXdgCacheThenHomeThenTheWorkingFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  // An absolute XDG value gets the program's folder directly below it, while HOME first gets
  // .cache. With neither variable, the result is relative to the working folder.
  const Case cases[] = {
      {"/cache/xdg", "/home/p", "/cache/xdg/crumple"}, {"relative/xdg", "/home/p", "/home/p/.cache/crumple"},
      {"", "/home/p", "/home/p/.cache/crumple"},       {nullptr, "/home/p", "/home/p/.cache/crumple"},
      {nullptr, nullptr, "./crumple-cache"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("XDG_CACHE_HOME", c.xdg);
    env.Set("XDG_DATA_HOME", "/data/xdg");  // the data folder's variable is not the cache's
    env.Set("HOME", c.home);
    EXPECT_EQ(DefaultCacheDir(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace engine
