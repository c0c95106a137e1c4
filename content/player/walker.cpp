/*
 * Creates a character on foot, with its body, eyes and controls, and can place it beside a car
 * when the resources hold an on-foot setup. The character can't take over at once, because the
 * camera and the player's hold on a car are settled during the scene's first frame. A helper
 * component therefore waits for its own frame call, moves the camera to the character's eyes and
 * releases the car, and does so only once.
 */
#include "content/player/walker.h"

#include "content/kit/mesh_kit.h"
#include "engine/physics/character_controller.h"
#include "engine/render/camera.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/player/character_input.h"
#include "game/player/player_controller.h"
#include "game/player/simple_character_controller.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

// Once, after every first frame of the scene (the game controller's binding among them): the
// player object lets go of its car, and the character has the camera.
class FootStart : public engine::Component {
 public:
  engine::Ref<game::SimpleCharacterController> Character;

  void OnFrame() override {
    // Comes first so that the early return below also ends the helper. The lines after it still
    // use this component, so they count on the removal not taking effect until later.
    scene().Destroy(*this);
    game::SimpleCharacterController* character = Character.get();
    if (!character) return;
    // The camera the rig found or made may not be the one the character took on its first frame.
    if (engine::Camera* camera = engine::Camera::main(runtime())) character->Camera = camera;
    // Reads the character's own field again, so with no main camera the one it already had is
    // moved instead.
    if (engine::Camera* camera = character->Camera.get(); camera && character->CameraParent) {
      camera->transform().SetParent(character->CameraParent.get(), true);
      // Keeping the world pose while changing parent would leave the camera where it was, so both
      // local values are cleared to bring it exactly to the eyes.
      camera->transform().SetLocalPosition(engine::Vector3::Zero());
      camera->transform().SetLocalRotation(engine::Quaternion::Identity());
    }
    // Skipped when the player holds no vehicle, as there is nothing to let go of.
    if (auto* player = game::PlayerController::Instance(runtime()); player && player->Vehicle()) player->Uninitialize();
  }
};

}  // namespace

game::SimpleCharacterController& AddWalker(engine::Scene& s, const engine::Vector3& feet,
                                           const engine::Quaternion& facing) {
  engine::SceneObject& o = s.CreateObject("Character");
  // The origin is the middle of the capsule, so the object is raised half its height above the
  // feet.
  o.transform().SetPositionAndRotation(feet + engine::Vector3(0, kWalkerHeight * 0.5f, 0), facing);
  auto& capsule = o.AddComponent<engine::CharacterController>();
  capsule.radius = kWalkerRadius;
  capsule.height = kWalkerHeight;
  auto cloth = kit::Lit({0.2f, 0.35f, 0.7f, 1}, "Overalls");
  // The cylinder is 0.3 m shorter than the capsule and sits 0.15 m lower, so its bottom meets the
  // capsule's. The 0.3 m left on top takes the head, 0.28 m across, whose crown touches the
  // capsule's top.
  kit::Visual(o, "Body", engine::MakeCylinder(kWalkerRadius, kWalkerRadius * 0.8f, kWalkerHeight - 0.3f, 12), cloth,
              {0, -0.15f, 0});
  kit::Visual(o, "Head", engine::MakeSphere(0.14f, 12, 8), kit::Lit({0.85f, 0.66f, 0.52f, 1}, "Skin"),
              {0, kWalkerHeight * 0.5f - 0.14f, 0});
  engine::SceneObject& eyes = s.CreateObject("Eyes", &o.transform());
  eyes.transform().SetLocalPosition({0, kWalkerEyes, 0.1f});

  auto& controls = s.CreateObject("WalkControls").AddComponent<game::CharacterInput>();
  auto& character = o.AddComponent<game::SimpleCharacterController>();
  character.Input = &controls;
  character.CameraParent = &eyes.transform();
  // The reference is set right here, before the helper's first frame, which does nothing without
  // it.
  s.CreateObject("FootStart").AddComponent<FootStart>().Character = &character;
  return character;
}

game::SimpleCharacterController* AddWalkerIfOnFoot(engine::Scene& s, const game::CarController& car) {
  engine::Resources& resources = s.runtime().resources();
  // No setup, or an empty one below, means the player starts in the car: nothing is created and
  // the caller gets null.
  if (!resources.Has(OnFootStart::kName)) return nullptr;
  const auto setup = resources.Get<OnFootStart>(OnFootStart::kName);
  if (!setup) return nullptr;
  const engine::Transform& t = car.transform();
  const engine::Transform* wheel = car.SteerWheel.get();
  // The steering wheel tells the driver's side: a wheel at x = -0.4 gives -1, the left. A car
  // without one counts as left too, and the walker then stands level with its origin.
  const float side = wheel && wheel->localPosition().x >= 0.0f ? 1.0f : -1.0f;
  const float along = wheel ? wheel->localPosition().z : 0.0f;
  const engine::Vector3 out = t.right() * side;
  // Distance is counted from the car's flank, not its middle: with a half width of 0.9 and a
  // Distance of 0.6 the feet are 1.5 m from the centre line.
  engine::Vector3 feet = t.position() + t.forward() * along + out * (car.Bounds().extents.x + setup->Distance);
  // On a tilted car the offsets above also change the height, so it is set back to that of the
  // car's origin.
  feet.y = t.position().y;
  // Looking along -out turns the walker towards the car.
  return &AddWalker(s, feet, engine::Quaternion::LookRotation(-out, engine::Vector3::Up()));
}

}  // namespace content
