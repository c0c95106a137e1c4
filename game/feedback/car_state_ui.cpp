/*
 * Binds a dashboard to a vehicle and refreshes its widgets each frame. Initialize builds the
 * damage diagram and subscribes its icons to part health, so those icons are recoloured by events,
 * while the speed, gear, needle, bar and warning widgets are driven from OnFrame through ReadCar
 * and Show. Show keeps the last gear and rev state so that text and tint change only on a
 * transition, and the tint fade runs as a sequence across frames. Uninitialize undoes the
 * subscriptions and icons that Initialize made.
 */
#include "game/feedback/car_state_ui.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/settings.h"
#include "game/damage/damageable_object.h"
#include "game/player/game_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/wheel.h"

namespace game {
namespace {

// Below this a wheel layout has no extent to scale (every wheel on the car's origin).
constexpr float kMinWheelLayoutRadius = 1e-4f;

// Widgets have no copy constructor; a wheel icon is a fresh object with the template's look.
engine::Image& CopyIcon(const engine::Image& ref, const std::string& name) {
  // The copy shares the template's parent, so the copied anchors and offsets resolve against the
  // same rectangle.
  engine::SceneObject& copy = ref.scene().CreateObject(name, ref.transform().parent());
  if (const auto* refRect = ref.GetComponent<engine::RectTransform>()) {
    auto& rect = copy.AddComponent<engine::RectTransform>();
    rect.anchorMin = refRect->anchorMin;
    rect.anchorMax = refRect->anchorMax;
    rect.pivot = refRect->pivot;
    rect.anchoredPosition = refRect->anchoredPosition;
    rect.sizeDelta = refRect->sizeDelta;
    rect.localScale = refRect->localScale;
    rect.localRotation = refRect->localRotation;
  }
  auto& image = copy.AddComponent<engine::Image>();
  image.color = ref.color;
  image.raycastTarget = ref.raycastTarget;
  image.sprite = ref.sprite;
  image.uvRect = ref.uvRect;
  image.type = ref.type;
  image.fillMethod = ref.fillMethod;
  image.fillOrigin = ref.fillOrigin;
  image.fillAmount = ref.fillAmount;
  image.fillClockwise = ref.fillClockwise;
  image.cornerRadius = ref.cornerRadius;
  return image;
}

void SetAlpha(engine::Image* image, float alpha) {
  if (image) image->color.a = alpha;
}

}  // namespace

void CarStateUI::OnCreate() {
  // The speed is shown without conversion, so this label has to name the unit that SpeedInHour
  // already uses.
  if (MeasurementUnits) {
    const bool miles = B::GameSettings(runtime()).EnumMeasurementSystem == MeasurementSystem::Mile;
    MeasurementUnits->text = miles ? "mph" : "kmh";
  }
}

bool CarStateUI::Initialize(VehicleController* vehicle) {
  // The base class binds the vehicle first; Vehicle() and Car() are used below only once it
  // reports success.
  InitializePlayer::Initialize(vehicle);
  if (!IsInitialized()) return false;

  CarController* car = Car();
  // A vehicle that is not a car gives a null Car(), which hides both groups.
  if (TurboStateGO) TurboStateGO->SetActive(car && car->Engine.EnableTurbo);
  if (BoostStateGO) BoostStateGO->SetActive(car && car->Engine.EnableBoost);

  // Damage diagram: the wheels as seen from above, forward pointing up.
  const std::vector<engine::Ref<Wheel>>& wheels = Vehicle()->Wheels;
  if (WheelImageRef) {
    WheelImageRef->object().SetActive(true);
    // The farthest wheel sets the scale for the whole diagram, so this pass must finish before any
    // icon is placed.
    float farthest = 0.0f;
    for (const auto& wheel : wheels)
      if (wheel) farthest = std::max(farthest, wheel->LocalPositionOnAwake().magnitude());
    if (!wheels.empty() && farthest < kMinWheelLayoutRadius)
      engine::Log::Warning("[{0}] CarStateUI: every wheel of {1} sits on the car's origin; damage icons overlap",
                           object().name(), Vehicle()->object().name());
    for (size_t i = 0; i < wheels.size(); ++i) {
      Wheel* wheel = wheels[i].get();
      // A missing wheel is skipped but still uses up its index: icon names follow the Wheels
      // index, while wheelImages_ is packed and may be shorter.
      if (!wheel) continue;
      engine::Image& icon = CopyIcon(*WheelImageRef, engine::Format("{0}_{1}", WheelImageRef->object().name(), i));
      if (auto* rect = icon.GetComponent<engine::RectTransform>())
        rect->anchoredPosition = WheelIconPosition(wheel->LocalPositionOnAwake(), farthest);
      wheelImages_.push_back(&icon);
      SubscribePart(*wheel, &icon);
    }
    // Only the copies stay visible; the template is kept for a later Initialize.
    WheelImageRef->object().SetActive(false);
  }

  if (EngineImage) {
    DamageableObject* enginePart = car ? car->EngineDamageableObject.get() : nullptr;
    // Without an engine part there is no health to show, so the icon is hidden and nothing is
    // subscribed.
    EngineImage->object().SetActive(enginePart != nullptr);
    if (enginePart) SubscribePart(*enginePart, EngineImage);
  }

  if (GameController::SplitScreen()) {
    const GameController* controller = GameController::Instance(runtime());
    // Any car that is not the controller's first, or a missing controller, gets the second
    // player's placement.
    PlaceForSplitScreen(controller && car && controller->PlayerCar1() == car);
  }

  SetAlpha(HandbrakeIcon.get(), 0.0f);
  SetAlpha(ABSIcon.get(), 0.0f);
  SetAlpha(TCSIcon.get(), 0.0f);
  return IsInitialized();
}

void CarStateUI::Uninitialize() {
  // Handlers go before the icons they tint are destroyed.
  UnsubscribeAll();
  for (auto& icon : wheelImages_)
    if (icon) scene().Destroy(icon->object());
  wheelImages_.clear();
  InitializePlayer::Uninitialize();
}

// The health handlers capture this object, so they must not outlive it.
void CarStateUI::OnDestroy() {
  UnsubscribeAll();
}

void CarStateUI::PlaceForSplitScreen(bool firstPlayer) {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) return;
  rect->SetAnchors(firstPlayer ? AnchorMinP1 : AnchorMinP2, firstPlayer ? AnchorMaxP1 : AnchorMaxP2);
  rect->anchoredPosition = firstPlayer ? AnchorPosP1 : AnchorPosP2;
  rect->localScale = {SplitScreenLocalScaleMultiplier, SplitScreenLocalScaleMultiplier};
}

