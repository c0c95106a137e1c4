// Scene 6: the runner demo. Its tracks are level files (content/resources/LevelForge) built by the
// level loader; a runner runs them forward on its own, steered with A and D.
#include "content/scenes/runner_demo.h"

#include "content/hud/hud_widgets.h"
#include "content/kit/mesh_kit.h"
#include "content/levels/level_templates.h"
#include "content/scenes/scene_kit.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/levels/camera_demo_follow.h"
#include "game/levels/demo_player_controller.h"
#include "game/levels/game_runner_manager.h"
#include "game/levels/json_level_loader.h"
#include "game/levels/player_runner_controller.h"

namespace content {
namespace {

using engine::AnchorPreset;
using engine::SceneObject;
using engine::TextAnchor;
using engine::Vector3;
using kit::Lit;
using kit::Visual;

// Positional values in the field order of kit::Look: sky top, horizon and bottom, then ambient
// light from the sky, the sides and the ground. The last is the fog density per metre; at 0.004,
// exponential fog leaves e^-1, about 37 %, of an object's own colour at 250 m.
constexpr kit::Look kLook{{0.25f, 0.5f, 0.88f, 1},
                          {0.85f, 0.9f, 0.96f, 1},
                          {0.4f, 0.45f, 0.38f, 1},
                          {0.58f, 0.66f, 0.82f, 1},
                          {0.55f, 0.57f, 0.52f, 1},
                          {0.3f, 0.3f, 0.24f, 1},
                          0.004f};

// The root carries the body, the collider and both controllers, while the visible parts hang under
// a child that holds the Animator. Moving the root therefore moves the model and the ground check
// with it.
SceneObject& BuildRunner(engine::Scene& s) {
  SceneObject& runner = s.CreateObject(RunnerDemoLayout::kRunnerName);
  auto& body = runner.AddComponent<engine::RigidBody>();
  body.mass = 70;
  // Height is held by the frozen y position, not by standing on the road: the box does not reach
  // the ground, so with gravity on and y free the runner would drop. The frozen rotation keeps a
  // knock from tipping it over.
  body.useGravity = false;
  body.constraints = engine::RigidbodyConstraints::kFreezeRotation | engine::RigidbodyConstraints::kFreezePositionY;
  auto& box = runner.AddComponent<engine::BoxCollider>();
  // Half of 1.7 is 0.85, so round a centre of 0.95 the box spans y 0.10 to 1.80 above the runner's
  // origin. A taller box needs a higher centre to keep that 0.10 gap.
  box.size = {0.8f, 1.7f, 0.6f};
  box.center = {0, 0.95f, 0};  // clear of the road, so only obstacles touch it

  SceneObject& model = s.CreateObject(RunnerDemoLayout::kModelName, &runner.transform());
  model.AddComponent<engine::Animator>();
  auto suit = Lit({0.15f, 0.55f, 0.95f, 1}, "RunnerSuit", 0.3f);
  auto skin = Lit({0.93f, 0.76f, 0.62f, 1}, "RunnerSkin", 0.2f);
  // Each part is placed by its centre: the legs fill y 0.05 to 0.85 and the torso 0.85 to 1.55, so
  // changing one height means moving the parts above it.
  Visual(model, "Legs", engine::MakeBox({0.5f, 0.8f, 0.35f}), suit, {0, 0.45f, 0});
  Visual(model, "Torso", engine::MakeBox({0.7f, 0.7f, 0.4f}), suit, {0, 1.2f, 0});
  Visual(model, "Head", engine::MakeSphere(0.22f), skin, {0, 1.78f, 0});

  SceneObject& feet = s.CreateObject("GroundCheck", &runner.transform());
  feet.transform().SetLocalPosition({0, 0.05f, 0});
  auto& controller = runner.AddComponent<game::PlayerRunnerController>();
  controller.sideSpeed = RunnerDemoLayout::kSideSpeed;
  // The controller holds a bare pointer to this transform, so the GroundCheck child has to live as
  // long as the controller does.
  controller.groundCheck = &feet.transform();
  controller.groundLayer = engine::LayerMask::Of(kGroundLayer);
  runner.AddComponent<game::runner_demo::PlayerController>();
  return runner;
}

// The camera is a child of the rig with no offset of its own, so the view is set by moving the
// rig.
void BuildCamera(engine::Scene& s) {
  SceneObject& rig = s.CreateObject("CameraFollow");
  auto& follow = rig.AddComponent<game::CameraDemoFollow>();
  follow.xOffset = 2.5f;
  follow.yOffset = 5.0f;
  follow.zOffset = -8.0f;
  follow.xRot = 22;
  follow.yRot = -12;
  // Starts the rig where the offsets put it for a target at the origin: 2.5 to the side, 5 up and
  // 8 behind. The two angles are only handed to the follow component here.
  rig.transform().SetPosition({follow.xOffset, follow.yOffset, follow.zOffset});
  SceneObject& eye = s.CreateObject("MainCamera", &rig.transform());
  eye.SetTag("MainCamera");
  eye.AddComponent<engine::Camera>().fieldOfView = 60;
}

// The Button shares the panel's object, and the label is stretched over that panel, so a new panel
// size needs no change to the label.
engine::Button& BuildButton(SceneObject& parent, const char* name, const char* label, float y) {
  engine::Image& back = hud::Panel(parent, name, AnchorPreset::kBottomCenter, {0, y}, {420, 96},
                                   {0.1f, 0.12f, 0.16f, 0.85f}, nullptr, true);
  auto& button = back.object().AddComponent<engine::Button>();
  hud::Label(back.object(), "Label", AnchorPreset::kStretchAll, {0, 0}, {0, 0}, label, 44);
  return button;
}

// Needs the manager to exist already, since it fills the manager's text and button pointers. Both
// buttons take the same spot, so showing them together would stack one on the other; which one is
// visible is not decided here.
void BuildUi(engine::Scene& s, game::GameRunnerManager& manager) {
  SceneObject& root = s.CreateObject("RunnerUI");
  hud::AddHudCanvas(root, 10);
  manager.levelText = &hud::Label(root, "LevelText", AnchorPreset::kTopLeft, {40, -30}, {500, 70}, "Level", 48,
                                  TextAnchor::kMiddleLeft);
  manager.tutorialText = &hud::Label(root, "TutorialText", AnchorPreset::kMiddleCenter, {0, 120}, {1400, 80},
                                     "A / D to steer  \xC2\xB7  Space to start", 46);
  engine::Button& start = BuildButton(root, "StartButton", "Start", 120);
  engine::Button& next = BuildButton(root, "NextLevelButton", "Next level", 120);
  // The lambdas capture the manager by reference, so they must not run after it is destroyed.
  start.onClick.Subscribe(&manager, [&manager] { manager.OnLevelStart(); });
  next.onClick.Subscribe(&manager, [&manager] { manager.OnNextLevel(); });
  manager.startBtn = &start;
  manager.nextLevelBtn = &next;
}

}  // namespace

void BuildRunnerDemo(engine::Scene& s) {
  engine::Runtime& runtime = s.runtime();
  kit::ApplyLook(s, kLook);
  kit::AddSun(s, {50.0f, -35.0f, 0.0f}, {1.0f, 0.96f, 0.9f, 1}, 1.1f);
  Visual(s, "Grass", engine::MakePlane(400, 1200), Lit({0.3f, 0.45f, 0.25f, 1}, "Grass"), {0, -6, 500});

  // The batch lasts until the function returns, so the world, runner, camera, manager and UI are
  // all created inside it, and the manager's materials and UI pointers are set before it ends.
  engine::Scene::CreationBatch batch(s);
  SceneObject& world = s.CreateObject(game::GameRunnerManager::kWorldName);
  world.AddComponent<game::JSONLevelLoader>().config = LevelConfig(runtime);
  BuildRunner(s);
  BuildCamera(s);
  SceneObject& flow = s.CreateObject("GameRunnerManager");
  auto& manager = flow.AddComponent<game::GameRunnerManager>();
  manager.buildingMatTheme1 = Lit({0.62f, 0.6f, 0.58f, 1}, "BuildingTheme1", 0.2f);
  manager.buildingMatTheme2 = Lit({0.78f, 0.45f, 0.3f, 1}, "BuildingTheme2", 0.2f);
  BuildUi(s, manager);
}

}  // namespace content
