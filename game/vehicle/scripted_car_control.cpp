#include "game/vehicle/scripted_car_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/json/json_archive.h"
#include "engine/json/json_record.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/vehicle/car_controller.h"

namespace game {

void Describe(engine::JsonArchive& a, DriveStart& s) {
  a.Field("position", s.position);
  a.Field("heading", s.heading);
  a.Field("pitch", s.pitch);
  a.Field("roll", s.roll);
  a.Field("speed", s.speed);
}

namespace {

// As written in the file: a missing field keeps the previous key's value.
struct RawKey {
  std::optional<float> time, acceleration, brakeReverse, horizontal, pitch;
  std::optional<bool> handBrake, boost;
};

struct RawScript {
  std::string car;
  std::optional<DriveStart> start;
  std::optional<std::vector<RawKey>> keys;
  std::vector<float> resets;
};

void Describe(engine::JsonArchive& a, RawKey& k) {
  a.Field("time", k.time);
  a.Field("acceleration", k.acceleration);
  a.Field("brakeReverse", k.brakeReverse);
  a.Field("horizontal", k.horizontal);
  a.Field("pitch", k.pitch);
  a.Field("handBrake", k.handBrake);
  a.Field("boost", k.boost);
}

void Describe(engine::JsonArchive& a, RawScript& s) {
  a.Field("car", s.car);
  a.Field("start", s.start);
  a.Field("keys", s.keys);
  a.Field("resets", s.resets);
}

// The JSON reader only warns about a field of the wrong type; in a drive file that is an error,
// since a pedal silently left at its old value makes a run that measures the wrong thing.
class WarningCounter {
 public:
  WarningCounter() {
    sink_ = engine::Log::AddSink([this](const engine::LogLine& line) {
      if (line.level == engine::LogLevel::Warning && first_.empty()) first_ = line.text;
    });
  }
  ~WarningCounter() { engine::Log::RemoveSink(sink_); }
  const std::string& first() const { return first_; }

 private:
  int sink_ = -1;
  std::string first_;
};

bool InRange(const std::optional<float>& v, float lo, float hi) {
  return !v || (std::isfinite(*v) && *v >= lo && *v <= hi);
}

}  // namespace

DriveKey DriveScript::Sample(float time) const {
  // A key on a step boundary acts in that step, whatever the rounding of the step count.
  auto it =
      std::upper_bound(keys.begin(), keys.end(), time + 1e-4f, [](float t, const DriveKey& k) { return t < k.time; });
  if (it == keys.begin()) return DriveKey{};
  return *(it - 1);
}

std::optional<DriveScript> ParseDriveScript(std::string_view text, std::string_view source) {
  std::optional<RawScript> raw;
  std::string typeProblem;
  {
    WarningCounter warnings;
    raw = engine::FromJson<RawScript>(text, source);
    typeProblem = warnings.first();
  }
  if (!raw) return std::nullopt;  // FromJson said why, with the position
  auto fail = [&](const std::string& what) {
    engine::Log::Error("drive file {0}: {1}; the drive is not played", source, what);
    return std::nullopt;
  };
  if (!typeProblem.empty()) return fail(typeProblem);
  if (!raw->keys || raw->keys->empty()) return fail("'keys' is missing or empty");
  if (raw->start && !raw->start->position.empty() && raw->start->position.size() != 3)
    return fail("'start.position' needs three numbers [x, y, z]");
  if (raw->start && !(raw->start->speed >= 0.0f && raw->start->speed < 100.0f))
    return fail(engine::Format("'start.speed' = {0} is outside 0..100 m/s", raw->start->speed));

  DriveScript script;
  script.car = raw->car;
  script.start = raw->start;
  script.resets = raw->resets;
  std::sort(script.resets.begin(), script.resets.end());
  DriveKey held;
  for (size_t i = 0; i < raw->keys->size(); ++i) {
    const RawKey& k = (*raw->keys)[i];
    const std::string at = engine::Format("keys[{0}]", i);
    if (!k.time) return fail(at + ".time is missing");
    if (!std::isfinite(*k.time) || *k.time < 0.0f)
      return fail(engine::Format("{0}.time = {1} is negative", at, *k.time));
    if (!script.keys.empty() && *k.time < script.keys.back().time)
      return fail(
          engine::Format("{0}.time = {1} comes before the previous key's {2}", at, *k.time, script.keys.back().time));
    struct Range {
      const char* name;
      const std::optional<float>& v;
      float lo, hi;
    };
    const Range ranges[] = {{"acceleration", k.acceleration, 0.0f, 1.0f},
                            {"brakeReverse", k.brakeReverse, 0.0f, 1.0f},
                            {"horizontal", k.horizontal, -1.0f, 1.0f},
                            {"pitch", k.pitch, -1.0f, 1.0f}};
    for (const Range& r : ranges)
      if (!InRange(r.v, r.lo, r.hi))
        return fail(engine::Format("{0}.{1} = {2} is outside {3}..{4}", at, r.name, *r.v, r.lo, r.hi));
    held.time = *k.time;
    held.acceleration = k.acceleration.value_or(held.acceleration);
    held.brakeReverse = k.brakeReverse.value_or(held.brakeReverse);
    held.horizontal = k.horizontal.value_or(held.horizontal);
    held.pitch = k.pitch.value_or(held.pitch);
    held.handBrake = k.handBrake.value_or(held.handBrake);
    held.boost = k.boost.value_or(held.boost);
    script.keys.push_back(held);
  }
  return script;
}

std::optional<DriveScript> LoadDriveScript(const std::filesystem::path& file) {
  std::optional<std::string> text = engine::detail::ReadJsonFileText(file);
  if (!text) return std::nullopt;
  return ParseDriveScript(*text, file.string());
}

void ScriptedCarControl::OnStart() {
  // Counted in steps, so the timeline is the same whether the start fell in a step or a frame.
  const engine::Time& t = time();
  startStep_ = t.stepCount() - (t.inPhysicsStep() ? 1 : 0);
  started_ = true;
}

void ScriptedCarControl::OnStep() {
  VehicleController* vehicle = GetComponent<VehicleController>();
  // A drive file drives its car from start to end: the player bound to the car watches and does not
  // take it over.
  if (auto* car = dynamic_cast<CarController*>(vehicle); car && car->CarControl.get() != this)
    car->CarControl = engine::Ref<ICarControl>(this);
  engine::RigidBody* body = vehicle ? vehicle->RB() : nullptr;
  if (!body) return;
  const float speed = Script.start ? Script.start->speed : 0.0f;
  if (!launched_ && speed > 0.0f) {
    // A body joins physics at the end of its first step; until then a velocity write is lost.
    const engine::Vector3 v = transform().forward() * speed;
    body->SetVelocity(v);
    launched_ = (body->velocity() - v).sqrMagnitude() < 1e-4f;
    // Rolling in neutral, an automatic box reads the brake pedal as reverse; a launched car is in gear.
    if (auto* car = dynamic_cast<CarController*>(vehicle); launched_ && car && car->CurrentGear() == 0)
      car->SetCurrentGear(1);
  }
  const float t = ElapsedTime();
  while (nextReset_ < Script.resets.size() && Script.resets[nextReset_] <= t + 1e-4f) {
    vehicle->ResetVehicle();
    ++nextReset_;
  }
}

float ScriptedCarControl::ElapsedTime() const {
  if (!started_) return 0.0f;
  const engine::Time& t = time();
  const std::int64_t played = t.stepCount() - startStep_ - (t.inPhysicsStep() ? 1 : 0);
  return static_cast<float>(played) * t.fixedDeltaTime;
}

}  // namespace game
