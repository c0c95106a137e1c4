#include "game/garage/t_body_color.h"

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"
#include "game/garage/color_informer.h"
#include "game/garage/t_body_color_selection.h"

namespace game {

void T_BodyColor::OnEnable() {
  // Each time the body shows: the garage hides and shows its models (which stops their sequences),
  // and a model shown again drops whatever preview it wore.
  StartSequence(Setup());
}

engine::Sequence T_BodyColor::Setup() {
  co_await engine::WaitSeconds(kSetupDelay);
  // Looked up only now: the car's builder may hand over the material after adding the component.
  if (!carMat)
    if (engine::Transform* shell = transform().Find("Body/Shell"))
      if (auto* renderer = shell->object().GetComponent<engine::MeshRenderer>()) carMat = renderer->material;
  if (!carMat) {
    engine::Log::Error("[{0}] T_BodyColor without a body material", object().name());
    co_return;
  }
  SetFirstColor();
}

void T_BodyColor::SetColor(float r, float g, float b, float a) {
  if (carMat) carMat->SetColor(engine::Color(r, g, b, a));
}

engine::Color T_BodyColor::color() const {
  return carMat ? carMat->color() : engine::Color::White();
}

bool T_BodyColor::HasStoredColor() const {
  return Has(runtime().store(), BodyColorRKey(CarID));
}

void T_BodyColor::SetFirstColor() {
  engine::KeyValueStore& store = runtime().store();
  if (!HasStoredColor()) {
    if (runtime().activeScene().buildIndex() != kGarageBuildIndex) return;  // the material's own colour
    T_BodyColorSelection* panel = tBodySelection.get();
    if (!panel) panel = runtime().FindFirst<T_BodyColorSelection>(true);
    const ColorInformer* swatch = panel ? panel->Swatch(firstColorID) : nullptr;
    if (!swatch) {
      engine::Log::Warning("[{0}] T_BodyColor: no swatch {1} for the factory colour; keeping the material's",
                           object().name(), firstColorID);
      return;
    }
    Write(store, BodyColorRKey(CarID), swatch->baseColor.r);
    Write(store, BodyColorGKey(CarID), swatch->baseColor.g);
    Write(store, BodyColorBKey(CarID), swatch->baseColor.b);
    SetOwned(store, BodyColorKey(CarID, firstColorID));
    panel->UptadeOwn();
  }
  SetColor(Read(store, BodyColorRKey(CarID)), Read(store, BodyColorGKey(CarID)), Read(store, BodyColorBKey(CarID)), 1);
}

}  // namespace game
