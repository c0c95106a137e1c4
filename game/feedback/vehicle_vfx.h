#pragma once
// Visual feedback of any vehicle: dust and smoke at each wheel from the surface it stands on, skid
// marks behind slipping wheels, and a burst of debris where the vehicle hits something. Sits on the
// vehicle's hierarchy and only reads the vehicle.
//
// Effects are templates (a ground's IdleParticles and SlipParticles, the impact effects). Each is
// instantiated once per vehicle, on first use, into this vehicle's effect container ("Effects for
// <vehicle>", under the scene's shared "Effects Holder"), and stopped: it never plays by itself, the
// component emits from it. Particles are emitted in world terms, so a shared instance serves all wheels.
// Skid marks are copies of TrailRef, pooled: drawing (under a wheel), fading (left where it was drawn
// for its own lifetime) and free (inactive, waiting for the next skid).
#include <deque>
#include <map>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/vector3.h"
#include "engine/physics/layers.h"
#include "engine/run/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/template.h"

namespace engine {
class ParticleSystem;
class SceneObject;
class TrailRenderer;
struct Collision;
}  // namespace engine

namespace game {

class VehicleController;
class Wheel;

// An impact effect for hits on some layers within a band of impact speeds.
struct CollissionParticles {
  engine::Template Particles;                                          // the effect
  engine::LayerMask CollisionLayer = engine::LayerMask::Everything();  // layers of the other object
  float MinMagnitudeCollision = 0.0f;                                  // impact speed from (m/s, inclusive)
  float MaxMagnitudeCollision = 0.0f;                                  // impact speed up to (m/s, exclusive)
};

class VehicleVFX : public engine::Component {
 public:
  static constexpr float OffsetHitHeightForTrail = 0.05f;  // skid mark above the tyre's lowest point (m)
  static constexpr const char* kEffectsHolderName = "Effects Holder";

  float MinTimeBetweenCollisions = 0.1f;                    // game time between two impact effects (s)
  engine::Template DefaultCollisionParticles;               // when no entry of the list matches
  std::vector<CollissionParticles> CollisionParticlesList;  // the first match wins
  engine::Ref<engine::TrailRenderer> TrailRef;              // skid-mark pattern; its object is deactivated

  void OnCreate() override;
  void OnFrame() override;

  // Starts, moves or ends the skid mark of one wheel.
  void UpdateTrail(Wheel& wheel, bool hasSlip);
  // A skid mark at `startPos`, from the pool or newly copied from TrailRef; none without TrailRef.
  engine::TrailRenderer* GetTrail(const engine::Vector3& startPos);
  // Leaves the mark where it was drawn, and pools it once it has faded.
  void SetTrailAsFree(engine::TrailRenderer& trail);
  // A new contact: selects the effect for the other object's layer and the impact speed and bursts it
  // at the first contact point (5 + impact speed particles). At most one every MinTimeBetweenCollisions.
  void PlayCollisionParticles(VehicleController& vehicle, const engine::Collision& collision);
  // The first list entry for the layer whose band holds `magnitude`, else the default.
  engine::Template GetParticlesForCollision(int layer, float magnitude) const;
  // This vehicle's stopped instance of an effect, made on first use; none for an empty template or one
  // without a particle system.
  engine::ParticleSystem* EffectInstance(const engine::Template& effect);

  // The skid mark each wheel is drawing (none while it grips).
  const std::map<const Wheel*, engine::Ref<engine::TrailRenderer>>& ActiveTrails() const { return activeTrails_; }
  const std::deque<engine::Ref<engine::TrailRenderer>>& FreeTrails() const { return freeTrails_; }
  engine::Transform* ParentForEffects() const { return parentForEffects_.get(); }
  engine::Transform* EffectsHolder() const { return effectsHolder_.get(); }
  float LastCollisionTime() const { return lastCollisionTime_; }

  // ---- The arithmetic, for tests ----
  // clamp01(max(vehicle speed, tyre surface speed) / 30): rpm turns into m/s as radius x pi x rpm / 30.
  static float SpeedFactor(float vehicleSpeed, float wheelRadius, float wheelRPM);
  struct WheelParticleLook {
    float strength;       // r x speed factor x temperature factor
    float startSize;      // m, never below 1
    float startLifetime;  // s
  };
  static WheelParticleLook ScaleWheelParticle(float r, float speedFactor, float temperatureFactor, float templateSize,
                                              float templateLifetime);
  // Normal part of the impact speed: |relative velocity . normal| for a unit normal (m/s).
  static float ImpactMagnitude(const engine::Vector3& relativeVelocity, const engine::Vector3& normal);

 protected:
  // One number in [0, 1] per frame, from this component's own stream (effects leave the game's
  // seeded stream alone).
  virtual float NextFrameRandom();

  engine::Ref<VehicleController> Vehicle;

 private:
  struct EffectInstanceEntry {
    const engine::TemplateDef* def = nullptr;
    engine::Ref<engine::SceneObject> root;
    engine::Ref<engine::ParticleSystem> system;
  };

  // The shared holder (found by name in the scene, or made) and this vehicle's container under it.
  void EnsureEffectContainers();
  void EmitWheelParticle(VehicleController& vehicle, Wheel& wheel, bool slip, float r);
  void OnCollisionStay(VehicleController& vehicle, const engine::Collision& collision);
  void ReleaseAllTrails();
  engine::Sequence FadeAndPool(engine::Ref<engine::TrailRenderer> trail);
  engine::TrailRenderer* CopyTrailRef();

  std::map<const Wheel*, engine::Ref<engine::TrailRenderer>> activeTrails_;
  std::deque<engine::Ref<engine::TrailRenderer>> freeTrails_;
  engine::Ref<engine::Transform> parentForEffects_;
  engine::Ref<engine::Transform> effectsHolder_;
  std::vector<EffectInstanceEntry> effects_;
  float lastCollisionTime_ = 0.0f;
  engine::Random random_;
};

}  // namespace game
