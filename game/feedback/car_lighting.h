#pragma once
// The car's lighting controller, on the car's root object: headlights, brake lights, reversing lights,
// indicators and hazard lights, built from the lamps (LightObject) found below it and grouped by their
// role. The player's input toggles the headlights and the indicators; the car's brake pedal and gear
// drive the brake and reversing lights. A connected trailer's controller is chained as
// AdditionalLighting and repeats every command; its indicators blink on the head's clock, so car and
// trailer stay in step.
#include <vector>

#include "engine/run/event.h"
#include "engine/run/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/damage/car_light_type.h"

namespace game {

class CarController;
class LightObject;

// Indicator requests of the car's lighting controller.
enum class TurnsStates { Off = 0, Left = 1, Right = 2, Alarm = 3 };

class CarLighting : public engine::Component {
 public:
  float TurnsSwitchHalfRepeatTime = 0.5f;  // on time and off time of one indicator blink (s)

  // Lamp groups, filled on the first frame from the lamps' CarLightType.
  std::vector<engine::Ref<LightObject>> MainLights;
  std::vector<engine::Ref<LightObject>> LeftTurnLights;
  std::vector<engine::Ref<LightObject>> RightTurnLights;
  std::vector<engine::Ref<LightObject>> BrakeLights;
  std::vector<engine::Ref<LightObject>> ReverseLights;

  // Raised with the group's role whenever a group is switched (the dashboard's indicator icons).
  engine::Event<CarLightType, bool> OnSetActiveLight;

  // First frame: groups the lamps, takes the car on this object and prepares soft-switch lamps.
  void OnStart() override;
  // Brake lights follow the car's brake pedal.
  void OnFrame() override;

  CarController* Car() const { return car_.get(); }
  // Moves the gear subscription to the new car; the old car's reversing lights go off.
  void SetCar(CarController* car);

  // The lighting controller that repeats every command (the connected trailer's); none to unchain.
  CarLighting* AdditionalLighting() const { return additionalLighting_.get(); }
  void SetAdditionalLighting(CarLighting* lighting) { additionalLighting_ = lighting; }

  // Toggles the headlights; does nothing on a car without headlights.
  void SwitchMainLights();
  void SetActiveMainLights(bool value);
  void SetActiveBrake(bool value);
  void SetActiveReverse(bool value);
  // The same request again switches the indicators off; another one switches straight to it.
  void TurnsEnable(TurnsStates state);
  void SwithOffAllLights();
  // Reversing lights on exactly in a reverse gear.
  void OnChangeGear(int gear);

  TurnsStates CurrentTurnsState() const { return currentTurnsState_; }
  bool MainLightsIsOn() const { return mainLightsIsOn_; }
  bool InBrake() const { return inBrake_; }
  // The lamps the running blink drives.
  const std::vector<engine::Ref<LightObject>>& ActiveTurns() const { return activeTurns_; }

 private:
  // This controller, then each one along the AdditionalLighting chain (a loop is cut where it closes).
  template <typename F>
  void ForEachInChain(F&& f);
  void SwitchGroup(const std::vector<engine::Ref<LightObject>>& group, CarLightType type, bool value);
  // One controller's part of TurnsEnable: its blink stops, its lamps go dark, its state moves on.
  void ApplyTurnsState(TurnsStates state);
  void SwitchActiveTurns(bool value);
  engine::Sequence Blink();

  engine::Ref<CarController> car_;
  engine::SubscriptionId gearSubscription_ = 0;
  engine::Ref<CarLighting> additionalLighting_;
  bool inBrake_ = false;
  bool mainLightsIsOn_ = false;
  engine::SequenceHandle turnsSequence_;
  std::vector<engine::Ref<LightObject>> activeTurns_;
  TurnsStates currentTurnsState_ = TurnsStates::Off;
};

}  // namespace game
