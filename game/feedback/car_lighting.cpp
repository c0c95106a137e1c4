/*
 * Sorts the lamps below the object into role groups and switches whole groups, raising an event
 * for each switch. Brake lights are polled from the car each frame, reversing lights follow its
 * gear event, and headlights and indicators change on request. Commands walk the chain of linked
 * controllers, so a request made on the head reaches those behind it, but not the other way round.
 * Indicators blink through one sequence, owned by the controller that received the request, which
 * drives the active lamps of the entire chain.
 */
#include "game/feedback/car_lighting.h"

#include "engine/scene/scene_object.h"
#include "game/damage/light_object.h"
#include "game/vehicle/car_controller.h"

namespace game {

// Calls f on this controller first, then along the links until one is empty or leads back to a
// controller already visited: with A linked to B and B to A, f runs once on each.
template <typename F>
void CarLighting::ForEachInChain(F&& f) {
  std::vector<const CarLighting*> seen;
  for (CarLighting* l = this; l; l = l->additionalLighting_.get()) {
    for (const CarLighting* s : seen)
      if (s == l) return;
    seen.push_back(l);
    f(*l);
  }
}

void CarLighting::OnStart() {
  // Emptied first, so the groups hold only lamps found here and none twice.
  for (auto* group : {&MainLights, &BrakeLights, &LeftTurnLights, &RightTurnLights, &ReverseLights}) group->clear();
  for (LightObject* lamp : GetComponentsInChildren<LightObject>()) {
    switch (lamp->CarLightType) {
      case CarLightType::Main:
        MainLights.emplace_back(lamp);
        break;
      case CarLightType::Brake:
        BrakeLights.emplace_back(lamp);
        break;
      case CarLightType::TurnLeft:
        LeftTurnLights.emplace_back(lamp);
        break;
      case CarLightType::TurnRight:
        RightTurnLights.emplace_back(lamp);
        break;
      case CarLightType::Reverse:
        ReverseLights.emplace_back(lamp);
        break;
    }
  }
  SetCar(GetComponent<CarController>());
  for (const auto* group : {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights})
    for (const engine::Ref<LightObject>& lamp : *group)
      if (lamp) lamp->TryInitSoftSwitch();
}

void CarLighting::OnFrame() {
  const CarController* car = car_.get();
  const bool brake = car && car->CurrentBrake() > 0.0f;
  // Lamps are switched only when the brake state changes, not on every frame. With no car the
  // state counts as released, so lit brake lights go out.
  if (brake == inBrake_) return;
  inBrake_ = brake;
  SetActiveBrake(brake);
}

void CarLighting::SetCar(CarController* car) {
  // The old subscription has to go before car_ is replaced, or gear changes of the former car
  // would keep driving these lamps.
  if (CarController* old = car_.get()) {
    old->OnChangeGearAction.Unsubscribe(gearSubscription_);
    gearSubscription_ = 0;
    SetActiveReverse(false);
  }
  car_ = car;
  if (car) gearSubscription_ = car->OnChangeGearAction.Subscribe(this, [this](int gear) { OnChangeGear(gear); });
}

void CarLighting::OnChangeGear(int gear) {
  // Gear -1 lights them; 0 and every forward gear turn them off.
  SetActiveReverse(gear < 0);
}

// The event is raised even when the group is empty, so listeners hear of the command on a car
// without such lamps.
void CarLighting::SwitchGroup(const std::vector<engine::Ref<LightObject>>& group, CarLightType type, bool value) {
  for (const engine::Ref<LightObject>& lamp : group)
    if (lamp) lamp->Switch(value, false);
  OnSetActiveLight.SafeInvoke(type, value);
}

void CarLighting::SetActiveMainLights(bool value) {
  ForEachInChain([value](CarLighting& l) { l.SwitchGroup(l.MainLights, CarLightType::Main, value); });
}

void CarLighting::SetActiveBrake(bool value) {
  ForEachInChain([value](CarLighting& l) { l.SwitchGroup(l.BrakeLights, CarLightType::Brake, value); });
}

void CarLighting::SetActiveReverse(bool value) {
  ForEachInChain([value](CarLighting& l) { l.SwitchGroup(l.ReverseLights, CarLightType::Reverse, value); });
}

void CarLighting::SwitchMainLights() {
  // Tests only this controller's own group: without headlights here the toggle stays put and
  // linked controllers get no command either.
  if (MainLights.empty()) return;
  mainLightsIsOn_ = !mainLightsIsOn_;
  SetActiveMainLights(mainLightsIsOn_);
}

void CarLighting::SwithOffAllLights() {
  // Forget the headlight toggle too, or the next press would switch off lamps that are already off.
  mainLightsIsOn_ = false;
  SetActiveMainLights(false);
  SetActiveBrake(false);
  SetActiveReverse(false);
  TurnsEnable(TurnsStates::Off);
}

// Every controller in the chain first stops its own blink and picks its lamps; a new blink starts
// only if at least one of them ended up with lamps. After Off, or a repeated request that cancels,
// the lists are empty and nothing starts.
void CarLighting::TurnsEnable(TurnsStates state) {
  bool anyLamps = false;
  ForEachInChain([&](CarLighting& l) {
    l.ApplyTurnsState(state);
    anyLamps = anyLamps || !l.activeTurns_.empty();
  });
  // One clock for the whole chain: a trailer blinking on a clock of its own drifts away from the car.
  if (anyLamps) turnsSequence_ = StartSequence(Blink());
}

void CarLighting::ApplyTurnsState(TurnsStates state) {
  if (IsRunning(turnsSequence_)) StopSequence(turnsSequence_);
  turnsSequence_ = {};
  // Must come before the list is cleared, since activeTurns_ is what tells which lamps may be lit
  // at this moment.
  SwitchActiveTurns(false);
  activeTurns_.clear();

  // A repeated request cancels: Left while Left is active ends in Off with no active lamps. Left
  // while Right is active skips this branch and switches over directly.
  if (state == currentTurnsState_) {
    if (state == TurnsStates::Left) OnSetActiveLight.SafeInvoke(CarLightType::TurnLeft, false);
    if (state == TurnsStates::Right || state == TurnsStates::Alarm)
      OnSetActiveLight.SafeInvoke(CarLightType::TurnRight, false);
    currentTurnsState_ = TurnsStates::Off;
    return;
  }

  currentTurnsState_ = state;
  switch (state) {
    case TurnsStates::Left:
      activeTurns_ = LeftTurnLights;
      OnSetActiveLight.SafeInvoke(CarLightType::TurnLeft, true);
      break;
    case TurnsStates::Right:
      activeTurns_ = RightTurnLights;
      OnSetActiveLight.SafeInvoke(CarLightType::TurnRight, true);
      break;
    case TurnsStates::Alarm:
      activeTurns_ = LeftTurnLights;
      activeTurns_.insert(activeTurns_.end(), RightTurnLights.begin(), RightTurnLights.end());
      OnSetActiveLight.SafeInvoke(CarLightType::TurnRight, true);
      break;
    case TurnsStates::Off:
      break;
  }
}

void CarLighting::SwitchActiveTurns(bool value) {
  for (const engine::Ref<LightObject>& lamp : activeTurns_)
    if (lamp) lamp->Switch(value, false);
}

// Never finishes by itself; ApplyTurnsState stops it. The chain is walked anew at each half
// period, so a controller linked or unlinked meanwhile is taken into account. At the default 0.5 s
// a full blink lasts 1 s.
engine::Sequence CarLighting::Blink() {
  for (;;) {
    ForEachInChain([](CarLighting& l) { l.SwitchActiveTurns(true); });
    co_await engine::WaitSeconds{TurnsSwitchHalfRepeatTime};
    ForEachInChain([](CarLighting& l) { l.SwitchActiveTurns(false); });
    co_await engine::WaitSeconds{TurnsSwitchHalfRepeatTime};
  }
}

}  // namespace game
