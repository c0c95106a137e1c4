/*
 * Turns the live scene into a frame description and hands it to the backend. BuildFrame caches
 * renderer bounds in entries_ and chooses the sun once, then takes the cameras by depth through
 * BuildCamera, PickLights and FitShadow. That order matters, because the last two read the
 * matrices, position or clip planes that BuildCamera fills in. Renderers answer Submit through one
 * Context, which sends their draws either to scratch_ for sorting or straight to the pass's shadow
 * casters.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {
// Shadow casters this far behind the lit box (towards the sun) still throw shadows into it (m).
constexpr float kShadowCasterReach = 80.0f;
constexpr int kMaxPixelLights = 8;

// For floats of zero and above, the bit pattern read as an unsigned integer grows with the value,
// so distances compare as integers: 1.0 gives 0x3F800000 and 2.0 gives 0x40000000. A negative
// input becomes 0, since its sign bit would otherwise sort it after every positive one.
std::uint32_t DistanceBits(float d) {
  return std::bit_cast<std::uint32_t>(d < 0 ? 0.0f : d);
}

float Brightness(const Light& l) {
  return l.intensity * l.color.maxColorComponent();
}

LightData ToLightData(const Light& l) {
  LightData d;
  d.type = l.type;
  d.position = l.transform().position();
  d.direction = l.transform().forward();
  d.color = Color(l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1);
  d.range = std::max(l.range, 0.01f);
  const float outer = math::Clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad;
  // The inner cone can't be wider than the outer one. Both angles are full cone angles, hence the
  // half before the cosine.
  const float inner = math::Clamp(std::min(l.innerSpotAngle, l.spotAngle), 0.0f, 179.0f) * 0.5f * math::kDeg2Rad;
  d.cosOuter = std::cos(outer);
  // Equal angles would give equal cosines; the small step keeps the inner one strictly larger, so
  // their difference is never zero.
  d.cosInner = std::max(std::cos(inner), d.cosOuter + 1e-4f);
  return d;
}
}  // namespace

// Routes what renderers submit into the pass being built.
class RenderSystem::Context final : public RenderContext {
 public:
  Context(RenderSystem& system) : system_(system) {}

  const CameraPass& pass() const override { return *pass_; }
  bool shadowPass() const override { return shadow_; }

  void AddMesh(const Renderer& r, const Mesh& mesh, const Matrix4x4& model, const Material* material) override {
    DrawItem& d = Push(r, material);
    d.mesh = &mesh;
    d.model = model;
  }

  // Slots are handed out in order through dynamicUsed_, and a slot left from the previous frame is
  // emptied and filled again. The draw item records the slot's index, which stays right when the
  // pool grows.
  DynamicGeometry& AddDynamic(const Renderer& r, const Material* material) override {
    auto& pool = system_.frame_.dynamic;
    if (system_.dynamicUsed_ == pool.size()) pool.emplace_back();
    DynamicGeometry& g = pool[system_.dynamicUsed_];
    g.vertices.clear();
    g.indices.clear();
    DrawItem& d = Push(r, material);
    d.dynamic = static_cast<int>(system_.dynamicUsed_++);
    return g;
  }

  void Begin(CameraPass& pass, bool shadow) {
    pass_ = &pass;
    shadow_ = shadow;
  }
  // Must come before the renderer's Submit, because Push measures distance from this entry's
  // bounds. The pointer goes into entries_, which therefore must not change while cameras are
  // built.
  void SetEntry(const Entry& e) { entry_ = &e; }

 private:
  // Shadow casters skip scratch_ because they are not sorted. Items point at the renderer and its
  // material instead of owning them, so a built frame is good only while those live. Distance runs
  // from the camera to the centre of the bounds, in the shadow pass too.
  DrawItem& Push(const Renderer& r, const Material* material) {
    const Material* m = material ? material : Renderer::DefaultMaterial().get();
    DrawItem& d = shadow_ ? pass_->shadow.casters.emplace_back() : system_.scratch_.emplace_back();
    d.material = m;
    d.overrides = r.propertyBlock();
    d.renderer = &r;
    d.distance = Vector3::Distance(pass_->position, entry_->bounds.center);
    d.queue = m->queue();
    d.sortingOrder = r.sortingOrder;
    d.receiveShadows = r.receiveShadows;
    return d;
  }

  RenderSystem& system_;
  CameraPass* pass_ = nullptr;
  const Entry* entry_ = nullptr;
  bool shadow_ = false;
};

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<NullRenderBackend>();
}

RenderSystem::~RenderSystem() = default;

// A null argument becomes the null backend, so backend_ can be dereferenced without a check
// elsewhere.
void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

Vector2Int RenderSystem::screenSize() const {
  return screenSize_;
}

void RenderSystem::OnRender(Runtime& runtime) {
  BuildFrame(runtime);
  backend_->Render(frame_);
  // Quads last for one drawn frame; lastFrame() shows none after this point.
  frame_.quads.clear();
}

const FrameDescription& RenderSystem::BuildFrame(Runtime& runtime) {
  frame_.frame = runtime.time().frameCount();
  frame_.targetSize = backend_->targetSize();
  screenSize_ = frame_.targetSize;
  frame_.settings = settings;
  frame_.quality = quality.current();
  frame_.stats = {};
  // Takes over the quads queued since the last build and gives the old vector back for reuse. The
  // clear matters when BuildFrame ran without OnRender, as the swapped-in vector then still holds
  // the previous quads.
  frame_.quads.swap(pendingQuads_);
  pendingQuads_.clear();
  dynamicUsed_ = 0;

  entries_.clear();
  for (Renderer* r : Renderer::allRenderers(runtime)) {
    if (!r->IsLive()) continue;
    // Reset once here, before the cameras run; BuildCamera only ever sets it to true, so the flag
    // ends up meaning that at least one camera saw the renderer.
    r->SetVisible(false);
    Bounds b;
    if (r->GetWorldBounds(b)) entries_.push_back({r, b, 1u << r->object().layer()});
  }
  frame_.stats.renderers = static_cast<int>(entries_.size());

  sun_ = nullptr;
  for (Light* l : Light::allLights(runtime)) {
    if (!l->IsLive() || l->type != LightType::Directional) continue;
    // The strict comparison keeps the first light found when two are equally bright.
    if (!sun_ || Brightness(*l) > Brightness(*sun_)) sun_ = l;
  }
  frame_.hasSun = sun_ != nullptr;
  if (sun_) frame_.sun = ToLightData(*sun_);

  std::vector<Camera*> cameras;
  for (Camera* c : Camera::allCameras(runtime))
    if (c->IsLive()) cameras.push_back(c);
  // Lower depth draws first; a stable sort keeps cameras of equal depth in list order.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  // Passes are reused from frame to frame, so BuildCamera has to reset every list and the shadow
  // flag itself.
  frame_.cameras.resize(cameras.size());
  Context context(*this);
  for (size_t i = 0; i < cameras.size(); ++i) {
    CameraPass& pass = frame_.cameras[i];
    BuildCamera(pass, *cameras[i], context);
    PickLights(pass, Frustum(pass.viewProjection), runtime);
    FitShadow(pass, *cameras[i], context);
    frame_.stats.drawItems += static_cast<int>(pass.opaque.size() + pass.transparent.size());
    frame_.stats.shadowCasters += static_cast<int>(pass.shadow.casters.size());
  }
  // Drops slots left over from a busier frame, so the backend sees just the geometry of this one.
  frame_.dynamic.resize(dynamicUsed_);
  for (const Entry& e : entries_)
    if (e.renderer->isVisible()) ++frame_.stats.visible;
  return frame_;
}

void RenderSystem::BuildCamera(CameraPass& pass, const Camera& camera, Context& context) {
  const Transform& t = camera.transform();
  pass.camera = &camera;
  pass.pixelRect = camera.PixelRect(screenSize_);
  pass.position = t.position();
  pass.forward = t.forward();
  // Built with unit scale, so a scaled camera object or parent does not stretch the view.
  pass.view = Matrix4x4::TRS(pass.position, t.rotation(), Vector3::One()).inverse();
  const float aspect =
      pass.pixelRect.height > 0 && pass.pixelRect.width > 0 ? pass.pixelRect.width / pass.pixelRect.height : 1.0f;
  // Keeps 0 < near < far whatever the camera's fields say; equal planes would make the projection
  // divide by zero.
  pass.nearClip = std::max(camera.nearClipPlane, 0.001f);
  pass.farClip = std::max(camera.farClipPlane, pass.nearClip + 0.01f);
  pass.projection =
      camera.orthographic
          ? Matrix4x4::Ortho(-camera.orthographicSize * aspect, camera.orthographicSize * aspect,
                             -camera.orthographicSize, camera.orthographicSize, pass.nearClip, pass.farClip)
          : Matrix4x4::Perspective(math::Clamp(camera.fieldOfView, 1.0f, 179.0f), aspect, pass.nearClip, pass.farClip);
  pass.viewProjection = pass.projection * pass.view;
  pass.clearFlags = camera.clearFlags;
  pass.backgroundColor = camera.backgroundColor;
  pass.opaque.clear();
  pass.transparent.clear();
  pass.lights.clear();
  pass.shadow.enabled = false;
  pass.shadow.casters.clear();

  const Frustum frustum(pass.viewProjection);
  scratch_.clear();
  context.Begin(pass, false);
  for (const Entry& e : entries_) {
    if (!(camera.cullingMask & e.layerBit) || !frustum.Intersects(e.bounds)) continue;
    e.renderer->SetVisible(true);
    context.SetEntry(e);
    e.renderer->Submit(context);
  }

  // Sort through 64-bit keys, then copy the items out in order: cheaper than moving the items.
  keys_.clear();
  // Key layout, high to low: 16 bits of queue, 16 of sorting order (transparent draws only), 32 of
  // distance. The order is shifted by 0x8000 so negatives sort first: -1 becomes 0x7FFF, 0 becomes
  // 0x8000. Transparent distances are inverted to draw far before near: 1 m gives 0xC07FFFFF, 2 m
  // the smaller 0xBFFFFFFF.
  size_t transparentCount = 0;
  for (size_t i = 0; i < scratch_.size(); ++i) {
    const DrawItem& d = scratch_[i];
    const std::uint64_t queue = static_cast<std::uint64_t>(math::Clamp(d.queue, 0, 0xFFFF)) << 48;
    std::uint64_t key;
    if (d.queue >= render_queue::kFirstTransparent) {
      ++transparentCount;
      const std::uint64_t order = static_cast<std::uint64_t>(math::Clamp(d.sortingOrder + 0x8000, 0, 0xFFFF)) << 32;
      key = queue | order | (0xFFFFFFFFu - DistanceBits(d.distance));
    } else {
      key = queue | DistanceBits(d.distance);
    }
    // The index is the second half of the pair, so equal keys fall back to submission order and
    // the plain sort gives a repeatable result.
    keys_.emplace_back(key, static_cast<std::uint32_t>(i));
  }
  std::sort(keys_.begin(), keys_.end());
  pass.opaque.reserve(scratch_.size() - transparentCount);
  pass.transparent.reserve(transparentCount);
  for (const auto& [key, index] : keys_) {
    const DrawItem& d = scratch_[index];
    (d.queue >= render_queue::kFirstTransparent ? pass.transparent : pass.opaque).push_back(d);
  }
}

// Scores each point or spot light that reaches the view by brightness over 1 + gap², where gap is
// how far the camera stands outside the range. At brightness 4, range 10 and distance 13 the gap
// is 3 and the score 0.4; a light of brightness 1 around the camera scores 1 and goes first.
// Scores are stored negated so that an ascending sort puts the best in front.
void RenderSystem::PickLights(CameraPass& pass, const Frustum& frustum, Runtime& runtime) {
  const int budget = math::Clamp(frame_.quality.pixelLightCount, 0, kMaxPixelLights);
  if (budget == 0) return;
  std::vector<std::pair<float, const Light*>> candidates;
  for (const Light* l : Light::allLights(runtime)) {
    if (!l->IsLive() || l->type == LightType::Directional) continue;
    if (l->intensity <= 0) continue;
    const Vector3 p = l->transform().position();
    if (!frustum.Intersects(p, l->range)) continue;
    // Nearer and brighter first; a camera inside the range counts as distance 0.
    const float gap = std::max(Vector3::Distance(p, pass.position) - l->range, 0.0f);
    candidates.emplace_back(-Brightness(*l) / (1.0f + gap * gap), l);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < candidates.size() && static_cast<int>(i) < budget; ++i)
    pass.lights.push_back(ToLightData(*candidates[i].second));
}

void RenderSystem::FitShadow(CameraPass& pass, const Camera& camera, Context& context) {
  const QualityLevel& q = frame_.quality;
  // Returning here leaves the pass with shadows disabled, as BuildCamera set it.
  if (!sun_ || sun_->shadows == LightShadows::None || !q.shadows || !camera.renderShadows || q.shadowMapSize < 16)
    return;
  ShadowPass& s = pass.shadow;
  s.enabled = true;
  s.mapSize = q.shadowMapSize;
  s.strength = math::Clamp01(sun_->shadowStrength);
  s.depthBias = sun_->shadowBias;
  s.normalBias = sun_->shadowNormalBias;
  s.soft = q.softShadows && sun_->shadows == LightShadows::Soft;

  // Bounding sphere of the camera's view slice [near, shadow distance]: its size does not change as
  // the camera turns, so the shadow texels keep their size and, snapped below, do not crawl.
  const float n = pass.nearClip, f = std::min(pass.farClip, std::max(q.shadowDistance, n + 0.1f));
  const Matrix4x4 invView = pass.view.inverse();
  Vector3 corners[8];
  int k = 0;
  const Matrix4x4 invProj = pass.projection.inverse();
  // Unprojects the near and far ends of each view edge (clip z -1 and 1), then walks along the
  // edge to the wanted depth. The edges are straight in both projections, so this serves
  // orthographic cameras too. With near 0.1, far 100 and a slice end of 60, the factor is 59.9 /
  // 99.9, about 0.6.
  for (int zi = 0; zi < 2; ++zi) {
    const float depth = zi == 0 ? n : f;
    for (int yi = 0; yi < 2; ++yi)
      for (int xi = 0; xi < 2; ++xi) {
        const Vector3 nearP = invProj.MultiplyPoint({xi ? 1.0f : -1.0f, yi ? 1.0f : -1.0f, -1});
        const Vector3 farP = invProj.MultiplyPoint({xi ? 1.0f : -1.0f, yi ? 1.0f : -1.0f, 1});
        const float dz = farP.z - nearP.z;
        const Vector3 v = Vector3::LerpUnclamped(nearP, farP, dz != 0 ? (depth - nearP.z) / dz : 0);
        corners[k++] = invView.MultiplyPoint3x4(v);
      }
  }
  Vector3 center;
  for (const Vector3& c : corners) center += c;
  center = center / 8.0f;
  float radius = 0;
  for (const Vector3& c : corners) radius = std::max(radius, Vector3::Distance(c, center));
  // Rounds up to the next quarter metre, 41.13 to 41.25, so tiny float differences between frames
  // do not alter the texel size.
  radius = std::ceil(radius * 4.0f) / 4.0f;

  const Vector3 dir = frame_.sun.direction;
  // A sun shining almost straight up or down is parallel to the usual up vector, which would leave
  // the look rotation undefined.
  const Vector3 up = math::Abs(dir.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
  const Matrix4x4 lightView = Matrix4x4::Rotate(Quaternion::Inverse(Quaternion::LookRotation(dir, up)));
  Vector3 c = lightView.MultiplyPoint3x4(center);
  const float texel = 2.0f * radius / static_cast<float>(s.mapSize);
  // Moves the box in whole texels only. With radius 40 and a 2048 map a texel is 0.0390625 m, so a
  // centre at 1.0 snaps from 25.6 texels to 25, or 0.9765625. This works because lightView has no
  // translation, which keeps the grid fixed in the world.
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  s.texelSize = texel;
  const Matrix4x4 proj = Matrix4x4::Ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                          c.z - radius - kShadowCasterReach, c.z + radius);
  s.lightViewProjection = proj * lightView;

  const Frustum lightFrustum(s.lightViewProjection);
  context.Begin(pass, true);
  // Goes through all entries again, not just those the camera saw, since an object outside the
  // view can throw a shadow into it. Visibility flags are left alone here.
  for (const Entry& e : entries_) {
    if (e.renderer->shadowCasting == ShadowCasting::Off || !lightFrustum.Intersects(e.bounds)) continue;
    context.SetEntry(e);
    e.renderer->Submit(context);
  }
  // Transparent and non-mesh draws cast no shadow.
  std::erase_if(s.casters, [](const DrawItem& d) { return !d.mesh || d.queue >= render_queue::kFirstTransparent; });
}

}  // namespace engine
