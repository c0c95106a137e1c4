/*
 * The zone works once: a player's car entering swaps the player's camera for the zone's own, and
 * CamReTarget swaps back and destroys the zone. The return is scheduled here only when isWater is
 * off; otherwise it has to be called from elsewhere.
 */
#include "game/camera/cam_view_trigger.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/core/destroy_after.h"
#include "game/stunts/player_car.h"

namespace game {

void CamViewTrigger::OnCreate() {
  // ScheduleCall uses this same string, so the two must be changed together.
  RegisterCall("CamReTarget", [this] { CamReTarget(); });
}

void CamViewTrigger::OnStart() {
  const auto& children = transform().children();
  if (children.empty()) {
    engine::Log::Error("[{0}] CamViewTrigger without a camera child", object().name());
    return;
  }
  // The first child is taken as the cinematic camera, so the order of children matters.
  MyCamera = &children.front()->object();
}

engine::SceneObject* CamViewTrigger::FindMainCamera() const {
  if (engine::SceneObject* named = runtime().FindByName("MainCamera(Clone)")) return named;
  engine::Camera* main = engine::Camera::main(runtime());
  return main ? &main->object() : nullptr;
}

void CamViewTrigger::OnTriggerEnter(engine::Collider& other) {
  engine::Log::Info("Camera is changed{0}", object().name());
  if (cut_ || !IsPlayerCar(other)) return;
  engine::SceneObject* cinematic = MyCamera.get();
  engine::SceneObject* player = FindMainCamera();
  if (!cinematic || !player) {
    if (!player) engine::Log::Error("[{0}] CamViewTrigger: no player camera to cut from", object().name());
    return;
  }
  // Set only after both cameras are found, so a failed entry can be tried again, while a second
  // collider of the same car cannot cut twice.
  cut_ = true;
  // Remembered so that CamReTarget switches on the very object switched off here.
  MainCamera = player;
  player->SetActive(false);
  cinematic->SetActive(true);
  if (!isWater) ScheduleCall("CamReTarget", kCutSeconds);
}

void CamViewTrigger::CamReTarget() {
  if (engine::SceneObject* player = MainCamera.get()) player->SetActive(true);
  if (engine::SceneObject* cinematic = MyCamera.get()) cinematic->SetActive(false);
  if (isFinalCam)
    if (engine::SceneObject* picture = OrbitImage.get()) {
      picture->SetActive(true);
      // The picture outlives the zone, so its own timer removes it.
      picture->AddComponent<DestroyAfter>().Seconds = kOrbitSeconds;
    }
  scene().Destroy(object());
}

}  // namespace game
