#include "game/vehicle/scripted_car_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/json/json_archive.h"
#include "engine/json/json_record.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/vehicle/car_controller.h"

namespace game {

namespace {
// Far past any scene of ours; a car placed beyond is a broken file, not a test.
constexpr engine::JsonRange kPlace{-1e4, 1e4};  // m
constexpr engine::JsonRange kAngle{-720, 720};  // deg
constexpr engine::JsonRange kTime{0, 86400};    // s: a day of driving
constexpr size_t kMaxResets = 100;              // each lifts the car; thousands would throw it into orbit
}  // namespace

void Describe(engine::JsonArchive& a, DriveStart& s) {
  a.Field("position", s.position, kPlace);
  a.Field("heading", s.heading, kAngle);
  a.Field("pitch", s.pitch, kAngle);
  a.Field("roll", s.roll, kAngle);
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
  a.Field("time", k.time, kTime);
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
  a.Field("resets", s.resets, kTime);
}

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
  engine::JsonRead<RawScript> read = engine::ReadJson<RawScript>(text);
  auto fail = [&](const std::string& what) {
    engine::Log::Error("drive file {0}: {1}; the drive is not played", source, what);
    return std::nullopt;
  };
  if (!read.value) return fail(read.error);
  // Unlike a car, a drive is refused for any field it cannot take: a pedal silently left at its old
  // value, or a misspelt one never pressed, makes a run that measures the wrong thing.
  if (!read.issues.empty()) return fail(read.issues.front().Text());
  const std::optional<RawScript>& raw = read.value;
  if (raw->resets.size() > kMaxResets)
    return fail(engine::Format("'resets' has {0} times; at most {1}", raw->resets.size(), kMaxResets));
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
  std::string why;
  std::optional<std::string> text = engine::ReadTextFile(file, why);
  if (!text) {
    engine::Log::Error("drive file {0}: cannot be read ({1}); the drive is not played", file.string(), why);
    return std::nullopt;
  }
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
