/*
 * Cuts doors, hood and boot lid out of the body's surface as thin closed plates, adds two box
 * bumpers, and gives each a collider, damage check points and the joints it hangs from when loose.
 * Tuning numbers become a (u, v) rectangle on a surface; MakePlate fixes its origin, PlateObject
 * meshes and places it, and MakeDetachable receives points and anchors taken from the same Plate.
 * Mesh, points and anchors therefore share one space, and a change of origin has to reach them
 * all. Only doors and bumpers are reported back in CarPanels.
 */
#include "content/vehicles/car_panels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/kit/mesh_kit.h"
#include "content/vehicles/car_mesh.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "game/damage/detachable_object.h"
#include "game/damage/part_joint.h"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vector3;
using game::PartJoint;

constexpr float kGap = 0.012f;       // panels stand this far off the shell (m): a visible shut line
// Being thicker than kGap, a plate reaches 0.018 m below the shell surface, so its rim closes the
// shut line from the side.
constexpr float kThickness = 0.03f;  // m
constexpr float kShutGap = 0.02f;    // between neighbouring doors (m)

// Loose doors swing freely up to about 70 degrees, a light spring pulling them to.
PartJoint DoorHinge(const Vector3& anchor, int side) {
  PartJoint j;
  j.hingeAnchor = anchor;
  j.hingeAxis = side < 0 ? Vector3::Up() : Vector3::Down();  // either way the rear edge swings out
  j.useLimits = true;
  j.minLimit = 0.0f;
  j.maxLimit = 70.0f;
  j.bounciness = 0.2f;
  j.useSpring = true;
  j.springTargetPosition = 0.0f;
  j.springForce = 15.0f;
  j.springDamper = 3.0f;
  return j;
}

// A loose hood is blown open by the airstream and, kept above 30 m/s for 3 s, off.
PartJoint HoodHinge(const Vector3& anchor) {
  PartJoint j;
  j.hingeAnchor = anchor;
  j.hingeAxis = Vector3::Left();  // the front edge rises
  j.useLimits = true;
  j.minLimit = 0.0f;
  j.maxLimit = 75.0f;
  j.bounciness = 0.1f;
  j.useSpring = true;
  // At rest the hood is drawn to 4 degrees, slightly ajar. The two MaxSpeed values below are the
  // counterparts for high speed; their 70 degrees stay under the 75 degree limit.
  j.springTargetPosition = 4.0f;
  j.springForce = 20.0f;
  j.springDamper = 5.0f;
  j.UseDetachSpeed = true;
  j.springTargetPositionMaxSpeed = 70.0f;
  j.springForceMaxSpeed = 250.0f;
  j.maxDetachSpeed = 30.0f;
  j.carDirection = 1;
  j.DetachTime = 3.0f;
  return j;
}

// Unlike the hood this sets no detach speed and no spring target, so those keep PartJoint's
// defaults.
PartJoint BootLidHinge(const Vector3& anchor) {
  PartJoint j;
  j.hingeAnchor = anchor;
  j.hingeAxis = Vector3::Right();  // the rear edge rises
  j.useLimits = true;
  j.minLimit = 0.0f;
  j.maxLimit = 80.0f;
  j.bounciness = 0.2f;
  j.useSpring = true;
  j.springForce = 10.0f;
  j.springDamper = 3.0f;
  return j;
}

// Hanging from one end the bumper's other end drops to the road and drags.
PartJoint BumperHinge(const Vector3& anchor, bool fromLeftEnd) {
  // No spring is set up here, unlike on the other panels. The limits run from 0 upwards for both
  // ends, so the axis has to flip with the end for a positive angle to mean falling.
  PartJoint j;
  j.hingeAnchor = anchor;
  j.hingeAxis = fromLeftEnd ? Vector3::Back() : Vector3::Forward();  // the free end falls
  j.useLimits = true;
  j.minLimit = 0.0f;
  j.maxLimit = 70.0f;
  j.bounciness = 0.1f;
  return j;
}

// Check points and joint anchors are in the space of `o`, not of the body.
game::DetachableObject& MakeDetachable(SceneObject& o, std::vector<Vector3> checkPoints,
                                       std::vector<PartJoint> joints) {
  auto& d = o.AddComponent<game::DetachableObject>();
  d.Drag = 0.05f;
  d.AngularDrag = 0.5f;
  d.DamageCheckPoints = std::move(checkPoints);
  d.Joints = std::move(joints);
  return d;
}

