#pragma once
// Base of scene-wide single components (the game controller, the ground registry, ...). The first
// one created registers itself as its runtime's Instance(); a later one of the same type removes
// itself at once. Instance() reads none as soon as the registered component is destroyed, and
// another runtime in the same process has instances of its own.
#include "engine/run/runtime.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

namespace game {

template <typename T>
class Singleton : public engine::Component {
 public:
  bool dontDestroyOnLoad = false;  // the registered instance's object survives scene loads

  static T* Instance(engine::Runtime& runtime) { return runtime.Services().Get<T>(); }

  void OnCreate() override {
    if (!runtime().Services().template Register<T>(static_cast<T&>(*this))) {
      scene().Destroy(*this);  // the newcomer goes; the registered one stays
      return;
    }
    if (dontDestroyOnLoad) runtime().KeepAcrossLoads(object());
    AwakeSingleton();
  }

 protected:
  // The subclass's own creation work; runs only for the registered instance.
  virtual void AwakeSingleton() {}
};

}  // namespace game
