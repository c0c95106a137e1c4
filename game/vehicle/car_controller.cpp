/*
 * Runs the car's physics step by gathering driver input, wheel readings and settings into plain
 * input structs, passing them to the models, and writing the results to the wheels and the rigid
 * body. engine_ is the state the stages share: the engine stage updates it first, and the
 * transmission, brake and steering stages then read its acceleration and brake, so the order in
 * OnStep matters. ApplySettings has to run before the first step, because it fills the drive and
 * steering wheel lists and the torque per wheel. The trailer hook-up and the start sequence run
 * beside the step.
 */
#include "game/vehicle/car_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/quaternion.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "game/damage/damageable_object.h"
#include "game/player/player_controller.h"
#include "game/vehicle/brake_model.h"
#include "game/vehicle/trailer_controller.h"
#include "game/vehicle/wheel.h"

namespace game {

void CarController::OnCreate() {
  VehicleController::OnCreate();

  // A control assigned before creation wins; otherwise the first match in component order is taken
  // and later ones are ignored.
  if (!CarControl)
    for (engine::Component* c : object().components())
      if (auto control = engine::RefCast<ICarControl>(engine::Ref<engine::Component>(c))) {
        CarControl = control;
        break;
      }

  // The callbacks are in place before ApplySettings, which may itself set the gear.
  transmission_.onGearChanged = [this](int gear) { OnChangeGearAction.SafeInvoke(gear); };
  transmission_.onUpshift = [this] { Backfire(Engine.ProbabilityBackfire); };
  ApplySettings();

  // ApplySettings can only lower the boost, so the full amount is filled in here, after it.
  engine_.BoostAmount = Engine.BoostAmount;
  // This skips the start sequence: no OnStartEngineAction, no delay and no chance of failing from
  // damage.
  if (StartEngineInAwake) {
    engine_.EngineIsOn = true;
    engine_.EngineRPM = MinRPM();
  }
  // SteerWheelPose replaces the whole local rotation, so the model's tilt has to be read before
  // the first step.
  if (engine::Transform* steerWheel = SteerWheel.get()) steerWheelStartXAngle_ = steerWheel->localEulerAngles().x;
}

// Rebuilds what is derived from the settings, so it can be called again on a live car. Both wheel
// lists are cleared before they are filled; otherwise a second call would enter each wheel twice.
void CarController::ApplySettings() {
  transmission_.Configure(Gearbox);
  // A box with fewer gears takes the car's gear down to its top one.
  if (CurrentGear() > transmission_.ForwardGearCount()) SetCurrentGear(std::max(transmission_.ForwardGearCount(), 0));
  driveWheels_.clear();
  for (const engine::Ref<Wheel>& wheel : Wheels)
    if (wheel && wheel->DriveWheel) driveWheels_.push_back(wheel);

  // Content errors: a car that cannot drive says why once, and stays still rather than going NaN.
  if (Gearbox.GearsRatio.empty())
    engine::Log::Error("[{0}] CarController gearbox without forward gears (GearsRatio is empty)", object().name());
  // The negated comparison also catches NaN, which a test for <= 0 would let through.
  if (!(Gearbox.MainRatio > 0.0f))
    engine::Log::Error("[{0}] CarController gearbox MainRatio is {1}: it must be above 0", object().name(),
                       Gearbox.MainRatio);
  if (driveWheels_.empty()) {
    engine::Log::Error("[{0}] CarController without drive wheels: the engine drives nothing", object().name());
    maxMotorTorque_ = 0.0f;
  } else {
    // The torque is split evenly: a MaxMotorTorque of 400 gives 200 on each of two drive wheels,
    // or 100 on each of four. The branch above keeps a zero count out of this division.
    maxMotorTorque_ = Engine.MaxMotorTorque / static_cast<float>(driveWheels_.size());
  }
  // Boost that is already used is not refilled: with 3 left, a new limit of 2 cuts it to 2, while
  // a limit of 5 leaves it at 3.
  engine_.BoostAmount = std::min(engine_.BoostAmount, Engine.BoostAmount);

  SteeringWheels.clear();
  WheelMaxSteerAngle = 0.0f;
  for (const engine::Ref<Wheel>& wheel : Wheels)
    if (wheel && wheel->IsSteeringWheel()) {
      SteeringWheels.push_back(wheel);
      // The absolute value makes wheels that steer the opposite way count too: shares of 0.5 and
      // -0.8 give 0.8.
      WheelMaxSteerAngle = engine::math::Max(WheelMaxSteerAngle, engine::math::Abs(wheel->SteerPercent));
    }
}

void CarController::OnStep() {
  VehicleController::OnStep();
  // SteeringStep uses RB() without testing it, so a car without a rigid body must stop here.
  if (!RB()) return;
  const float dt = time().deltaTime();
  EngineStep(dt);
  TransmissionStep(dt);
  BrakeStep();
  SteeringStep(dt);
  SteerWheelPose();
}

void CarController::ResetVehicle() {
  VehicleController::ResetVehicle();
  engine_.EngineRPM = MinRPM();
  SetCurrentGear(0);
}

void CarController::OnTriggerEnter(engine::Collider& other) {
  if (!TrailerConnectorMask.Contains(other.layer())) return;
  // The trailer is looked up through the rigid body the trigger belongs to, so the trigger may sit
  // on a child of the trailer's object.
  engine::RigidBody* body = other.attachedRigidbody();
  if (!body) return;
  canConnectTrailer_ = true;
  nearestTrailer_ = body->GetComponent<TrailerController>();
}

void CarController::OnTriggerExit(engine::Collider& other) {
  // While towing, the connector stays "within reach": unhook and hook again without driving off.
  if (connectedTrailer_ || !TrailerConnectorMask.Contains(other.layer())) return;
  nearestTrailer_ = nullptr;
  canConnectTrailer_ = false;
}

// A trailer that is already hooked up comes first: the call then unhooks it, whatever trailer is
// nearest. With neither a connected nor a near trailer nothing happens and the event is not
// raised.
void CarController::TryConnectDisconnectTrailer() {
  if (!connectedTrailer_ && !nearestTrailer_) return;
  if (TrailerController* trailer = connectedTrailer_.get()) {
    // The car's own reference is cleared before the trailer is told, so code the trailer runs in
    // response already sees the car as free.
    connectedTrailer_ = nullptr;
    trailer->ConnectVehicle(nullptr);
  } else {
    connectedTrailer_ = nearestTrailer_;
    nearestTrailer_->ConnectVehicle(this);
  }
  OnConnectTrailer.SafeInvoke();
}

float CarController::EngineHealth() const {
  const DamageableObject* engine = EngineDamageableObject.get();
  return engine ? engine->HealthPercent() : 1.0f;
}

float CarController::CurrentMotorTorque() const {
  return EngineModel::CurrentMotorTorque(Engine, engine_, Steer.TCS, CurrentSpeed());
}

bool CarController::InHandBrake() const {
  const ICarControl* control = CarControl.get();
  return control && control->HandBrake() && !blockControl_;
}

float CarController::HorizontalControl() const {
  const ICarControl* control = CarControl.get();
  return control && !blockControl_ ? control->Horizontal() : 0.0f;
}

bool CarController::IsStartingEngine() const {
  return IsRunning(startEngineSequence_);
}

// Makes one fresh draw per call, and the calls come from upshifts and limiter hits, so a higher
// probability backfires more often but on no fixed rhythm.
void CarController::Backfire(float probability) {
  if (probability >= random().Value()) BackFireAction.SafeInvoke();
}

// ---- Engine ----

void CarController::StartEngine() {
  // A second request during a start is dropped, so it cannot restart the timer.
  if (IsRunning(startEngineSequence_)) return;
  startEngineSequence_ = StartSequence(StartEngineRoutine());
}

void CarController::StopEngine() {
  if (IsRunning(startEngineSequence_)) StopSequence(startEngineSequence_);
  // A stopped routine does not reach the line that clears the handle, so it is cleared here.
  startEngineSequence_ = {};
  engine_.EngineIsOn = false;
  engine_.EngineRPM = 0.0f;
  OnStopEngineAction.SafeInvoke();
}

// Resumes once a frame and lets the rpm follow StartSequenceRPM until the delay has passed; 0.5 s
// at 0.02 s a frame takes about 25 rounds. With a delay of 0 the loop is skipped and the outcome
// is decided at once.
engine::Sequence CarController::StartEngineRoutine() {
  OnStartEngineAction.SafeInvoke(StartEngineDellay);
  float timer = 0.0f;
  engine_.EngineRPM = 0.0f;
  while (timer < StartEngineDellay) {
    co_await engine::NextFrame{};
    timer += time().deltaTime();
    engine_.EngineRPM = EngineModel::StartSequenceRPM(MinRPM(), timer, StartEngineDellay);
  }
  engine_.EngineRPM = MinRPM();
  // A damaged engine starts with the odds of its health.
  const DamageableObject* engine = EngineDamageableObject.get();
  // At health 0.7 a draw of 0.6 starts the engine and a draw of 0.8 leaves EngineIsOn false;
  // without a damageable object it starts for certain.
  engine_.EngineIsOn = !engine || engine->HealthPercent() >= random().Value();
  startEngineSequence_ = {};
}

// Averages the drive wheels' readings and lets EngineModel::Step advance engine_. Limiter hits and
// start requests come back as flags, and the backfire and the start sequence follow from them
// here.
void CarController::EngineStep(float dt) {
  EngineStepInput in;
  if (const ICarControl* control = CarControl.get()) {
    in.hasControl = true;
    in.acceleration = control->Acceleration();
    in.brakeReverse = control->BrakeReverse();
    in.boost = control->Boost();
  }
  in.blockControl = blockControl_;
  in.startSequenceRunning = IsRunning(startEngineSequence_);
  in.automaticGearBox = Gearbox.AutomaticGearBox;
  in.hasRGear = Gearbox.HasRGear;
  in.currentGear = CurrentGear();
  in.gearRatio = transmission_.CurrentRatio();
  in.inChangeGear = InChangeGear();
  in.inHandBrake = InHandBrake();
  in.tcs = Steer.TCS;
  in.engineHealth = EngineHealth();

  float slipSum = 0.0f;
  float rpmSum = 0.0f;
  int working = 0;
  for (const engine::Ref<Wheel>& wheel : driveWheels_) {
    if (!wheel) continue;
    slipSum += wheel->ForwardSlipNormalized();
    // A wheel that came off is disabled and no longer turns the engine.
    if (wheel->enabled()) {
      rpmSum += wheel->RPM();
      ++working;
    }
  }
  in.meanDriveSlip = driveWheels_.empty() ? 0.0f : slipSum / static_cast<float>(driveWheels_.size());
  // The slip mean divides by the whole list, while the rpm mean counts only enabled wheels: with
  // one of four wheels off, slip is divided by 4 and rpm by 3. When no wheel is left, idle rpm
  // stands in for the wheel speed.
  in.wheelRPM = working > 0 ? rpmSum / static_cast<float>(working) : MinRPM();

  const EngineStepOutcome out = EngineModel::Step(Engine, in, dt, engine_);
  if (out.limiterHit) Backfire(Engine.ProbabilityBackfire);
  if (out.startEngine) StartEngine();
}

// ---- Transmission ----

void CarController::TransmissionStep(float dt) {
  const float acceleration = engine_.CurrentAcceleration;
  // Zero torque is written rather than skipped, so that no wheel is left with the drive of an
  // earlier step. A negative gear in a box without reverse also ends here.
  if (engine::math::Approximately(acceleration, 0.0f) || (!Gearbox.HasRGear && CurrentGear() < 0)) {
    for (const engine::Ref<Wheel>& wheel : driveWheels_)
      if (wheel) wheel->SetMotorTorque(0.0f);
  } else {
    const float ratio = transmission_.CurrentRatio();
    // One torque is worked out for the whole car; WheelTorque then takes each wheel's own rpm, so
    // two drive wheels can end up with different values.
    const float torque = transmission_.DriveTorque(acceleration, CurrentMotorTorque(), maxMotorTorque_);
    for (const engine::Ref<Wheel>& wheel : driveWheels_)
      if (wheel) wheel->SetMotorTorque(Transmission::WheelTorque(torque, engine_.EngineRPM, ratio, wheel->RPM()));
  }

  // The shift is decided after the torque has been written, so a gear changed here drives the
  // wheels from the next step on.
  Transmission::AutomaticInput in;
  in.engineRPM = engine_.EngineRPM;
  in.minRPM = MinRPM();
  in.rpmToNextGear = Engine.RPMToNextGear;
  in.rpmToPrevGearDiff = Engine.RPMToPrevGearDiff;
  in.currentAcceleration = acceleration;
  in.currentBrake = engine_.CurrentBrake;
  in.vehicleDirection = VehicleDirection();
  for (const engine::Ref<Wheel>& wheel : driveWheels_) {
    if (!wheel) continue;
    if (wheel->ForwardSlipNormalized() > 0.9f) in.anyDriveWheelSlipping = true;
    if (wheel->IsGrounded()) in.anyDriveWheelGrounded = true;
    // The rpm is summed, not averaged, and so grows with the number of drive wheels: four at 100
    // rpm give 400.
    in.driveWheelRPMSum += wheel->RPM();
  }
  transmission_.StepShift(in, dt);
}

// ---- Brakes ----

void CarController::BrakeStep() {
  // Cleared at the start, so the flag tells whether anti-lock released a wheel in this very step.
  absIsActive_ = false;
  const BrakeMode mode =
      BrakeModel::Mode(InHandBrake(), engine_.CurrentAcceleration, engine_.CurrentBrake, CurrentSpeed(), Steer.ABS);
  for (const engine::Ref<Wheel>& wheel : Wheels) {
    if (!wheel) continue;
    // The hand brake is handled here because WheelBrake returns 0 for this mode; the pedal's value
    // is not written in such a step.
    if (mode == BrakeMode::HandBrake) {
      wheel->SetHandBrake(true);
      continue;
    }
    bool released = false;
    // With ABS at 0.5 the threshold is 2.8 - 0.6 = 2.2: in anti-lock mode a wheel slipping at 2.5
    // is released, and one at 2.0 keeps the pedal's brake.
    wheel->SetBrakeTorque(BrakeModel::WheelBrake(mode, wheel->DriveWheel, engine_.CurrentBrake, Steer.ABS,
                                                 wheel->ForwardSlipNormalized(), released));
    if (released) absIsActive_ = true;
  }
}

// ---- Steering ----

void CarController::SteeringStep(float dt) {
  engine::RigidBody* rb = RB();
  SteerStepInput in;
  in.velocityAngle = VelocityAngle();
  in.prevVelocityAngle = PrevVelocityAngle();
  in.currentSpeed = CurrentSpeed();
  in.currentGear = CurrentGear();
  in.vehicleDirection = VehicleDirection();
  in.horizontal = HorizontalControl();
  in.currentAcceleration = engine_.CurrentAcceleration;
  in.currentBrake = engine_.CurrentBrake;
  in.inHandBrake = InHandBrake();
  in.angularVelocity = rb->angularVelocity();
  for (const engine::Ref<Wheel>& wheel : SteeringWheels)
    if (wheel && wheel->IsGrounded()) in.anySteeringWheelGrounded = true;
  in.wheelCount = static_cast<int>(Wheels.size());
  for (const engine::Ref<Wheel>& wheel : Wheels)
    if (wheel && wheel->IsGrounded()) ++in.groundedWheels;

  const SteerStepOutcome out = SteeringModel::Step(Steer, in, dt, SteerAngles);
  // The body's spin is written only when the model asks for it; otherwise the value from the
  // physics engine stands.
  if (out.writeAngularVelocity) rb->SetAngularVelocity(out.angularVelocity);
  for (const engine::Ref<Wheel>& wheel : SteeringWheels)
    if (wheel) wheel->SetSteerAngle(SteerAngles.CurrentSteerAngle);
}

void CarController::SteerWheelPose() {
  engine::Transform* steerWheel = SteerWheel.get();
  if (!steerWheel) return;
  // A steer angle of 15 out of 30 degrees is a share of 0.5, which turns a steering wheel with a
  // SteerWheelMaxAngle of 400 by 200 degrees. A maximum of 0 is caught because 0 / 0 would put NaN
  // into the rotation.
  const float share = Steer.MaxSteerAngle != 0.0f ? SteerAngles.CurrentSteerAngle / Steer.MaxSteerAngle : 0.0f;
  // The tilt is the left factor, so the steering turn is made about the tilted column's own axis,
  // not the cabin's.
  steerWheel->SetLocalRotation(engine::Quaternion::AngleAxis(steerWheelStartXAngle_, engine::Vector3::Right()) *
                               engine::Quaternion::AngleAxis(share * SteerWheelMaxAngle, engine::Vector3::Back()));
}

void CarController::EnterInCar() {
  if (PlayerController* player = PlayerController::GetOrCreatePlayerController(runtime())) player->EnterInCar(this);
}

// Uses Instance, not GetOrCreatePlayerController, so leaving a car does not create a player.
void CarController::ExitFromCar() {
  if (PlayerController* player = PlayerController::Instance(runtime())) player->ExitFromCar();
}

}  // namespace game
