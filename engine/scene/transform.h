#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy itself.
// Every scene object has exactly one, as its first component. Left-handed: x right, y up, z forward.
#include <string_view>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/scene/component.h"

namespace engine {

class Transform final : public Component {
 public:
  Transform* parent() const { return parent_; }
  // keepWorldPose: the object stays where it is in the world (its local pose is recomputed);
  // otherwise its local pose is kept and it moves with the new parent. nullptr makes it a root.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // Direct child by name; a '/'-separated path walks down several levels.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Strict: an object is not its own descendant.
  bool IsDescendantOf(const Transform& ancestor) const;
  Transform& root();

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  void SetLocalEulerAngles(const Vector3& degrees);

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  // Product of the scales up the chain; exact only without rotated non-uniform parents.
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetEulerAngles(const Vector3& degrees);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 right() const { return rotation() * Vector3::Right(); }
  Vector3 up() const { return rotation() * Vector3::Up(); }
  Vector3 forward() const { return rotation() * Vector3::Forward(); }

  // Points carry position, rotation and scale; directions only rotation; vectors rotation and scale.
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const;
  Vector3 TransformVector(const Vector3& local) const;
  Vector3 InverseTransformVector(const Vector3& world) const;

  void Translate(const Vector3& delta, bool inWorldSpace = false);
  void Rotate(const Vector3& eulerDegrees, bool inWorldSpace = false);
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3::Up());

  // Bumped whenever this transform's world pose may have changed: lets physics and rendering spot
  // objects moved by game code between steps.
  std::uint64_t poseVersion() const;

 private:
  friend class SceneObject;
  friend class Scene;

  void Invalidate();
  void UpdateWorld() const;
  void Detach();

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_ = Quaternion::Identity();
  Vector3 localScale_ = Vector3::One();

  mutable bool worldDirty_ = true;
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_ = Quaternion::Identity();
  mutable Vector3 worldScale_ = Vector3::One();
  std::uint64_t version_ = 0;
};

}  // namespace engine
