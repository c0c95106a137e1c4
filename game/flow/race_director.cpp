/*
 * Drives a race from countdown to result table. OnStart turns the cars into entries placed
 * relative to the line and holds them; OnStep releases them when the start time comes, then tracks
 * the entries, writes telemetry rows for what changed and refreshes the board. Position, lap,
 * order and results are all derived from the entries, so tracking has to come first in a step.
 * Once each entry has a finish time the results are written and later steps do nothing.
 */
#include "game/flow/race_director.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "game/ai/ai_path.h"
#include "game/ai/base_ai_control.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/vehicle_telemetry.h"

namespace game {

// An unusable or open route disables the component before Hold(true) is reached, so in that case
// the cars are not blocked.
void RaceDirector::OnStart() {
  AIPath* route = Route.get();
  if (!route || !route->Usable() || !route->LoopedPath) {
    engine::Log::Error("[{0}] RaceDirector needs a closed route", name());
    SetEnabled(false);
    return;
  }
  for (const engine::Ref<CarController>& ref : Cars) {
    CarController* car = ref.get();
    if (!car) continue;
    Entry e;
    e.car = car;
    e.name = car == PlayerCar.get() ? "Player" : car->object().name();
    // The nearest metre of the route, then the distance from the line: the grid lies behind it.
    const engine::Vector3 at = car->transform().position();
    // Samples the whole route at 1 m intervals and compares squared distances, which gives the
    // same nearest sample without a square root. The result is the starting point that Track moves
    // on from.
    float best = 1e30f;
    for (float d = 0.0f; d < route->Length(); d += 1.0f) {
      float l, r, s;
      const float sqr = (route->GetRoutePosition(d, l, r, s) - at).sqrMagnitude();
      if (sqr < best) best = sqr, e.progress = d;
    }
    // Wraps the distance into the range above minus one route length up to 0. On a 1000 m route
    // with the line at 100, a car at 80 gets -20, while one at 120 gets 20 and then -980: standing
    // just past the line means nearly a full lap before the first crossing.
    e.raceDistance = e.progress - StartLineDistance;
    while (e.raceDistance > 0.0f) e.raceDistance -= route->Length();
    while (e.raceDistance <= -route->Length()) e.raceDistance += route->Length();
    entries_.push_back(std::move(e));
  }
  Hold(true);
  startTime_ = time().time() + CountdownTime;
  ShowBoard();
}

void RaceDirector::Hold(bool hold) {
  // Every car waits for the start, the player's too: its pedals and wheel count for nothing until
  // then. The computer drivers also stop thinking; a disabled driver gives the car no pedals.
  for (Entry& e : entries_)
    if (CarController* car = e.car.get()) {
      car->SetBlockControl(hold);
      if (auto* driver = car->GetComponent<BaseAIControl>()) driver->SetEnabled(!hold);
    }
}

// Moves an entry's progress up to its car and books the line crossings this brings. Both distances
// only grow here, so a car that reverses over the line and crosses it again is not credited twice.
// A finished entry is left alone, which freezes its time and distance.
void RaceDirector::Track(Entry& e, float now) {
  CarController* car = e.car.get();
  AIPath& route = *Route;
  if (!car || e.finishTime >= 0.0f) return;
  // Forward along the route while the point lies behind the car, as the drivers track theirs.
  const engine::Vector3 at = car->transform().position();
  RoutePoint p = route.GetRoutePoint(e.progress);
  // The stride is what the car covers in one physics step, but at least 0.5 m, so the loop also
  // advances for a standing car. The limit of one route length ends the loop if no point ahead of
  // the car is found.
  const float step = std::max(car->CurrentSpeed() * time().fixedDeltaTime, 0.5f);
  for (float moved = 0.0f; moved < route.Length() && engine::Vector3::Dot(p.Direction, p.Position - at) < 0.0f;
       moved += step) {
    e.progress += step;
    e.raceDistance += step;
    p = route.GetRoutePoint(e.progress);
  }
  // On a 1000 m route, -20 gives floor(-0.02) + 1 = 0 crossings, 0 gives 1 and 1000 gives 2. The
  // first crossing only opens lap one; the second completes it.
  const int crossings = static_cast<int>(std::floor(e.raceDistance / route.Length())) + 1;
  while (e.crossings < crossings) {
    ++e.crossings;
    // The run from the grid to the line is not a lap, so a time is stored from the second crossing
    // on. With 3 laps the entry finishes at its fourth crossing.
    if (e.crossings > 1) e.lapTimes.push_back(now - e.lastCrossing);
    e.lastCrossing = now;
    if (LapsDone(e) >= Laps) {
      e.finishTime = now;
      break;
    }
  }
}

// The order matters: tracking, then the rows, then the check for the end, then the board. The step
// in which the last car finishes therefore still writes its place and order rows before the
// results.
void RaceDirector::OnStep() {
  const float now = time().time();
  if (!started_) {
    if (now < startTime_) {
      ShowBoard();
      return;
    }
    started_ = true;
    Hold(false);
    for (Entry& e : entries_) e.lastCrossing = now;
    engine::Log::Info("race: go ({0} cars, {1} laps)", static_cast<int>(entries_.size()), Laps);
  }
  // Keeps the result rows and the log entry to a single output.
  if (over_) return;
  for (Entry& e : entries_) Track(e, now);
  const int position = PlayerPosition(), lap = PlayerLap();
  // Both remembered values begin at 0 and a player in the race has a lap of at least 1 after the
  // start, so the first racing step writes a row. Without a player entry both stay 0 and no row is
  // written.
  if (position != shownPosition_ || lap != shownLap_) {
    shownPosition_ = position;
    shownLap_ = lap;
    std::string row = "{\"t\":";
    row += engine::ToText(now);
    row += ",\"race\":{\"position\":";
    row += engine::ToText(position);
    row += ",\"lap\":";
    row += engine::ToText(lap);
    row += ",\"laps\":";
    row += engine::ToText(Laps);
    row += ",\"cars\":";
    row += engine::ToText(entries_.size());
    row += "}}";
    WriteRow(row);
  }
  // Compares pointers into entries_, which stay valid because the vector is filled in OnStart and
  // not resized during the race.
  if (std::vector<const Entry*> order = Order(); order != shownOrder_) {
    std::string row = "{\"t\":";
    row += engine::ToText(now);
    row += ",\"raceOrder\":[";
    for (size_t i = 0; i < order.size(); ++i) {
      if (i) row += ',';
      row += '"';
      row += order[i]->name;
      row += '"';
    }
    row += "]}";
    WriteRow(row);
    shownOrder_ = std::move(order);
  }
  over_ = std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.finishTime >= 0.0f; });
  if (over_) {
    int place = 0;
    for (const Entry* e : Order()) {
      std::string row = "{\"t\":";
      row += engine::ToText(now);
      row += ",\"raceResult\":{\"place\":";
      row += engine::ToText(++place);
      row += ",\"car\":\"";
      row += e->name;
      row += "\",\"time\":";
      // Measured from the planned start, so it includes the run from the grid to the line and
      // exceeds the sum of the lap times by about that much.
      row += engine::ToText(e->finishTime - startTime_);
      row += ",\"laps\":[";
      for (size_t i = 0; i < e->lapTimes.size(); ++i) {
        if (i) row += ',';
        row += engine::ToText(e->lapTimes[i]);
      }
      row += "]}}";
      WriteRow(row);
    }
    engine::Log::Info("race: over\n{0}", ResultTable());
  }
  ShowBoard();
}