// A plate panel on the body: the object sits on the middle of the plate; the collider boxes the mesh.
struct Plate {
  // At() passes a null normal, so a surface must accept one as well as a real pointer.
  SurfaceAt surface;
  float u0, u1, v0, v1;
  int cellsU, cellsV;
  Vector3 origin;

  // Turns fractions of the panel (0..1) into a point relative to `origin`. It lies on the shell
  // itself, without kGap, which puts it inside the plate's thickness: At(0.5, 0.5) is 0.012 m
  // behind the outer face.
  Vector3 At(float fu, float fv) const {
    return surface(engine::math::LerpUnclamped(u0, u1, fu), engine::math::LerpUnclamped(v0, v1, fv), nullptr) - origin;
  }
  // Probes over the panel for the damage controller, in the panel's space: a grid of four, or
  // three with two along the edge at `edge` (the v where impacts come from).
  std::vector<Vector3> CheckPoints() const {
    return {At(0.2f, 0.3f), At(0.8f, 0.3f), At(0.2f, 0.75f), At(0.8f, 0.75f)};
  }
  std::vector<Vector3> CheckPoints(float edge) const {
    // The third probe sits past the middle from the edge: edge 0.9 puts it at v = 0.42, edge 0.1
    // at v = 0.58.
    return {At(0.2f, edge), At(0.8f, edge), At(0.5f, engine::math::Lerp(edge, 1.0f - edge, 0.6f))};
  }
};

Plate MakePlate(SurfaceAt surface, float u0, float u1, float v0, float v1, int cellsU, int cellsV) {
  Plate p{std::move(surface), u0, u1, v0, v1, cellsU, cellsV, {}};
  Vector3 n;
  // Read through p.surface, because the parameter was moved from on the line above.
  const Vector3 mid = p.surface((u0 + u1) * 0.5f, (v0 + v1) * 0.5f, &n);
  p.origin = mid + n * kGap;
  return p;
}

SceneObject& PlateObject(SceneObject& body, const std::string& name, const Plate& p,
                         const std::shared_ptr<engine::Material>& paint) {
  // Vertices are made relative to p.origin and the object is then placed there, so the two offsets
  // cancel and the plate lands on the shell.
  auto mesh = MakeSurfacePlate(p.surface, p.u0, p.u1, p.v0, p.v1, p.cellsU, p.cellsV, kGap, kThickness, p.origin);
  mesh->name = name;
  SceneObject& o = kit::Visual(body, name, mesh, paint, p.origin);
  auto& box = o.AddComponent<engine::BoxCollider>();
  const engine::Bounds b = mesh->bounds();
  box.center = b.center;
  // A nearly flat plate would give a box only about 0.03 m thick; each side is raised to at least
  // 0.04 m.
  box.size = Vector3::Max(b.size(), {0.04f, 0.04f, 0.04f});
  return o;
}

// The doors share the side between the wheel arches; a two-door car gets long doors.
void BuildDoors(SceneObject& body, const BodyShape& shape, const game::CarTuning& t,
                const std::shared_ptr<engine::Material>& paint, CarPanels& out) {
  // Fallback for a car with no wheel ahead of, or none behind, the centre.
  float archFront = shape.shellSize.z * 0.3f, archRear = -archFront;
  bool front = false, rear = false;
  for (const game::WheelTuning& w : t.Wheels) {
    // The first wheel on each end replaces the fallback and later ones can only narrow the space,
    // which is why the flags are updated after these two lines. Front wheels at z = 1.3 with
    // radius 0.32 give archFront = 0.98.
    if (w.Position.z > 0.0f) archFront = front ? std::min(archFront, w.Position.z - w.Radius) : w.Position.z - w.Radius;
    if (w.Position.z < 0.0f) archRear = rear ? std::max(archRear, w.Position.z + w.Radius) : w.Position.z + w.Radius;
    front = front || w.Position.z > 0.0f;
    rear = rear || w.Position.z < 0.0f;
  }
  const float zFront = archFront - 0.1f, zRear = archRear + 0.1f;
  const float zone = zFront - zRear;
  const float y0 = t.Body.Clearance + 0.06f, y1 = t.Body.Clearance + t.Body.Height - 0.05f;
  struct Span {
    bool front;
    float rear, fore;
  };
  std::vector<Span> spans;
  if (t.Body.DoorsPerSide >= 2) {
    // The front door takes 52% of the zone, less half the shut gap. With zFront = 0.88 and zRear =
    // -0.88 the split is at about -0.035, so the front door ends at -0.025 and the rear one begins
    // at -0.045.
    const float split = zFront - zone * 0.52f;
    spans = {{true, split + kShutGap * 0.5f, zFront}, {false, zRear, split - kShutGap * 0.5f}};
  } else {
    // A single door takes 68% of the zone but never more than 1.25 m; the rest of the side stays
    // plain shell.
    spans = {{true, zFront - std::min(zone * 0.68f, 1.25f), zFront}};
  }
  // Spans outside, sides inside: this yields the order that CarPanels::doors promises.
  for (const Span& span : spans) {
    for (int side : {-1, 1}) {
      const std::string name = std::string("Door") + (span.front ? "Front" : "Rear") + (side < 0 ? "Left" : "Right");
      const Plate plate =
          MakePlate([&shape, side](float z, float y, Vector3* n) { return shape.ShellSide(side, y, z, n); }, span.rear,
                    span.fore, y0, y1, 16, 8);
      SceneObject& door = PlateObject(body, name, plate, paint);
      // u runs from rear to front, so At(1, 0.5) is the front edge at mid height.
      MakeDetachable(door, plate.CheckPoints(), {DoorHinge(plate.At(1.0f, 0.5f), side)});
      out.doors.push_back({&door, side, span.front, span.rear, span.fore});
    }
  }
}

}  // namespace

