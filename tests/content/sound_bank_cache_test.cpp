// The rendered sound bank written to disk and read back: the same samples, and a damaged or stale
// file rendered again with one log line.
#include "content/sounds/sound_bank_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// The stream iterators take raw bytes and skip no whitespace. A file that cannot be opened gives
// an empty vector.
std::vector<char> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters for the shortened cases: no tail of the earlier file may remain. The parent
// folder has to exist already, since opening a stream creates none.
void WriteBytes(const fs::path& file, const std::vector<char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's closing checksum made right again after a deliberate change.
void Reseal(std::vector<char>& bytes) {
  // The 64-bit FNV-1a hash, with its usual starting value and multiplier. It has to match the
  // checksum the cache reader computes, or the resealed cases would stop at the checksum.
  std::uint64_t h = 14695981039346656037ull;
  // Covers everything but the last eight bytes, where the sum itself sits: of 100 bytes, 0 to 91
  // are hashed and 92 to 99 overwritten. The buffer must hold at least eight bytes for the copy
  // below.
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
    // Where plain char is signed, a byte such as 0xFF would widen to all ones and disturb the
    // whole hash; the cast keeps it to the low eight bits.
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 1099511628211ull;
  }
  std::memcpy(bytes.data() + bytes.size() - 8, &h, 8);
}

// The reference bank is rendered once and shared by the tests, which only read it, because
// rendering is slow. The folder on disk is made anew for each test, so no cache file passes from
// one to the next.
class SoundBankCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bank_ = new SoundBank(); }
  static void TearDownTestSuite() {
    delete bank_;
    bank_ = nullptr;
  }
  void SetUp() override {
    // Apart per process: other checkouts may run this suite at the same time.
    dir_ = fs::temp_directory_path() / ("crumple-sound-cache-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by an interrupted run could have this very
    // name.
    fs::remove_all(dir_);
    // Neither folder exists at this point, so a save succeeds only if it creates the whole path.
    file_ = dir_ / "nested" / kSoundBankCacheFileName;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static const SoundBank& bank() { return *bank_; }
  // Compares with the shared bank clip by clip, in order and with no tolerance on the samples. The
  // size check comes first because the loop indexes both lists; when it fails, only this helper
  // returns and the calling test goes on.
  void ExpectSameAsBuilt(const SoundBank& other) const {
    ASSERT_EQ(other.clips().size(), bank().clips().size());
    for (std::size_t i = 0; i < bank().clips().size(); ++i) {
      const SoundBank::Entry &a = bank().clips()[i], &b = other.clips()[i];
      SCOPED_TRACE(a.name);
      EXPECT_EQ(b.name, a.name);
      EXPECT_EQ(b.clip.name(), a.clip.name());
      EXPECT_EQ(b.loop, a.loop);
      EXPECT_EQ(b.baseRpm, a.baseRpm);
      EXPECT_TRUE(std::ranges::equal(a.clip.samples(), b.clip.samples()));
    }
    // Also goes through the engine lookup, which the walk over the clip list does not touch.
    EXPECT_EQ(other.EngineLayers(6)[1].baseRpm, bank().EngineLayers(6)[1].baseRpm);
  }

  fs::path dir_, file_;

 private:
  static SoundBank* bank_;
};
SoundBank* SoundBankCacheTest::bank_ = nullptr;

TEST_F(SoundBankCacheTest, ClipsReadBackAreTheRenderedOnes) {
  std::string why;
  ASSERT_TRUE(SaveSoundBank(bank(), file_, why)) << why;
  const std::optional<SoundBank::StoredClips> stored = LoadSoundBank(file_, why);
  ASSERT_TRUE(stored) << why;
  const SoundBank fromDisk(*stored);
  // Counts the clips this bank had to render itself; zero means that all of them came from the
  // file.
  EXPECT_EQ(fromDisk.rendered(), 0);
  ExpectSameAsBuilt(fromDisk);
  // No temporary file may be left beside the cache after a successful save.
  EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
}

TEST_F(SoundBankCacheTest, AFirstStartRendersAndCachesQuietly) {
  engine::LogCapture cap;
  const std::shared_ptr<SoundBank> first = LoadOrBuildSoundBank(file_);
  // With no file there, the whole list has to be rendered. The second call below finds what this
  // one wrote and renders nothing.
  EXPECT_EQ(first->rendered(), static_cast<int>(first->clips().size()));
  ExpectSameAsBuilt(*first);
  const std::shared_ptr<SoundBank> second = LoadOrBuildSoundBank(file_);
  EXPECT_EQ(second->rendered(), 0);
  ExpectSameAsBuilt(*second);
  // A missing cache is normal on a first start, so unlike a damaged one it brings no warning.
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning) + cap.Count(engine::LogLevel::Error), 0);
}

