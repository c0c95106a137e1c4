#pragma once
// Sound of any vehicle: tyre roll and skid per surface, impacts by layer and speed, scraping,
// suspension thumps and breaking glass. It carries the vehicle's audio listener while a player drives
// it. It only listens to the vehicle (its collision events, its wheels) and never changes it.
//
// Set-up happens on the first frame. Every frame the vehicle is read once and UpdateAction is
// raised: the wheel and scraping updaters hang on it, and derived sounds (the car's engine) add
// theirs during their set-up. Thumps are judged every physics step.
//
// Sources for new ground types and new scraping clips are made on first use and then reused; each
// ground type has a record of its own, so no source is ever left playing undriven.
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/vector3.h"
#include "engine/physics/layers.h"
#include "engine/run/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/vehicle/ground_config.h"

namespace engine {
class AudioSource;
struct Collision;
}  // namespace engine

namespace game {

class VehicleController;

// What the sound reads from one wheel.
struct WheelSoundReadout {
  bool IsDead = false;
  game::GroundType GroundType = game::GroundType::Default;  // of its current ground configuration
  float SlipNormalized = 0.0f;                              // 0..1
  float SuspensionPosDiff = 0.0f;   // change of compression since the last step (share of the travel)
  float SuspensionDistance = 0.0f;  // travel of its wheel collider (m)
};

// What the sound reads from its vehicle.
struct VehicleSoundReadout {
  float CurrentSpeed = 0.0f;  // m/s
  engine::Vector3 Velocity;   // of the vehicle's body, world axes (m/s)
  bool IsVisible = false;     // on screen (the vehicle's throttled check)
  bool IsPlayerVehicle = false;
  std::vector<WheelSoundReadout> Wheels;  // in the vehicle's wheel order; missing wheels left out
};

class VehicleSFX : public engine::Component {
 public:
  enum class GlassShardsType { None = 0, Easy = 1, Medium = 2, Hard = 3 };

  // Rolling and skid clips of one ground type, and at run time the source that plays them.
  class GroundSound {
   public:
    game::GroundType GroundType = game::GroundType::Default;
    engine::AudioClip IdleGroundClip;  // rolling
    engine::AudioClip SlipGroundClip;  // skidding
    engine::Ref<engine::AudioSource> Source;
    float Slip = 0.0f;    // strongest wheel slip this frame, 0..1
    int WheelsCount = 0;  // wheels on this ground this frame
  };

  // A clip for hits on the layers of CollisionMask at speeds in [Min, Max).
  struct ColissionEvent {
    engine::AudioClip AudioClip;
    engine::LayerMask CollisionMask;
    float MinMagnitudeCollision = 0.0f;  // m/s, inclusive
    // m/s, exclusive; also the speed of full volume, unless it is +infinity
    float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();
  };

  class FrictionSoundData {
   public:
    engine::Ref<engine::AudioSource> Source;
    float LastFrictionTime = 0.0f;  // game time of the last scraping contact (s)
  };

  // An impact clip and the speed that plays it at full volume.
  struct CollisionClip {
    engine::AudioClip Clip;
    float Divider = 0.0f;  // m/s
  };

  // ---- Suspension thumps ----
  float LowSuspensionForce = 0.2f;  // jolt of the light thump
  engine::AudioClip LowSuspensionClip;
  float MediumSuspensionForce = 0.4f;
  engine::AudioClip MediumSuspensionClip;
  float HighSuspensionForce = 0.6f;
  engine::AudioClip HighSuspensionClip;
  float MinTimeBetweenSuspensionSounds = 0.2f;  // s before the same thump clip may play again

  // ---- Wheels ----
  engine::Ref<engine::AudioSource> WheelsEffectSourceRef;  // template source of the wheel sounds
  std::vector<GroundSound> GroundSounds;                   // the first entry also serves unlisted ground types

  // ---- Impacts ----
  float MinTimeBetweenCollisions = 0.1f;  // s of game time between two impact sounds
  float DefaultMagnitudeDivider = 20.0f;  // m/s of full volume when no entry sets one
  engine::AudioClip DefaultCollisionClip;
  std::vector<ColissionEvent> CollisionEvents;

  // ---- Scraping ----
  engine::Ref<engine::AudioSource> FrictionEffectSourceRef;  // template source of the scraping sounds
  float PlayFrictionTime = 0.5f;                             // s a scrape fades out after its last contact
  engine::AudioClip DefaultFrictionClip;
  std::vector<ColissionEvent> FrictionEvents;

  // ---- Glass ----
  engine::AudioClip EasyShardsClip;
  engine::AudioClip MediumShardsClip;
  engine::AudioClip HardShardsClip;

  // One-shot effects: impacts, thumps and the car's engine events. None: those are silent.
  engine::Ref<engine::AudioSource> OtherEffectsSource;

  void OnStart() override;
  void OnFrame() override;
  void OnStep() override;
  void OnDestroy() override;

  // A breaking pane: plays the shards clip of its type at `position` (world), at most every 0.5 s
  // of real time per type.
  void PlayGlassShards(GlassShardsType type, const engine::Vector3& position);
  // The vehicle's object gets an enabled audio listener (the player drives it).
  void AddStudioListiner();
  // Destroys the audio listener of the vehicle's object, if any.
  void RemoveStudioListiner();
  // Handlers of the vehicle's CollisionAction and CollisionStayAction.
  void PlayCollisionSound(VehicleController& vehicle, const engine::Collision& collision);
  void PlayCollisionStayAction(VehicleController& vehicle, const engine::Collision& collision);

  // First entry of CollisionEvents for the layer and speed, else the default clip and divider.
  CollisionClip GetClipForCollision(int layer, float magnitude) const;
  // First entry of FrictionEvents for the layer and speed, else DefaultFrictionClip.
  engine::AudioClip GetClipForFriction(int layer, float magnitude) const;

  // ---- Run-time state, read-only ----
  const std::map<game::GroundType, GroundSound>& WheelSounds() const { return wheelSounds_; }
  const std::unordered_map<engine::AudioClip, FrictionSoundData>& FrictionSounds() const { return frictionSounds_; }
  const engine::AudioClip& CurrentFrictionClip() const { return currentFrictionClip_; }

 protected:
  // The vehicle as the sound sees it; read once per frame, per step and per contact.
  virtual VehicleSoundReadout ReadVehicle();
  // This frame's reading, for the updaters.
  const VehicleSoundReadout& FrameReadout() const { return frame_; }
  // Plays `clip` once on OtherEffectsSource; false (silence) without a clip or a live source.
  bool PlayOtherEffect(const engine::AudioClip& clip, float volume);

  engine::Ref<VehicleController> Vehicle;
  engine::Event<> UpdateAction;  // raised once per frame

 private:
  void UpdateWheels();
  void UpdateFriction();
  void PlaySuspensionThump();

  std::map<game::GroundType, GroundSound> wheelSounds_;
  std::unordered_map<engine::AudioClip, FrictionSoundData> frictionSounds_;
  engine::AudioClip currentFrictionClip_;
  VehicleSoundReadout frame_;
  // Never played yet: the first impact, thump or pane is always heard.
  float lastCollisionTime_ = -std::numeric_limits<float>::infinity();  // game time (s)
  std::map<engine::AudioClip, float> lastPlaySoundTime_;               // thumps, time since level load (s)
  float easyLastPlayTime_ = -std::numeric_limits<float>::infinity();   // real time (s)
  float mediumLastPlayTime_ = -std::numeric_limits<float>::infinity();
  float hardLastPlayTime_ = -std::numeric_limits<float>::infinity();
};

}  // namespace game
