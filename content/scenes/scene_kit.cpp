#include "content/scenes/scene_kit.h"

#include "content/effects/vehicle_effects.h"
#include "content/vehicles/chase_camera.h"
#include "engine/audio/audio_listener.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/ground_detection.h"
#include "game/vehicle/ground_entity.h"

namespace content::kit {

engine::SceneObject& Slab(engine::Scene& s, const std::string& name, const engine::Vector3& centre,
                          const engine::Vector3& size, float topY, game::GroundType type, MaterialPtr material,
                          const engine::Quaternion& rotation) {
  engine::SceneObject& o =
      Visual(s, name, engine::MakeBox(size), std::move(material), {centre.x, topY - size.y * 0.5f, centre.z}, rotation);
  o.AddComponent<engine::BoxCollider>().size = size;
  o.AddComponent<game::ObjectGroundEntity>().GroundType = type;
  return o;
}

void ApplyLook(engine::Scene& s, const Look& look) {
  engine::RenderSystem* render = s.runtime().GetSystem<engine::RenderSystem>();
  if (!render) return;
  engine::RenderSettings& r = render->settings;
  r.skyTopColor = look.skyTop;
  r.skyHorizonColor = look.skyHorizon;
  r.skyBottomColor = look.skyBottom;
  r.skyHorizonSharpness = 4.0f;
  r.ambientSkyColor = look.ambientSky;
  r.ambientEquatorColor = look.ambientEquator;
  r.ambientGroundColor = look.ambientGround;
  r.fog = true;
  r.fogMode = engine::FogMode::Exponential;
  r.fogColor = look.skyHorizon;
  r.fogDensity = look.fogDensity;
}

void AddSun(engine::Scene& s, const engine::Vector3& eulerDegrees, const engine::Color& color, float intensity) {
  engine::SceneObject& sun = s.CreateObject("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(eulerDegrees));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::Directional;
  light.color = color;
  light.intensity = intensity;
  light.shadows = engine::LightShadows::Soft;
}

ChaseCamera& AddChaseCamera(engine::Scene& s, float fieldOfView, float farClipPlane) {
  engine::SceneObject& cam = s.CreateObject("MainCamera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.fieldOfView = fieldOfView;
  camera.farClipPlane = farClipPlane;
  auto& chase = cam.AddComponent<ChaseCamera>();
  cam.AddComponent<engine::AudioListener>();
  return chase;
}

void AddGroundDetection(engine::Scene& s, game::GroundType defaultType, std::span<const Surface> surfaces) {
  auto& ground = s.CreateObject("GroundDetection").AddComponent<game::GroundDetection>();
  ground.DefaultGroundType = defaultType;
  for (const Surface& surface : surfaces) {
    game::GroundConfig c;
    c.Caption = surface.caption;
    c.GroundType = surface.type;
    c.WheelStiffness = surface.stiffness;
    FillGroundEffects(s.runtime(), c);
    ground.Configs.push_back(c);
  }
}

}  // namespace content::kit
