#pragma once
// Small animated props of the menu: a spinning decoration (the garage turntable), an item that slides
// to and fro, an image that breathes. Each runs by itself once its scene starts.
#include "engine/scene/component.h"

namespace game {

// Spins every physics step: with `local` set about its own up axis by rot_speed_x per second,
// otherwise by (rot_speed_x, rot_speed_y, rot_speed_z) per second about the world axes.
class RotateGameObject : public engine::Component {
 public:
  float rot_speed_x = 0;  // degrees per second
  float rot_speed_y = 0;  // degrees per second
  float rot_speed_z = 0;  // degrees per second
  bool local = false;

  void OnStep() override;
};

// Moves its object's horizontal position to `x` over AnimTime and back, forever.
class AnimationMenu : public engine::Component {
 public:
  float x = 0;         // canvas units (or m), the far end of the slide
  float AnimTime = 1;  // s one way

  void OnStart() override;
};

// Scales its object to 1.05 over 1 s and back, forever.
class ImageAnimationScript : public engine::Component {
 public:
  void OnStart() override;
};

}  // namespace game
