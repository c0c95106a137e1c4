#include "content/sounds/sound_bank.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace content {

namespace {

constexpr int kCylinders[] = {4, 6};
constexpr const char* kLayerNames[] = {"low", "medium", "high"};

// A clip's seed from its name: fixed across runs and builds, different for every clip.
std::uint64_t SeedOf(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

const engine::AudioClip& NoClip() {
  static const engine::AudioClip none;
  return none;
}

template <typename Array>
const engine::AudioClip& Pick(const Array& clips, int index, const char* what) {
  if (index < 0 || index >= static_cast<int>(clips.size())) {
    engine::Log::Error("sound bank: no {0} sound {1}; using {2}", what, index, 0);
    return clips[0];
  }
  return clips[static_cast<std::size_t>(index)];
}

}  // namespace

SoundBank::SoundBank() {
  constexpr int rate = kSampleRate;
  for (std::size_t e = 0; e < engines_.size(); ++e) {
    const int cylinders = kCylinders[e];
    for (int layer = 0; layer < 3; ++layer) {
      const std::string name = engine::Format("engine-{0}cyl-{1}", cylinders, kLayerNames[layer]);
      EngineLayer made = MakeEngineLayer(EngineLayerPreset(cylinders, layer, kEngineBaseRpm), SeedOf(name), rate, name);
      Add(made.clip, true);
      engines_[e][static_cast<std::size_t>(layer)] = made;
    }
    const std::string starter = engine::Format("starter-{0}cyl", cylinders);
    const std::string stop = engine::Format("engine-stop-{0}cyl", cylinders);
    starters_[e] = Add(MakeStarter(cylinders, SeedOf(starter), rate), false);
    stops_[e] = Add(MakeEngineStop(cylinders, SeedOf(stop), rate), false);
  }
  turboWhistle_ = Add(MakeTurboWhistle(SeedOf("turbo-whistle"), rate), true);
  turboBlowOff_ = Add(MakeTurboBlowOff(SeedOf("turbo-blow-off"), rate), false);
  boost_ = Add(MakeBoost(SeedOf("boost"), rate), true);
  for (int v = 0; v < kBackfireCount; ++v)
    backfires_.push_back(Add(MakeBackfire(v, SeedOf(engine::Format("backfire-{0}", v + 1)), rate), false));
  for (int s = 0; s < kTyreSurfaceCount; ++s) {
    const auto surface = static_cast<TyreSurface>(s);
    const std::string name = SurfaceName(surface);
    rolls_[static_cast<std::size_t>(s)] = Add(MakeTyreRoll(surface, SeedOf("tyre-roll-" + name), rate), true);
    skids_[static_cast<std::size_t>(s)] = Add(MakeTyreSkid(surface, SeedOf("tyre-skid-" + name), rate), true);
  }
  for (int s = 0; s < kSoundStrengthCount; ++s) {
    const auto strength = static_cast<SoundStrength>(s);
    const std::string name = StrengthName(strength);
    const auto i = static_cast<std::size_t>(s);
    impacts_[i] = Add(MakeImpact(strength, SeedOf("impact-" + name), rate), false);
    thumps_[i] = Add(MakeSuspensionThump(strength, SeedOf("thump-" + name), rate), false);
    shards_[i] = Add(MakeGlassShards(strength, SeedOf("shards-" + name), rate), false);
  }
  scrape_ = Add(MakeScrape(SeedOf("scrape"), rate), true);
  wind_ = Add(MakeWind(SeedOf("wind"), rate), true);
}

std::shared_ptr<const SoundBank> SoundBank::Of(engine::Runtime& runtime) {
  // Immutable and the same every time, so one build serves every runtime of the process.
  static const std::shared_ptr<SoundBank> shared = std::make_shared<SoundBank>();
  engine::Resources& resources = runtime.resources();
  if (resources.Has(kResourceName)) {
    if (auto bank = resources.Get<SoundBank>(kResourceName)) return bank;
    // Something else holds the name (Get has said so): leave it, and give this caller the bank anyway.
    return shared;
  }
  resources.Add(kResourceName, shared);
  return shared;
}

engine::AudioClip SoundBank::Add(engine::AudioClip clip, bool loop) {
  byName_[clip.name()] = entries_.size();
  entries_.push_back({clip.name(), clip, loop});
  return clip;
}

int SoundBank::EngineIndex(int cylinders) const {
  if (cylinders == 4) return 0;
  if (cylinders == 6) return 1;
  const int nearer = cylinders >= 5 ? 1 : 0;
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
  if (type == game::VehicleSFX::GlassShardsType::None) return NoClip();
  return Pick(shards_, static_cast<int>(type) - 1, "shards");
}

engine::AudioClip SoundBank::Find(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) {
    engine::Log::Error("sound bank: no clip named {0}", name);
    return {};
  }
  return entries_[it->second].clip;
}

std::size_t SoundBank::bytes() const {
  std::size_t total = 0;
  for (const Entry& e : entries_) total += e.clip.samples().size() * sizeof(float);
  return total;
}

}  // namespace content
