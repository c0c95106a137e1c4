/*
 * Holds the finished car sounds and hands them out by cylinder count, ground type, strength or
 * name. The constructor fills the bank once, taking each clip from the stored set when it fits and
 * synthesising it otherwise, while Add and AddEngineLayer also list it for lookup by name. The
 * getters then just read, and a request with no match logs an error and gets a substitute. Of
 * shares one bank, preferring the one held by the runtime's loader.
 */
#include "content/sounds/sound_bank.h"

#include <cstdlib>
#include <iterator>

#include "content/sounds/sound_bank_loader.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace content {

namespace {

// Position here is the index into engines_, starters_ and stops_, so the lengths must agree. Keep
// the order ascending: EngineIndex settles ties in favour of the later entry.
constexpr int kCylinders[] = {2, 4, 6};
constexpr const char* kLayerNames[] = {"low", "medium", "high"};
constexpr const char* kShardsNames[] = {"easy", "medium", "hard"};  // as the panes are graded

// A clip's seed from its name: fixed across runs and builds, different for every clip.
std::uint64_t SeedOf(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : name) {
    // Plain char may be signed; without the cast, a byte above 127 could sign-extend and give
    // another seed on another platform.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// The getters return references, so the empty clip has to outlive the call.
const engine::AudioClip& NoClip() {
  static const engine::AudioClip none;
  return none;
}

// An enum can carry a value outside its named ones, so the index is checked before use. The
// fallback is element 0, which means the array must not be empty.
template <typename Array>
const engine::AudioClip& Pick(const Array& clips, int index, const char* what) {
  if (index < 0 || index >= static_cast<int>(clips.size())) {
    engine::Log::Error("sound bank: no {0} sound {1}; using {2}", what, index, 0);
    return clips[0];
  }
  return clips[static_cast<std::size_t>(index)];
}

}  // namespace

SoundBank::SoundBank(const StoredClips& stored) {
  constexpr int rate = kSampleRate;
  // The order of the Add calls below is the order of entries_.
  for (std::size_t e = 0; e < engines_.size(); ++e) {
    const int cylinders = kCylinders[e];
    for (int layer = 0; layer < 3; ++layer)
      engines_[e][static_cast<std::size_t>(layer)] = AddEngineLayer(stored, cylinders, layer);
    const std::string starter = engine::Format("starter-{0}cyl", cylinders);
    const std::string stop = engine::Format("engine-stop-{0}cyl", cylinders);
    // The lambda runs inside Add or not at all, so capturing these locals by reference is sound.
    starters_[e] = Add(stored, starter, false, [&] { return MakeStarter(cylinders, SeedOf(starter), rate); });
    stops_[e] = Add(stored, stop, false, [&] { return MakeEngineStop(cylinders, SeedOf(stop), rate); });
  }
  turboWhistle_ = Add(stored, "turbo-whistle", true, [&] { return MakeTurboWhistle(SeedOf("turbo-whistle"), rate); });
  turboBlowOff_ =
      Add(stored, "turbo-blow-off", false, [&] { return MakeTurboBlowOff(SeedOf("turbo-blow-off"), rate); });
  boost_ = Add(stored, "boost", true, [&] { return MakeBoost(SeedOf("boost"), rate); });
  for (int v = 0; v < kBackfireCount; ++v) {
    // Names count from 1 and variants from 0: variant 0 is stored and seeded as "backfire-1".
    const std::string name = engine::Format("backfire-{0}", v + 1);
    backfires_.push_back(Add(stored, name, false, [&] { return MakeBackfire(v, SeedOf(name), rate); }));
  }
  for (int s = 0; s < kTyreSurfaceCount; ++s) {
    const auto surface = static_cast<TyreSurface>(s);
    const std::string roll = std::string("tyre-roll-") + SurfaceName(surface);
    const std::string skid = std::string("tyre-skid-") + SurfaceName(surface);
    const auto i = static_cast<std::size_t>(s);
    rolls_[i] = Add(stored, roll, true, [&] { return MakeTyreRoll(surface, SeedOf(roll), rate); });
    skids_[i] = Add(stored, skid, true, [&] { return MakeTyreSkid(surface, SeedOf(skid), rate); });
  }
  for (int s = 0; s < kSoundStrengthCount; ++s) {
    const auto strength = static_cast<SoundStrength>(s);
    const std::string impact = std::string("impact-") + StrengthName(strength);
    const std::string thump = std::string("thump-") + StrengthName(strength);
    const std::string shards = std::string("shards-") + kShardsNames[s];
    // Shards are listed under easy, medium and hard but seeded from light, medium and heavy.
    // Seeding from the listed name instead would change how the easy and hard clips sound.
    const std::string shardsSeed = std::string("shards-") + StrengthName(strength);
    const auto i = static_cast<std::size_t>(s);
    impacts_[i] = Add(stored, impact, false, [&] { return MakeImpact(strength, SeedOf(impact), rate); });
    thumps_[i] = Add(stored, thump, false, [&] { return MakeSuspensionThump(strength, SeedOf(thump), rate); });
    shards_[i] = Add(stored, shards, false, [&] { return MakeGlassShards(strength, SeedOf(shardsSeed), rate); });
  }
  scrape_ = Add(stored, "scrape", true, [&] { return MakeScrape(SeedOf("scrape"), rate); });
  wind_ = Add(stored, "wind", true, [&] { return MakeWind(SeedOf("wind"), rate); });
}

std::shared_ptr<const SoundBank> SoundBank::Of(engine::Runtime& runtime) {
  // With a loader present its bank is the answer, and the shared one below is not built by this
  // call. Otherwise the first call pays for the whole build; the static is initialised once even
  // if several threads arrive together.
  if (SoundBankLoader* loader = SoundBankLoader::Of(runtime)) return loader->bank();
  // Immutable and the same every time, so one build serves every runtime of the process.
  static const std::shared_ptr<SoundBank> shared = std::make_shared<SoundBank>();
  engine::Resources& resources = runtime.resources();
  if (resources.Has(kResourceName)) {
    if (auto bank = resources.Get<SoundBank>(kResourceName)) return bank;
    // Something else holds the name (Get has said so): leave it, and give this caller the bank anyway.
    return shared;
  }
  // Registered so that later calls on this runtime find it by name.
  resources.Add(kResourceName, shared);
  return shared;
}

namespace {

// A stored clip that is absent, empty, not mono or at another sample rate is refused, and the
// caller renders a fresh one in its place.
bool Fits(const SoundBank::StoredClip* stored) {
  return stored && stored->clip && stored->clip.channels() == 1 && stored->clip.sampleRate() == SoundBank::kSampleRate;
}

}  // namespace

// Calls make only when no stored clip fits, and counts that in rendered_.
template <typename Make>
engine::AudioClip SoundBank::Add(const StoredClips& stored, const std::string& name, bool loop, Make make) {
  auto it = stored.find(name);
  const StoredClip* found = it == stored.end() ? nullptr : &it->second;
  engine::AudioClip clip;
  if (Fits(found)) {
    clip = found->clip;
  } else {
    clip = make();
    ++rendered_;
  }
  // Taken before the push, the size is the new entry's index. An index stays valid while entries_
  // grows, where a pointer might not. Adding a name twice would leave byName_ on the later entry.
  byName_[name] = entries_.size();
  entries_.push_back({name, clip, loop});
  return clip;
}

// Like Add, but a layer also needs its base rpm, without which playback could not be pitched to
// the engine. A stored clip with no positive baseRpm is therefore rendered again.
EngineLayer SoundBank::AddEngineLayer(const StoredClips& stored, int cylinders, int layer) {
  const std::string name = engine::Format("engine-{0}cyl-{1}", cylinders, kLayerNames[layer]);
  auto it = stored.find(name);
  EngineLayer made;
  if (it != stored.end() && Fits(&it->second) && it->second.baseRpm > 0) {
    made = {it->second.clip, it->second.baseRpm};
  } else {
    // The three layers are rendered at the same kEngineBaseRpm so that one pitch can drive them
    // all through a cross-fade.
    made = MakeEngineLayer(EngineLayerPreset(cylinders, layer, kEngineBaseRpm), SeedOf(name), kSampleRate, name);
    ++rendered_;
  }
  byName_[name] = entries_.size();
  entries_.push_back({name, made.clip, true, made.baseRpm});
  return made;
}

// An exact match returns at once, with no error. Otherwise the nearest count wins: 3 lies one from
// both 2 and 4, and the <= lets the later 4 replace 2; 8 ends on 6.
int SoundBank::EngineIndex(int cylinders) const {
  int nearer = 0;
  for (int i = 0; i < static_cast<int>(std::size(kCylinders)); ++i) {
    if (kCylinders[i] == cylinders) return i;
    // Halfway between two, the bigger engine.
    if (std::abs(kCylinders[i] - cylinders) <= std::abs(kCylinders[nearer] - cylinders)) nearer = i;
  }
  engine::Log::Error("sound bank: no engine sounds for {0} cylinders; using the {1}-cylinder ones", cylinders,
                     kCylinders[nearer]);
  return nearer;
}

const std::array<EngineLayer, 3>& SoundBank::EngineLayers(int cylinders) const {
  return engines_[static_cast<std::size_t>(EngineIndex(cylinders))];
}

const engine::AudioClip& SoundBank::Starter(int cylinders) const {
  return starters_[static_cast<std::size_t>(EngineIndex(cylinders))];
}

const engine::AudioClip& SoundBank::EngineStop(int cylinders) const {
  return stops_[static_cast<std::size_t>(EngineIndex(cylinders))];
}

// Folds seven ground types into four sounds. There is no default label, so compilers can warn when
// a new type is left out; a value outside the enum drops to the error below.
TyreSurface SoundBank::SurfaceOf(game::GroundType ground) {
  switch (ground) {
    case game::GroundType::Default:
    case game::GroundType::Asphalt:
      return TyreSurface::Asphalt;
    case game::GroundType::Ground:
    case game::GroundType::Dirt:
      return TyreSurface::Dirt;
    case game::GroundType::Sand:
    case game::GroundType::Desert:
      return TyreSurface::Sand;
    case game::GroundType::Gravel:
      return TyreSurface::Gravel;
  }
  engine::Log::Error("sound bank: unknown ground type {0}; using asphalt", static_cast<int>(ground));
  return TyreSurface::Asphalt;
}

const engine::AudioClip& SoundBank::TyreRoll(game::GroundType ground) const {
  // SurfaceOf returns one of the four named surfaces whatever it is given, so this index needs no
  // check of its own.
  return rolls_[static_cast<std::size_t>(SurfaceOf(ground))];
}

const engine::AudioClip& SoundBank::TyreSkid(game::GroundType ground) const {
  return skids_[static_cast<std::size_t>(SurfaceOf(ground))];
}

const engine::AudioClip& SoundBank::Impact(SoundStrength strength) const {
  return Pick(impacts_, static_cast<int>(strength), "impact");
}

const engine::AudioClip& SoundBank::SuspensionThump(SoundStrength strength) const {
  return Pick(thumps_, static_cast<int>(strength), "thump");
}

const engine::AudioClip& SoundBank::Shards(game::VehicleSFX::GlassShardsType type) const {
  // No glass is a normal answer, so None gets the empty clip without an error.
  if (type == game::VehicleSFX::GlassShardsType::None) return NoClip();
  // Type values start at 1 for the first grade, so value 1 maps to index 0, "easy".
  return Pick(shards_, static_cast<int>(type) - 1, "shards");
}

// An unknown name gives an empty clip, so callers should be ready for one.
engine::AudioClip SoundBank::Find(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) {
    engine::Log::Error("sound bank: no clip named {0}", name);
    return {};
  }
  return entries_[it->second].clip;
}

// Counts sample data alone, not the containers. The clips kept in members are the ones listed in
// entries_, so they are not added again. One mono second at 48 000 Hz comes to 192 000 bytes.
std::size_t SoundBank::bytes() const {
  std::size_t total = 0;
  for (const Entry& e : entries_) total += e.clip.samples().size() * sizeof(float);
  return total;
}

}  // namespace content