// Samples the surface on a grid, makes an outer and an inner layer, and closes them with a rim. A
// door of 16 x 8 cells gets 2 x 153 vertices and 608 triangles, 96 of them in the rim.
std::shared_ptr<engine::Mesh> MakeSurfacePlate(const SurfaceAt& surface, float u0, float u1, float v0, float v1,
                                               int cellsU, int cellsV, float gap, float thickness,
                                               const Vector3& origin) {
  cellsU = std::max(1, cellsU);
  cellsV = std::max(1, cellsV);
  const int nu = cellsU + 1, nv = cellsV + 1, layer = nu * nv;
  std::vector<Vector3> positions(static_cast<size_t>(2 * layer));
  std::vector<Vector3> normals(static_cast<size_t>(layer));
  std::vector<engine::Vector2> uvs(static_cast<size_t>(2 * layer));
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      const float fu = static_cast<float>(i) / static_cast<float>(cellsU);
      const float fv = static_cast<float>(j) / static_cast<float>(cellsV);
      Vector3 n;
      const Vector3 p = surface(engine::math::LerpUnclamped(u0, u1, fu), engine::math::LerpUnclamped(v0, v1, fv), &n);
      const size_t k = static_cast<size_t>(j * nu + i);
      positions[k] = p + n * gap - origin;
      // The inner twin of vertex k is always k + layer; the inner face and the rim below rely on
      // this.
      positions[k + static_cast<size_t>(layer)] = p + n * (gap - thickness) - origin;
      normals[k] = n;
      uvs[k] = uvs[k + static_cast<size_t>(layer)] = {fu, fv};
    }
  }

  std::vector<int> triangles;
  // Adds the quad a-b-c-d (in order around it) facing `out`.
  auto quad = [&](int a, int b, int c, int d, const Vector3& out) {
    const Vector3& pa = positions[static_cast<size_t>(a)];
    const Vector3 face = Vector3::Cross(positions[static_cast<size_t>(b)] - pa, positions[static_cast<size_t>(c)] - pa);
    // The winding is chosen by testing against `out`, so callers need not care which way (u, v)
    // turns. Left and right doors use the same parameters with opposite normals, and one fixed
    // order would turn one of them inside out.
    if (Vector3::Dot(face, out) >= 0.0f)
      triangles.insert(triangles.end(), {a, b, c, a, c, d});
    else
      triangles.insert(triangles.end(), {a, d, c, a, c, b});
  };
  auto at = [nu](int i, int j) { return j * nu + i; };
  for (int j = 0; j < cellsV; ++j) {
    for (int i = 0; i < cellsU; ++i) {
      const Vector3 n = normals[static_cast<size_t>(at(i, j))];
      quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), n);
      quad(layer + at(i, j), layer + at(i + 1, j), layer + at(i + 1, j + 1), layer + at(i, j + 1), -n);
    }
  }
  // The rim: each boundary segment joined to its twin on the inner face, facing away from the middle.
  const Vector3 middle = (positions[static_cast<size_t>(at(cellsU / 2, cellsV / 2))] +
                          positions[static_cast<size_t>(layer + at(cellsU / 2, cellsV / 2))]) *
                         0.5f;
  auto rim = [&](int a, int b) {
    const Vector3 out = (positions[static_cast<size_t>(a)] + positions[static_cast<size_t>(b)]) * 0.5f - middle;
    quad(a, b, layer + b, layer + a, out);
  };
  for (int i = 0; i < cellsU; ++i) {
    rim(at(i, 0), at(i + 1, 0));
    rim(at(i, cellsV), at(i + 1, cellsV));
  }
  for (int j = 0; j < cellsV; ++j) {
    rim(at(0, j), at(0, j + 1));
    rim(at(cellsU, j), at(cellsU, j + 1));
  }

  // The quad and rim lambdas refer to these vectors, so the moves have to come after the last
  // quad.
  auto mesh = std::make_shared<engine::Mesh>(std::move(positions), std::move(triangles));
  mesh->SetUVs(std::move(uvs));
  // The sampled normals only served to orient the outer and inner faces; this covers both layers,
  // with the rim sharing their edge vertices.
  mesh->RecalculateNormals();
  return mesh;
}

