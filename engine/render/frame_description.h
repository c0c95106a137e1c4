#pragma once
// What one rendered frame consists of, built by the RenderSystem on the CPU and handed to a
// RenderBackend: per camera the sorted draw lists, the lights and the shadow pass; the environment;
// per-frame geometry (particles, trails); the 2D quads drawn over everything. Pointers in it are
// valid for the RenderBackend::Render call only.
#include <cstdint>
#include <array>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/mesh.h"
#include "engine/core/rect.h"
#include "engine/core/vector2_int.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/quad_shape.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"

namespace engine {

class Renderer;

struct DrawItem {
  const Mesh* mesh = nullptr;  // static geometry, or
  int dynamic = -1;            // this entry of FrameDescription::dynamic (world space, model ignored)
  Matrix4x4 model;             // local to world
  const Material* material = nullptr;
  const MaterialProperties* overrides = nullptr;  // the renderer's property block, if any
  const Renderer* renderer = nullptr;
  float distance = 0;  // camera to the centre of the world bounds (m); the sort key within a queue
  int queue = render_queue::kOpaque;
  int sortingOrder = 0;
  bool receiveShadows = true;
};

struct DynamicVertex {
  Vector3 position;  // world space (m)
  Vector2 uv;
  Color color;
};

// Triangles rebuilt every frame: camera-facing particle quads, trail ribbons.
struct DynamicGeometry {
  std::vector<DynamicVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle, clockwise from the front
};

struct LightData {
  LightType type = LightType::Directional;
  Vector3 position;
  Vector3 direction{0, -1, 0};   // the way the light travels (unit)
  Color color = Color::White();  // colour x intensity
  float range = 10;              // point and spot (m)
  float cosOuter = 0;            // spot: cosine of half the cone angle
  float cosInner = 0;            // spot: full intensity inside this cosine
};

struct ShadowPass {
  bool enabled = false;
  Matrix4x4 lightViewProjection;  // world to the shadow map's clip space
  int mapSize = 1024;             // texels per side
  float strength = 1;             // 0..1: how dark full shadow is
  float depthBias = 0.05f;        // m along the light
  float normalBias = 0.4f;        // in shadow texels along the surface normal
  float texelSize = 0;            // world size of one texel (m)
  bool soft = true;
  std::vector<DrawItem> casters;
};

struct CameraPass {
  const Camera* camera = nullptr;
  Matrix4x4 view;
  Matrix4x4 projection;
  Matrix4x4 viewProjection;
  Vector3 position;
  Vector3 forward;
  float nearClip = 0.3f;
  float farClip = 1000;
  Rect pixelRect;  // target pixels, origin bottom-left
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor;
  std::vector<DrawItem> opaque;       // front to back
  std::vector<DrawItem> transparent;  // back to front
  std::vector<LightData> lights;      // point and spot lights lit by this camera
  ShadowPass shadow;                  // the sun's shadow map for this camera
};

// One textured, tinted rectangle of the 2D pass (UI).
// A quad of the 2D pass, drawn as triangles (0, 1, 2) and (0, 2, 3) with straight alpha. Corners in
// target pixels, origin bottom-left, y up: bottom-left, top-left, top-right, bottom-right of the
// unrotated quad (rotated images and radial fills move them; two may coincide).
struct Quad2D {
  std::array<Vector2, 4> position;
  std::array<Vector2, 4> uv{Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
  std::shared_ptr<const Texture> texture;  // none: white
  Color color = Color::White();
  QuadShape shape;  // inactive: the whole quad; else only the rounded rect it describes

  static Quad2D FromRect(const Rect& rect, const Rect& uvRect = Rect(0, 0, 1, 1),
                         std::shared_ptr<const Texture> texture = nullptr, const Color& color = Color::White()) {
    auto corners = [](const Rect& r) {
      return std::array<Vector2, 4>{Vector2(r.xMin(), r.yMin()), Vector2(r.xMin(), r.yMax()),
                                    Vector2(r.xMax(), r.yMax()), Vector2(r.xMax(), r.yMin())};
    };
    return {corners(rect), corners(uvRect), std::move(texture), color, {}};
  }
};

struct FrameStats {
  int renderers = 0;      // live renderers considered
  int visible = 0;        // seen by at least one camera
  int drawItems = 0;      // over all cameras
  int shadowCasters = 0;  // over all cameras
};

struct FrameDescription {
  std::int64_t frame = 0;
  Vector2Int targetSize{1280, 720};
  RenderSettings settings;
  QualityLevel quality;
  bool hasSun = false;
  LightData sun;                    // the brightest live directional light
  std::vector<CameraPass> cameras;  // in depth order
  std::vector<DynamicGeometry> dynamic;
  std::vector<Quad2D> quads;  // in order, after every camera
  FrameStats stats;
};

}  // namespace engine
