// Drawing between steps. Frames and steps do not line up (60 frames over 50 steps a second), so a
// body drawn at its step pose moves by zero, one or two steps' worth from frame to frame and judders
// against a camera that follows it smoothly. For the rest of a frame the physics system writes each
// moving body's blend of its last two step poses into its Transform, and puts the step poses back at
// the end of the frame, so steps and game code between frames only ever see step poses. Neither
// write reads as a game move: whatever was in sync with physics before a write stays in sync.
#include <algorithm>

#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/transform.h"

namespace engine {
namespace detail {
namespace {

int Depth(const BodyState& b) {
  int depth = 0;
  for (const Transform* p = b.owner->transform().parent(); p; p = p->parent()) ++depth;
  return depth;
}

bool SamePose(const Pose& a, const Pose& b) {
  return ExactlyEqual(a.position, b.position) && ExactlyEqual(a.rotation, b.rotation);
}

void SortOuterFirst(std::vector<std::pair<int, BodyState*>>& order) {
  std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
}

}  // namespace

void WorldState::MarkInSync() {
  for (BodyState* b : bodies) {
    b->inSync = b->syncedVersion == b->owner->transform().poseVersion();
    for (ColliderState* c : b->attached) c->inSync = c->syncedVersion == c->owner->transform().poseVersion();
  }
}

void WorldState::KeepInSync() {
  for (BodyState* b : bodies) {
    if (b->inSync) b->syncedVersion = b->owner->transform().poseVersion();
    for (ColliderState* c : b->attached)
      if (c->inSync) c->syncedVersion = c->owner->transform().poseVersion();
  }
}

void WorldState::ShowBlendedPoses(float alpha) {
  blendOrder.clear();
  for (BodyState* b : bodies) {
    b->showsBlend = false;
    if (!b->inDynamicsWorld) continue;
    const RigidBody& o = *b->owner;
    // Moved by game code since the step: that pose is the one to draw. At rest: nothing to blend.
    if (b->syncedVersion != o.transform().poseVersion() || SamePose(o.previousPose_, o.currentPose_)) continue;
    blendOrder.push_back({Depth(*b), b});
  }
  if (blendOrder.empty()) return;
  SortOuterFirst(blendOrder);
  MarkInSync();
  for (auto& [depth, b] : blendOrder) {
    const Pose pose = b->owner->interpolatedPose(alpha);
    b->owner->transform().SetPositionAndRotation(pose.position, pose.rotation);
    b->showsBlend = true;
  }
  KeepInSync();
  for (auto& [depth, b] : blendOrder) b->shownVersion = b->owner->transform().poseVersion();
}

void WorldState::RestoreSteppedPoses() {
  blendOrder.clear();
  for (BodyState* b : bodies) {
    if (!b->showsBlend) continue;
    b->showsBlend = false;
    // Game code moved it during the frame: that move stands and the next sync teleports the body.
    if (b->owner->transform().poseVersion() == b->shownVersion) blendOrder.push_back({Depth(*b), b});
  }
  if (blendOrder.empty()) return;
  SortOuterFirst(blendOrder);
  MarkInSync();
  for (auto& [depth, b] : blendOrder) {
    const Pose& pose = b->owner->currentPose_;
    b->owner->transform().SetPositionAndRotation(pose.position, pose.rotation);
  }
  KeepInSync();
}

}  // namespace detail

void PhysicsWorld::ShowBlendedPoses(float alpha) {
  if (interpolate && !state_->stepping) state_->ShowBlendedPoses(alpha);
}

void PhysicsWorld::RestoreSteppedPoses() {
  state_->RestoreSteppedPoses();
}

}  // namespace engine
