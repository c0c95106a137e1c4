/*
 * Keeps the parent and child links and the local pose of scene objects, and derives world poses
 * from them on demand. Setters store local values and mark the whole subtree dirty; the world
 * getters refresh a cached pose through UpdateWorld, which pulls the parent's pose first.
 * World-space setters convert into the parent's space before storing. A transform without a parent
 * is listed in its scene's roots instead, and changes of order or parent are reported to the
 * scene.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
// Gives 0 on an axis whose divisor is 0, so a flattened scale yields no infinities: (6, 4, 2) by
// (2, 0, 1) is (3, 0, 2).
Vector3 SafeDivide(const Vector3& a, const Vector3& b) {
  auto d = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("[{0}] has no child {1}", object().name(), index);
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

// Follows one child name per path segment; an empty path returns this transform. The first child
// with a matching name is taken for good, so in "a/b" a second child named "a" is not tried when
// the first has no "b".
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->object().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    const auto& list = parent_->children_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
  }
  const auto& roots = object().scene().roots_;
  return static_cast<int>(std::find(roots.begin(), roots.end(), &object()) - roots.begin());
}

// The index is clamped after the item is taken out, so it is the final position: in [A, B, C],
// moving A to 1 gives [B, A, C].
void Transform::SetSiblingIndex(int index) {
  auto move = [index](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
  };
  if (parent_) move(parent_->children_, this);
  else move(object().scene().roots_, &object());
  object().scene().OnTreeChanged(object());
}

// The huge index relies on the clamp in SetSiblingIndex to land at the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsDescendantOf(const Transform& ancestor) const {
  for (const Transform* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// Leaves the object in neither a child list nor the roots, so the caller must link it again at
// once, as SetParent does.
void Transform::Detach() {
  if (parent_) {
    std::erase(parent_->children_, this);
    parent_ = nullptr;
  } else {
    std::erase(object().scene().roots_, &object());
  }
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->IsDescendantOf(*this))) {
    Log::Error("[{0}] cannot be parented under itself or its descendant", object().name());
    return;
  }
  if (parent && &parent->object().scene() != &object().scene()) {
    Log::Error("[{0}] cannot be parented under an object of another scene", object().name());
    return;
  }
  // Read before the links change, because a stale cache would otherwise be rebuilt from the new
  // parent.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();
  object().scene().OnTreeChanged(object());  // the tree it leaves
  Detach();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  else object().scene().roots_.push_back(&object());
  if (keepWorldPose) {
    const Quaternion parentRot = parent ? parent->rotation() : Quaternion::Identity();
    localPosition_ = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = Quaternion::Inverse(parentRot) * worldRot;
    // Per-axis division: a world scale of 1 under a parent of 2 is stored as 0.5.
    localScale_ = parent ? SafeDivide(worldScale, parent->lossyScale()) : worldScale;
  }
  // Needed even when the local values stay as they were, since the cached world pose came from the
  // old parent.
  Invalidate();
  object().scene().OnTreeChanged(object());  // the tree it joins
  object().scene().RefreshActivation(object());
}

// Does not stop at nodes that are already dirty, so version_ rises on each change even if nobody
// read the pose in between.
void Transform::Invalidate() {
  worldDirty_ = true;
  ++version_;
  for (Transform* c : children_) c->Invalidate();
}

std::uint64_t Transform::poseVersion() const { return version_; }

void Transform::UpdateWorld() const {
  if (!worldDirty_) return;
  if (parent_) {
    // The parent calls refresh the parent's own cache where they need it, so a dirty chain
    // resolves from the root down.
    worldPosition_ = parent_->TransformPoint(localPosition_);
    worldRotation_ = parent_->rotation() * localRotation_;
    worldScale_ = Vector3::Scale(parent_->lossyScale(), localScale_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  Invalidate();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = Quaternion::Normalize(q);
  Invalidate();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  Invalidate();
}
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

Vector3 Transform::position() const {
  UpdateWorld();
  return worldPosition_;
}
Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}
Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }
void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  // One walk down the subtree for both: physics writes every moving body this way, twice a frame.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = Quaternion::Normalize(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
  Invalidate();
}

// Applying the local TRS then the parent's chain is exact for any scale, unlike a cached lossy scale.
Vector3 Transform::TransformPoint(const Vector3& local) const {
  // Scale, then rotation, then offset: with scale 2, no rotation and position (10, 0, 0), the
  // local point (1, 0, 0) becomes (12, 0, 0).
  Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  // Undoes the outermost ancestor first, then this transform's offset, rotation and scale, the
  // reverse of TransformPoint. An axis with scale 0 comes back as 0.
  Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  return SafeDivide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

// Undoes rotation only, so scale leaves the length alone, unlike InverseTransformVector.
Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
  return Quaternion::Inverse(rotation()) * world;
}

// Like TransformPoint without the offsets: scale and rotation apply at each level, position does
// not.
Vector3 Transform::TransformVector(const Vector3& local) const {
  Vector3 inParent = localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformVector(inParent) : inParent;
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformVector(world) : world;
  return SafeDivide(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

void Transform::Translate(const Vector3& delta, bool inWorldSpace) {
  // Going through the world position keeps the parent's scale from stretching the move: under a
  // parent scaled by 2, a world delta of 1 changes the local position by 0.5.
  SetPosition(position() + (inWorldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool inWorldSpace) {
  const Quaternion r = Quaternion::Euler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the transform's own
  // axes.
  if (inWorldSpace) SetRotation(r * rotation());
  else SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
  const Vector3 dir = worldTarget - position();
  // A squared length, so targets nearer than about 1e-6 give no usable direction and the rotation
  // stays as it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

}  // namespace engine