// The full and dead colours apply only at the two ends; between them the tint blends linearly from
// low to high. Health 0.25 gives a quarter of the way from LowHPPartColor to HightHPPartColor, and
// 0.99 is still short of FullHPPartColor.
engine::Color CarStateUI::PartColor(float h) const {
  if (h >= 1.0f) return FullHPPartColor;
  if (h <= 0.0f) return DeadPartColor;
  return LowHPPartColor + (HightHPPartColor - LowHPPartColor) * h;
}

// The car's x and z become the icon's x and y, with height dropped. With a farthest distance of 2
// and a limit of 20 the scale is 10, so a wheel at x 0.8, z 1.6 lands at (8, 16). The negated test
// also sends a NaN distance to the origin, and it prevents a division by zero.
engine::Vector2 CarStateUI::WheelIconPosition(const engine::Vector3& p, float farthest) const {
  if (!(farthest >= kMinWheelLayoutRadius)) return {};
  const float scale = MaxLocalDistanceBetweenWheels / farthest;
  return {p.x * scale, p.z * scale};
}

float CarStateUI::BoostFraction(float left, float capacity) {
  if (!(capacity > 0.0f)) return 0.0f;
  return engine::math::Clamp01(left / capacity);
}

// Both bounds are exclusive. With a cut-off of 7000, 6701 rpm is High, 6700 down to just above
// 5500 is Medium, and 5500 is Low.
CarStateUI::RpmState CarStateUI::RpmStateFor(float rpm, float cutOff) {
  if (rpm > cutOff - 300.0f) return RpmState::High;
  if (rpm > cutOff - 1500.0f) return RpmState::Medium;
  return RpmState::Low;
}

