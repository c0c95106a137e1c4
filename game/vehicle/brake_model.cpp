#include "game/vehicle/brake_model.h"

namespace game {

BrakeMode BrakeModel::Mode(bool inHandBrake, float currentAcceleration, float currentBrake, float currentSpeed,
                           float abs) {
  if (inHandBrake) return BrakeMode::HandBrake;
  if (currentAcceleration > 0.0f && currentBrake > 0.0f && currentSpeed < 5.0f) return BrakeMode::BrakeStand;
  if (abs > 0.0f && currentBrake > 0.0f) return BrakeMode::AntiLock;
  return BrakeMode::Pedal;
}

float BrakeModel::WheelBrake(BrakeMode mode, bool driveWheel, float currentBrake, float abs,
                             float forwardSlipNormalized, bool& released) {
  released = false;
  switch (mode) {
    case BrakeMode::HandBrake:
      return 0.0f;
    case BrakeMode::BrakeStand:
      return driveWheel ? 0.0f : currentBrake;
    case BrakeMode::AntiLock:
      // A wheel exactly at the threshold keeps braking; the tolerance absorbs the rounding of
      // 2.8 - 1.2 * abs, which would otherwise release a wheel sitting on it.
      if (forwardSlipNormalized > AbsSlipThreshold(abs) + 1e-5f) {
        released = true;
        return 0.0f;
      }
      return currentBrake;
    case BrakeMode::Pedal:
      return currentBrake;
  }
  return currentBrake;
}

}  // namespace game
