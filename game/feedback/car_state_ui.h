#pragma once
// The on-screen dashboard of one player's car: speed in the game's unit, gear, tachometer needle and
// fill tinted by the rev state, turbo needle, boost bar, handbrake / ABS / traction-control warnings,
// and a top-view damage diagram with one icon per wheel and one for the engine, tinted by health.
//
// The frame update reads the car once into a CarStateReadout and shows that, so what is shown depends
// only on the readout and the frame time.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/core/vector3.h"
#include "engine/run/event.h"
#include "engine/run/sequence.h"
#include "engine/scene/ref.h"
#include "game/player/initialize_player.h"

namespace engine {
class Image;
class RectTransform;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class DamageableObject;

// What the dashboard reads from the bound vehicle in one frame.
struct CarStateReadout {
  float SpeedInHour = 0.0f;  // km/h or mph, as the game settings say
  bool HasCar = false;       // false: a vehicle that is not a car; only the speed is shown
  int CurrentGear = 0;       // -1 reverse, 0 neutral, 1.. forward
  bool InChangeGear = false;
  float EngineRPM = 0.0f;  // rpm
  float MaxRPM = 0.0f;     // rpm, engine setting
  float CutOffRPM = 0.0f;  // rpm, engine setting
  bool EnableTurbo = false;
  float CurrentTurbo = 0.0f;  // 0..1 spool
  bool EnableBoost = false;
  float BoostLeft = 0.0f;      // reserve left (s)
  float BoostCapacity = 0.0f;  // reserve at creation (s)
  bool InHandBrake = false;
  bool ABSIsActive = false;
  float TCS = 0.0f;             // steering setting; above 0 traction control is fitted
  float TCSMultiplayer = 1.0f;  // below 1 while traction control cuts torque
};

class CarStateUI : public InitializePlayer {
 public:
  enum class RpmState { Low = 0, Medium = 1, High = 2 };

  static constexpr const char* NeutralGear = "N";
  static constexpr const char* RearGear = "R";

  float UpdateSpeedTime = 0.0f;  // s between speed text refreshes
  engine::Ref<engine::Text> CurrentSpeedText;
  engine::Ref<engine::Text> CurrentGearText;
  engine::Ref<engine::Text> MeasurementUnits;
  engine::Ref<engine::Image> GearCircleImage;  // tinted like the gear text
  engine::Ref<engine::Image> ArrowImage;       // tachometer needle; tinted like the gear text

  engine::Ref<engine::RectTransform> ArrowRotateTransform;
  float ZeroRpmArrowAngle = 0.0f;  // deg about the screen's forward axis at 0 rpm
  float MaxRpmArrowAnle = 0.0f;    // deg at maximum rpm
  engine::Ref<engine::Image> FillTachometrImage;
  float ZeroRpmFill = 0.0f;
  float MaxRpmFill = 0.0f;
  engine::Color LowRpmColor;
  engine::Color MediumRpmColor;
  engine::Color HighRpmColor;
  float ChangeColorSpeed = 10.0f;  // tint fade progress per second

  engine::Ref<engine::SceneObject> TurboStateGO;  // shown only for cars with a turbo
  engine::Ref<engine::RectTransform> TurboArrowTransform;
  float ZeroTurboAngle = 0.0f;   // deg at no boost pressure
  float MaxTurboAngle = -90.0f;  // deg at full pressure

  engine::Ref<engine::SceneObject> BoostStateGO;  // shown only for cars with boost
  engine::Ref<engine::Image> BoostFillImage;
  float ZeroBoostFillAmount = 0.0f;
  float MaxBoostFillAmount = 1.0f;

  engine::Ref<engine::Image> ABSIcon;        // optional
  engine::Ref<engine::Image> TCSIcon;        // optional
  engine::Ref<engine::Image> HandbrakeIcon;  // optional

  engine::Ref<engine::Image> WheelImageRef;  // template of a wheel icon; copied once per wheel
  engine::Ref<engine::Image> EngineImage;
  engine::Color FullHPPartColor;
  engine::Color HightHPPartColor;
  engine::Color LowHPPartColor;
  engine::Color DeadPartColor;
  float MaxLocalDistanceBetweenWheels = 20.0f;  // canvas units from the diagram origin to the farthest wheel

  engine::Vector2 AnchorMinP1{1, 0.5f};
  engine::Vector2 AnchorMaxP1{1, 0.5f};
  engine::Vector2 AnchorPosP1{-20, 20};  // canvas units
  engine::Vector2 AnchorMinP2{1, 0};
  engine::Vector2 AnchorMaxP2{1, 0};
  engine::Vector2 AnchorPosP2{-20, 20};  // canvas units
  float SplitScreenLocalScaleMultiplier = 0.7f;

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;

  bool Initialize(VehicleController* vehicle) override;
  void Uninitialize() override;

  // Places the dashboard in one half of a split screen and shrinks it.
  void PlaceForSplitScreen(bool firstPlayer);

  // Tint of a part at `healthPercent` (0..1).
  engine::Color PartColor(float healthPercent) const;
  // Diagram position of a wheel at `localPosition` when the farthest wheel is `farthest` m from the
  // car's origin; the origin when every wheel sits on it.
  engine::Vector2 WheelIconPosition(const engine::Vector3& localPosition, float farthest) const;
  // Reserve left as a 0..1 fraction; 0 for a car with no reserve at all.
  static float BoostFraction(float left, float capacity);
  // Rev state for an engine speed against the limiter.
  static RpmState RpmStateFor(float engineRpm, float cutOffRpm);

  int CurrentGear() const { return currentGear_; }
  float RPMPercent() const { return rpmPercent_; }
  RpmState CurrentRpmState() const { return currentRpmState_; }
  const std::vector<engine::Ref<engine::Image>>& WheelImages() const { return wheelImages_; }

 protected:
  // The bound vehicle as the frame update sees it.
  virtual CarStateReadout ReadCar() const;

 private:
  struct Subscription {
    engine::Ref<DamageableObject> part;
    engine::SubscriptionId id = 0;
    engine::SubscriptionId deathId = 0;
  };

  void Show(const CarStateReadout& car, float dt);
  void SubscribePart(DamageableObject& part, engine::Ref<engine::Image> icon);
  void UnsubscribeAll();
  void ApplyTint(const engine::Color& c);
  engine::Sequence SetColor(engine::Color target);
  static void FadeIcon(engine::Image* icon, bool active, float dt);

  int currentGear_ = 0;
  float updateSpeedTimer_ = 0.0f;
  float rpmPercent_ = 0.0f;
  RpmState currentRpmState_ = RpmState::Low;
  engine::SequenceHandle setColorSequence_;
  std::vector<engine::Ref<engine::Image>> wheelImages_;
  std::vector<Subscription> actionsDict_;
};

}  // namespace game
