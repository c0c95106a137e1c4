/*
 * Turns the JSON text of a car's tuning file into a checked CarTuning, or refuses it with a logged
 * reason. The Describe overloads name each type's fields for an archive that may be reading or
 * writing, and nested types are reached through Field. A field that fails there falls back to its
 * default, while VehicleTuningProblem looks at the finished result for faults that refuse the
 * whole car, and DamageProblem for faults that cost only the damage block. LoadCarTuning fetches
 * the text and ParseCarTuning runs these stages in order.
 */
#include "game/vehicle/car_tuning.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/json/json_archive.h"
#include "engine/json/json_record.h"
#include "game/vehicle/curve_keys.h"

namespace game {
namespace {

// Bounds past which a number is a typo or an attack, not a tuning: each keeps the car on the ground
// and the physics step stable (a 1e7 N/m spring on a 300 kg corner rings faster than a 50 Hz step).
constexpr engine::JsonRange kPlacement{-50, 50};  // m from the car's ground point
constexpr engine::JsonRange kUnit{0, 1};

// The part of a friction curve that a file holds; stiffness is absent because DescribeFriction
// sets it.
struct FrictionRecord {
  float extremumSlip = 0, extremumValue = 0, asymptoteSlip = 0, asymptoteValue = 0;
};

// These ranges bound each number alone; whether the four make a curve together is left to IsValid
// in VehicleTuningProblem.
void Describe(engine::JsonArchive& a, FrictionRecord& f) {
  a.Field("extremumSlip", f.extremumSlip, {0, 100});
  a.Field("extremumValue", f.extremumValue, {0, 10});
  a.Field("asymptoteSlip", f.asymptoteSlip, {0, 100});
  a.Field("asymptoteValue", f.asymptoteValue, {0, 10});
}

// Engine value types go through plain arrays. A bad element costs the whole value, not one axis.
template <typename V, size_t N>
void DescribeNumbers(engine::JsonArchive& a, std::string_view key, V& value, const float (&now)[N],
                     engine::JsonRange range, const char* shape, void (*set)(V&, const std::vector<float>&)) {
  // The present numbers seed the array, so writing puts them out, and reading a file without this
  // key ends with the same numbers.
  std::vector<float> numbers(std::begin(now), std::end(now));
  // A grown issue count is how a refused element shows after Field; without this test a partly
  // read array could be set as the value.
  const size_t issuesBefore = a.IsReading() ? a.issues().size() : 0;
  a.Field(key, numbers, range);
  if (!a.IsReading() || a.issues().size() != issuesBefore) return;
  // Two numbers for a position, for example, add an issue and leave the old value in place.
  if (numbers.size() == N)
    set(value, numbers);
  else
    a.AddIssue(key, engine::Format("should be {0}", shape));
}

// The unary plus turns the lambda into a plain function pointer; V could not be deduced from the
// lambda itself.
void DescribeVector(engine::JsonArchive& a, std::string_view key, engine::Vector3& v, engine::JsonRange range) {
  const float now[] = {v.x, v.y, v.z};
  DescribeNumbers(
      a, key, v, now, range, "three numbers [x, y, z]", +[](engine::Vector3& out, const std::vector<float>& n) {
        // Indexing needs no test here, since DescribeNumbers calls this only with exactly three
        // numbers.
        out = {n[0], n[1], n[2]};
      });
}

void DescribeColor(engine::JsonArchive& a, std::string_view key, engine::Color& c) {
  const float now[] = {c.r, c.g, c.b};
  DescribeNumbers(
      a, key, c, now, kUnit, "three numbers [r, g, b] in 0..1", +[](engine::Color& out, const std::vector<float>& n) {
        // The file holds no alpha, so a colour that is read comes out opaque.
        out = {n[0], n[1], n[2], 1.0f};
      });
}

// The record starts from the curve's present values, so a number left out of the file keeps its
// default. When writing, the copy back changes nothing but stiffness.
void DescribeFriction(engine::JsonArchive& a, std::string_view key, engine::WheelFrictionCurve& c) {
  FrictionRecord f{c.extremumSlip, c.extremumValue, c.asymptoteSlip, c.asymptoteValue};
  a.Field(key, f);
  c.extremumSlip = f.extremumSlip;
  c.extremumValue = f.extremumValue;
  c.asymptoteSlip = f.asymptoteSlip;
  c.asymptoteValue = f.asymptoteValue;
  c.stiffness = 1.0f;  // the surface sets it every step
}

// NaN and infinity fail, as do 0 and anything below.
bool Positive(float v) {
  return std::isfinite(v) && v > 0.0f;
}

// Open at the bottom and closed at the top: for the limits 0 and 5, the value 0 fails and 5
// passes. NaN and infinity fail.
bool Within(float v, float lo, float hi) {
  return std::isfinite(v) && v > lo && v <= hi;
}

// Gears a gearbox may have; more is a broken file, not a car.
constexpr size_t kMaxGears = 20;
constexpr float kMaxGearRatio = 50.0f;
// A torque curve scales MaxMotorTorque: well past 1 is a typo that flings the car.
constexpr float kMaxTorqueFactor = 10.0f;

}  // namespace

// There are no ranges here: DamageProblem wants breakForce and mass above 0, but asks of
// looseForce only that it is finite, so 0 or a negative value passes.
void Describe(engine::JsonArchive& a, PanelTuning& p) {
  a.Field("looseForce", p.LooseForce);
  a.Field("breakForce", p.BreakForce);
  a.Field("mass", p.Mass);
}

void Describe(engine::JsonArchive& a, PartHealthTuning& h) {
  a.Field("windshield", h.Windshield);
  a.Field("rearWindow", h.RearWindow);
  a.Field("sideWindow", h.SideWindow);
  a.Field("lamp", h.Lamp);
  a.Field("trim", h.Trim);
  a.Field("engine", h.Engine);
}

// The plain numbers carry no range, so a bad one passes the reading stage and is caught by
// DamageProblem, at the cost of the whole block instead of one field.
void Describe(engine::JsonArchive& a, DamageTuning& d) {
  a.Field("damageFactor", d.DamageFactor);
  a.Field("maxCollisionMagnitude", d.MaxCollisionMagnitude);
  a.Field("maxDeformRadiusInMaxMag", d.MaxDeformRadiusInMaxMag);
  a.Field("deformMultiplier", d.DeformMultiplier);
  DescribeCurve(a, "damageDistanceCurve", d.DamageDistanceCurve);
  a.Field("smoothRestoreSpeed", d.SmoothRestoreSpeed);
  a.Field("door", d.Door);
  a.Field("hood", d.Hood);
  a.Field("bootLid", d.BootLid);
  a.Field("bumper", d.Bumper);
  a.Field("health", d.Health);
}

namespace {

// The first thing wrong with a damage block, or empty.
std::string DamageProblem(const DamageTuning& d) {
  // Pairs a value with its path in the file, so that one loop can test many fields and still name
  // the one at fault.
  struct Named {
    const char* key;
    float value;
  };
  const Named positive[] = {{"damageFactor", d.DamageFactor},
                            {"maxCollisionMagnitude", d.MaxCollisionMagnitude},
                            {"maxDeformRadiusInMaxMag", d.MaxDeformRadiusInMaxMag},
                            {"smoothRestoreSpeed", d.SmoothRestoreSpeed},
                            {"door.breakForce", d.Door.BreakForce},
                            {"door.mass", d.Door.Mass},
                            {"hood.breakForce", d.Hood.BreakForce},
                            {"hood.mass", d.Hood.Mass},
                            {"bootLid.breakForce", d.BootLid.BreakForce},
                            {"bootLid.mass", d.BootLid.Mass},
                            {"bumper.breakForce", d.Bumper.BreakForce},
                            {"bumper.mass", d.Bumper.Mass},
                            {"health.windshield", d.Health.Windshield},
                            {"health.rearWindow", d.Health.RearWindow},
                            {"health.sideWindow", d.Health.SideWindow},
                            {"health.lamp", d.Health.Lamp},
                            {"health.trim", d.Health.Trim},
                            {"health.engine", d.Health.Engine}};
  for (const Named& n : positive)
    if (!Positive(n.value)) return engine::Format("'damage.{0}' = {1} must be above 0", n.key, n.value);
  const Named finite[] = {{"deformMultiplier", d.DeformMultiplier},
                          {"door.looseForce", d.Door.LooseForce},
                          {"hood.looseForce", d.Hood.LooseForce},
                          {"bootLid.looseForce", d.BootLid.LooseForce},
                          {"bumper.looseForce", d.Bumper.LooseForce}};
  for (const Named& n : finite)
    if (!std::isfinite(n.value)) return engine::Format("'damage.{0}' must be a number", n.key);
  // NaN compares false here and would pass; the loop above has already refused it.
  if (d.DeformMultiplier < 0.0f)
    return engine::Format("'damage.deformMultiplier' = {0} is below 0", d.DeformMultiplier);
  const engine::Curve& c = d.DamageDistanceCurve;
  // This comes before the Evaluate call below, so an empty curve is reported as such and not by
  // whatever value it would yield.
  if (c.length() == 0) return "'damage.damageDistanceCurve' has no keys";
  for (const engine::Keyframe& k : c.keys())
    if (!std::isfinite(k.value) || k.value < 0.0f)
      return engine::Format("'damage.damageDistanceCurve' has the value {0} at {1}; falloffs are 0 or more", k.value,
                            k.time);
  // Keys of 0 or more can still give 0 at distance 0, as a curve rising from 0 at 0 to 1 at 1
  // does.
  if (!(c.Evaluate(0.0f) > 0.0f)) return "'damage.damageDistanceCurve' is 0 at the contact: nothing would dent";
  return {};
}

}  // namespace

// Returns the first problem as text for the log, or an empty string. The order of the checks
// matters: the wheel count and each wheel's spring are tested before RestCompression, which
// divides by the spring. The caller sets the least number of wheels.
std::string VehicleTuningProblem(const CarTuning& c, size_t minWheels) {
  if (c.Name.empty()) return "'name' is missing";
  if (!Within(c.Mass, 0.0f, 1e5f)) return engine::Format("'mass' = {0} must be above 0 kg and at most 100 t", c.Mass);
  const std::vector<float>& gears = c.Gearbox.GearsRatio;
  if (gears.empty()) return "'gearbox.gearsRatio' is empty";
  if (gears.size() > kMaxGears)
    return engine::Format("'gearbox.gearsRatio' has {0} gears; at most {1}", gears.size(), kMaxGears);
  for (size_t i = 0; i < gears.size(); ++i)
    if (!Within(gears[i], 0.0f, kMaxGearRatio))
      return engine::Format("'gearbox.gearsRatio[{0}]' = {1} must be above 0 and at most {2}", i, gears[i],
                            kMaxGearRatio);
  if (!Within(c.Gearbox.MainRatio, 0.0f, kMaxGearRatio))
    return engine::Format("'gearbox.mainRatio' = {0} must be above 0 and at most {1}", c.Gearbox.MainRatio,
                          kMaxGearRatio);
  const engine::Curve& torque = c.Engine.MotorTorqueFromRpmCurve;
  if (torque.length() == 0) return "'engine.motorTorqueFromRpmCurve' has no keys";
  for (const engine::Keyframe& k : torque.keys())
    if (!(std::isfinite(k.time) && std::isfinite(k.value) && k.value >= 0.0f && k.value <= kMaxTorqueFactor))
      return engine::Format("'engine.motorTorqueFromRpmCurve' has the value {0} at {1}; torque factors are 0..{2}",
                            k.value, k.time, kMaxTorqueFactor);
  // This field has no range in Describe, so a wrong count refuses the car here and does not fall
  // back to the default.
  if (c.Body.DoorsPerSide < 1 || c.Body.DoorsPerSide > 2)
    return engine::Format("'body.doorsPerSide' = {0} must be 1 or 2", c.Body.DoorsPerSide);
  if (c.Wheels.size() < minWheels)
    return engine::Format("'wheels' has {0} wheels; it needs at least {1}", c.Wheels.size(), minWheels);
  if (c.Wheels.size() > 16) return engine::Format("'wheels' has {0} wheels; at most 16", c.Wheels.size());
  // Filled by the first loop to find duplicates, then used by the second to look up anti-roll
  // partners.
  std::set<std::string> names;
  bool anyDrive = false;
  for (size_t i = 0; i < c.Wheels.size(); ++i) {
    const WheelTuning& w = c.Wheels[i];
    // The opening quote is set here and each message closes it after the field, which gives
    // 'wheels[2].radius' for the third wheel.
    const std::string at = engine::Format("'wheels[{0}]", i);
    if (w.Name.empty()) return at + ".name' is missing";
    // A partner is given by name, so two wheels with the same name would make that reference
    // ambiguous.
    if (!names.insert(w.Name).second) return engine::Format("{0}.name' = {1} is used twice", at, w.Name);
    if (!Within(w.Radius, 0.0f, 5.0f))
      return engine::Format("{0}.radius' = {1} must be above 0 and at most 5 m", at, w.Radius);
    if (!Within(w.Mass, 0.0f, 1000.0f))
      return engine::Format("{0}.mass' = {1} must be above 0 and at most 1000 kg", at, w.Mass);
    if (!Within(w.SuspensionDistance, 0.0f, 5.0f))
      return engine::Format("{0}.suspensionDistance' = {1} must be above 0 and at most 5 m", at, w.SuspensionDistance);
    if (!Within(w.Spring, 0.0f, 1e6f))
      return engine::Format("{0}.spring' = {1} must be above 0 and at most 1e6 N/m", at, w.Spring);
    if (!w.ForwardFriction.IsValid()) return at + ".forwardFriction' is not a valid friction curve";
    if (!w.SidewaysFriction.IsValid()) return at + ".sidewaysFriction' is not a valid friction curve";
    // This relies on the spring having passed its test above, since a spring of 0 would mean a
    // division by zero. Equality is refused too, as it leaves no travel at rest.
    if (c.RestCompression(w) >= w.SuspensionDistance)
      return engine::Format("{0}' bottoms out at rest: the spring is too soft for {1} kg", at, c.Mass);
    anyDrive = anyDrive || w.Drive;
  }
  // A separate loop, because a wheel may name a partner that comes later in the list.
  for (size_t i = 0; i < c.Wheels.size(); ++i) {
    const std::string& partner = c.Wheels[i].AntiRollPartner;
    if (!partner.empty() && (!names.count(partner) || partner == c.Wheels[i].Name))
      return engine::Format("'wheels[{0}].antiRollPartner' = {1} names no other wheel", i, partner);
  }
  if (!anyDrive) return "no wheel has 'drive': true";
  return {};
}

// Radius, mass, suspensionDistance and spring carry no range because VehicleTuningProblem refuses
// the car over them. The fields with a range cost only themselves when they fall outside it.
void Describe(engine::JsonArchive& a, WheelTuning& w) {
  a.Field("name", w.Name);
  DescribeVector(a, "position", w.Position, kPlacement);
  a.Field("radius", w.Radius);
  a.Field("width", w.Width, {0.01, 5});
  a.Field("mass", w.Mass);
  a.Field("suspensionDistance", w.SuspensionDistance);
  a.Field("spring", w.Spring);
  a.Field("damper", w.Damper, {0, 1e5});
  a.Field("targetPosition", w.TargetPosition, kUnit);
  DescribeFriction(a, "forwardFriction", w.ForwardFriction);
  DescribeFriction(a, "sidewaysFriction", w.SidewaysFriction);
  a.Field("steerPercent", w.SteerPercent, {-1, 1});
  a.Field("drive", w.Drive);
  a.Field("maxBrakeTorque", w.MaxBrakeTorque, {0, 1e6});
  a.Field("handBrake", w.HandBrake);
  a.Field("antiRollBar", w.AntiRollBar, {0, 100});
  a.Field("antiRollPartner", w.AntiRollPartner);
  a.Field("maxSuspensionWheelAngle", w.MaxSuspensionWheelAngle, {-45, 45});
  a.Field("forceAppPointDistance", w.ForceAppPointDistance, {0, 2});
}

void Describe(engine::JsonArchive& a, BodyTuning& b) {
  a.Field("length", b.Length, {0.5, 30});
  a.Field("width", b.Width, {0.3, 10});
  a.Field("height", b.Height, {0.1, 10});
  a.Field("clearance", b.Clearance, {0, 5});
  a.Field("cabinLength", b.CabinLength, {0, 30});
  a.Field("cabinHeight", b.CabinHeight, {0, 10});
  a.Field("cabinOffset", b.CabinOffset, {-15, 15});
  a.Field("cornerRadius", b.CornerRadius, {0, 5});
  a.Field("doorsPerSide", b.DoorsPerSide);
  DescribeColor(a, "color", b.Color);
}

void Describe(engine::JsonArchive& a, SoundTuning& t) {
  a.Field("cylinders", t.Cylinders, {2, 6});
}

void Describe(engine::JsonArchive& a, CarTuning& c) {
  a.Field("name", c.Name);
  a.Field("displayName", c.DisplayName);
  a.Field("mass", c.Mass);
  DescribeVector(a, "centerOfMass", c.CenterOfMass, kPlacement);
  a.Field("aeroDrag", c.AeroDrag, {0, 100});
  a.Field("angularDrag", c.AngularDrag, {0, 100});
  a.Field("body", c.Body);
  a.Field("engine", c.Engine);
  a.Field("gearbox", c.Gearbox);
  a.Field("steer", c.Steer);
  a.Field("wheels", c.Wheels);
  a.Field("damage", c.Damage);
  a.Field("sound", c.Sound);
}

// Static load on one wheel in newtons. The centre of mass shares the weight between a front and a
// rear group by its distance from them, and each group splits its share evenly. With axles at z
// 1.5 and -1.5 and the centre at 0.3, the front share is 1.8 / 3 = 0.6: a 1000 kg car weighs 9810
// N, so each of two front wheels carries 2943 N and each of two rear wheels 1962 N.
float CarTuning::WheelLoad(const WheelTuning& wheel) const {
  const float weight = Mass * 9.81f;
  if (Wheels.empty()) return weight;
  float front = Wheels[0].Position.z, rear = front;
  for (const WheelTuning& w : Wheels) {
    front = std::max(front, w.Position.z);
    rear = std::min(rear, w.Position.z);
  }
  // With less than 0.1 m between the foremost and rearmost wheels, the division by that distance
  // would be by zero or close to it, so the weight is spread evenly.
  if (front - rear < 0.1f) return weight / static_cast<float>(Wheels.size());
  // The groups part at the midpoint, and a wheel exactly on it counts as rear.
  const bool isFront = wheel.Position.z > (front + rear) * 0.5f;
  // A centre of mass beyond an axle is clamped, so the other group gets a load of 0 and not a
  // negative one.
  const float frontShare = std::clamp((CenterOfMass.z - rear) / (front - rear), 0.0f, 1.0f);
  int onAxle = 0;
  // The foremost wheel lies above the midpoint and the rearmost below it, so both groups hold a
  // wheel and onAxle is at least 1.
  for (const WheelTuning& w : Wheels) onAxle += (w.Position.z > (front + rear) * 0.5f) == isFront ? 1 : 0;
  return weight * (isFront ? frontShare : 1.0f - frontShare) / static_cast<float>(onAxle);
}

// Adds the target share of the travel to the sag under load. For 2943 N on a 30000 N/m spring with
// target 0.5 and 0.2 m of travel, that is 0.1 + 0.0981 = 0.1981 m, which just passes the check for
// bottoming out; a 20000 N/m spring gives about 0.247 m and fails.
float CarTuning::RestCompression(const WheelTuning& wheel) const {
  return wheel.TargetPosition * wheel.SuspensionDistance + WheelLoad(wheel) / wheel.Spring;
}

// Failures come in three grades: unreadable JSON or an unusable car gives nullopt and one error, a
// bad single field gives a warning, and a bad damage block is swapped for the defaults.
std::optional<CarTuning> ParseCarTuning(std::string_view text, std::string_view source) {
  engine::JsonRead<CarTuning> read = engine::ReadJson<CarTuning>(text);
  if (!read.value) {
    engine::Log::Error("car tuning {0}: {1}; the car is not registered", source, read.error);
    return std::nullopt;
  }
  // A misspelt or mistyped field costs only itself: the car drives on that field's default.
  for (const engine::JsonIssue& issue : read.issues)
    engine::Log::Warning("car tuning {0}: {1}; the default is kept", source, issue.Text());
  CarTuning& tuning = *read.value;
  // The check runs on the values as merged with the defaults, so a field that was left out is
  // judged by its default. A car needs at least three wheels.
  if (const std::string problem = VehicleTuningProblem(tuning, 3); !problem.empty()) {
    engine::Log::Error("car tuning {0}: {1}; the car is not registered", source, problem);
    return std::nullopt;
  }
  // Name is known to be filled at this point, because an empty one was refused above.
  if (tuning.DisplayName.empty()) tuning.DisplayName = tuning.Name;
  if (const std::string problem = DamageProblem(tuning.Damage); !problem.empty()) {
    engine::Log::Error("car tuning {0}: {1}; the car takes damage with the default settings", source, problem);
    // The whole block is reset, so its valid values are given up together with the bad one.
    tuning.Damage = DamageTuning{};
  }
  // tuning refers into read.value, so the display name and the damage reset above are part of what
  // is returned.
  return std::move(read.value);
}

// The path also serves as the source named in the messages. ParseCarTuning gets a view into the
// local text, which stays alive until that call returns.
std::optional<CarTuning> LoadCarTuning(const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = engine::ReadTextFile(file, why);
  if (!text) {
    engine::Log::Error("car tuning {0}: cannot be read ({1}); the car is not registered", file.string(), why);
    return std::nullopt;
  }
  return ParseCarTuning(*text, file.string());
}

}  // namespace game
