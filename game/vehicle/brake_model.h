#pragma once
// Which brake each wheel gets in a physics step: handbrake, brake-stand (burn-outs), anti-lock or
// the plain pedal.
namespace game {

enum class BrakeMode {
  HandBrake,   // every wheel: SetHandBrake(true) (only handbrake wheels brake)
  BrakeStand,  // drive wheels free, the others on the pedal
  AntiLock,    // the pedal, except wheels slipping past the anti-lock threshold
  Pedal,       // every wheel on the pedal
};

struct BrakeModel {
  static BrakeMode Mode(bool inHandBrake, float currentAcceleration, float currentBrake, float currentSpeed, float abs);
  // Normalised forward slip above which anti-lock releases a wheel: 2.8 - 1.2 * abs.
  static float AbsSlipThreshold(float abs) { return 2.8f - 1.2f * abs; }
  // Brake fraction for one wheel in the modes other than HandBrake; `released` tells that anti-lock
  // let this wheel go.
  static float WheelBrake(BrakeMode mode, bool driveWheel, float currentBrake, float abs, float forwardSlipNormalized,
                          bool& released);
};

}  // namespace game
