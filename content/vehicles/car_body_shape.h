#pragma once
// Where a car's body surfaces lie, worked out once from its tuning: the rounded lower shell, the
// tapered cabin and the band of the cabin the glass covers. The body meshes are built from these
// numbers, and the panels, panes, lamps and trim are laid onto the same surfaces.
//
// Coordinates are the car root's: the ground point between the wheels, y up, z forward.
#include "engine/core/vector3.h"
#include "game/vehicle/car_tuning.h"

namespace content {

struct BodyShape {
  // Lower shell: a rounded box.
  engine::Vector3 shellCentre;
  engine::Vector3 shellSize;
  float shellRadius = 0.0f;  // corner rounding as the mesh has it (m)

  // Cabin: a rounded box whose top shrinks by taperX / taperZ of its width / length.
  engine::Vector3 cabinCentre;
  engine::Vector3 cabinSize;
  float cabinRadius = 0.0f;
  float taperX = 0.16f;
  float taperZ = 0.38f;
  float cabinBase = 0.0f;  // y of the cabin's underside

  // Glass band of the cabin: its middle height and height, and the cabin's half length and half
  // width at that middle; the slopes of the cabin's end and side faces (deg).
  float glassMidY = 0.0f;
  float glassHeight = 0.0f;
  float cabinHalfLengthAtGlass = 0.0f;
  float cabinHalfWidthAtGlass = 0.0f;
  float endPitch = 0.0f;
  float sideLean = 0.0f;
  float sideGlassLength = 0.0f;  // the side windows' band along the car, centred on the cabin (m)

  // The shell's surface on the side `side` (-1 left, +1 right) at height y and length z: the point and
  // its outward normal. Between the wheel arches; points past the rounding are clamped onto it.
  engine::Vector3 ShellSide(int side, float y, float z, engine::Vector3* normal = nullptr) const;
  // The shell's top surface above (x, z).
  engine::Vector3 ShellTop(float x, float z, engine::Vector3* normal = nullptr) const;
  // The shell's end (-1 rear, +1 front) at (x, y).
  engine::Vector3 ShellEnd(int end, float x, float y, engine::Vector3* normal = nullptr) const;
};

BodyShape MeasureBody(const game::BodyTuning& body);

}  // namespace content
