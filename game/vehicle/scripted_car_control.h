#pragma once
// A driver that plays a drive file: a timeline of the six ICarControl values as keys, each key's
// values held until the next key (no blending, so a file reads like a pedal log). A key may leave
// out fields; they keep the previous key's value (the first key starts from all released).
//
//   {"car": "Hatch", "start": {"position": [0, 0, 0], "heading": 0, "speed": 27.78},
//    "keys": [{"time": 0, "acceleration": 1}, {"time": 6, "acceleration": 0, "brakeReverse": 1}]}
//
// "car" and "start" are for whoever places the car (the proving ground); the control itself only
// plays "keys". Time counts physics steps from the control's start (the first step reads time 0),
// and every read samples the timeline at the present step, so the car sees the key of the step it
// is in whatever the component order.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "game/vehicle/i_car_control.h"

namespace engine {
class JsonArchive;
}

namespace game {

struct DriveKey {
  float time = 0.0f;  // s from the start of the drive
  float acceleration = 0.0f;
  float brakeReverse = 0.0f;
  float horizontal = 0.0f;
  float pitch = 0.0f;
  bool handBrake = false;
  bool boost = false;
};

struct DriveStart {
  std::vector<float> position;  // [x, y, z] of the car's ground point (m); empty: the scene's spawn
  float heading = 0.0f;         // deg about up, 0 = +z
  float pitch = 0.0f;           // deg about the car's x, negative = nose up (slopes)
  float roll = 0.0f;            // deg about the car's z (180: on its roof)
  float speed = 0.0f;           // initial forward speed (m/s)
};

void Describe(engine::JsonArchive& a, DriveStart& s);

struct DriveScript {
  std::string car;                  // template name; empty: the scene's car
  std::optional<DriveStart> start;  // none: the scene's spawn, at rest
  std::vector<DriveKey> keys;       // time-ordered
  std::vector<float> resets;        // s from the start at which the car is reset (ResetVehicle)
  float duration() const { return keys.empty() ? 0.0f : keys.back().time; }
  // The key in force at `time` (before the first key: all released).
  DriveKey Sample(float time) const;
};

// Parses a drive file. Bad text, a key out of time order, a value out of range or a field of the
// wrong type gives nullopt and one error naming `source` and the field ("keys[3].horizontal").
std::optional<DriveScript> ParseDriveScript(std::string_view text, std::string_view source);
std::optional<DriveScript> LoadDriveScript(const std::filesystem::path& file);

// Plays the keys to the car on its object, and the parts of the drive that act on the car itself:
// the start speed (written to the body on the first step it is simulated) and the resets.
class ScriptedCarControl : public engine::Component, public ICarControl {
 public:
  DriveScript Script;

  void OnStart() override;
  void OnStep() override;

  float Acceleration() const override { return Current().acceleration; }
  float BrakeReverse() const override { return Current().brakeReverse; }
  float Horizontal() const override { return Current().horizontal; }
  float Pitch() const override { return Current().pitch; }
  bool HandBrake() const override { return Current().handBrake; }
  bool Boost() const override { return Current().boost; }

  float ElapsedTime() const;  // s of drive played; 0 before the control starts
  bool Finished() const { return ElapsedTime() > Script.duration(); }

 private:
  DriveKey Current() const { return Script.Sample(ElapsedTime()); }

  std::int64_t startStep_ = 0;
  bool started_ = false;
  bool launched_ = false;
  size_t nextReset_ = 0;
};

}  // namespace game
