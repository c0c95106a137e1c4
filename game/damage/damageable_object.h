#pragma once
// Base of everything on a vehicle that carries health: panes, lamps, wheels, the engine, movable
// trim. Damage arrives through SetDamage (the vehicle damage controller, once per processing pass)
// and Kill (a detachable part coming loose); RestoreObject refills it when the car is restored.
//
// Alive -> dead when Health reaches 0 or less; dead objects take no damage and raise nothing until
// restored, so the death events and DoDeath run exactly once per death.
#include <limits>

#include "engine/core/vector3.h"
#include "engine/run/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class MeshFilter;
}

namespace game {

class DamageableObject : public engine::Component {
 public:
  float Health = 100.0f;                                     // current health; dead at 0 or less
  float MaxDamage = std::numeric_limits<float>::infinity();  // cap on the damage of one SetDamage call

  // Signed health change: negative on damage, positive on restore.
  engine::Event<float> OnChangeHealthAction;
  // Once per death.
  engine::Event<> OnDeathAction;

  // Creation hook: initialise, then measure the mesh centre once.
  void OnCreate() override;

  virtual void InitDamageObject();
  virtual void SetDamage(float damage);
  // Breaking behaviour of a subclass; the base does nothing.
  virtual void DoDeath() {}
  virtual void RestoreObject();

  // Kills at once, whatever MaxDamage says.
  void Kill();
  // A new full health (a re-tuned car). Before initialisation it is Health; after, the object keeps
  // the share of its health it has, and a dead one stays dead.
  void SetFullHealth(float health);

  bool IsDead() const { return Health <= 0.0f; }
  // damage clamped to [0, MaxDamage].
  float GetClampedDamage(float damage) const;

  bool IsInited() const { return isInited_; }
  float InitHealth() const { return initHealth_; }
  // Health / InitHealth in [0, 1]; an object set up with no health reads 1 while alive, 0 when dead.
  float HealthPercent() const { return healthPercent_; }
  // Centre of the object's mesh in its own space; zero without a mesh.
  engine::Vector3 LocalCenterPoint() const { return localCenterPoint_; }
  engine::Vector3 CalculateLocalCenterPoint();
  // The mesh filter on this object, looked up on first use and again while the cache reads none.
  engine::MeshFilter* MeshFilter();

 private:
  void UpdateHealthPercent();

  bool isInited_ = false;
  float initHealth_ = 0.0f;
  float healthPercent_ = 0.0f;
  bool localCenterPointIsCalculated_ = false;
  engine::Ref<engine::MeshFilter> meshFilter_;
  engine::Vector3 localCenterPoint_;
};

}  // namespace game
