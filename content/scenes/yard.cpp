/*
 * Builds a fenced concrete yard with a row of loose cones, a moving lift and a set of parked
 * vehicles. The static ground comes first, then the vehicles in order of dependence: the trailer
 * is placed from the tow car's connector, and the play objects and the walker need to know whether
 * that car was made. Dimensions come from YardLayout, so the parts that have to line up share the
 * same constants.
 */
#include "content/scenes/yard.h"

#include <string>

#include "content/player/walker.h"
#include "content/scenes/scene_kit.h"
#include "content/scenes/scenes.h"
#include "content/vehicles/trailer_template.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/move_rb.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::GroundType;
using L = YardLayout;

constexpr kit::Surface kSurfaces[] = {
    {GroundType::Asphalt, "Concrete", 1.0f, 0.015f},
    {GroundType::Ground, "Grass", 0.7f, 0.06f},
};
constexpr const char* kTowCar = "Pickup";
constexpr const char* kBike = "Motorbike";

void BuildCones(engine::Scene& s) {
  auto cone = engine::MakeCylinder(0.25f, 0.05f, 0.7f, 12);
  auto orange = kit::Lit({0.95f, 0.45f, 0.08f, 1}, "Cone");
  for (int i = 0; i < L::kCones; ++i) {
    // Six cones from z = -20 at 24 m apart stand at -20, 4, 28, 52, 76 and 100, short of the north
    // edge at 130.
    const float z = L::kConeFirstZ + L::kConeSpacing * static_cast<float>(i);
    // Half the 0.7 m height is 0.35, so a centre at 0.37 leaves the collider 2 cm above the slab
    // and the body does not start out overlapping it.
    SceneObject& c = kit::Visual(s, "Cone", cone, orange, {0, 0.37f, z});
    c.AddComponent<engine::BoxCollider>().size = {0.5f, 0.7f, 0.5f};
    c.AddComponent<engine::RigidBody>().mass = 4.0f;
  }
}

// A kinematic deck that rises from the yard to the loading deck and comes back down, between two
// walls so a car on it cannot drive off the sides.
void BuildLift(engine::Scene& s, const kit::MaterialPtr& concrete) {
  auto steel = kit::Lit({0.35f, 0.38f, 0.42f, 1}, "LiftDeck", 0.3f, 0.5f);
  // The deck reaches 4 m north of its centre and the loading deck 6 m south of its own, so the 10
  // m between the centres makes their edges meet at z = 44. Changing either depth means changing
  // that offset.
  const Vector3 deckSize{6.0f, 0.3f, 8.0f};
  SceneObject& deck = kit::Visual(s, "Lift", engine::MakeBox(deckSize), steel, {L::kLiftX, -0.15f, L::kLiftZ});
  deck.AddComponent<engine::BoxCollider>().size = deckSize;
  auto& body = deck.AddComponent<engine::RigidBody>();
  // A kinematic body ignores gravity and contact forces, so a car's weight cannot press the deck
  // down.
  body.isKinematic = true;
  auto& move = deck.AddComponent<game::MoveRB>();
  // Half the 0.3 m thickness is taken off at both ends, so the top face is level with the yard at
  // 0 and with the loading deck at 2.5. At 0.6 m/s one way takes about 4.2 s.
  move.StartPosition = {L::kLiftX, -0.15f, L::kLiftZ};
  move.EndPosition = {L::kLiftX, L::kLiftRise - 0.15f, L::kLiftZ};
  move.Speed = L::kLiftSpeed;
  move.UseRBMovePosition = true;
  // The loading deck north of the lift, at the top of its travel.
  kit::Slab(s, "LoadingDeck", {L::kLiftX, 0, L::kLiftZ + 10.0f}, {8.0f, L::kLiftRise, 12.0f}, L::kLiftRise,
            GroundType::Asphalt, concrete);
  for (int side : {-1, 1}) {
    // The extra 0.3 is half a barrier's thickness, which puts the inner faces right at the deck's
    // edges, x = 29 and 35. The walls rise 1 m above the raised deck.
    const float x = L::kLiftX + static_cast<float>(side) * (deckSize.x * 0.5f + 0.3f);
    kit::Barrier(s, {x, 0, L::kLiftZ - deckSize.z * 0.5f}, {x, 0, L::kLiftZ + deckSize.z * 0.5f}, concrete,
                 L::kLiftRise + 1.0f);
  }
}

}  // namespace