CarPanels BuildPanels(SceneObject& body, const BodyShape& shape, const game::CarTuning& t,
                      const std::shared_ptr<engine::Material>& paint) {
  CarPanels out;
  BuildDoors(body, shape, t, paint, out);

  const game::BodyTuning& b = t.Body;
  const float halfW = b.Width * 0.5f - 0.1f;
  // The cabin's ends bound the hood and boot lid. An offset of -0.2 and a length of 2 give 0.8 and
  // -1.2, so the hood starts at 0.82 and the lid ends at -1.22.
  const float cabinFront = b.CabinOffset + b.CabinLength * 0.5f, cabinRear = b.CabinOffset - b.CabinLength * 0.5f;
  auto top = [&shape](float x, float z, Vector3* n) { return shape.ShellTop(x, z, n); };

  const Plate hood = MakePlate(top, -halfW, halfW, cabinFront + 0.02f, b.Length * 0.5f - 0.08f, 16, 12);
  SceneObject& hoodObject = PlateObject(body, "Hood", hood, paint);
  // v runs towards the nose: v = 0 is the cabin edge with the hinge, and the probes gather near
  // the front at 0.9.
  MakeDetachable(hoodObject, hood.CheckPoints(0.9f), {HoodHinge(hood.At(0.5f, 0.0f))});

  const Plate boot = MakePlate(top, -halfW, halfW, -b.Length * 0.5f + 0.1f, cabinRear - 0.02f, 16, 8);
  SceneObject& bootObject = PlateObject(body, "BootLid", boot, paint);
  // Here v = 0 is the tail, so hinge and probes swap ends compared with the hood.
  MakeDetachable(bootObject, boot.CheckPoints(0.1f), {BootLidHinge(boot.At(0.5f, 1.0f))});

  auto trim = kit::Lit({0.12f, 0.12f, 0.13f, 1}, "CarTrim", 0.3f);
  const Vector3 size{b.Width * 1.01f, 0.2f, 0.22f};
  for (int end : {1, -1}) {
    const std::string name = end > 0 ? "BumperFront" : "BumperRear";
    auto mesh = MakeRoundedBox(size, 0.08f, 10);
    mesh->name = name;
    SceneObject& bumper =
        kit::Visual(body, name, mesh, trim,
                    {0, b.Clearance - 0.015f + size.y * 0.5f, static_cast<float>(end) * (b.Length * 0.5f - 0.02f)});
    // Inside the body's width: a side swipe meets the doors and the shell, not the bumper ends.
    bumper.AddComponent<engine::BoxCollider>().size = {b.Width * 0.94f, size.y, size.z};
    // The three probes lie on the outward face, which is +z at the front and -z at the rear. A
    // width of 1.8 puts the outer two at x = +-0.636.
    const float face = static_cast<float>(end) * size.z * 0.5f, x = size.x * 0.35f;
    // Hinges sit 0.06 m in from the ends of the mesh, one joint for each end.
    const float endX = size.x * 0.5f - 0.06f;
    MakeDetachable(bumper, {{-x, 0, face}, {0, 0, face}, {x, 0, face}},
                   {BumperHinge({-endX, 0, 0}, true), BumperHinge({endX, 0, 0}, false)});
    (end > 0 ? out.bumperFront : out.bumperRear) = &bumper;
  }
  return out;
}

}  // namespace content