// Each case spoils a good file in one way and names a piece of the reason expected. Cases that
// edit a header or record field also reseal the file, since otherwise the checksum would reject it
// before the field was looked at.
TEST_F(SoundBankCacheTest, ADamagedOrStaleFileIsRenderedAgainWithOneLogLine) {
  std::string why;
  ASSERT_TRUE(SaveSoundBank(bank(), file_, why)) << why;
  const std::vector<char> good = ReadBytes(file_);
  // Overwrites four bytes in place. The header fields edited below are the recipe version at 8,
  // the sample rate at 12 and the clip count at 16; the first record starts at 20.
  const auto u32At = [](std::vector<char>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  struct Case {
    const char* what;
    std::function<void(std::vector<char>&)> spoil;
    const char* why;
  };
  const Case cases[] = {
      {"empty", [](std::vector<char>& b) { b.clear(); }, "not a sound bank"},
      {"another file", [](std::vector<char>& b) { b[0] = 'X'; }, "not a sound bank"},
      {"cut short", [](std::vector<char>& b) { b.resize(b.size() / 2); }, "damaged"},
      {"a flipped sample bit", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x10; }, "damaged"},
      {"an older recipe",
       [&](std::vector<char>& b) {
         u32At(b, 8, SoundBank::kRecipeVersion - 1);
         Reseal(b);
       },
       "stale"},
      {"another rate",
       [&](std::vector<char>& b) {
         // Stale only as long as the bank's own rate is something other than 44100.
         u32At(b, 12, 44100);
         Reseal(b);
       },
       "stale"},
      {"a clip count past the clips",
       [&](std::vector<char>& b) {
         u32At(b, 16, static_cast<std::uint32_t>(bank().clips().size() + 1));
         Reseal(b);
       },
       "damaged"},
      {"a sample count past the end",
       [&](std::vector<char>& b) {
         // The first clip's record: name length, name, loop, base rpm, then its sample count.
         const std::size_t at = 20 + 4 + bank().clips()[0].name.size() + 1 + 4;
         // For a first clip with a four-letter name the count sits at 20 + 4 + 4 + 1 + 4 = 33. No
         // file could hold 2^60 samples, so the reader has to refuse the number rather than act on
         // it.
         const std::uint64_t huge = 1ull << 60;
         std::memcpy(b.data() + at, &huge, 8);
         Reseal(b);
       },
       "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy, so the damage of one case does not carry into the next.
    std::vector<char> bytes = good;
    c.spoil(bytes);
    WriteBytes(file_, bytes);
    EXPECT_FALSE(LoadSoundBank(file_, why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    // Rendering is the slow part (seconds in the sanitizer build): once for each kind of reason.
    if (std::string_view(c.what) != "a flipped sample bit" && std::string_view(c.what) != "an older recipe") continue;

    // Opened after the direct load above, so the single warning counted is the one from
    // LoadOrBuildSoundBank.
    engine::LogCapture cap;
    const std::shared_ptr<SoundBank> rebuilt = LoadOrBuildSoundBank(file_);
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, c.why));
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
    ExpectSameAsBuilt(*rebuilt);
    // Written again whole: the next start reads it.
    EXPECT_EQ(ReadBytes(file_), good);
  }
}

// Spoils three clips in three ways: one is absent, one has two channels and one engine clip has no
// base rpm. Only these may be rendered again, hence the count of 3.
TEST_F(SoundBankCacheTest, ClipsMissingFromTheFileAreRenderedAndTheRestKept) {
  SoundBank::StoredClips stored;
  for (const SoundBank::Entry& e : bank().clips()) stored[e.name] = {e.clip, e.baseRpm};
  stored.erase("wind");
  stored["scrape"].clip = engine::AudioClip::FromSamples({0, 0}, 2, SoundBank::kSampleRate, "scrape");  // stereo
  stored["engine-4cyl-low"].baseRpm = 0;
  const SoundBank mixed(stored);
  EXPECT_EQ(mixed.rendered(), 3);
  EXPECT_EQ(mixed.Find("tyre-roll-sand"), bank().Find("tyre-roll-sand"));  // the very clip handed in
  ExpectSameAsBuilt(mixed);
}

TEST_F(SoundBankCacheTest, AnUnwritableCacheLogsAndStillGivesTheBank) {
  fs::create_directories(dir_);
  // The cache's parent path is now a plain file, so its folder cannot be created. The caller must
  // still get a full bank, with one warning about the write.
  WriteBytes(dir_ / "nested", {'x'});  // a file where the folder should be
  engine::LogCapture cap;
  const std::shared_ptr<SoundBank> bank = LoadOrBuildSoundBank(file_);
  ExpectSameAsBuilt(*bank);
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "cannot be written"));
}

}  // namespace
}  // namespace content
