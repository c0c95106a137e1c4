#pragma once
// What a contact callback receives (Component::OnContactBegin / Stay / End).
//
// A record is always given from the RECEIVING side: `this...` is the receiver's collider, the rest
// describes the other side.
//   - every contact normal points from the other collider toward this one (the direction the other
//     pushes this body);
//   - relativeVelocity = velocity of the other minus velocity of this, at the contact, measured
//     before the step resolved the contact (a car driving at +z into a static wall gets -z);
//   - impulse = sum over the pair's contact points of normal * impulse applied in that step (N s):
//     the impulse the other side gave this body during the step.
// Pointers are valid during the callback. In OnContactEnd the other side may already be destroyed:
// then collider, rigidbody and otherObject are null and contacts is empty.
#include <vector>

#include "engine/core/vector3.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
  Vector3 point;            // world position on the other collider's surface (m)
  Vector3 normal;           // unit, from the other collider toward this one
  float separation = 0.0f;  // distance between the surfaces; negative when they overlap (m)
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  std::vector<ContactPoint> contacts;
  Vector3 impulse;                    // N s, applied to this side during the step
  Vector3 relativeVelocity;           // m/s, other minus this, before the step
  Collider* collider = nullptr;       // the other collider
  RigidBody* rigidbody = nullptr;     // the other body; null for a static collider
  SceneObject* otherObject = nullptr;  // the other collider's object
  Collider* thisCollider = nullptr;
  RigidBody* thisRigidbody = nullptr;  // null when this side is a static collider

  // The other collider's object (null only in OnContactEnd after it was destroyed).
  SceneObject* object() const { return otherObject; }
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
