/*
 * Samples a car's motion, wheels and damage into a plain row, and prints a row as one JSON object.
 * The component counts physics steps, captures a row on every Every-th one and passes that row's
 * unwrapped heading in as the reference for the next, so headings stay continuous over a run. Each
 * row goes to the output stream, if there is one, and then to the OnRow callback. A failed write
 * drops the stream and sets failed_, while capturing and the callback carry on.
 */
#include "game/vehicle/vehicle_telemetry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "game/damage/detachable_object.h"
#include "game/damage/glass_do.h"
#include "game/damage/light_object.h"
#include "game/damage/vehicle_damage_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/wheel.h"

namespace game {
namespace {

constexpr float kRadToDeg = 57.29577951f;

void Append(std::string& out, float v, int decimals) {
  out += engine::FormatFixed(v, decimals);
}

}  // namespace

TelemetryDamage CaptureDamage(const VehicleDamageController& damage, const CarController& car) {
  TelemetryDamage d;
  // Squared distances in the loop, one root at the end.
  float maxSq = 0.0f;
  for (const DamageMeshData& mesh : damage.DamageableMeshes()) {
    // Vertices are paired by index, so the shorter list bounds the loop and extra vertices on
    // either side are ignored.
    const size_t n = std::min(mesh.Verts.size(), mesh.InitialVerts.size());
    for (size_t i = 0; i < n; ++i) maxSq = std::max(maxSq, (mesh.Verts[i] - mesh.InitialVerts[i]).sqrMagnitude());
  }
  d.maxDisplacement = std::sqrt(maxSq);
  for (const engine::Ref<DetachableObject>& ref : damage.DetachableObjects()) {
    const DetachableObject* part = ref.get();
    if (!part) continue;
    // Detached is tested first: a part that reports both states counts once, as detached.
    if (part->IsDetached())
      ++d.detachedParts;
    else if (part->IsLoose())
      ++d.looseParts;
  }
  for (const DamageableObjectData& entry : damage.DamageableObjects()) {
    const DamageableObject* object = entry.DamageableObject.get();
    if (!object || !object->IsDead()) continue;
    // Lamps are tested before panes, so an object that is both kinds counts only as a lamp. Dead
    // objects of other kinds enter neither count.
    if (dynamic_cast<const LightObject*>(object))
      ++d.deadLamps;
    else if (dynamic_cast<const GlassDO*>(object))
      ++d.brokenPanes;
  }
  d.engineHealth = car.EngineHealth() * 100.0f;
  for (const engine::Ref<Wheel>& w : car.Wheels) {
    const Wheel* wheel = w.get();
    // An empty wheel reference still adds an entry, 0, which keeps the indices in step with
    // car.Wheels.
    d.wheelHealth.push_back(wheel ? wheel->HealthPercent() * 100.0f : 0.0f);
  }
  return d;
}

std::optional<TelemetryDamage> CaptureDamage(const CarController& car) {
  const VehicleDamageController* damage = car.GetComponent<VehicleDamageController>();
  if (!damage) return std::nullopt;
  return CaptureDamage(*damage, car);
}

TelemetryRow CaptureTelemetry(CarController& car, float time, float previousHeading) {
  TelemetryRow r;
  r.time = time;
  const engine::Transform& t = car.transform();
  r.position = t.position();
  const engine::Vector3 forward = t.forward();
  // 0 points along +z and 90 along +x. The loops below then add or take whole turns: with a
  // previous heading of 170, a raw -175 differs by -345 and becomes 185. This follows the true
  // turn only while the car yaws less than 180 degrees between two rows.
  float heading = std::atan2(forward.x, forward.z) * kRadToDeg;
  // Unwrapped: the nearest turn to the previous heading.
  while (heading - previousHeading > 180.0f) heading -= 360.0f;
  while (heading - previousHeading < -180.0f) heading += 360.0f;
  r.heading = heading;
  r.upY = t.up().y;
  r.speed = car.CurrentSpeed();
  r.speedInHour = car.SpeedInHour();
  r.gear = car.CurrentGear();
  r.engineRPM = car.EngineRPM();
  for (const engine::Ref<Wheel>& w : car.Wheels) {
    TelemetryWheel tw;
    if (const Wheel* wheel = w.get()) {
      tw.forwardSlip = wheel->CurrentForwardSlip();
      tw.sidewaysSlip = wheel->CurrentSidewaysSlip();
      tw.grounded = wheel->IsGrounded();
    }
    // Added for an empty reference too, with default values, so the position in the list still
    // identifies the wheel.
    r.wheels.push_back(tw);
  }
  r.absIsActive = car.ABSIsActive();
  r.tcsMultiplayer = car.TCSMultiplayer();
  r.velocityAngle = car.VelocityAngle();
  r.throttle = car.CurrentAcceleration();
  r.brake = car.CurrentBrake();
  r.handBrake = car.InHandBrake();
  r.damage = CaptureDamage(car);
  return r;
}

// The line break is left to the caller. Keys are written in a fixed order.
std::string TelemetryLine(const TelemetryRow& r) {
  std::string s;
  s.reserve(320);
  s += "{\"t\":";
  Append(s, r.time, 2);
  s += ",\"pos\":[";
  Append(s, r.position.x, 4);
  s += ',';
  Append(s, r.position.y, 4);
  s += ',';
  Append(s, r.position.z, 4);
  s += "],\"heading\":";
  Append(s, r.heading, 2);
  s += ",\"upY\":";
  Append(s, r.upY, 3);
  s += ",\"speed\":";
  Append(s, r.speed, 3);
  s += ",\"speedInHour\":";
  Append(s, r.speedInHour, 2);
  s += ",\"gear\":";
  s += engine::ToText(r.gear);
  s += ",\"rpm\":";
  Append(s, r.engineRPM, 0);
  s += ",\"wheels\":[";
  for (size_t i = 0; i < r.wheels.size(); ++i) {
    if (i) s += ',';
    s += "{\"fwdSlip\":";
    Append(s, r.wheels[i].forwardSlip, 3);
    s += ",\"sideSlip\":";
    Append(s, r.wheels[i].sidewaysSlip, 3);
    s += r.wheels[i].grounded ? ",\"grounded\":true}" : ",\"grounded\":false}";
  }
  s += "],\"abs\":";
  s += r.absIsActive ? "true" : "false";
  s += ",\"tcs\":";
  Append(s, r.tcsMultiplayer, 3);
  s += ",\"velocityAngle\":";
  Append(s, r.velocityAngle, 2);
  s += ",\"throttle\":";
  Append(s, r.throttle, 2);
  s += ",\"brake\":";
  Append(s, r.brake, 2);
  s += r.handBrake ? ",\"handBrake\":true" : ",\"handBrake\":false";
  // Without a damage controller the key is left out altogether rather than written as null.
  if (r.damage) {
    const TelemetryDamage* d = &*r.damage;
    s += ",\"damage\":{\"maxDisp\":";
    Append(s, d->maxDisplacement, 4);
    s += ",\"loose\":";
    s += engine::ToText(d->looseParts);
    s += ",\"detached\":";
    s += engine::ToText(d->detachedParts);
    s += ",\"panes\":";
    s += engine::ToText(d->brokenPanes);
    s += ",\"lamps\":";
    s += engine::ToText(d->deadLamps);
    s += ",\"engine\":";
    Append(s, d->engineHealth, 1);
    s += ",\"wheelHealth\":[";
    for (size_t i = 0; i < d->wheelHealth.size(); ++i) {
      if (i) s += ',';
      Append(s, d->wheelHealth[i], 1);
    }
    s += "]}";
  }
  s += '}';
  return s;
}

bool VehicleTelemetry::OpenFile(const std::filesystem::path& file) {
  // Opened into a local first: on failure the stream and path already in use stay untouched.
  // Binary mode keeps '\n' from being translated on platforms that would do so.
  auto out = std::make_shared<std::ofstream>(file, std::ios::binary | std::ios::trunc);
  if (!*out) {
    engine::Log::Error("telemetry: cannot write {0}", file.string());
    return false;
  }
  out_ = std::move(out);
  path_ = file;
  failed_ = false;
  return true;
}

void VehicleTelemetry::WriteTo(std::shared_ptr<std::ofstream> out, std::filesystem::path path) {
  // Ownership is shared, so the file closes when its last holder lets go. A null stream stops the
  // writing but not the capturing.
  out_ = std::move(out);
  path_ = std::move(path);
}

bool VehicleTelemetry::Finish() {
  if (out_) {
    // Rows may still sit in the buffer, so a full disk can show up only here. The flush has to
    // come before the check.
    out_->flush();
    if (!*out_) Fail();
    // Gives up this component's share only. A second Finish finds no stream and returns the same
    // result.
    out_.reset();
  }
  return !failed_;
}

void VehicleTelemetry::Fail() {
  // Dropping the stream first keeps later steps from writing to it; failed_ then limits the log to
  // one message.
  out_.reset();
  if (failed_) return;
  failed_ = true;
  engine::Log::Error("telemetry: cannot write {0}; the rows from {1} on are lost", path_.string(), rows_);
}

void VehicleTelemetry::OnCreate() {
  car_ = GetComponent<CarController>();
  if (!car_) engine::Log::Error("[{0}] VehicleTelemetry without a CarController on its object", object().name());
  // OnStep takes a remainder by Every, and a zero there would be undefined behaviour.
  if (Every < 1) Every = 1;
}

void VehicleTelemetry::OnStep() {
  CarController* car = car_.get();
  if (!car) return;
  // The counter is compared before it grows, so the first step gives a row: with Every = 3, steps
  // 0, 3 and 6 do.
  if (steps_++ % Every != 0) return;
  // The first row has no predecessor and unwraps against 0, so a run starts within -180..180.
  const TelemetryRow row = CaptureTelemetry(*car, time().time(), haveHeading_ ? heading_ : 0.0f);
  heading_ = row.heading;
  haveHeading_ = true;
  // Counted before the write, so the number Fail logs from here is that of the row being written,
  // starting at 1. Rows captured without a stream count too.
  ++rows_;
  if (out_) {
    *out_ << TelemetryLine(row) << '\n';
    if (!*out_) Fail();
  }
  if (OnRow) OnRow(row);
}

void VehicleTelemetry::OnDestroy() {
  Finish();
}

}  // namespace game
