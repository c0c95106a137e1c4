/*
 * Reads a car's JSON text into a CarTuning and turns away cars that could not work. The Describe
 * overloads name the fields of each record for the archive, which uses the same list for reading
 * and writing. LoadCarTuning fetches the text and ParseCarTuning parses and checks it, stopping at
 * the first problem. The damage block is read from the same text in a second pass by ParseDamage,
 * so a mistake there costs only the damage settings, while a mistake elsewhere costs the car.
 * CarTuning's load helpers serve the check that the suspension holds the car up.
 */
#include "content/vehicles/car_tuning.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/json/json_archive.h"
#include "engine/json/json_record.h"
#include "game/vehicle/curve_keys.h"

namespace content {
namespace {

// The friction numbers a file may set. Stiffness is not among them, since DescribeFriction resets
// it.
struct FrictionRecord {
  float extremumSlip = 0, extremumValue = 0, asymptoteSlip = 0, asymptoteValue = 0;
};

void Describe(engine::JsonArchive& a, FrictionRecord& f) {
  a.Field("ExtremumSlip", f.extremumSlip);
  a.Field("ExtremumValue", f.extremumValue);
  a.Field("AsymptoteSlip", f.asymptoteSlip);
  a.Field("AsymptoteValue", f.asymptoteValue);
}

// Engine value types go through plain records: arrays for vectors and colours.
void DescribeVector(engine::JsonArchive& a, std::string_view key, engine::Vector3& v) {
  // The list starts with the current value, which is what gets written. On reading, a list of any
  // other length leaves v as it was and logs a warning; under ParseCarTuning that warning rejects
  // the car, so [0, 0.5] is an error there and not a partial vector.
  std::vector<float> xyz = {v.x, v.y, v.z};
  a.Field(key, xyz);
  if (a.IsReading()) {
    if (xyz.size() == 3)
      v = {xyz[0], xyz[1], xyz[2]};
    else
      engine::Log::Warning("'{0}' should be three numbers [x, y, z]", key);
  }
}

void DescribeColor(engine::JsonArchive& a, std::string_view key, engine::Color& c) {
  // Alpha is not part of the file: reading always gives an opaque colour.
  std::vector<float> rgb = {c.r, c.g, c.b};
  a.Field(key, rgb);
  if (a.IsReading()) {
    if (rgb.size() == 3)
      c = {rgb[0], rgb[1], rgb[2], 1.0f};
    else
      engine::Log::Warning("'{0}' should be three numbers [r, g, b] in 0..1", key);
  }
}

void DescribeFriction(engine::JsonArchive& a, std::string_view key, engine::WheelFrictionCurve& c) {
  FrictionRecord f{c.extremumSlip, c.extremumValue, c.asymptoteSlip, c.asymptoteValue};
  a.Field(key, f);
  c.extremumSlip = f.extremumSlip;
  c.extremumValue = f.extremumValue;
  c.asymptoteSlip = f.asymptoteSlip;
  c.asymptoteValue = f.asymptoteValue;
  c.stiffness = 1.0f;  // the surface sets it every step
}

// The JSON reader only warns about a field of the wrong type; a tuning file with one is broken.
class FirstWarning {
 public:
  // Listens to the log for as long as the object lives and keeps the first warning only. Whatever
  // is logged as a warning in that time counts, so its scope should hold the FromJson call and
  // little else, and the text must be copied out before the scope ends.
  FirstWarning() {
    sink_ = engine::Log::AddSink([this](const engine::LogLine& line) {
      if (line.level == engine::LogLevel::Warning && text.empty()) text = line.text;
    });
  }
  // The sink captures this, so it must be gone before the object is.
  ~FirstWarning() { engine::Log::RemoveSink(sink_); }
  std::string text;

