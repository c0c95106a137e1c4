#pragma once
// Runs a race on a closed route: a start countdown during which every car waits (the player's
// controls are blocked, the computer drivers disabled), laps counted at a line across the route,
// the running order by laps and distance along the route, and at the end the result table (finish
// order and lap times). The board it writes (a Text) shows the countdown, the player's place and
// lap, and the result; the player's telemetry gets a race row at every change of place or lap, an
// order row at every change of the running order (an overtake anywhere in the field) and the
// result rows at the finish.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Text;
}

namespace game {

class AIPath;
class CarController;

class RaceDirector : public engine::Component {
 public:
  engine::Ref<AIPath> Route;                     // the circuit (closed)
  std::vector<engine::Ref<CarController>> Cars;  // every car in the race; the player's among them
  engine::Ref<CarController> PlayerCar;          // whose place and lap the board shows
  engine::Ref<engine::Text> Board;               // optional
  float StartLineDistance = 0.0f;                // route distance of the start-finish line (m)
  int Laps = 3;
  float CountdownTime = 3.0f;  // s before the start

  struct Entry {
    engine::Ref<CarController> car;
    std::string name;
    float progress = 0.0f;        // route distance covered (m), unwrapped
    float raceDistance = 0.0f;    // from the line; negative on the grid behind it
    int crossings = 0;            // times the line was crossed forwards
    std::vector<float> lapTimes;  // s
    float lastCrossing = 0.0f;    // game time (s)
    float finishTime = -1.0f;     // game time; < 0 still racing
  };

  void OnStart() override;
  void OnStep() override;

  bool Started() const { return started_; }
  bool Over() const { return over_; }
  // Entries in running order: finished cars by finish time, then by laps and distance.
  std::vector<const Entry*> Order() const;
  int PlayerPosition() const;  // 1-based; 0 without a player car
  int PlayerLap() const;       // the lap being driven, 1..Laps; 0 before the start
  std::string ResultTable() const;

  // Completed laps of an entry.
  static int LapsDone(const Entry& e) { return e.crossings > 0 ? e.crossings - 1 : 0; }

 private:
  void Track(Entry& e, float now);
  void Hold(bool hold);
  void WriteRow(const std::string& json);
  void ShowBoard();

  std::vector<Entry> entries_;
  bool started_ = false;
  bool over_ = false;
  float startTime_ = 0.0f;
  int shownPosition_ = 0, shownLap_ = 0;  // what the last race row said
  std::vector<const Entry*> shownOrder_;  // the running order the last order row gave
};

}  // namespace game
