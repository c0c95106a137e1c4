/*
 * Runs the player forward through a level and decides when the run is won or lost. OnStep moves
 * the body, OnFrame looks for ground beneath it, and the contact and trigger handlers react to
 * obstacles, coins and the level's end. These share canMove_ and isDead_: once the run has ended,
 * further input and contacts are ignored. A loss goes through Die() and then, by falling or by
 * being hit, to the game manager.
 */
#include "game/levels/player_runner_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/levels/camera_demo_follow.h"
#include "game/levels/game_runner_manager.h"
#include "game/levels/json_level_loader.h"

namespace game {

namespace {
constexpr const char* kSpeedParameter = "speed";
}  // namespace

void PlayerRunnerController::OnStart() {
  if (JSONLevelLoader* loader = JSONLevelLoader::Instance(runtime()))
    loader->SubscribeLoadedEvent(this, [this] { OnLoaded(); });
  if (engine::Transform* model = transform().Find(modelName)) anim_ = model->object().GetComponent<engine::Animator>();
  rb_ = object().GetComponent<engine::RigidBody>();
  if (engine::Camera* camera = engine::Camera::main(runtime())) cam_ = &camera->transform();
  gameManager_ = scene().FindFirst<GameRunnerManager>();
  if (!rb_) engine::Log::Error("[{0}] PlayerRunnerController without RigidBody", object().name());
}

void PlayerRunnerController::OnLoaded() {
  // A level without a "playerSpeed" pair runs at 5.
  if (JSONLevelLoader* loader = JSONLevelLoader::Instance(runtime()))
    speed = loader->GetFloat("playerSpeed").value_or(5);
}

void PlayerRunnerController::OnStep() {
  if (!canMove_ || isDead_ || !rb_) return;
  const float dt = runtime().time().deltaTime();
  const engine::Input& input = engine::Input::Of(runtime());
  // Kept so that only the sideways distance left after clamping is applied. With a range of 3,
  // going from 2.9 by 0.2 is cut to 3 and moves the body 0.1, so holding a key at the edge adds
  // nothing.
  const float c = currX_;
  if (input.GetKey(engine::KeyCode::A))
    currX_ -= sideSpeed * dt;
  else if (input.GetKey(engine::KeyCode::D))
    currX_ += sideSpeed * dt;
  // Forward is the world's axis, while the sideways part below follows the player's own right.
  engine::Vector3 next = rb_->position() + engine::Vector3::Forward() * (speed * dt);
  if (anim_) anim_->SetFloat(kSpeedParameter, speed);
  currX_ = std::clamp(currX_, -maxXRange, maxXRange);
  if (currX_ != c) next = next + transform().right() * (currX_ - c);
  rb_->MovePosition(next);
}

void PlayerRunnerController::OnFrame() {
  if (!canMove_ || isDead_) return;
  engine::PhysicsWorld* world = engine::Physics::Of(*this);
  if (!world) return;
  // The player falls only when both probes miss, the one at groundCheck and the one at its own
  // position. Without a groundCheck the second decides alone.
  const bool belowCheck = groundCheck && world->CheckSphere(groundCheck->position(), groundProbeRadius, groundLayer);
  if (!belowCheck && !world->CheckSphere(transform().position(), groundProbeRadius, groundLayer)) Fall();
}

void PlayerRunnerController::OnLevelEnd() {
  canMove_ = false;
  if (rb_) rb_->isKinematic = true;
  if (anim_) anim_->SetFloat(kSpeedParameter, 0);
}

// Stops the run and lets the camera go, but leaves telling the game manager to its callers.
void PlayerRunnerController::Die() {
  isDead_ = true;
  canMove_ = false;
  if (anim_) anim_->SetFloat(kSpeedParameter, 0);
  if (cam_ && cam_->parent())
    if (auto* follow = cam_->parent()->object().GetComponent<CameraDemoFollow>()) follow->FollowTarget(nullptr);
}

void PlayerRunnerController::Fall() {
  if (isDead_) return;
  Die();
  if (gameManager_) gameManager_->OnLevelLose();
  StopSequence(fall_);
  fall_ = StartSequence(Falling(fallSeconds));
}

engine::Sequence PlayerRunnerController::Falling(float seconds) {
  // The body is carried by hand from here: nothing should push it back up.
  if (rb_) rb_->isKinematic = true;
  // Time-based, so the frame rate does not change the fall: a frame of 0.02 s drops it 0.3 and
  // turns it 6 degrees.
  for (float elapsed = 0; elapsed < seconds;) {
    co_await engine::NextFrame{};
    const float dt = runtime().time().deltaTime();
    elapsed += dt;
    const engine::Vector3 p = transform().position() + engine::Vector3::Down() * (15 * dt);
    const engine::Quaternion r =
        transform().rotation() * engine::Quaternion::AngleAxis(300 * dt, engine::Vector3::Right());
    if (rb_) {
      rb_->SetPosition(p);
      rb_->SetRotation(r);
    }
    transform().SetPositionAndRotation(p, r);
  }
}

void PlayerRunnerController::HitObstacle() {
  // Comes first, so that OnFrame cannot start a fall while the body is thrown about, which would
  // report a second loss.
  Die();
  if (rb_) {
    // Constraints are lifted and gravity turned on so the body can tumble. The blast starts 2
    // behind the player and up to 4 to either side, so the throw varies.
    rb_->constraints = engine::RigidbodyConstraints::kNone;
    rb_->useGravity = true;
    const engine::Vector3 from = transform().position() + engine::Vector3{random().Range(-4.0f, 4.0f), 0, -2};
    rb_->AddExplosionForce(10, from, 5, 20, engine::ForceMode::VelocityChange);
  }
  if (gameManager_) gameManager_->OnLevelLose();
}

void PlayerRunnerController::OnTakeCoin(engine::SceneObject& coin) {
  if (isDead_) return;
  ++coins_;
  coin.SetActive(false);
  scene().Destroy(coin);
}

void PlayerRunnerController::OnContactBegin(const engine::Collision& collision) {
  if (!canMove_ || isDead_ || !collision.object()) return;
  if (collision.object()->CompareTag(kObstacleTag)) HitObstacle();
}

void PlayerRunnerController::OnTriggerEnter(engine::Collider& other) {
  if (!canMove_ || isDead_) return;
  engine::SceneObject& o = other.object();
  if (o.CompareTag(kCoinTag)) {
    OnTakeCoin(o);
  } else if (o.CompareTag(kLevelEndTag)) {
    if (anim_) anim_->SetFloat(kSpeedParameter, 0);
    // Stays 0 until OnLoaded() reads a speed again.
    speed = 0;
    canMove_ = false;
    if (gameManager_) gameManager_->OnLevelWin();
  }
}

}  // namespace game
