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

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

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
    dir_ = fs::temp_directory_path() / ("crumple-kv-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / kPlayerStoreFileName;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<KeyValueStore> Reopen() { return KeyValueStore::Open(file_); }

  std::vector<fs::path> AsideFiles(const std::string& suffix = "") const {
    std::vector<fs::path> found;
    const std::regex pattern(R"(player\.db\.corrupt-\d{8}-\d{6})" + suffix);
    for (const auto& entry : fs::directory_iterator(dir_))
      if (std::regex_match(entry.path().filename().string(), pattern)) found.push_back(entry.path());
    return found;
  }

  // Opening a damaged file: empty store on a fresh file, one error naming both files, the old bytes
  // kept aside.
  void ExpectMovedAside(const std::string& originalBytes) {
    LogCapture cap;
    std::unique_ptr<KeyValueStore> store = Reopen();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->KeyCount(), 0u);
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_EQ(cap.Lines().size(), 1u);
    std::vector<fs::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside[0]) == originalBytes) << "the old file was changed before it was moved";
    EXPECT_TRUE(cap.Contains(LogLevel::Error, file_.string()));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, aside[0].string()));

    // The fresh file is a working store.
    store->SetInt("Coins", 5);
    store.reset();
    cap.Clear();
    EXPECT_EQ(Reopen()->GetInt("Coins"), 5);
    EXPECT_TRUE(cap.Lines().empty());
  }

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
  const Case cases[] = {
      {"Coins", 250, 7.5f, "d"}, {"12BodyColorR", 7, 0.5f, "d"}, {"Consent", 7, 7.5f, "True"},
      {"Empty", 7, 7.5f, ""},    {"Missing", 7, 7.5f, "d"},
  };
  for (const Case& c : cases) {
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
  store->DeleteKey("CARID");
  EXPECT_EQ(store->KeyCount(), 2u);
}

TEST_F(KeyValueStoreFile, ReplacingMayChangeTheTypeAndSurvivesReopen) {
  {
    std::unique_ptr<KeyValueStore> store = Reopen();
    store->SetInt("Value", 1);
    store->SetFloat("Value", 2.5f);
    EXPECT_EQ(store->GetInt("Value", -1), -1);
    EXPECT_EQ(store->GetFloat("Value"), 2.5f);
    store->SetString("Value", "three");
    EXPECT_EQ(store->GetFloat("Value", -1.0f), -1.0f);
    store->SetInt("Other", 4);
    store->SetInt("Other", 5);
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
    store->SetInt("AfterReset", 1);
  }
  std::unique_ptr<KeyValueStore> store = Reopen();
  EXPECT_EQ(store->KeyCount(), 1u);
  EXPECT_TRUE(store->HasKey("AfterReset"));
}

TEST_F(KeyValueStoreFile, FloatsAndIntsRoundTripBitExactlyThroughTheFile) {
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
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(floats[i])) << floats[i];
  }
  for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store->GetInt(NumberedKey("i", i), 42), ints[i]);
}

TEST_F(KeyValueStoreFile, UnicodeKeysAndValuesSurviveReopen) {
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
  EXPECT_FALSE(store->HasKey("SIRA NUMARALI"));
}

// ---- Durability ----

TEST_F(KeyValueStoreFile, KeysWrittenBeforeTheProcessIsKilledAreKept) {
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child does only this: open, write, die without any chance to flush or close.
    std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(file_);
    if (!store->IsPersistent()) _exit(3);
    store->SetInt("Coins", 7000);
    store->SetFloat("12BodyColorR", 0.3f);
    store->SetString("Consent", "True");
    store->SetInt("CarID0", 3);
    store->SetInt("Coins", 7250);
    raise(SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  LogCapture cap;
  std::unique_ptr<KeyValueStore> store = Reopen();
  EXPECT_TRUE(cap.Lines().empty());
  EXPECT_EQ(store->KeyCount(), 4u);
  EXPECT_EQ(store->GetInt("Coins"), 7250);
  EXPECT_EQ(store->GetFloat("12BodyColorR"), 0.3f);
  EXPECT_EQ(store->GetString("Consent"), "True");
  EXPECT_EQ(store->GetInt("CarID0"), 3);
}

// ---- Damaged and unusable files ----

TEST_F(KeyValueStoreFile, GarbageFileIsMovedAsideWithItsCompanions) {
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
    for (int i = 0; i < 2000; ++i)
      store->SetString(NumberedKey("Key", static_cast<size_t>(i)), std::string(100, 'a' + i % 26));
  }  // closing the last connection folds the WAL into the file
  ASSERT_FALSE(fs::exists(file_.string() + "-wal"));
  fs::resize_file(file_, fs::file_size(file_) / 2);
  ExpectMovedAside(ReadBytes(file_));
}

TEST_F(KeyValueStoreFile, ForeignTableLayoutIsMovedAside) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv (name TEXT, amount INTEGER); INSERT INTO kv VALUES ('Coins', 5);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ExpectMovedAside(ReadBytes(file_));
}

TEST_F(KeyValueStoreFile, CreatesMissingFolders) {
  file_ = dir_ / "a" / "b" / kPlayerStoreFileName;
  LogCapture cap;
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

// ---- Data folder ----

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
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
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", c.xdg);
    env.Set("HOME", c.home);
    EXPECT_EQ(DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
  EXPECT_STREQ(kPlayerStoreFileName, "player.db");
}

}  // namespace
}  // namespace engine