std::vector<const RaceDirector::Entry*> RaceDirector::Order() const {
  std::vector<const Entry*> out;
  for (const Entry& e : entries_) out.push_back(&e);
  // Finish times of 92.0 and 95.5 come first in that order, then the cars still racing, 2300 m
  // ahead of 2100 m. Cars that finish in the same step share one time, and the stable sort leaves
  // them in the order of the Cars list.
  std::stable_sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) {
    const bool fa = a->finishTime >= 0.0f, fb = b->finishTime >= 0.0f;
    if (fa != fb) return fa;
    if (fa) return a->finishTime < b->finishTime;
    return a->raceDistance > b->raceDistance;
  });
  return out;
}

int RaceDirector::PlayerPosition() const {
  const std::vector<const Entry*> order = Order();
  // The extra test of PlayerCar stops an empty reference from matching an entry whose own car is
  // gone.
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i]->car.get() == PlayerCar.get() && PlayerCar) return static_cast<int>(i) + 1;
  return 0;
}

// The clamp matters after the finish: with 3 laps done of 3 the sum is 4, and the board goes on
// showing 3. On the grid, before the first crossing, it gives 1.
int RaceDirector::PlayerLap() const {
  if (!started_) return 0;
  for (const Entry& e : entries_)
    if (e.car.get() == PlayerCar.get() && PlayerCar) return std::clamp(LapsDone(e) + 1, 1, Laps);
  return 0;
}

std::string RaceDirector::ResultTable() const {
  std::string out = "RESULT";
  int place = 0;
  for (const Entry* e : Order()) {
    // Here 0 means no lap yet, so the first lap time replaces it instead of losing to it in min.
    // Times are rounded to tenths: 83.46 becomes 834.6, then 835, then 83.5.
    float best = 0.0f;
    for (float t : e->lapTimes) best = best == 0.0f ? t : std::min(best, t);
    out += engine::Format("\n{0}. {1}   {2} s   best lap {3} s", ++place, e->name,
                          e->finishTime >= 0.0f ? std::round((e->finishTime - startTime_) * 10.0f) / 10.0f : 0.0f,
                          std::round(best * 10.0f) / 10.0f);
  }
  return out;
}

// Rows go to the telemetry of the player's car; without a car, telemetry component or open output
// they are dropped.
void RaceDirector::WriteRow(const std::string& json) {
  CarController* car = PlayerCar.get();
  VehicleTelemetry* telemetry = car ? car->GetComponent<VehicleTelemetry>() : nullptr;
  if (!telemetry || !telemetry->output()) return;
  *telemetry->output() << json << '\n';
}

void RaceDirector::ShowBoard() {
  engine::Text* board = Board.get();
  if (!board) return;
  if (!started_) {
    // Rounding up shows 3 for the whole first second of a 3 s countdown and 1 until the start. GO
    // appears when no time is left, as with a CountdownTime of 0 on the call from OnStart.
    const float left = startTime_ - time().time();
    board->text = left > 0.0f ? engine::Format("{0}", static_cast<int>(std::ceil(left))) : "GO";
    return;
  }
  if (over_) {
    board->text = ResultTable();
    return;
  }
  board->text =
      engine::Format("P{0}/{1}   LAP {2}/{3}", PlayerPosition(), static_cast<int>(entries_.size()), PlayerLap(), Laps);
}

}  // namespace game