 private:
  int sink_ = -1;
};

// The finite test is there for infinity, which would pass the comparison; NaN fails either way.
bool Positive(float v) {
  return std::isfinite(v) && v > 0.0f;
}

}  // namespace

void Describe(engine::JsonArchive& a, PanelTuning& p) {
  a.Field("LooseForce", p.LooseForce);
  a.Field("BreakForce", p.BreakForce);
  a.Field("Mass", p.Mass);
}

void Describe(engine::JsonArchive& a, PartHealthTuning& h) {
  a.Field("Windshield", h.Windshield);
  a.Field("RearWindow", h.RearWindow);
  a.Field("SideWindow", h.SideWindow);
  a.Field("Lamp", h.Lamp);
  a.Field("Trim", h.Trim);
  a.Field("Engine", h.Engine);
}

void Describe(engine::JsonArchive& a, DamageTuning& d) {
  a.Field("DamageFactor", d.DamageFactor);
  a.Field("MaxCollisionMagnitude", d.MaxCollisionMagnitude);
  a.Field("MaxDeformRadiusInMaxMag", d.MaxDeformRadiusInMaxMag);
  a.Field("DeformMultiplier", d.DeformMultiplier);
  game::DescribeCurve(a, "DamageDistanceCurve", d.DamageDistanceCurve);
  a.Field("SmoothRestoreSpeed", d.SmoothRestoreSpeed);
  a.Field("Door", d.Door);
  a.Field("Hood", d.Hood);
  a.Field("BootLid", d.BootLid);
  a.Field("Bumper", d.Bumper);
  a.Field("Health", d.Health);
}

namespace {

// The file seen through its "Damage" block only; read apart so a bad block does not cost the car.
struct DamageFile {
  DamageTuning Damage;
};

void Describe(engine::JsonArchive& a, DamageFile& f) {
  a.Field("Damage", f.Damage);
}

// The first thing wrong with a damage block, or empty.
std::string DamageProblem(const DamageTuning& d) {
  struct Named {
    const char* key;
    float value;
  };
  const Named positive[] = {{"DamageFactor", d.DamageFactor},
                            {"MaxCollisionMagnitude", d.MaxCollisionMagnitude},
                            {"MaxDeformRadiusInMaxMag", d.MaxDeformRadiusInMaxMag},
                            {"SmoothRestoreSpeed", d.SmoothRestoreSpeed},
                            {"Door.BreakForce", d.Door.BreakForce},
                            {"Door.Mass", d.Door.Mass},
                            {"Hood.BreakForce", d.Hood.BreakForce},
                            {"Hood.Mass", d.Hood.Mass},
                            {"BootLid.BreakForce", d.BootLid.BreakForce},
                            {"BootLid.Mass", d.BootLid.Mass},
                            {"Bumper.BreakForce", d.Bumper.BreakForce},
                            {"Bumper.Mass", d.Bumper.Mass},
                            {"Health.Windshield", d.Health.Windshield},
                            {"Health.RearWindow", d.Health.RearWindow},
                            {"Health.SideWindow", d.Health.SideWindow},
                            {"Health.Lamp", d.Health.Lamp},
                            {"Health.Trim", d.Health.Trim},
                            {"Health.Engine", d.Health.Engine}};
  for (const Named& n : positive)
    if (!Positive(n.value)) return engine::Format("'Damage.{0}' = {1} must be above 0", n.key, n.value);
  // These need only be finite here: a LooseForce of 0 or below is accepted, and DeformMultiplier
  // gets its own check below, where 0 passes.
  const Named finite[] = {{"DeformMultiplier", d.DeformMultiplier},
                          {"Door.LooseForce", d.Door.LooseForce},
                          {"Hood.LooseForce", d.Hood.LooseForce},
                          {"BootLid.LooseForce", d.BootLid.LooseForce},
                          {"Bumper.LooseForce", d.Bumper.LooseForce}};
  for (const Named& n : finite)
    if (!std::isfinite(n.value)) return engine::Format("'Damage.{0}' must be a number", n.key);
  if (d.DeformMultiplier < 0.0f)
    return engine::Format("'Damage.DeformMultiplier' = {0} is below 0", d.DeformMultiplier);
  const engine::Curve& c = d.DamageDistanceCurve;
  // Must come before Evaluate, so that the curve is only sampled when it has keys.
  if (c.length() == 0) return "'Damage.DamageDistanceCurve' has no keys";
  for (const engine::Keyframe& k : c.keys())
    if (!std::isfinite(k.value) || k.value < 0.0f)
      return engine::Format("'Damage.DamageDistanceCurve' has the value {0} at {1}; falloffs are 0 or more", k.value,
                            k.time);
  // The keys may each be valid and the curve still start at nothing: (0, 0) and (1, 1) pass the
  // loop above and fail here. The negated comparison also catches NaN.
  if (!(c.Evaluate(0.0f) > 0.0f)) return "'Damage.DamageDistanceCurve' is 0 at the contact: nothing would dent";
  return {};
}

// Never fails: a block that cannot be used gives a default DamageTuning. The fallback is for the
// whole block, so one bad value, say a Door.Mass of 0, also discards the good ones beside it.
DamageTuning ParseDamage(std::string_view text, std::string_view source) {
  std::optional<DamageFile> file;
  std::string problem;
  {
    FirstWarning warning;
    file = engine::FromJson<DamageFile>(text, source);
    problem = warning.text;
  }
  if (!file) return {};
  // A warning from the reader takes precedence; the ranges are checked only when reading raised
  // none.
  if (problem.empty()) problem = DamageProblem(file->Damage);
  if (problem.empty()) return file->Damage;
  engine::Log::Error("car tuning {0}: {1}; the car takes damage with the default settings", source, problem);
  return {};
}

}  // namespace

void Describe(engine::JsonArchive& a, WheelTuning& w) {
  a.Field("Name", w.Name);
  DescribeVector(a, "Position", w.Position);
  a.Field("Radius", w.Radius);
  a.Field("Width", w.Width);
  a.Field("Mass", w.Mass);
  a.Field("SuspensionDistance", w.SuspensionDistance);
  a.Field("Spring", w.Spring);
  a.Field("Damper", w.Damper);
  a.Field("TargetPosition", w.TargetPosition);
  DescribeFriction(a, "ForwardFriction", w.ForwardFriction);
  DescribeFriction(a, "SidewaysFriction", w.SidewaysFriction);
  a.Field("SteerPercent", w.SteerPercent);
  a.Field("Drive", w.Drive);
  a.Field("MaxBrakeTorque", w.MaxBrakeTorque);
  a.Field("HandBrake", w.HandBrake);
  a.Field("AntiRollBar", w.AntiRollBar);
  a.Field("AntiRollPartner", w.AntiRollPartner);
  a.Field("MaxSuspensionWheelAngle", w.MaxSuspensionWheelAngle);
  a.Field("ForceAppPointDistance", w.ForceAppPointDistance);
}

void Describe(engine::JsonArchive& a, BodyTuning& b) {
  a.Field("Length", b.Length);
  a.Field("Width", b.Width);
  a.Field("Height", b.Height);
  a.Field("Clearance", b.Clearance);
  a.Field("CabinLength", b.CabinLength);
  a.Field("CabinHeight", b.CabinHeight);
  a.Field("CabinOffset", b.CabinOffset);
  a.Field("CornerRadius", b.CornerRadius);
  a.Field("DoorsPerSide", b.DoorsPerSide);
  DescribeColor(a, "Color", b.Color);
}

void Describe(engine::JsonArchive& a, SoundTuning& t) {
  a.Field("Cylinders", t.Cylinders);
}

// Damage is deliberately absent from this list: a wrong type inside it would raise a warning in
// the main pass and reject the car. ParseCarTuning fills it afterwards.
void Describe(engine::JsonArchive& a, CarTuning& c) {
  a.Field("Name", c.Name);
  a.Field("DisplayName", c.DisplayName);
  a.Field("Mass", c.Mass);
  DescribeVector(a, "CenterOfMass", c.CenterOfMass);
  a.Field("AeroDrag", c.AeroDrag);
  a.Field("AngularDrag", c.AngularDrag);
  a.Field("Body", c.Body);
  a.Field("Engine", c.Engine);
  a.Field("Gearbox", c.Gearbox);
  a.Field("Steer", c.Steer);
  a.Field("Wheels", c.Wheels);
  a.Field("Sound", c.Sound);
}

// Static load on one wheel in newtons, by the lever rule between the foremost and rearmost wheels.
// With 1000 kg, axles at z = 1.3 and -1.3 and the centre of mass at z = 0.13, the front share is
// 1.43 / 2.6 = 0.55, so two front wheels carry about 2698 N each and two rear ones about 2207 N.
float CarTuning::WheelLoad(const WheelTuning& wheel) const {
  const float weight = Mass * 9.81f;
  // Without wheels there is no Wheels[0] to start the search from.
  if (Wheels.empty()) return weight;
  float front = Wheels[0].Position.z, rear = front;
  for (const WheelTuning& w : Wheels) {
    front = std::max(front, w.Position.z);
    rear = std::min(rear, w.Position.z);
  }
  // With the wheels practically in one line across the car the lever rule would divide by almost
  // nothing, so the weight is split evenly.
  if (front - rear < 0.1f) return weight / static_cast<float>(Wheels.size());
  // Wheels are sorted into two halves about the midpoint, so a middle axle joins one of them; a
  // wheel exactly on the midpoint counts as rear.
  const bool isFront = wheel.Position.z > (front + rear) * 0.5f;
  // A centre of mass beyond an axle puts the whole weight on that axle, never a negative load on
  // the other.
  const float frontShare = std::clamp((CenterOfMass.z - rear) / (front - rear), 0.0f, 1.0f);
  int onAxle = 0;
  // Each half contains at least the wheel that set its extreme, so the division below does not
  // meet 0.
  for (const WheelTuning& w : Wheels) onAxle += (w.Position.z > (front + rear) * 0.5f) == isFront ? 1 : 0;
  return weight * (isFront ? frontShare : 1.0f - frontShare) / static_cast<float>(onAxle);
}

// How far the suspension is pressed in when the car stands still: the spring's target point plus
// the load's own squeeze. With TargetPosition 0.2, a distance of 0.2 m, 3000 N and a spring of
// 30000 N/m it is 0.04 + 0.1 = 0.14 m. The spring must not be 0, which ParseCarTuning checks
// before calling.
float CarTuning::RestCompression(const WheelTuning& wheel) const {
  return wheel.TargetPosition * wheel.SuspensionDistance + WheelLoad(wheel) / wheel.Spring;
}

// Returns a tuning only when every check passes; otherwise one logged error names the source and
// the first problem.
std::optional<CarTuning> ParseCarTuning(std::string_view text, std::string_view source) {
  std::optional<CarTuning> tuning;
  std::string typeProblem;
  {
    FirstWarning warning;
    tuning = engine::FromJson<CarTuning>(text, source);
    typeProblem = warning.text;
  }
  if (!tuning) return std::nullopt;  // FromJson logged the position
  auto fail = [&](const std::string& what) {
    engine::Log::Error("car tuning {0}: {1}; the car is not registered", source, what);
    return std::nullopt;
  };
  const CarTuning& c = *tuning;
  // Comes before the value checks, as a field of the wrong type makes the values read unreliable.
  if (!typeProblem.empty()) return fail(typeProblem);
  if (c.Name.empty()) return fail("'Name' is missing");
  if (!Positive(c.Mass)) return fail(engine::Format("'Mass' = {0} must be above 0 kg", c.Mass));
  if (c.Gearbox.GearsRatio.empty()) return fail("'Gearbox.GearsRatio' is empty");
  if (!Positive(c.Gearbox.MainRatio)) return fail("'Gearbox.MainRatio' must be above 0");
  if (c.Engine.MotorTorqueFromRpmCurve.length() == 0) return fail("'Engine.MotorTorqueFromRpmCurve' has no keys");
  if (c.Body.DoorsPerSide < 1 || c.Body.DoorsPerSide > 2)
    return fail(engine::Format("'Body.DoorsPerSide' = {0} must be 1 or 2", c.Body.DoorsPerSide));
  if (c.Wheels.size() < 3)
    return fail(engine::Format("'Wheels' has {0} wheels; a car needs at least 3", c.Wheels.size()));
  std::set<std::string> names;
  bool anyDrive = false;
  for (size_t i = 0; i < c.Wheels.size(); ++i) {
    const WheelTuning& w = c.Wheels[i];
    const std::string at = engine::Format("'Wheels[{0}]", i);
    if (w.Name.empty()) return fail(at + ".Name' is missing");
    // Names must be unique because AntiRollPartner refers to wheels by name.
    if (!names.insert(w.Name).second) return fail(engine::Format("{0}.Name' = {1} is used twice", at, w.Name));
    if (!Positive(w.Radius)) return fail(at + ".Radius' must be above 0");
    if (!Positive(w.Mass)) return fail(at + ".Mass' must be above 0");
    if (!Positive(w.SuspensionDistance)) return fail(at + ".SuspensionDistance' must be above 0");
    if (!Positive(w.Spring)) return fail(at + ".Spring' must be above 0");
    if (!w.ForwardFriction.IsValid()) return fail(at + ".ForwardFriction' is not a valid friction curve");
    if (!w.SidewaysFriction.IsValid()) return fail(at + ".SidewaysFriction' is not a valid friction curve");
    // Needs the positive spring and travel checked above. In the example at RestCompression,
    // halving the spring to 15000 N/m gives 0.04 + 0.2 = 0.24 m, more than the 0.2 m of travel,
    // and the car is rejected.
    if (c.RestCompression(w) >= w.SuspensionDistance)
      return fail(engine::Format("{0}' bottoms out at rest: the spring is too soft for {1} kg", at, c.Mass));
    anyDrive = anyDrive || w.Drive;
  }
  // A separate loop, since a partner may stand later in the list and the set of names has to be
  // complete first.
  for (size_t i = 0; i < c.Wheels.size(); ++i) {
    const std::string& partner = c.Wheels[i].AntiRollPartner;
    if (!partner.empty() && (!names.count(partner) || partner == c.Wheels[i].Name))
      return fail(engine::Format("'Wheels[{0}].AntiRollPartner' = {1} names no other wheel", i, partner));
  }
  if (!anyDrive) return fail("no wheel has 'Drive': true");
  if (tuning->DisplayName.empty()) tuning->DisplayName = tuning->Name;
  // Left to the end so that a rejected car does not also log damage errors; the result cannot
  // reject the car any more.
  tuning->Damage = ParseDamage(text, source);
  return tuning;
}

// An unreadable file and a rejected tuning both come back empty. The path goes along as the source
// named in the log.
std::optional<CarTuning> LoadCarTuning(const std::filesystem::path& file) {
  std::optional<std::string> text = engine::detail::ReadJsonFileText(file);
  if (!text) return std::nullopt;
  return ParseCarTuning(*text, file.string());
}

}  // namespace content
