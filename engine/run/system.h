#pragma once
// Engine systems (physics, rendering, audio, input, tweens) plug into the loop through this seam.
// Systems run in the order they were added to the Runtime.
namespace engine {

class Runtime;
class Scene;

class System {
 public:
  virtual ~System() = default;
  // Start of a frame, before any physics step: input sources poll here.
  virtual void OnBeginFrame(Runtime&) {}
  // Inside each physics step, after the step callbacks and step sequences: the world steps here.
  virtual void OnStep(Runtime&, float /*fixedDeltaTime*/) {}
  // After frame callbacks, frame sequences and scheduled calls: tweens advance here.
  virtual void OnFrame(Runtime&, float /*deltaTime*/) {}
  // After the after-frame callbacks.
  virtual void OnRender(Runtime&) {}
  // After the end-of-frame sequences, before destroyed objects are freed: physics puts back the
  // step poses it showed for drawing.
  virtual void OnEndFrame(Runtime&) {}
  virtual void OnSceneLoaded(Runtime&, Scene&) {}
  // Before a scene's objects are destroyed by a load or at shutdown.
  virtual void OnSceneUnloading(Runtime&, Scene&) {}
};

}  // namespace engine
