/*
 * Keeps a sound bank's clips in one checksummed file, so that a later start can read them instead
 * of rendering. LoadOrBuildSoundBank drives it: LoadSoundBank turns the file into clips by name,
 * the SoundBank constructor takes those that fit and renders the rest, and SaveSoundBank rewrites
 * the file if at least one was rendered. Nothing in the file describes its own layout, so the
 * saver and the loader must go through the same fields in the same order and widths. A file that
 * cannot be used costs only a new rendering: the caller still gets a bank.
 */
#include "content/sounds/sound_bank_cache.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/log.h"

namespace content {
namespace {

constexpr char kMagic[4] = {'C', 'R', 'S', 'B'};
// Raise this when a field changes its order or width; a change in the sounds themselves belongs to
// SoundBank::kRecipeVersion.
constexpr std::uint32_t kFormat = 1;
// Checked before a name is allocated. Clip names must stay within it, since the loader stops at a
// longer one.
constexpr std::uint32_t kMaxNameLength = 256;

std::uint64_t Fnv1a(const char* bytes, std::size_t size) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) {
    // Without the cast, a byte such as 0xFF could sign-extend and flip the upper bits of the hash
    // too.
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 1099511628211ull;
  }
  return h;
}

class Writer {
 public:
  // Copies the object's raw bytes, so T must be trivially copyable, and its type sets the width in
  // the file; hence the fixed-width casts at the calls.
  template <typename T>
  void Put(const T& value) {
    const char* p = reinterpret_cast<const char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void PutBytes(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  std::vector<char> bytes;
};

// Reads forward through the file's bytes; any read past the end fails this and every later read.
class Reader {
 public:
  Reader(const char* data, std::size_t size) : data_(data), size_(size) {}
  template <typename T>
  bool Get(T& value) {
    return GetBytes(&value, sizeof(T));
  }
  bool GetBytes(void* out, std::size_t size) {
    // Compares with what is left instead of adding to at_, because a huge size could wrap the sum.
    // at_ never passes size_, so the subtraction cannot wrap.
    if (!ok_ || size > size_ - at_) return ok_ = false;
    std::memcpy(out, data_ + at_, size);
    at_ += size;
    return true;
  }
  std::size_t left() const { return size_ - at_; }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

bool SaveSoundBank(const SoundBank& bank, const std::filesystem::path& file, std::string& why) {
  Writer w;
  w.PutBytes(kMagic, sizeof kMagic);
  w.Put(kFormat);
  w.Put(static_cast<std::uint32_t>(SoundBank::kRecipeVersion));
  w.Put(static_cast<std::uint32_t>(SoundBank::kSampleRate));
  w.Put(static_cast<std::uint32_t>(bank.clips().size()));
  for (const SoundBank::Entry& e : bank.clips()) {
    w.Put(static_cast<std::uint32_t>(e.name.size()));
    w.PutBytes(e.name.data(), e.name.size());
    w.Put(static_cast<std::uint8_t>(e.loop ? 1 : 0));
    w.Put(e.baseRpm);
    const std::span<const float> samples = e.clip.samples();
    w.Put(static_cast<std::uint64_t>(samples.size()));
    w.PutBytes(samples.data(), samples.size_bytes());
  }
  // The hash is computed before Put appends it, so it covers everything but itself.
  w.Put(Fnv1a(w.bytes.data(), w.bytes.size()));

  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    why = error.message();
    return false;
  }
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(w.bytes.data(), static_cast<std::streamsize>(w.bytes.size()));
    // Closing flushes the last bytes, so the test below also catches a failure there, and the file
    // is no longer open when it is renamed.
    out.close();
    if (!out) {
      why = "cannot write " + temporary.string();
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, file, error);
  if (error) {
    // Taken before the removal, which overwrites `error`.
    why = error.message();
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

std::optional<SoundBank::StoredClips> LoadSoundBank(const std::filesystem::path& file, std::string& why) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) {
    why = "no such file";
    return std::nullopt;
  }
  // In one read: the bank is megabytes, and a stream iterator takes it a byte at a time.
  const std::streamoff length = in.tellg();
  // A failed tellg gives -1, which becomes an empty buffer and is turned down by the size test
  // below.
  std::vector<char> bytes(length > 0 ? static_cast<std::size_t>(length) : 0);
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    why = "cannot be read";
    return std::nullopt;
  }
  // The smallest file is 4 + 16 + 8 = 28 bytes. Testing this first keeps `body` from wrapping and
  // lets the four header reads below go unchecked.
  if (bytes.size() < sizeof kMagic + 4 * sizeof(std::uint32_t) + sizeof(std::uint64_t) ||
      std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    why = "not a sound bank file";
    return std::nullopt;
  }
  const std::size_t body = bytes.size() - sizeof(std::uint64_t);
  std::uint64_t sum = 0;
  std::memcpy(&sum, bytes.data() + body, sizeof sum);
  if (sum != Fnv1a(bytes.data(), body)) {
    why = "damaged (checksum)";
    return std::nullopt;
  }

  // Ends before the checksum, so left() is 0 after the last clip.
  Reader r(bytes.data() + sizeof kMagic, body - sizeof kMagic);
  std::uint32_t format = 0, recipe = 0, rate = 0, count = 0;
  r.Get(format);
  r.Get(recipe);
  r.Get(rate);
  r.Get(count);
  if (format != kFormat || recipe != static_cast<std::uint32_t>(SoundBank::kRecipeVersion)) {
    why = engine::Format("stale (format {0}, recipe {1}; this game writes {2}, {3})", format, recipe, kFormat,
                         SoundBank::kRecipeVersion);
    return std::nullopt;
  }
  if (rate != static_cast<std::uint32_t>(SoundBank::kSampleRate)) {
    why = engine::Format("stale (rendered at {0} Hz, the game mixes at {1} Hz)", rate, SoundBank::kSampleRate);
    return std::nullopt;
  }

  SoundBank::StoredClips clips;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t length = 0;
    // Each early break leaves the map short of `count`, which the test after the loop reports as
    // damage.
    if (!r.Get(length) || length > kMaxNameLength) break;
    std::string name(length, '\0');
    std::uint8_t loop = 0;
    float baseRpm = 0;
    std::uint64_t size = 0;
    if (!r.GetBytes(name.data(), length) || !r.Get(loop) || !r.Get(baseRpm) || !r.Get(size)) break;
    // Dividing avoids an overflow in size * 4 and bounds the allocation by the file: with 4000
    // bytes left, at most 1000 samples pass.
    if (size > r.left() / sizeof(float)) break;
    std::vector<float> samples(static_cast<std::size_t>(size));
    r.GetBytes(samples.data(), samples.size() * sizeof(float));
    engine::AudioClip clip = engine::AudioClip::FromSamples(std::move(samples), 1, SoundBank::kSampleRate, name);
    clips[std::move(name)] = {std::move(clip), baseRpm};
  }
  // Two clips of one name fill a single map entry, so duplicates fail here as well.
  if (clips.size() != count || r.left() != 0) {
    why = engine::Format("damaged ({0} of {1} clips readable)", clips.size(), count);
    return std::nullopt;
  }
  return clips;
}

std::shared_ptr<SoundBank> LoadOrBuildSoundBank(const std::filesystem::path& file) {
  std::string why;
  const std::optional<SoundBank::StoredClips> stored = LoadSoundBank(file, why);
  std::error_code error;
  // A missing file is normal on a first start and gets no warning.
  if (!stored && std::filesystem::exists(file, error))
    engine::Log::Warning("sound bank cache {0}: {1}; rendering the sounds again", file.string(), why);
  auto bank = std::make_shared<SoundBank>(stored ? *stored : SoundBank::StoredClips{});
  if (bank->rendered() == 0) return bank;
  if (stored)
    engine::Log::Warning("sound bank cache {0}: {1} clips missing or unfit; rendering them again", file.string(),
                         bank->rendered());
  if (!SaveSoundBank(*bank, file, why))
    engine::Log::Warning("sound bank cache {0}: cannot be written ({1}); the sounds will be rendered next time too",
                         file.string(), why);
  return bank;
}

}  // namespace content