void BuildYard(engine::Scene& s) {
  kit::ApplyLook(s, {{0.3f, 0.5f, 0.82f, 1},
                     {0.8f, 0.85f, 0.9f, 1},
                     {0.4f, 0.42f, 0.4f, 1},
                     {0.56f, 0.62f, 0.76f, 1},
                     {0.5f, 0.52f, 0.5f, 1},
                     {0.3f, 0.3f, 0.26f, 1},
                     0.002f});
  kit::AddGroundDetection(s, GroundType::Asphalt, kSurfaces);
  kit::AddSun(s, {50.0f, -40.0f, 0.0f}, {1.0f, 0.97f, 0.9f, 1}, 1.1f);

  auto concrete = kit::Lit({0.62f, 0.61f, 0.58f, 1}, "Concrete", 0.15f);
  const float width = L::kHalfWidth * 2.0f, length = L::kNorth - L::kSouth;
  kit::Slab(s, "Yard", {0, 0, (L::kNorth + L::kSouth) * 0.5f}, {width, 1.0f, length}, 0.0f, GroundType::Asphalt,
            concrete);
  // The fence is set in by 1 m, so its 0.6 m thick walls stand wholly on the slab.
  const float e = L::kHalfWidth - 1.0f;
  kit::Fence(s, {-e, 0, L::kSouth + 1}, {e, 0, L::kNorth - 1}, kit::Lit({0.7f, 0.69f, 0.66f, 1}, "Barrier"));
  BuildCones(s);
  BuildLift(s, concrete);

  engine::Runtime& runtime = s.runtime();
  const Vector3 start{0, 0, L::kStartZ};
  // Stays null when the Pickup is missing or cannot be made; the trailer and the walker are then
  // left out, and AddPlay sets no player car.
  game::CarController* car = nullptr;
  if (runtime.templates().Has(kTowCar)) {
    SceneObject* made = s.Instantiate(runtime.templates().Get(kTowCar), start, Quaternion::Identity());
    car = made ? made->GetComponent<game::CarController>() : nullptr;
  } else {
    engine::Log::Error("yard: no {0} car to tow with", kTowCar);
  }
  if (car && runtime.templates().Has(kFlatbedTemplate)) {
    // Parked in line behind the car, the coupling kHitchGap behind the tow ball.
    const float towBallZ = car->TrailerConnectorPosition ? car->TrailerConnectorPosition->position().z : L::kStartZ;
    // Solves for the trailer's origin: its coupling sits kFlatbedHitchZ from there and has to end
    // up 0.3 m behind the tow ball.
    s.Instantiate(runtime.templates().Get(kFlatbedTemplate), {0, 0, towBallZ - L::kHitchGap - kFlatbedHitchZ},
                  Quaternion::Identity());
  }
  // A motorbike stands on the Pickup's right, for a ride round the cones instead.
  if (runtime.templates().Has(kBike))
    s.Instantiate(runtime.templates().Get(kBike), start + Vector3(L::kBikeOffset, 0, 0), Quaternion::Identity());
  const engine::Bounds area =
      engine::Bounds::FromMinMax({-L::kHalfWidth, -1, L::kSouth}, {L::kHalfWidth, 30, L::kNorth});
  kit::AddPlay(s, start, Quaternion::Identity(), car, {&area, 1});
  // The player starts on foot by the Pickup's driver's door, looking at it: F gets in.
  if (car) AddWalker(s, start + Vector3(-L::kWalkerOffset, 0, 0.5f), Quaternion::AngleAxis(90.0f, Vector3::Up()));
}

}  // namespace content
