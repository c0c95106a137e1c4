#include "content/vehicles/car_sound.h"

#include <string>

#include "content/sounds/sound_bank.h"
#include "content/sounds/sound_bank_loader.h"
#include "engine/audio/audio_source.h"
#include "engine/core/math.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/feedback/car_sfx.h"
#include "game/player/player_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/vehicle_controller.h"

namespace content {
namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::SceneObject;
using engine::Vector3;
using game::GroundType;

// A positional source on its own child object (CarSFX names and copies the engine's).
AudioSource& Source(SceneObject& parent, const char* name, const AudioClip& clip, bool loop, bool playOnAwake,
                    float volume = 1.0f) {
  SceneObject& o = parent.scene().CreateObject(name, &parent.transform());
  auto& s = o.AddComponent<AudioSource>();
  s.clip = clip;
  s.loop = loop;
  s.playOnAwake = playOnAwake;
  s.volume = volume;
  s.spatialBlend = 1.0f;
  s.minDistance = 4.0f;
  s.maxDistance = 250.0f;
  return s;
}

void AddVoice(SceneObject& sound, const SoundBank& bank, const game::CarTuning& t) {
  auto& sfx = sound.AddComponent<game::CarSFX>();

  // Engine: three layers at one base rpm, so pitch = rpm / base keeps the firing note on the engine.
  const auto& layers = bank.EngineLayers(t.Sound.Cylinders);
  sfx.LowEngineClip = layers[0].clip;
  sfx.MediumEngineClip = layers[1].clip;
  sfx.HighEngineClip = layers[2].clip;
  sfx.MinEnginePitch = t.Engine.MinRPM / layers[0].baseRpm;
  sfx.MaxEnginePitch = t.Engine.MaxRPM / layers[0].baseRpm;
  sfx.EngineSourceRef = &Source(sound, "Engine source", layers[0].clip, true, true);
  sfx.StartEngineClip = bank.Starter(t.Sound.Cylinders);
  sfx.StopEngineClip = bank.EngineStop(t.Sound.Cylinders);
  sfx.BackFireClips = bank.Backfires();
  if (t.Engine.EnableTurbo) {
    sfx.TurboSource = &Source(sound, "Turbo", bank.TurboWhistle(), true, true, 0.0f);
    sfx.TurboBlowOffClip = bank.TurboBlowOff();
  }
  if (t.Engine.EnableBoost) sfx.BoostSource = &Source(sound, "Boost", bank.Boost(), true, false, 0.6f);
  AudioSource& wind = Source(sound, "Wind", bank.Wind(), true, false, 0.0f);
  wind.spatialBlend = 0.0f;  // the driver's own ears
  sfx.SpeedWindSource = &wind;

  // Tyres: one record per surface.
  sfx.WheelsEffectSourceRef = &Source(sound, "Wheels", bank.TyreRoll(GroundType::Asphalt), true, false, 0.0f);
  for (GroundType g : {GroundType::Asphalt, GroundType::Default, GroundType::Ground, GroundType::Dirt, GroundType::Sand,
                       GroundType::Gravel, GroundType::Desert}) {
    game::VehicleSFX::GroundSound ground;
    ground.GroundType = g;
    ground.IdleGroundClip = bank.TyreRoll(g);
    ground.SlipGroundClip = bank.TyreSkid(g);
    sfx.GroundSounds.push_back(ground);
  }

  // Impacts: a knock, a thud, a crunch by speed band, each louder across its band.
  sfx.DefaultCollisionClip = bank.Impact(SoundStrength::Light);
  const struct {
    SoundStrength strength;
    float from, to;
  } bands[] = {{SoundStrength::Light, 0.0f, 4.0f},
               {SoundStrength::Medium, 4.0f, 12.0f},
               {SoundStrength::Heavy, 12.0f, 30.0f},
               {SoundStrength::Heavy, 30.0f, engine::math::kInfinity}};
  for (const auto& b : bands) {
    game::VehicleSFX::ColissionEvent e;
    e.AudioClip = bank.Impact(b.strength);
    e.CollisionMask = engine::LayerMask::Everything();
    e.MinMagnitudeCollision = b.from;
    e.MaxMagnitudeCollision = b.to;
    sfx.CollisionEvents.push_back(e);
  }
  sfx.FrictionEffectSourceRef = &Source(sound, "Scrape", bank.Scrape(), true, false, 0.0f);
  sfx.DefaultFrictionClip = bank.Scrape();
  sfx.LowSuspensionClip = bank.SuspensionThump(SoundStrength::Light);
  sfx.MediumSuspensionClip = bank.SuspensionThump(SoundStrength::Medium);
  sfx.HighSuspensionClip = bank.SuspensionThump(SoundStrength::Heavy);
  sfx.EasyShardsClip = bank.Shards(game::VehicleSFX::GlassShardsType::Easy);
  sfx.MediumShardsClip = bank.Shards(game::VehicleSFX::GlassShardsType::Medium);
  sfx.HardShardsClip = bank.Shards(game::VehicleSFX::GlassShardsType::Hard);
  // Impacts and pops ride on top of the engine: a little headroom keeps a crash from clipping.
  sfx.OtherEffectsSource = &Source(sound, "Effects", AudioClip(), false, false, 0.8f);
}

// Waits on the "Sound" object for the loading bank, then gives the car its voice and goes.
class VoiceJoin final : public engine::Component {
 public:
  game::CarTuning tuning;

  void OnFrame() override {
    SoundBankLoader* loader = SoundBankLoader::Of(runtime());
    if (loader && loader->loading()) return;
    if (const std::shared_ptr<const SoundBank> bank = SoundBank::Of(runtime())) {
      AddVoice(object(), *bank, tuning);
      ListenOnThePlayersCar();
      CrankIfStarting();
    }
    scene().Destroy(*this);
  }

 private:
  // The player was bound to the car before it had a voice, so the car's listener was not placed.
  void ListenOnThePlayersCar() {
    auto* vehicle = GetComponentInParent<game::VehicleController>();
    if (!vehicle || !vehicle->IsPlayerVehicle) return;
    const game::PlayerController* player = game::PlayerController::Instance(runtime());
    if (!player || !player->NeedAddAudiolistinerToCar) return;
    if (auto* sfx = object().GetComponent<game::CarSFX>()) sfx->AddStudioListiner();
  }

  // An engine still in its start sequence is heard starting, as it would have been with the bank.
  void CrankIfStarting() {
    auto* car = GetComponentInParent<game::CarController>();
    auto* sfx = object().GetComponent<game::CarSFX>();
    if (!car || !sfx || !car->IsStartingEngine()) return;
    if (engine::AudioSource* effects = sfx->OtherEffectsSource.get(); effects && effects->IsLive())
      effects->PlayOneShot(sfx->StartEngineClip);
  }
};

}  // namespace

void BuildCarSound(SceneObject& root, const game::CarTuning& t) {
  engine::Scene& s = root.scene();
  SceneObject& sound = s.CreateObject("Sound", &root.transform());
  sound.transform().SetLocalPosition({0, t.Body.Clearance + t.Body.Height * 0.5f, t.Body.Length * 0.3f});
  if (const std::shared_ptr<const SoundBank> bank = SoundBank::Of(s.runtime())) {
    AddVoice(sound, *bank, t);
    return;
  }
  SoundBankLoader* loader = SoundBankLoader::Of(s.runtime());
  if (loader && loader->loading()) sound.AddComponent<VoiceJoin>().tuning = t;
}

}  // namespace content
