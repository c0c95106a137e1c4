#pragma once
// What a car reads from its driver every physics step: the player's input aggregator or an AI
// driver. A car reads its driver through nothing else.
namespace game {

class ICarControl {
 public:
  virtual ~ICarControl() = default;

  virtual float Acceleration() const = 0;  // throttle, 0..1
  virtual float BrakeReverse() const = 0;  // brake and reverse pedal, 0..1
  virtual float Horizontal() const = 0;    // steering, -1 (full left) .. +1 (full right)
  virtual float Pitch() const = 0;         // pitch input of two-wheelers, -1..1
  virtual bool HandBrake() const = 0;
  virtual bool Boost() const = 0;
};

}  // namespace game