CarStateReadout CarStateUI::ReadCar() const {
  CarStateReadout r;
  VehicleController* vehicle = Vehicle();
  if (!vehicle) return r;
  r.SpeedInHour = vehicle->SpeedInHour();
  const CarController* car = Car();
  if (!car) return r;
  r.HasCar = true;
  r.CurrentGear = car->CurrentGear();
  r.InChangeGear = car->InChangeGear();
  r.EngineRPM = car->EngineRPM();
  r.MaxRPM = car->Engine.MaxRPM;
  r.CutOffRPM = car->Engine.CutOffRPM;
  r.EnableTurbo = car->Engine.EnableTurbo;
  r.CurrentTurbo = car->CurrentTurbo();
  r.EnableBoost = car->Engine.EnableBoost;
  // BoostLeft is the car's running reserve, whereas BoostCapacity comes from the engine settings;
  // BoostFraction divides one by the other.
  r.BoostLeft = car->BoostAmount();
  r.BoostCapacity = car->Engine.BoostAmount;
  r.InHandBrake = car->InHandBrake();
  r.ABSIsActive = car->ABSIsActive();
  r.TCS = car->Steer.TCS;
  r.TCSMultiplayer = car->TCSMultiplayer();
  return r;
}

void CarStateUI::OnFrame() {
  if (!IsInitialized()) return;
  Show(ReadCar(), time().deltaTime());
}

void CarStateUI::Show(const CarStateReadout& car, float dt) {
  // With UpdateSpeedTime at 0 the text refreshes on every call. At 0.1 s and 0.04 s frames the
  // timer goes 0.1, 0.06, 0.02, -0.02, and the next call refreshes.
  if (updateSpeedTimer_ <= 0.0f) {
    // Halfway values go to the even neighbour, so 14.5 reads 14 and 15.5 reads 16.
    if (CurrentSpeedText) CurrentSpeedText->text = engine::ToText(static_cast<int>(std::nearbyint(car.SpeedInHour)));
    updateSpeedTimer_ = UpdateSpeedTime;
  } else {
    updateSpeedTimer_ -= dt;
  }
  if (!car.HasCar) return;

  // A shift in progress reads as neutral, whichever gear is engaged.
  const int gear = car.InChangeGear ? 0 : car.CurrentGear;
  if (gear != currentGear_) {
    currentGear_ = gear;
    if (CurrentGearText) CurrentGearText->text = gear < 0 ? RearGear : gear == 0 ? NeutralGear : engine::ToText(gear);
  }

  const float revFraction = car.MaxRPM > 0.0f ? car.EngineRPM / car.MaxRPM : 0.0f;
  // Closes part of the gap each frame: at 0.02 s that is 0.3, so a jump from 0 to 0.5 first shows
  // 0.15. The clamp keeps frames longer than 1/15 s from overshooting.
  rpmPercent_ += (revFraction - rpmPercent_) * engine::math::Clamp01(15.0f * dt);
  const float p = engine::math::Clamp01(rpmPercent_);
  if (ArrowRotateTransform)
    ArrowRotateTransform->localRotation = ZeroRpmArrowAngle + (MaxRpmArrowAnle - ZeroRpmArrowAngle) * p;
  if (FillTachometrImage) FillTachometrImage->fillAmount = ZeroRpmFill + p * (MaxRpmFill - ZeroRpmFill);

  const RpmState state = RpmStateFor(car.EngineRPM, car.CutOffRPM);
  if (state != currentRpmState_) {
    currentRpmState_ = state;
    const engine::Color target = state == RpmState::High     ? HighRpmColor
                                 : state == RpmState::Medium ? MediumRpmColor
                                                             : LowRpmColor;
    // Two fades running together would overwrite each other's colour every frame, so the old one
    // ends first.
    StopSequence(setColorSequence_);
    setColorSequence_ = StartSequence(SetColor(target));
  }

  if (car.EnableTurbo && TurboArrowTransform)
    TurboArrowTransform->localRotation =
        ZeroTurboAngle + (MaxTurboAngle - ZeroTurboAngle) * engine::math::Clamp01(car.CurrentTurbo);
  if (car.EnableBoost && BoostFillImage)
    BoostFillImage->fillAmount = ZeroBoostFillAmount + BoostFraction(car.BoostLeft, car.BoostCapacity) *
                                                           (MaxBoostFillAmount - ZeroBoostFillAmount);

  FadeIcon(HandbrakeIcon.get(), car.InHandBrake, dt);
  FadeIcon(ABSIcon.get(), car.ABSIsActive, dt);
  FadeIcon(TCSIcon.get(), car.TCS > 0.0f && car.TCSMultiplayer < 1.0f, dt);
}

