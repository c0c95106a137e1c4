#pragma once
// A car's tuning file (content/cars/<name>.json): body, engine, gearbox, steering and assists, one
// block per wheel and how the car takes damage. The engine, gearbox and steering blocks are the
// game's own records (EngineConfig, GearboxConfig, SteerConfig) with their field names.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/curve.h"
#include "engine/core/vector3.h"
#include "engine/physics/wheel_friction_curve.h"
#include "game/vehicle/engine_config.h"
#include "game/vehicle/gearbox_config.h"
#include "game/vehicle/steer_config.h"

namespace engine {
class JsonArchive;
}

namespace game {

struct WheelTuning {
  std::string Name;          // unique within the car ("FL", "FR", ...)
  engine::Vector3 Position;  // wheel centre at rest relative to the car's ground point (m); y = Radius on flat ground
  float Radius = 0.32f;      // m
  float Width = 0.22f;       // visible tyre width (m)
  float Mass = 18.0f;        // kg
  float SuspensionDistance = 0.2f;  // m of travel
  float Spring = 35000.0f;          // N/m
  float Damper = 3500.0f;           // N s/m
  float TargetPosition = 0.3f;      // 0..1 of the travel where the spring is relaxed
  engine::WheelFrictionCurve ForwardFriction = engine::WheelFrictionCurve::Forward();
  engine::WheelFrictionCurve SidewaysFriction = engine::WheelFrictionCurve::Sideways();
  float SteerPercent = 0.0f;             // share of the car's steer angle
  bool Drive = false;                    // takes engine torque
  float MaxBrakeTorque = 2000.0f;        // N m at full pedal
  bool HandBrake = false;                // the handbrake acts on it
  float AntiRollBar = 0.0f;              // see Wheel::AntiRollBar
  std::string AntiRollPartner;           // Name of the other wheel of the axle; empty: none
  float MaxSuspensionWheelAngle = 0.0f;  // visible camber change over the travel (deg)
  float ForceAppPointDistance = 0.1f;    // tyre forces act this far above the contact point (m): less body roll
};

struct BodyTuning {
  float Length = 4.0f;         // m
  float Width = 1.75f;         // m
  float Height = 0.62f;        // lower body, m
  float Clearance = 0.22f;     // ground to the body's underside at rest (m)
  float CabinLength = 2.1f;    // m
  float CabinHeight = 0.52f;   // m
  float CabinOffset = -0.15f;  // cabin centre along z from the body centre (m)
  float CornerRadius = 0.18f;  // rounding of the body shell (m)
  int DoorsPerSide = 1;        // 1 (coupé) or 2 (front and rear doors)
  engine::Color Color{0.85f, 0.15f, 0.1f, 1};
};

// One kind of detachable panel (all doors, the hood, ...).
struct PanelTuning {
  float LooseForce = 15.0f;    // damage the panel takes before it hangs loose (0: loose from the start, < 0: never)
  float BreakForce = 8000.0f;  // N on the hinge that tears the loose panel off
  float Mass = 10.0f;          // kg, taken off the car body while the panel is loose
};

// Health of the parts that break rather than come off, in damage points.
struct PartHealthTuning {
  float Windshield = 10.0f;
  float RearWindow = 8.0f;
  float SideWindow = 6.0f;
  float Lamp = 3.5f;      // every lamp
  float Trim = 8.0f;      // mirrors, number plates, exhaust tip
  float Engine = 100.0f;  // the engine part: it smokes below three quarters, heavily below a quarter
};

// The car's "Damage" block: the damage controller's settings and its panels, panes and lamps.
struct DamageTuning {
  float DamageFactor = 1.0f;             // overall strength of impacts
  float MaxCollisionMagnitude = 50.0f;   // m/s; harder impacts count as this
  float MaxDeformRadiusInMaxMag = 3.0f;  // m: dent radius at MaxCollisionMagnitude
  float DeformMultiplier = 0.3f;         // how far the body gives
  // Falloff over (distance / dent radius)^2, eased from 1 at the contact to 0 at the radius.
  engine::Curve DamageDistanceCurve = engine::Curve::EaseInOut(0.0f, 1.0f, 1.0f, 0.0f);
  float SmoothRestoreSpeed = 2.0f;  // animated restore progress per second
  // A 50 km/h side hit wears a door by some 40..80, a 30 km/h one by about 20. A loose door, squeezed
  // against what hit it, sees up to some 15 kN on its hinge; the next hard hit far more.
  PanelTuning Door{30.0f, 18000.0f, 20.0f};
  PanelTuning Hood{15.0f, 7000.0f, 12.0f};
  PanelTuning BootLid{15.0f, 7000.0f, 10.0f};
  PanelTuning Bumper{15.0f, 8000.0f, 6.0f};
  PartHealthTuning Health;
};

// The car's "Sound" block: which engine voice it gets.
struct SoundTuning {
  int Cylinders = 4;  // 2, 4 or 6: the engine layers, starter and stop of that engine
};

struct CarTuning {
  std::string Name;                           // template name ("Hatch")
  std::string DisplayName;                    // shown to the player
  float Mass = 1200.0f;                       // kg
  engine::Vector3 CenterOfMass{0, 0.45f, 0};  // relative to the ground point (m)
  float AeroDrag = 0.35f;                     // air drag: force = this x speed² (N s²/m²)
  float AngularDrag = 0.05f;                  // 1/s
  BodyTuning Body;
  EngineConfig Engine;
  GearboxConfig Gearbox;
  SteerConfig Steer;
  std::vector<WheelTuning> Wheels;
  DamageTuning Damage;
  SoundTuning Sound;

  // Static load on the wheel (N): the weight split between the front-most and rear-most axle by
  // the centre of mass, shared equally by the wheels of an axle.
  float WheelLoad(const WheelTuning& wheel) const;
  // Spring compression at rest under that load (m); the mount sits this much below full travel.
  float RestCompression(const WheelTuning& wheel) const;
  // Height of the suspension mount above the wheel centre at rest (m).
  float MountAboveCentre(const WheelTuning& wheel) const { return wheel.SuspensionDistance - RestCompression(wheel); }
};

// The fields of a tuning file, for records that build on it (a two-wheeler's).
void Describe(engine::JsonArchive& a, CarTuning& c);
// The first thing that keeps the tuning from making a drivable vehicle on at least `minWheels`
// wheels (a car needs 3), or empty.
std::string VehicleTuningProblem(const CarTuning& tuning, size_t minWheels);

// Reads and checks a tuning file. A malformed file or one that cannot make a car logs one error
// naming the file and the field, and gives nullopt. A broken "Damage" block only costs the car its
// own damage settings: one error, and the defaults above.
std::optional<CarTuning> ParseCarTuning(std::string_view text, std::string_view source);
std::optional<CarTuning> LoadCarTuning(const std::filesystem::path& file);

}  // namespace game
