#pragma once
// Every synthesised car sound, built once and shared by all cars. Building is deterministic (each
// clip has its own fixed seed), so every run plays the same bytes.
//
// Clips are mono at the mixer's rate. Engine layers come with the rpm they sound at when played at
// pitch 1; loops (engine layers, turbo whistle, boost, tyres, scrape, wind) wrap with no click.
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/sounds/car_sounds.h"
#include "content/sounds/engine_sound.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/scene/resources.h"
#include "game/feedback/vehicle_sfx.h"
#include "game/vehicle/ground_config.h"

namespace engine {
class Runtime;
}

namespace content {

class SoundBank : public engine::DataAsset {
 public:
  static constexpr const char* kResourceName = "SoundBank";
  static constexpr int kSampleRate = engine::kMixerDefaultSampleRate;
  static constexpr int kBackfireCount = 3;
  // Every engine layer sounds at this rpm at pitch 1: pitch = rpm / kEngineBaseRpm follows the engine.
  static constexpr float kEngineBaseRpm = 2500;

  // Bump whenever a clip would come out different (a maker, a preset, a seed, the rate): clips
  // stored by an older recipe are then rendered again.
  static constexpr int kRecipeVersion = 1;

  struct Entry {
    std::string name;
    engine::AudioClip clip;
    bool loop = false;
    float baseRpm = 0;  // rpm of an engine layer at pitch 1; 0 for other clips
  };
  // Clips rendered before (a cache read back), by name.
  struct StoredClip {
    engine::AudioClip clip;
    float baseRpm = 0;  // rpm
  };
  using StoredClips = std::map<std::string, StoredClip, std::less<>>;

  // Builds every clip, taking those of `stored` that are there under the clip's name and fit (mono at
  // kSampleRate) and rendering the rest.
  explicit SoundBank(const StoredClips& stored = {});

  // The runtime's bank, from runtime.resources() under kResourceName; added there on the first
  // call. With a SoundBankLoader in the runtime (the game's), the loader's bank: none while it is
  // still loading or when the game plays to no device. Without one (tests, tools), the bank is
  // built on the process's first call (about 0.2 s) and, being immutable, shared by every runtime
  // after that.
  static std::shared_ptr<const SoundBank> Of(engine::Runtime& runtime);

  // Low, medium and high layers of a twin, a four or a six. Other counts log an error and get the
  // nearest (the bigger one halfway between).
  const std::array<EngineLayer, 3>& EngineLayers(int cylinders) const;
  const engine::AudioClip& Starter(int cylinders) const;     // same fallback as EngineLayers
  const engine::AudioClip& EngineStop(int cylinders) const;  // same fallback as EngineLayers
  const engine::AudioClip& TurboWhistle() const { return turboWhistle_; }
  const engine::AudioClip& TurboBlowOff() const { return turboBlowOff_; }
  const engine::AudioClip& Boost() const { return boost_; }
  const std::vector<engine::AudioClip>& Backfires() const { return backfires_; }
  // Default and asphalt share asphalt; ground and dirt share dirt; desert and sand share sand.
  const engine::AudioClip& TyreRoll(game::GroundType ground) const;
  const engine::AudioClip& TyreSkid(game::GroundType ground) const;
  const engine::AudioClip& Impact(SoundStrength strength) const;
  const engine::AudioClip& Scrape() const { return scrape_; }
  const engine::AudioClip& SuspensionThump(SoundStrength strength) const;
  // None gives no clip (a pane that makes no sound).
  const engine::AudioClip& Shards(game::VehicleSFX::GlassShardsType type) const;
  const engine::AudioClip& Wind() const { return wind_; }

  static TyreSurface SurfaceOf(game::GroundType ground);

  // By clip name ("engine-4cyl-low", "tyre-skid-gravel", "shards-hard", ...); an unknown name logs
  // an error and gives no clip.
  engine::AudioClip Find(std::string_view name) const;
  // Every clip, in build order.
  const std::vector<Entry>& clips() const { return entries_; }
  // Sample memory of the whole bank.
  std::size_t bytes() const;
  // Clips rendered by this build rather than taken from the stored ones.
  int rendered() const { return rendered_; }

 private:
  int EngineIndex(int cylinders) const;
  // The stored clip of that name when it fits, else make()'s.
  template <typename Make>
  engine::AudioClip Add(const StoredClips& stored, const std::string& name, bool loop, Make make);
  EngineLayer AddEngineLayer(const StoredClips& stored, int cylinders, int layer);

  std::array<std::array<EngineLayer, 3>, 3> engines_;  // twin, four, six
  std::array<engine::AudioClip, 3> starters_, stops_;
  engine::AudioClip turboWhistle_, turboBlowOff_, boost_, scrape_, wind_;
  std::vector<engine::AudioClip> backfires_;
  std::array<engine::AudioClip, kTyreSurfaceCount> rolls_, skids_;
  std::array<engine::AudioClip, kSoundStrengthCount> impacts_, thumps_, shards_;
  std::vector<Entry> entries_;
  std::map<std::string, std::size_t, std::less<>> byName_;
  int rendered_ = 0;
};

}  // namespace content
