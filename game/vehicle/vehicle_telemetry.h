#pragma once
// Telemetry of a car: one JSON object per line, every `Every` physics steps, in the step, after the
// car's own step (add this component after the CarController). The fields are listed in
// docs/telemetry.md. Numbers are printed with fixed decimals and no locale, so the same run gives
// the same bytes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class CarController;
class VehicleDamageController;

struct TelemetryWheel {
  float forwardSlip = 0.0f;   // smoothed |slip ratio|
  float sidewaysSlip = 0.0f;  // smoothed |slip angle| (rad)
  bool grounded = false;
};

// What the crashes so far did to a car with a VehicleDamageController.
struct TelemetryDamage {
  float maxDisplacement = 0.0f;    // m: the largest vertex move of the deformable meshes from their undamaged shape
  int looseParts = 0;              // detachable parts hanging loose (not yet torn off)
  int detachedParts = 0;           // detachable parts torn off
  int brokenPanes = 0;             // dead glass panes (lamps not counted)
  int deadLamps = 0;               // dead lamps
  float engineHealth = 100.0f;     // %
  std::vector<float> wheelHealth;  // %, in the car's wheel order
};

// The car's damage; none when the car has no VehicleDamageController on its object.
std::optional<TelemetryDamage> CaptureDamage(const CarController& car);
TelemetryDamage CaptureDamage(const VehicleDamageController& damage, const CarController& car);

struct TelemetryRow {
  float time = 0.0f;  // s of game time
  engine::Vector3 position;
  float heading = 0.0f;  // deg about up, accumulated (not wrapped) so turns can be summed
  float upY = 1.0f;      // y of the car's up axis: 1 upright, -1 on its roof
  float speed = 0.0f;    // m/s
  float speedInHour = 0.0f;
  int gear = 0;
  float engineRPM = 0.0f;
  std::vector<TelemetryWheel> wheels;
  bool absIsActive = false;
  float tcsMultiplayer = 1.0f;
  float velocityAngle = 0.0f;  // deg
  float throttle = 0.0f;       // the engine's CurrentAcceleration
  float brake = 0.0f;          // the engine's CurrentBrake
  bool handBrake = false;
  std::optional<TelemetryDamage> damage;  // none without a damage controller
};

// One row from the car's present state. `previousHeading` unwraps the heading across ±180.
TelemetryRow CaptureTelemetry(CarController& car, float time, float previousHeading);
std::string TelemetryLine(const TelemetryRow& row);

class VehicleTelemetry : public engine::Component {
 public:
  int Every = 1;                                   // steps between rows (1: every step)
  std::function<void(const TelemetryRow&)> OnRow;  // also told every row (tests)

  // Writes the lines to `file` (replaced). False, with one error, when it cannot be opened.
  bool OpenFile(const std::filesystem::path& file);
  // Writes the lines to a stream shared with other telemetry components (one file for a run that
  // changes cars or reloads its scene).
  void WriteTo(std::shared_ptr<std::ofstream> out, std::filesystem::path path);
  const std::shared_ptr<std::ofstream>& output() const { return out_; }
  const std::filesystem::path& path() const { return path_; }
  // Writes out what is buffered and closes the file; false when any row could not be written (a
  // full disk, /dev/full), which is said once in the log.
  bool Finish();
  bool failed() const { return failed_; }

  void OnCreate() override;
  void OnStep() override;
  void OnDestroy() override;

  std::int64_t rows() const { return rows_; }

 private:
  engine::Ref<CarController> car_;
  void Fail();

  std::shared_ptr<std::ofstream> out_;
  std::filesystem::path path_;
  bool failed_ = false;
  std::int64_t steps_ = 0;
  std::int64_t rows_ = 0;
  float heading_ = 0.0f;
  bool haveHeading_ = false;
};

}  // namespace game
