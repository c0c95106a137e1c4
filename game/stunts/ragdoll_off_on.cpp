/*
 * Switches a character between animated and limp by toggling the colliders and rigid bodies found
 * beneath it. Both switches call Gather first, so they also work before OnStart has run.
 */
#include "game/stunts/ragdoll_off_on.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/animator.h"
#include "engine/scene/scene_object.h"

namespace game {

// The search runs once; parts attached afterwards are not picked up.
void RagdollOffOn::Gather() {
  if (gathered_) return;
  gathered_ = true;
  for (engine::Collider* c : GetComponentsInChildren<engine::Collider>(true)) rigColliders_.push_back(c);
  for (engine::RigidBody* b : GetComponentsInChildren<engine::RigidBody>(true)) rigRigidbodies_.push_back(b);
}

void RagdollOffOn::OnStart() {
  Gather();
  OnAIDeath();
}

void RagdollOffOn::OnAIDeath() {
  Gather();
  ragdoll_ = false;
  for (const auto& c : rigColliders_)
    if (c) c->SetEnabled(false);
  for (const auto& b : rigRigidbodies_)
    if (b) b->isKinematic = true;
}

void RagdollOffOn::OffAIDeath() {
  Gather();
  ragdoll_ = true;
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(false);
  for (const auto& c : rigColliders_)
    if (c && !c->enabled()) c->SetEnabled(true);
  for (const auto& b : rigRigidbodies_)
    if (b) b->isKinematic = false;
}

// Runs each frame while the flag is set, so a call to OnAIDeath in that time is undone on the next
// frame.
void RagdollOffOn::OnFrame() {
  if (RagdollStart) OffAIDeath();
}

}  // namespace game