void CarStateUI::FadeIcon(engine::Image* icon, bool active, float dt) {
  if (!icon) return;
  // A warning lights at once, so even a one-frame activation is seen, then fades to nothing in 0.1
  // s.
  icon->color.a = active ? 1.0f : engine::math::MoveTowards(icon->color.a, 0.0f, 10.0f * dt);
}

// The handler holds references and tests both when it runs, since the part or the icon may be gone
// by then. It ignores its argument and reads HealthPercent instead.
void CarStateUI::SubscribePart(DamageableObject& part, engine::Ref<engine::Image> icon) {
  engine::Ref<DamageableObject> partRef = &part;
  auto recolour = [this, partRef, icon](float) {
    if (partRef && icon) icon->color = PartColor(partRef->HealthPercent());
  };
  const engine::SubscriptionId id = part.OnChangeHealthAction.Subscribe(this, recolour);
  // Kill raises the change before it zeroes the health, so a part coming loose would keep its old tint.
  const engine::SubscriptionId deathId = part.OnDeathAction.Subscribe(this, [recolour] { recolour(0.0f); });
  // Applies the current health now, as no event may come until the part is next damaged.
  recolour(0.0f);
  actionsDict_.push_back({partRef, id, deathId});
}

// Parts already gone are skipped. Clearing the list makes a repeated call harmless, as when
// OnDestroy follows Uninitialize.
void CarStateUI::UnsubscribeAll() {
  for (auto& s : actionsDict_)
    if (s.part) {
      s.part->OnChangeHealthAction.Unsubscribe(s.id);
      s.part->OnDeathAction.Unsubscribe(s.deathId);
    }
  actionsDict_.clear();
}

void CarStateUI::ApplyTint(const engine::Color& c) {
  if (CurrentGearText) CurrentGearText->color = c;
  if (GearCircleImage) GearCircleImage->color = c;
  if (ArrowImage) ArrowImage->color = c;
}

// Starts from the colour on screen, so a fade that replaces an unfinished one continues without a
// jump. At a speed of 10 it takes about 0.1 s. With neither gear text nor needle, start equals
// target.
engine::Sequence CarStateUI::SetColor(engine::Color target) {
  const engine::Color start = CurrentGearText ? CurrentGearText->color : ArrowImage ? ArrowImage->color : target;
  float t = 0.0f;
  while (t < 1.0f && ChangeColorSpeed > 0.0f) {  // no speed: jump to the target
    t += time().deltaTime() * ChangeColorSpeed;
    ApplyTint(start + (target - start) * engine::math::Clamp01(t));
    co_await engine::NextFrame{};
  }
  // Lands exactly on the target, and is the only tinting done when the loop is skipped.
  ApplyTint(target);
  setColorSequence_ = {};
}

}  // namespace game
