#pragma once
// Sound of a car: the vehicle sounds plus a layered engine loop whose pitch follows the revolutions
// and whose layers cross-fade from low to high revolutions, the turbo whistle and blow-off, the
// boost loop, backfire pops, engine start and stop, and wind that grows with speed on the player's
// car. It reads the car's engine and subscribes to its engine events; it never changes the car.
//
// Engine layers are the non-empty clips among LowEngineClip, MediumEngineClip and HighEngineClip;
// each plays on its own source, a sibling of EngineSourceRef named "Engine source (i)" (the
// reference itself serves the layer whose clip it already holds). One clip is one full-range layer.
// Without layer clips the reference plays its own clip and only its pitch follows the engine.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/ref.h"
#include "game/feedback/vehicle_sfx.h"

namespace game {

class CarController;

// What the car sound reads from the engine.
struct EngineSoundReadout {
  bool EngineIsOn = false;
  float EngineRPM = 0.0f;            // rpm
  float MinRPM = 0.0f;               // rpm, idle
  float MaxRPM = 0.0f;               // rpm
  float CurrentTurbo = 0.0f;         // spool, 0..1
  float CurrentAcceleration = 0.0f;  // effective throttle, 0..1
  bool InChangeGear = false;
  bool InBoost = false;
  bool EnableTurbo = false;
  bool EnableBoost = false;
};

class CarSFX : public VehicleSFX {
 public:
  // ---- Engine ----
  engine::Ref<engine::AudioSource> EngineSourceRef;  // template of the engine layers
  engine::AudioClip StartEngineClip;
  engine::AudioClip StopEngineClip;
  engine::AudioClip LowEngineClip;
  engine::AudioClip MediumEngineClip;
  engine::AudioClip HighEngineClip;
  float MinEnginePitch = 0.5f;  // at MinRPM
  float MaxEnginePitch = 1.5f;  // at MaxRPM

  // ---- Turbo and boost ----
  engine::Ref<engine::AudioSource> TurboSource;  // whistle loop
  engine::AudioClip TurboBlowOffClip;
  float MaxBlowOffVolume = 0.5f;                 // at full turbo
  float MinTimeBetweenBlowOffSounds = 1.0f;      // s of real time
  float MaxTurboVolume = 0.5f;                   // whistle at full turbo
  float MinTurboPith = 0.5f;                     // whistle at no turbo
  float MaxTurboPith = 1.5f;                     // whistle at full turbo
  engine::Ref<engine::AudioSource> BoostSource;  // boost loop

  std::vector<engine::AudioClip> BackFireClips;  // one is picked at random per backfire

  // ---- Wind (the player's car only) ----
  engine::Ref<engine::AudioSource> SpeedWindSource;
  float WindSoundStartSpeed = 20.0f;  // m/s where wind starts
  float WindSoundMaxSpeed = 100.0f;   // m/s of full wind
  float WindSoundStartPitch = 0.4f;
  float WindSoundMaxPitch = 1.5f;

  // Base set-up, then the engine, turbo, boost and wind.
  void OnStart() override;

  // ---- Run-time state, read-only ----
  CarController* Car() const;
  // Engine layers, low to high.
  const std::vector<engine::Ref<engine::AudioSource>>& EngineSources() const { return engineSources_; }
  // Upper revolution fraction (0..1) of each layer.
  const std::vector<float>& EngineSourcesRanges() const { return engineSourcesRanges_; }

 protected:
  // The engine as the sound sees it.
  virtual EngineSoundReadout ReadEngine() const;

 private:
  void JoinPlayingLayer(engine::AudioSource& layer) const;
  void SetUpEngineLayers(bool engineIsOn);
  void UpdateEngine();
  void UpdateTurbo();
  void UpdateBoost();
  void UpdateWind();
  void PlayBackFire();

  engine::Ref<CarController> car_;
  float lastBlowOffTime_ = 0.0f;  // real time (s)
  std::vector<float> engineSourcesRanges_ = {1.0f};
  std::vector<engine::Ref<engine::AudioSource>> engineSources_;
};

}  // namespace game
