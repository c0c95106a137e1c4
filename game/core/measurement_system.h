#pragma once
// Speed units: the choice of the vehicle settings, the factors, and the conversion the dashboard and
// VehicleController::SpeedInHour use.
namespace game {

enum class MeasurementSystem { KM = 0, Mile = 1 };

struct C {
  static constexpr float MPHMult = 2.2369363f;  // m/s to miles per hour
  static constexpr float KPHMult = 3.6f;        // m/s to kilometres per hour

  // metresPerSecond in km/h for KM, mph otherwise.
  static constexpr float ToSpeedInHour(float metresPerSecond, MeasurementSystem unit) {
    return metresPerSecond * (unit == MeasurementSystem::KM ? KPHMult : MPHMult);
  }
};

}  // namespace game
