#include "game/damage/damageable_object.h"

#include "engine/core/math.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/scene_object.h"

namespace game {

void DamageableObject::OnCreate() {
  InitDamageObject();
  localCenterPoint_ = CalculateLocalCenterPoint();
}

void DamageableObject::InitDamageObject() {
  if (isInited_) return;
  isInited_ = true;
  initHealth_ = Health;
  healthPercent_ = 1.0f;
}

float DamageableObject::GetClampedDamage(float damage) const {
  // Written so that a NaN damage becomes 0 rather than poisoning Health.
  if (!(damage > 0.0f)) return 0.0f;
  return engine::math::Max(0.0f, damage < MaxDamage ? damage : MaxDamage);
}

void DamageableObject::UpdateHealthPercent() {
  // An object authored with no health has no scale to measure against.
  if (initHealth_ > 0.0f)
    healthPercent_ = engine::math::Clamp01(Health / initHealth_);
  else
    healthPercent_ = IsDead() ? 0.0f : 1.0f;
}

void DamageableObject::SetDamage(float damage) {
  damage = GetClampedDamage(damage);
  if (IsDead()) return;
  Health -= damage;
  UpdateHealthPercent();
  OnChangeHealthAction.SafeInvoke(0.0f - damage);  // +0, not -0, for an empty hit
  if (IsDead()) {
    OnDeathAction.SafeInvoke();
    DoDeath();
  }
}

void DamageableObject::Kill() {
  if (IsDead()) return;
  OnChangeHealthAction.SafeInvoke(-Health);
  healthPercent_ = 0.0f;
  Health = 0.0f;
  OnDeathAction.SafeInvoke();
  DoDeath();
}

void DamageableObject::SetFullHealth(float health) {
  if (!isInited_) {
    Health = health;
    return;
  }
  if (health == initHealth_) return;
  if (!IsDead()) Health = health * healthPercent_;
  initHealth_ = health;
  UpdateHealthPercent();
}

void DamageableObject::RestoreObject() {
  const float d = initHealth_ - Health;
  if (d == 0.0f) return;
  Health = initHealth_;
  UpdateHealthPercent();
  OnChangeHealthAction.SafeInvoke(d);
}

engine::Vector3 DamageableObject::CalculateLocalCenterPoint() {
  if (localCenterPointIsCalculated_) return localCenterPoint_;
  localCenterPointIsCalculated_ = true;
  engine::MeshFilter* filter = MeshFilter();
  // A mesh without vertices has no centre; the origin is as good as any.
  if (!filter || !filter->mesh || filter->mesh->vertexCount() == 0) return engine::Vector3::Zero();
  // Summed in double: a body mesh has thousands of vertices.
  double x = 0, y = 0, z = 0;
  for (const engine::Vector3& p : filter->mesh->positions()) x += p.x, y += p.y, z += p.z;
  const double n = static_cast<double>(filter->mesh->vertexCount());
  return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
}

engine::MeshFilter* DamageableObject::MeshFilter() {
  if (!meshFilter_) meshFilter_ = GetComponent<engine::MeshFilter>();
  return meshFilter_.get();
}

}  // namespace game
