#pragma once
// The drivable car: a VehicleController with an engine (torque curve, rev limiter, turbo, boost,
// traction control, a start sequence that a damaged engine can fail), a gearbox (manual or
// automatic), brakes with anti-lock, speed-sensitive steering with slide help and yaw assists, and
// the cabin's steering wheel. The arithmetic lives in EngineModel, Transmission, BrakeModel and
// SteeringModel; this class gathers their inputs from the driver and the wheels, applies the results
// and raises the events.
//
// Physics step order: base step, engine, transmission, brakes, steering, steering-wheel pose.
#include <vector>

#include "engine/physics/layers.h"
#include "engine/run/event.h"
#include "engine/run/sequence.h"
#include "engine/scene/ref.h"
#include "game/vehicle/engine_config.h"
#include "game/vehicle/engine_model.h"
#include "game/vehicle/gearbox_config.h"
#include "game/vehicle/i_car_control.h"
#include "game/vehicle/steer_config.h"
#include "game/vehicle/steering_model.h"
#include "game/vehicle/transmission.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {

class DamageableObject;
class TrailerController;

class CarController : public VehicleController {
 public:
  // ---- Trailer hook-up and cabin ----
  engine::LayerMask TrailerConnectorMask;                   // layers of the trailers' connector triggers
  engine::Ref<engine::Transform> TrailerConnectorPosition;  // the car's hitch point
  float SteerWheelMaxAngle = 0.0f;                          // turn of the steering-wheel model at full steer (deg)
  engine::Ref<engine::Transform> SteerWheel;                // the cabin's steering-wheel model; optional
  engine::Event<> OnConnectTrailer;                         // after every connect or disconnect

  // ---- Driver ----
  engine::Ref<ICarControl> CarControl;  // none: all pedals released; taken from the car's object at creation

  // ---- Engine ----
  bool StartEngineInAwake = false;  // the engine runs from creation on
  float StartEngineDellay = 0.5f;   // length of the start sequence (s)
  EngineConfig Engine;
  engine::Ref<game::DamageableObject> EngineDamageableObject;  // the engine's health; none: indestructible
  engine::Event<float> OnStartEngineAction;                    // a start sequence begins, with its length (s)
  engine::Event<> OnStopEngineAction;
  engine::Event<> BackFireAction;

  // ---- Handling and gearbox ----
  SteerConfig Steer;
  GearboxConfig Gearbox;
  engine::Event<int> OnChangeGearAction;  // the new gear, whenever it changes

  void OnCreate() override;
  // Takes up Engine, Gearbox, Steer and the wheels' drive and steer shares changed on a live car (a
  // re-tune): the car keeps its gear and boost, within what the new settings allow. OnCreate
  // does the same.
  void ApplySettings();
  void OnStep() override;
  // A trailer's connector trigger within reach makes it the nearest trailer.
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  // Base reset, then the engine idles and the gearbox is in neutral.
  void ResetVehicle() override;
  // Toggles the trailer hook-up.
  virtual void TryConnectDisconnectTrailer();
  // Makes this the player's car through the scene's player object (made from its template when
  // there is none); from then on the player may leave it.
  void EnterInCar();
  // The player object leaves its car, when there is a player object.
  void ExitFromCar();

  void StartEngine();
  // Stops the engine, and a start sequence that is under way.
  void StopEngine();
  void NextGear() { transmission_.NextGear(); }
  void PrevGear() { transmission_.PrevGear(); }

  int CurrentGear() const { return transmission_.CurrentGear(); }  // -1 reverse, 0 neutral, 1.. forward
  void SetCurrentGear(int gear) { transmission_.SetCurrentGear(gear); }
  int CurrentGearIndex() const { return transmission_.CurrentGearIndex(); }
  bool InChangeGear() const { return transmission_.InChangeGear(); }
  const std::vector<float>& AllGearsRatio() const { return transmission_.AllGearsRatio(); }

  // Torque factor per unit of per-wheel torque at the present engine state.
  float CurrentMotorTorque() const;
  float EngineHealth() const;  // 0..1; 1 without an engine object
  float MaxRPM() const { return Engine.MaxRPM; }
  float MinRPM() const { return Engine.MinRPM; }
  bool EngineIsOn() const { return engine_.EngineIsOn; }
  float EngineRPM() const { return engine_.EngineRPM; }
  float TargetRPM() const { return engine_.TargetRPM; }
  float EngineLoad() const { return engine_.EngineLoad; }
  float CurrentAcceleration() const { return engine_.CurrentAcceleration; }
  float CurrentTurbo() const { return engine_.CurrentTurbo; }
  float CurrentBrake() const { return engine_.CurrentBrake; }
  float BoostAmount() const { return engine_.BoostAmount; }
  bool InBoost() const { return engine_.InBoost; }
  float TCSMultiplayer() const { return engine_.TCSMultiplayer; }
  bool InCutOff() const { return engine_.InCutOff; }
  bool IsStartingEngine() const;

  bool InHandBrake() const;
  bool ABSIsActive() const { return absIsActive_; }
  bool BlockControl() const { return blockControl_; }
  // While blocked the control's pedals, wheel and hand brake count for nothing (a race's countdown).
  void SetBlockControl(bool block) { blockControl_ = block; }
  float CurrentSteerAngle() const { return SteerAngles.CurrentSteerAngle; }

  bool CanConnectTrailer() const { return canConnectTrailer_; }
  TrailerController* ConnectedTrailer() const { return connectedTrailer_.get(); }
  TrailerController* NearestTrailer() const { return nearestTrailer_.get(); }

 protected:
  float HorizontalControl() const;

  SteerState SteerAngles;           // CurrentSteerAngle / PrevSteerAngle (deg)
  float WheelMaxSteerAngle = 0.0f;  // largest |SteerPercent| of the steering wheels
  std::vector<engine::Ref<Wheel>> SteeringWheels;

 private:
  void EngineStep(float dt);
  void TransmissionStep(float dt);
  void BrakeStep();
  void SteeringStep(float dt);
  void SteerWheelPose();
  void Backfire(float probability);
  engine::Sequence StartEngineRoutine();

  EngineState engine_;
  Transmission transmission_;
  std::vector<engine::Ref<Wheel>> driveWheels_;
  float maxMotorTorque_ = 0.0f;  // per drive wheel (N m)
  engine::SequenceHandle startEngineSequence_;
  bool blockControl_ = false;
  bool absIsActive_ = false;
  float steerWheelStartXAngle_ = 0.0f;  // deg, [0, 360)
  bool canConnectTrailer_ = false;
  engine::Ref<TrailerController> connectedTrailer_;
  engine::Ref<TrailerController> nearestTrailer_;
};

}  // namespace game
