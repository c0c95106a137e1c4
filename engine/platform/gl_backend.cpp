/*
 * Draws a frame description with OpenGL or GLES. Render uploads dynamic geometry, has the
 * DrawBatcher merge small meshes, then for each camera draws the shadow map, opaque runs, sky and
 * transparent runs, and finally copies any offscreen image to the window and lays the 2D quads on
 * top. Meshes and textures are uploaded on first use and cached in their own backend slots. GL
 * state goes through small caches that hold only as long as changes pass through their setters.
 * All of it needs the window's GL context to be current.
 */
#include "engine/platform/gl_backend.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/draw_batcher.h"
#include "engine/platform/gl_objects.h"
#include "engine/platform/gl_shaders.h"
#include "engine/platform/window.h"
#include "engine/render/texture.h"

namespace engine {

using namespace gl;  // the backend is the one user of these GL objects

// Holds the GL objects, the state caches and the scratch vectors, which keep their capacity from
// frame to frame. GlBackend's own methods mostly forward here.
struct GlBackend::Impl {
  Window& window;
  // Shared with each GpuMesh and GpuTexture made here, so the queue can outlive this object.
  // Comparing queue pointers also tells whether a cached resource belongs to this backend.
  std::shared_ptr<DeletionQueue> queue = std::make_shared<DeletionQueue>();
  // True once all six programs have linked; while false, Render draws nothing.
  bool ok = false;
  Program lit, vertexLit, unlit;
  GLuint shadowProgram = 0, skyProgram = 0, quadProgram = 0;
  GLint shadowModel = -1, shadowViewProj = -1;
  GLint quadTargetSize = -1, quadTex = -1;
  GLint skyInvViewProj = -1, skyCameraPos = -1, skyTop = -1, skyHorizon = -1, skyBottom = -1, skySharpness = -1,
        skySunDir = -1, skySunColor = -1, skySunSize = -1;
  GLuint emptyVao = 0;
  GLuint dynamicVao = 0, dynamicVbo = 0, dynamicIbo = 0;
  // Merged geometry goes round three buffer sets, each grown only when too small: the set written
  // this frame was last drawn from two frames ago, so the write should find it idle, and the driver
  // is not asked for (and does not fault in) megabytes of fresh storage every frame.
  struct BatchBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizeiptr vertexBytes = 0, indexBytes = 0;  // capacity
  };
  static constexpr int kBatchSets = 3;
  BatchBuffers batchSets[kBatchSets];
  // Set by BuildRuns and bound for runs whose firstIndex is not negative.
  GLuint batchVao = 0;  // the set of this frame
  GLuint quadVao = 0, quadVbo = 0;
  GLuint shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 0;
  // scene receives the 3D image when it is scaled or multisampled; resolve is the single-sample
  // step between it and the window.
  RenderTarget scene, resolve;
  int maxSamples = 1;
  GlFrameStats stats;
  std::int64_t framesRendered = 0;

  // Per-frame scratch.
  DrawBatcher batcher;
  struct PassRuns {
    std::vector<DrawRun> shadow, opaque, transparent;
  };
  // One entry per camera, in camera order. The runs point into the frame description, so they are
  // good only during the Render call that built them.
  std::vector<PassRuns> passRuns;
  std::vector<DynamicRange> dynamicRanges;
  std::vector<DynamicVertex> dynamicVertices;
  std::vector<std::uint32_t> dynamicIndices;
  static constexpr int kQuadFloats = 15;  // per vertex of the 2D pass
  std::vector<float> quadVertices;

  // State caches, reset each frame.
  GLuint currentProgram = 0;
  // Goes up by one for each camera and is not reset between frames, so a stamp left by an earlier
  // pass cannot match a new one.
  int passStamp = 0;
  int litStamp = -1, unlitStamp = -1;
  // -1 matches no real value, so the first setter call after a reset reaches GL.
  int blendState = -1, cullState = -1, frontState = -1, depthWriteState = -1;
  float biasState = 0;

  explicit Impl(Window& w) : window(w) {}

  void Init() {
    // The version line has to come first in a shader, so this header is put before each source;
    // GLES also needs default precisions spelled out.
    std::string header = window.isGles() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                           "precision highp sampler2DShadow;\n"
                                         : "#version 330 core\n";
    // The lit and unlit programs share the same sources; the LIT define selects between them.
    lit.id = Link(header + "#define LIT 1\n", gl_shaders::kMeshVertex, gl_shaders::kMeshFragment, "lit");
    vertexLit.id = Link(header, gl_shaders::kVertexLitVertex, gl_shaders::kVertexLitFragment, "vertex lit");
    unlit.id = Link(header, gl_shaders::kMeshVertex, gl_shaders::kMeshFragment, "unlit");
    shadowProgram = Link(header, gl_shaders::kShadowVertex, gl_shaders::kShadowFragment, "shadow");
    skyProgram = Link(header, gl_shaders::kSkyVertex, gl_shaders::kSkyFragment, "sky");
    quadProgram = Link(header, gl_shaders::kQuadVertex, gl_shaders::kQuadFragment, "quad");
    ok = lit.id && vertexLit.id && unlit.id && shadowProgram && skyProgram && quadProgram;
    if (!ok) return;
    lit.u.Load(lit.id);
    vertexLit.u.Load(vertexLit.id);
    unlit.u.Load(unlit.id);
    shadowModel = glGetUniformLocation(shadowProgram, "uModel");
    shadowViewProj = glGetUniformLocation(shadowProgram, "uViewProj");
    quadTargetSize = glGetUniformLocation(quadProgram, "uTargetSize");
    quadTex = glGetUniformLocation(quadProgram, "uTex");
    auto s = [this](const char* n) { return glGetUniformLocation(skyProgram, n); };
    skyInvViewProj = s("uInvViewProj"), skyCameraPos = s("uCameraPos"), skyTop = s("uSkyTop");
    skyHorizon = s("uSkyHorizon"), skyBottom = s("uSkyBottom"), skySharpness = s("uSharpness");
    skySunDir = s("uSunDir"), skySunColor = s("uSunColor"), skySunSize = s("uSunSize");

    for (Program* p : {&lit, &vertexLit, &unlit}) {
      glUseProgram(p->id);
      // Sampler units are stored in the program, so setting them once is enough: unit 0 for the
      // main texture, unit 1 for the shadow map.
      glUniform1i(p->u.mainTex, 0);
      // The location is -1 in a program that has no active shadow sampler.
      if (p->u.shadowMap >= 0) glUniform1i(p->u.shadowMap, 1);
    }
    glUseProgram(quadProgram);
    glUniform1i(quadTex, 0);
    glUseProgram(0);

    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &dynamicVao);
    glGenBuffers(1, &dynamicVbo);
    glGenBuffers(1, &dynamicIbo);
    glBindVertexArray(dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
    // The element buffer binding is part of the vertex array, so later draws and uploads need only
    // bind dynamicVao to reach dynamicIbo.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo);
    const GLsizei stride = sizeof(DynamicVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
    // Location 1 stays disabled because dynamic vertices carry no normal; the shader then reads
    // the constant normal set near the end of Init.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynamicVertex, color)));
    for (BatchBuffers& b : batchSets) {
      glGenVertexArrays(1, &b.vao);
      glGenBuffers(1, &b.vbo);
      glGenBuffers(1, &b.ibo);
      glBindVertexArray(b.vao);
      glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
      // These attribute pointers outlast later glBufferData calls, as those replace the storage
      // but keep the buffer name.
      const GLsizei bs = sizeof(BatchVertex);
      for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(offsetof(BatchVertex, position)));
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(offsetof(BatchVertex, normal)));
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(offsetof(BatchVertex, uv)));
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    }
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    // Position, uv, colour, then the rounded-rect shape: its point and half size, and its radius,
    // softness and outline (see quad_shape.h).
    constexpr GLsizei kQuadStride = kQuadFloats * sizeof(float);
    for (GLuint a = 0; a < 5; ++a) glEnableVertexAttribArray(a);
    // The byte offsets follow from 4-byte floats: 2 for position end at 8, 2 for uv at 16, 4 for
    // colour at 32, 4 for point and half size at 48, and the last 3 at 60, which is the stride of
    // 15 floats.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kQuadStride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kQuadStride, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kQuadStride, reinterpret_cast<void*>(16));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, kQuadStride, reinterpret_cast<void*>(32));
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, kQuadStride, reinterpret_cast<void*>(48));
    glBindVertexArray(0);
    // Values of streams a mesh does not have: normals up, colours white.
    glVertexAttrib4f(1, 0, 1, 0, 0);
    // Constant attribute values belong to the context and not to a vertex array, so setting them
    // once serves every mesh that lacks the stream.
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glVertexAttrib4f(2, 0, 0, 0, 0);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A tiny map gives the shadow sampler a complete texture to bind before any pass casts
    // shadows.
    EnsureShadowMap(16);
    // EnsureShadowMap leaves its own framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  ~Impl() {
    // Cleared before the last flush: nothing empties the queue after this, although resources
    // still held by meshes and textures may keep it alive.
    queue->alive = false;
    FlushDeletes();
    if (!ok && !lit.id) return;
    for (GLuint p : {lit.id, vertexLit.id, unlit.id, shadowProgram, skyProgram, quadProgram})
      if (p) glDeleteProgram(p);
    GLuint vaos[] = {emptyVao, dynamicVao, quadVao};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {dynamicVbo, dynamicIbo, quadVbo};
    glDeleteBuffers(3, bufs);
    for (BatchBuffers& b : batchSets) {
      glDeleteVertexArrays(1, &b.vao);
      glDeleteBuffers(1, &b.vbo);
      glDeleteBuffers(1, &b.ibo);
    }
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    scene.Release();
    resolve.Release();
  }

  // Deletes in one batch the GL names that have gathered in the queue. Called at the start of each
  // Render and from the destructor.
  void FlushDeletes() {
    if (!queue->buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(queue->buffers.size()), queue->buffers.data());
    if (!queue->vertexArrays.empty())
      glDeleteVertexArrays(static_cast<GLsizei>(queue->vertexArrays.size()), queue->vertexArrays.data());
    if (!queue->textures.empty())
      glDeleteTextures(static_cast<GLsizei>(queue->textures.size()), queue->textures.data());
    queue->buffers.clear(), queue->vertexArrays.clear(), queue->textures.clear();
  }

  // ---- Resources ----

  GpuMesh* EnsureMesh(const Mesh& mesh) {
    auto* gpu = static_cast<GpuMesh*>(mesh.backendSlot.data.get());
    if (gpu && gpu->queue != queue) gpu = nullptr;  // left by an earlier backend
    const MeshDirty& dirty = mesh.dirty();
    const int n = mesh.vertexCount();
    // A stream counts only if it has one entry per vertex. The flags have to be bits 0 to 3 in the
    // order of the arrays below, since the loops test them as 1u << s.
    std::uint32_t streams = kMeshPositions;
    if (static_cast<int>(mesh.normals().size()) == n) streams |= kMeshNormals;
    if (static_cast<int>(mesh.uvs().size()) == n) streams |= kMeshUVs;
    if (static_cast<int>(mesh.colors().size()) == n) streams |= kMeshColors;

    // The index into these arrays is also the attribute location: position 0, normal 1, uv 2,
    // colour 3.
    const void* data[4] = {mesh.positions().data(), mesh.normals().data(), mesh.uvs().data(), mesh.colors().data()};
    const GLsizeiptr strides[4] = {12, 12, 8, 16};
    const GLint sizes[4] = {3, 3, 2, 4};

    const bool full = !gpu || dirty.layout || gpu->vertexCount != n || gpu->streams != streams;
    if (full) {
      if (!gpu) {
        auto fresh = std::make_shared<GpuMesh>();
        fresh->queue = queue;
        glGenVertexArrays(1, &fresh->vao);
        glGenBuffers(1, &fresh->vbo);
        glGenBuffers(1, &fresh->ibo);
        gpu = fresh.get();
        // The mesh's slot takes ownership; the raw pointer stays valid because the slot keeps the
        // object alive.
        mesh.backendSlot.data = std::move(fresh);
      }
      gpu->vertexCount = n;
      gpu->streams = streams;
      GLsizeiptr total = 0;
      for (int s = 0; s < 4; ++s) {
        // Streams lie one after another, not interleaved. With 100 vertices, positions and uvs
        // only, positions start at 0, uvs at 1200, and the total is 2000 bytes.
        gpu->offsets[s] = total;
        if (streams & (1u << s)) total += strides[s] * n;
      }
      glBindVertexArray(gpu->vao);
      glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
      glBufferData(GL_ARRAY_BUFFER, total, nullptr, GL_STATIC_DRAW);
      for (int s = 0; s < 4; ++s) {
        const GLuint loc = static_cast<GLuint>(s);
        if (streams & (1u << s)) {
          glBufferSubData(GL_ARRAY_BUFFER, gpu->offsets[s], strides[s] * n, data[s]);
          glEnableVertexAttribArray(loc);
          // Stride 0 means tightly packed, which fits since each stream has its own block.
          glVertexAttribPointer(loc, sizes[s], GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(gpu->offsets[s]));
        } else {
          // The vertex array may still have this stream enabled from an earlier layout; once
          // disabled, the constant value is used.
          glDisableVertexAttribArray(loc);
        }
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ibo);
      UploadIndices(mesh, *gpu);
      glBindVertexArray(0);
      ++stats.meshUploads;
      stats.uploadedBytes += total;
    } else if (dirty.any()) {
      glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
      // Clamping keeps the range inside the buffer: a dirty range of 90 to 150 on 100 vertices
      // sends 90 to 100, for positions 120 bytes at offset 1080.
      const int begin = math::Clamp(dirty.vertexBegin, 0, n), end = math::Clamp(dirty.vertexEnd, begin, n);
      for (int s = 0; s < 4; ++s) {
        if (!(dirty.streams & (1u << s)) || !(streams & (1u << s)) || end <= begin) continue;
        const auto* bytes = static_cast<const std::uint8_t*>(data[s]);
        glBufferSubData(GL_ARRAY_BUFFER, gpu->offsets[s] + strides[s] * begin, strides[s] * (end - begin),
                        bytes + strides[s] * begin);
        stats.uploadedBytes += strides[s] * (end - begin);
      }
      if (dirty.streams & kMeshTriangles) {
        // The element buffer upload goes to whatever vertex array is bound, so the mesh's own must
        // be bound first.
        glBindVertexArray(gpu->vao);
        UploadIndices(mesh, *gpu);
        glBindVertexArray(0);
      }
      ++stats.meshRangeUploads;
    }
    // With the marks cleared, further calls for the same mesh, say from the shadow pass and then
    // the opaque one, upload nothing.
    mesh.ClearDirty();
    return gpu;
  }

  // Needs the mesh's vertex array bound, as the upload goes to its element buffer. An empty list
  // passes the range check, which is why callers also test indexCount for zero.
  void UploadIndices(const Mesh& mesh, GpuMesh& gpu) {
    const auto& tris = mesh.triangles();
    const int n = mesh.vertexCount();
    gpu.drawable = std::all_of(tris.begin(), tris.end(), [n](int i) { return i >= 0 && i < n; });
    if (!gpu.drawable)
      Log::Error("GL: mesh {0} has triangle indices outside its {1} vertices; not drawn", mesh.name, n);
    // Drops an unfinished last triangle: 7 indices give 6. Signed indices can be drawn as unsigned
    // ones because the check above rules out negatives.
    gpu.indexCount = static_cast<int>(tris.size() / 3 * 3);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(int)), tris.data(),
                 GL_STATIC_DRAW);
    stats.uploadedBytes += static_cast<std::int64_t>(tris.size() * sizeof(int));
  }

  // Returns the GL name for the texture, uploading again only when its version has moved on. An
  // upload binds to the active unit, so unit 0 should be active; on a cache hit nothing is bound,
  // and callers bind the returned name themselves.
  GLuint EnsureTexture(const Texture* tex) {
    if (!tex) tex = Texture::White().get();
    auto* gpu = static_cast<GpuTexture*>(tex->backendSlot.data.get());
    if (gpu && gpu->queue != queue) gpu = nullptr;
    if (gpu && gpu->version == tex->version()) return gpu->id;
    if (!gpu) {
      auto fresh = std::make_shared<GpuTexture>();
      fresh->queue = queue;
      glGenTextures(1, &fresh->id);
      gpu = fresh.get();
      tex->backendSlot.data = std::move(fresh);
    }
    gpu->version = tex->version();
    glBindTexture(GL_TEXTURE_2D, gpu->id);
    // Pixel rows are packed without padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 tex->pixels().data());
    const bool mips = tex->mipmaps && tex->filterMode != FilterMode::Point;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint mag = tex->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // Without mipmaps the filter must be one that does not read them, or GL treats the texture as
    // incomplete.
    const GLint min = tex->filterMode == FilterMode::Point       ? GL_NEAREST
                      : !mips                                    ? GL_LINEAR
                      : tex->filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                                 : GL_LINEAR_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    const GLint wrap = tex->wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    stats.uploadedBytes += static_cast<std::int64_t>(tex->pixels().size());
    return gpu->id;
  }

  // Replaces texture and framebuffer when the size changes and returns at once when it does not.
  // On a rebuild the shadow framebuffer stays bound, so callers bind their own target afterwards.
  void EnsureShadowMap(int size) {
    if (shadowFbo && size == shadowSize) return;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    shadowSize = size;
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode makes a lookup return the result of a depth test instead of the depth, as a
    // sampler2DShadow expects.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has depth only, so colour output and reads are switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("GL: shadow map {0}x{0} is incomplete", size);
  }

  // ---- State ----

  void UseProgram(GLuint p) {
    if (p != currentProgram) glUseProgram(p), currentProgram = p;
  }
  void SetBlend(BlendMode b) {
    const int v = static_cast<int>(b);
    if (v == blendState) return;
    blendState = v;
    if (b == BlendMode::Opaque) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      // Premultiplied alpha for blended surfaces; additive adds its colour.
      if (b == BlendMode::Transparent)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      else
        glBlendFunc(GL_ONE, GL_ONE);
    }
  }
  void SetCull(CullMode c) {
    const int v = static_cast<int>(c);
    if (v == cullState) return;
    cullState = v;
    if (c == CullMode::Off) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(c == CullMode::Back ? GL_BACK : GL_FRONT);
    }
  }
  void SetFrontFace(bool mirrored) {
    // Our front faces wind clockwise on screen (left-handed world, no flip to GL's NDC).
    const int v = mirrored ? 1 : 0;
    if (v == frontState) return;
    frontState = v;
    glFrontFace(mirrored ? GL_CCW : GL_CW);
  }
  void SetDepthWrite(bool on) {
    const int v = on ? 1 : 0;
    if (v == depthWriteState) return;
    depthWriteState = v;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
  }
  void SetDepthBias(float bias) {
    if (bias == biasState) return;
    biasState = bias;
    if (bias == 0) {
      glDisable(GL_POLYGON_OFFSET_FILL);
    } else {
      glEnable(GL_POLYGON_OFFSET_FILL);
      // The same number serves as the slope factor and the constant offset.
      glPolygonOffset(bias, bias);
    }
  }
  // Run at the start of each frame so that nothing is assumed about the state GL was left in. Zero
  // is a real bias, not an unknown marker, so the offset is switched off here to make the cache
  // true.
  void ResetStateCache() {
    currentProgram = 0;
    blendState = cullState = frontState = depthWriteState = -1;
    biasState = 0;
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // ---- Passes ----

  void SetPassUniforms(Program& p, bool litProgram, const FrameDescription& f, const CameraPass& pass) {
    const MeshUniforms& u = p.u;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, pass.viewProjection.m);
    glUniform3f(u.cameraPos, pass.position.x, pass.position.y, pass.position.z);
    const RenderSettings& s = f.settings;
    // Fog kind as a number for the shader: 0 none, 1 linear, 2 exponential, 3 for the remaining
    // mode.
    const float mode = !s.fog                              ? 0.0f
                       : s.fogMode == FogMode::Linear      ? 1.0f
                       : s.fogMode == FogMode::Exponential ? 2.0f
                                                           : 3.0f;
    glUniform4f(u.fog, mode, s.fogDensity, s.fogStartDistance, s.fogEndDistance);
    SetColor3(u.fogColor, s.fogColor);
    if (!litProgram) return;
    // Without a sun its colour is black, so it adds no light and the shader needs no separate
    // switch.
    const Color sunColor = f.hasSun ? f.sun.color : Color::Black();
    glUniform3f(u.sunDir, f.sun.direction.x, f.sun.direction.y, f.sun.direction.z);
    SetColor3(u.sunColor, sunColor);
    const float ai = s.ambientIntensity;
    if (s.ambientMode == AmbientMode::Flat) {
      // Flat ambient puts the sky colour in all three slots, so a blend between them gives the
      // same colour for every normal.
      for (GLint loc : {u.ambientSky, u.ambientEquator, u.ambientGround}) SetColor3(loc, s.ambientSkyColor * ai);
    } else {
      SetColor3(u.ambientSky, s.ambientSkyColor * ai);
      SetColor3(u.ambientEquator, s.ambientEquatorColor * ai);
      SetColor3(u.ambientGround, s.ambientGroundColor * ai);
    }
    SetColor3(u.skyTop, s.skyTopColor);
    SetColor3(u.skyHorizon, s.skyHorizonColor);
    SetColor3(u.skyBottom, s.skyBottomColor);

    // Four floats per light for up to 8 lights; those past the eighth are ignored and unused slots
    // stay zero.
    float pos[32] = {}, col[32] = {}, spot[32] = {};
    const int count = std::min<int>(static_cast<int>(pass.lights.size()), 8);
    for (int i = 0; i < count; ++i) {
      const LightData& l = pass.lights[static_cast<size_t>(i)];
      pos[i * 4 + 0] = l.position.x, pos[i * 4 + 1] = l.position.y, pos[i * 4 + 2] = l.position.z;
      // The inverse square of the range, so a range of 10 gives 0.01 and the shader can scale a
      // squared distance without a root.
      pos[i * 4 + 3] = 1.0f / (l.range * l.range);
      col[i * 4 + 0] = l.color.r, col[i * 4 + 1] = l.color.g, col[i * 4 + 2] = l.color.b, col[i * 4 + 3] = l.cosInner;
      spot[i * 4 + 0] = l.direction.x, spot[i * 4 + 1] = l.direction.y, spot[i * 4 + 2] = l.direction.z;
      // -2 lies below any cosine, so a light that is not a spot cannot be mistaken for one with a
      // cone.
      spot[i * 4 + 3] = l.type == LightType::Spot ? l.cosOuter : -2.0f;
    }
    glUniform1i(u.lightCount, count);
    glUniform4fv(u.lightPos, 8, pos);
    glUniform4fv(u.lightColor, 8, col);
    glUniform4fv(u.lightSpot, 8, spot);

    const ShadowPass& sh = pass.shadow;
    glUniform1i(u.shadowOn, sh.enabled ? 1 : 0);
    if (sh.enabled) {
      Matrix4x4 bias;  // clip [-1, 1] to texture [0, 1]
      bias(0, 0) = bias(1, 1) = bias(2, 2) = 0.5f;
      bias(0, 3) = bias(1, 3) = bias(2, 3) = 0.5f;
      const Matrix4x4 m = bias * sh.lightViewProjection;
      glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, m.m);
      // Depth runs linearly over the light box; row 2 of its matrix is 2 / depth range long.
      const Vector4 row = sh.lightViewProjection.GetRow(2);
      const float range = 2.0f / std::max(row.xyz().magnitude(), 1e-6f);
      glUniform4f(u.shadowParams, sh.strength, 1.0f / static_cast<float>(sh.mapSize), sh.normalBias * sh.texelSize,
                  sh.depthBias / range);
      const float distance = f.quality.shadowDistance;
      // Start and end of the fade: for a shadow distance of 100 these are 85 and 100.
      glUniform2f(u.shadowFade, distance * 0.85f, distance);
      glUniform1i(u.shadowSoft, sh.soft ? 1 : 0);
    }
    // Bound even when unused: some drivers check every shadow sampler's texture at each draw.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // Back to unit 0, which the texture binds in DrawRuns and EnsureTexture rely on.
    glActiveTexture(GL_TEXTURE0);
  }

  // Draws the casters' depth as the light sees them. It changes framebuffer and viewport and turns
  // the scissor test off; Render puts these back for the camera.
  void RenderShadowMap(const ShadowPass& sh, const std::vector<DrawRun>& runs) {
    EnsureShadowMap(std::clamp(sh.mapSize, 16, 8192));
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // The previous camera may have left its scissor on, which would confine both the clear and the
    // drawing to its rectangle.
    glDisable(GL_SCISSOR_TEST);
    // Has to come before the clear, because glClear leaves depth alone while the depth mask is
    // off.
    SetDepthWrite(true);
    glClear(GL_DEPTH_BUFFER_BIT);
    UseProgram(shadowProgram);
    glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, sh.lightViewProjection.m);
    SetBlend(BlendMode::Opaque);
    SetCull(CullMode::Back);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep faces, to keep surfaces from
    // shadowing themselves.
    glPolygonOffset(1.5f, 3.0f);
    biasState = -12345;  // the cache no longer knows
    for (const DrawRun& run : runs) {
      const DrawItem& d = *run.item;
      SetCull(run.state.cull == CullMode::Off ? CullMode::Off : CullMode::Back);
      if (run.firstIndex >= 0) {
        // Append has already swapped the corners of mirrored items, so merged geometry uses the
        // normal winding.
        SetFrontFace(false);
        glUniformMatrix4fv(shadowModel, 1, GL_FALSE, Matrix4x4::Identity().m);
        glBindVertexArray(batchVao);
        // With an element buffer bound, the last argument is a byte offset: firstIndex 300 becomes
        // 1200.
        glDrawElements(GL_TRIANGLES, run.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(run.firstIndex) * sizeof(std::uint32_t)));
        ++stats.shadowDrawCalls;
        stats.triangles += run.indexCount / 3;
        continue;
      }
      GpuMesh* g = EnsureMesh(*d.mesh);
      if (!g->drawable || g->indexCount == 0) continue;
      SetFrontFace(Determinant3(d.model) < 0);
      glUniformMatrix4fv(shadowModel, 1, GL_FALSE, d.model.m);
      glBindVertexArray(g->vao);
      glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
      ++stats.shadowDrawCalls;
      stats.triangles += g->indexCount / 3;
    }
    glBindVertexArray(0);
    // The marker above differs from 0, so this call does reach GL and switches the shadow offset
    // off before the camera's draws.
    SetDepthBias(0);
  }

  // Draws a pass's opaque or transparent runs in order. Geometry comes from one of three places:
  // the frame's merged buffers, the mesh's own buffers or the shared dynamic buffer.
  void DrawRuns(const std::vector<DrawRun>& runs, const FrameDescription& f, const CameraPass& pass, bool transparent) {
    for (const DrawRun& run : runs) {
      const DrawItem& d = *run.item;
      const DrawState& st = run.state;
      const bool litShader = st.shader == ShaderKind::Lit;
      Program& p = !litShader ? unlit : f.quality.pixelLighting ? lit : vertexLit;
      UseProgram(p.id);
      int& stamp = litShader ? litStamp : unlitStamp;  // one lit program per frame
      // Uniforms stay with their program, so the pass values are sent only the first time the
      // program is used in a pass.
      if (stamp != passStamp) {
        SetPassUniforms(p, litShader, f, pass);
        stamp = passStamp;
      }
      GLuint vao = 0;
      GLsizei count = 0;
      GLintptr offset = 0;
      const bool merged = run.firstIndex >= 0;
      if (merged) {
        vao = batchVao;
        count = run.indexCount;
        offset = static_cast<GLintptr>(run.firstIndex) * static_cast<GLintptr>(sizeof(std::uint32_t));
      } else if (d.mesh) {
        GpuMesh* g = EnsureMesh(*d.mesh);
        if (!g->drawable || g->indexCount == 0) continue;
        vao = g->vao;
        count = g->indexCount;
      } else if (d.dynamic >= 0 && d.dynamic < static_cast<int>(dynamicRanges.size())) {
        vao = dynamicVao;
        count = dynamicRanges[static_cast<size_t>(d.dynamic)].indexCount;
        offset = dynamicRanges[static_cast<size_t>(d.dynamic)].indexOffset;
      }
      if (count == 0) continue;
      SetBlend(st.blend);
      SetCull(st.cull);
      // Transparent surfaces are still depth tested but leave the depth alone, so they do not hide
      // others behind them.
      SetDepthWrite(!transparent);
      SetDepthBias(st.depthBias);
      // Merged and dynamic geometry is in world space already.
      const Matrix4x4& model = d.mesh && !merged ? d.model : Matrix4x4::Identity();
      // A model that mirrors reverses the winding on screen, so the front-face rule is reversed
      // with it.
      SetFrontFace(Determinant3(model) < 0);

      const MeshUniforms& u = p.u;
      glUniformMatrix4fv(u.model, 1, GL_FALSE, model.m);
      float nm[9];
      NormalMatrix(model, nm);
      glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, nm);
      glUniform4f(u.color, st.color.r, st.color.g, st.color.b, st.color.a);
      SetColor3(u.emission, st.emission);
      glUniform2f(u.surface, st.smoothness, st.metallic);
      const Vector4& ts = st.textureScaleOffset;
      glUniform4f(u.texST, ts.x, ts.y, ts.z, ts.w);
      // The shader is told the blend mode as well: 0 opaque, 1 transparent, 2 additive.
      glUniform1i(u.blend, st.blend == BlendMode::Additive ? 2 : st.blend == BlendMode::Transparent ? 1 : 0);
      if (u.receiveShadows >= 0) glUniform1i(u.receiveShadows, st.receiveShadows ? 1 : 0);
      // EnsureTexture may bind and upload on the way; the outer call makes sure the right texture
      // is bound in either case.
      glBindTexture(GL_TEXTURE_2D, EnsureTexture(st.texture));

      glBindVertexArray(vao);
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset));
      ++stats.drawCalls;
      stats.triangles += count / 3;
    }
    glBindVertexArray(0);
  }

  // Groups and merges every pass's draws, then uploads the merged geometry once for the frame.
  void BuildRuns(const FrameDescription& f) {
    batcher.Clear();
    passRuns.resize(f.cameras.size());
    for (size_t i = 0; i < f.cameras.size(); ++i) {
      const CameraPass& pass = f.cameras[i];
      PassRuns& runs = passRuns[i];
      // Cleared here because BuildShadow, which would clear it, is not called when shadows are
      // off.
      runs.shadow.clear();
      if (pass.shadow.enabled) batcher.BuildShadow(pass.shadow.casters, runs.shadow);
      batcher.BuildOpaque(pass.opaque, runs.opaque);
      batcher.BuildTransparent(pass.transparent, runs.transparent);
    }
    const auto& vertices = batcher.vertices();
    const auto& indices = batcher.indices();
    if (indices.empty()) return;
    // Frames 0, 1, 2 use sets 0, 1, 2 and frame 3 returns to set 0.
    BatchBuffers& b = batchSets[framesRendered % kBatchSets];
    batchVao = b.vao;
    const auto vertexBytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(BatchVertex));
    const auto indexBytes = static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t));
    glBindVertexArray(b.vao);  // its element binding is b.ibo
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    if (vertexBytes > b.vertexBytes) {
      // Growing to one and a half times the need leaves room for scenes that get slowly bigger:
      // 1000 bytes needed reserves 1500.
      b.vertexBytes = vertexBytes + vertexBytes / 2;
      glBufferData(GL_ARRAY_BUFFER, b.vertexBytes, nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices.data());
    if (indexBytes > b.indexBytes) {
      b.indexBytes = indexBytes + indexBytes / 2;
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, b.indexBytes, nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indices.data());
    glBindVertexArray(0);
    stats.uploadedBytes += static_cast<std::int64_t>(vertexBytes + indexBytes);
  }

  // Fills the background behind what has been drawn. The inverse view-projection lets the shader
  // work back from screen to world.
  void DrawSky(const FrameDescription& f, const CameraPass& pass) {
    const RenderSettings& s = f.settings;
    UseProgram(skyProgram);
    const Matrix4x4 inv = pass.viewProjection.inverse();
    glUniformMatrix4fv(skyInvViewProj, 1, GL_FALSE, inv.m);
    glUniform3f(skyCameraPos, pass.position.x, pass.position.y, pass.position.z);
    SetColor3(skyTop, s.skyTopColor);
    SetColor3(skyHorizon, s.skyHorizonColor);
    SetColor3(skyBottom, s.skyBottomColor);
    glUniform1f(skySharpness, std::max(s.skyHorizonSharpness, 0.1f));
    glUniform3f(skySunDir, f.sun.direction.x, f.sun.direction.y, f.sun.direction.z);
    const Color sc = f.hasSun ? f.sun.color : Color::Black();
    SetColor3(skySunColor, sc);
    // Size 0 stands for no disc, either because there is no sun or because the disc is turned off.
    glUniform1f(skySunSize, f.hasSun && s.sunDisc ? s.sunDiscSize : 0.0f);
    SetBlend(BlendMode::Opaque);
    SetCull(CullMode::Off);
    // Writing no depth leaves the opaque scene's depth for the transparent runs that follow.
    SetDepthWrite(false);
    SetDepthBias(0);
    // Lets a fragment at exactly the cleared depth pass, which GL_LESS would reject. GL_LESS is
    // restored below for the other draws.
    glDepthFunc(GL_LEQUAL);
    // The draw uses no vertex attributes, but a core profile still requires a vertex array to be
    // bound.
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
    ++stats.drawCalls;
  }

  // Packs all dynamic geometry into one vertex and one index buffer and notes each piece's range
  // under its index in the frame. Must run before DrawRuns, which looks the ranges up.
  void UploadDynamic(const FrameDescription& f) {
    dynamicRanges.assign(f.dynamic.size(), {});
    dynamicVertices.clear();
    dynamicIndices.clear();
    for (size_t i = 0; i < f.dynamic.size(); ++i) {
      const DynamicGeometry& g = f.dynamic[i];
      const auto base = static_cast<std::uint32_t>(dynamicVertices.size());
      const auto n = static_cast<std::uint32_t>(g.vertices.size());
      // In bytes, as glDrawElements wants it. With two pieces of 4 vertices and 6 indices, the
      // second starts at byte 24 and its index 0 becomes 4.
      dynamicRanges[i].indexOffset = static_cast<GLintptr>(dynamicIndices.size() * sizeof(std::uint32_t));
      dynamicVertices.insert(dynamicVertices.end(), g.vertices.begin(), g.vertices.end());
      for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        // GLES 3.0 has no base-vertex draws: indices are rebased here; bad ones drop their triangle.
        if (g.indices[t] >= n || g.indices[t + 1] >= n || g.indices[t + 2] >= n) continue;
        for (int k = 0; k < 3; ++k) dynamicIndices.push_back(base + g.indices[t + static_cast<size_t>(k)]);
      }
      // Counted from what was really added, so dropped triangles are left out: 12 indices in total
      // less 24 / 4 gives 6.
      dynamicRanges[i].indexCount = static_cast<GLsizei>(
          dynamicIndices.size() - static_cast<size_t>(dynamicRanges[i].indexOffset) / sizeof(std::uint32_t));
    }
    // Without vertices every triangle has been dropped above, so all counts are 0 and the old
    // buffer contents are not drawn.
    if (dynamicVertices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
    // Giving the buffer new storage lets the driver keep the old one for draws still under way.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamicVertices.size() * sizeof(DynamicVertex)),
                 dynamicVertices.data(), GL_STREAM_DRAW);
    glBindVertexArray(dynamicVao);  // its element binding is dynamicIbo
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamicIndices.size() * sizeof(std::uint32_t)),
                 dynamicIndices.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
    stats.uploadedBytes += static_cast<std::int64_t>(dynamicVertices.size() * sizeof(DynamicVertex) +
                                                     dynamicIndices.size() * sizeof(std::uint32_t));
  }

  // Draws the 2D quads straight to the window at its full size, after the scaled 3D image has been
  // copied there, so they stay sharp at any resolution scale.
  void DrawQuads(const FrameDescription& f, Vector2Int size) {
    if (f.quads.empty()) return;
    quadVertices.clear();
    for (const Quad2D& q : f.quads) {
      // Two triangles per quad, sharing the diagonal from corner 0 to corner 2.
      for (int corner : {0, 1, 2, 0, 2, 3}) {
        const Vector2 p = q.position[static_cast<size_t>(corner)], t = q.uv[static_cast<size_t>(corner)];
        const Vector2 sp = q.shape.point[static_cast<size_t>(corner)];
        const QuadShape& sh = q.shape;
        quadVertices.insert(quadVertices.end(),
                            {p.x, p.y, t.x, t.y, q.color.r, q.color.g, q.color.b, q.color.a, sp.x, sp.y, sh.halfSize.x,
                             sh.halfSize.y, sh.radius, sh.softness, sh.outline});
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    SetCull(CullMode::Off);
    blendState = -1;
    glEnable(GL_BLEND);
    // Quad colours are not premultiplied, unlike those of SetBlend's transparent mode. As this
    // bypasses the setter, the cache entry is marked unknown here and again at the end.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    UseProgram(quadProgram);
    glUniform2f(quadTargetSize, static_cast<float>(size.x), static_cast<float>(size.y));
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadVertices.size() * sizeof(float)), quadVertices.data(),
                 GL_STREAM_DRAW);
    // One draw per run of quads sharing a texture.
    size_t start = 0;
    while (start < f.quads.size()) {
      size_t end = start + 1;
      while (end < f.quads.size() && f.quads[end].texture == f.quads[start].texture) ++end;
      glBindTexture(GL_TEXTURE_2D, EnsureTexture(f.quads[start].texture.get()));
      // Six vertices per quad: a run from quad 2 up to but not including quad 5 starts at vertex
      // 12 and draws 18. Order is kept, so later quads cover earlier ones.
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 6), static_cast<GLsizei>((end - start) * 6));
      ++stats.drawCalls;
      start = end;
    }
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
    blendState = -1;
  }

  // Draws one frame. The statistics are cleared first, so after an early return they read zero and
  // not the last frame's numbers.
  void Render(const FrameDescription& f) {
    stats = {};
    // Deletions wait for this point, where the context is current, whenever the resources
    // themselves were released.
    FlushDeletes();
    if (!ok) return;
    ResetStateCache();
    const Vector2Int size = window.drawableSize();
    const QualityLevel& q = f.quality;
    const float scale = math::Clamp(q.resolutionScale, 0.25f, 1.0f);
    const int samples = std::clamp(q.msaa, 1, std::max(maxSamples, 1));
    // A 1280 x 720 window at scale 0.5 gives 640 x 360; the floor of 1 keeps the target from
    // having no size.
    const int sw = std::max(1, static_cast<int>(std::lround(size.x * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(size.y * scale)));
    // With one sample and full size the scene goes directly to the window and the copy at the end
    // is not needed.
    const bool offscreen = samples > 1 || sw != size.x || sh != size.y;
    if (offscreen && !scene.Ensure(sw, sh, samples, true)) return;
    const GLuint target = offscreen ? scene.fbo : 0;
    const float sx = static_cast<float>(sw) / static_cast<float>(size.x),
                sy = static_cast<float>(sh) / static_cast<float>(size.y);

    UploadDynamic(f);
    // Needs to come before any pass is drawn, as all cameras share one upload of merged geometry.
    BuildRuns(f);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, sw, sh);
    glDisable(GL_SCISSOR_TEST);
    SetDepthWrite(true);
    // Clears the whole target, including parts that no camera's rectangle covers.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);

    for (size_t i = 0; i < f.cameras.size(); ++i) {
      const CameraPass& pass = f.cameras[i];
      const PassRuns& runs = passRuns[i];
      ++passStamp;
      if (pass.shadow.enabled) {
        RenderShadowMap(pass.shadow, runs.shadow);
        // The shadow pass leaves its own framebuffer bound.
        glBindFramebuffer(GL_FRAMEBUFFER, target);
      }
      // Camera rectangles are in window pixels and are scaled to the target: at scale 0.5, x = 640
      // becomes 320.
      const int x = static_cast<int>(std::lround(pass.pixelRect.x * sx));
      const int y = static_cast<int>(std::lround(pass.pixelRect.y * sy));
      const int w = static_cast<int>(std::lround(pass.pixelRect.width * sx));
      const int h = static_cast<int>(std::lround(pass.pixelRect.height * sy));
      if (w <= 0 || h <= 0) continue;
      glViewport(x, y, w, h);
      // The viewport does not limit glClear, so without the scissor one camera's clear would wipe
      // the others' images.
      glScissor(x, y, w, h);
      glEnable(GL_SCISSOR_TEST);
      SetDepthWrite(true);
      switch (pass.clearFlags) {
        case CameraClearFlags::Skybox:
          glClearColor(f.settings.skyHorizonColor.r, f.settings.skyHorizonColor.g, f.settings.skyHorizonColor.b, 1);
          glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
          break;
        case CameraClearFlags::SolidColor:
          glClearColor(pass.backgroundColor.r, pass.backgroundColor.g, pass.backgroundColor.b, 1);
          glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
          break;
        case CameraClearFlags::Depth:
          glClear(GL_DEPTH_BUFFER_BIT);
          break;
        case CameraClearFlags::Nothing:
          break;
      }
      DrawRuns(runs.opaque, f, pass, false);
      // After the opaque runs the sky fills only pixels still uncovered; before the transparent
      // ones because they write no depth and the sky would paint over them.
      if (pass.clearFlags == CameraClearFlags::Skybox) DrawSky(f, pass);
      DrawRuns(runs.transparent, f, pass, true);
    }
    // The scissor also limits blits, so the last camera's rectangle would crop the copy to the
    // window.
    glDisable(GL_SCISSOR_TEST);
    SetDepthWrite(true);

    if (offscreen) {
      GLuint source = scene.fbo;
      if (samples > 1) {
        // Resolve first: a multisampled read may only be blitted to a target of its own size and format.
        if (resolve.Ensure(sw, sh, 1, false)) {
          glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
          glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve.fbo);
          glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
          source = resolve.fbo;
        }
      }
      glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // At equal sizes the pixels are copied as they are; otherwise linear filtering smooths the
      // enlargement.
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT,
                        sw == size.x && sh == size.y ? GL_NEAREST : GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    DrawQuads(f, size);

    // Errors are asked for in the first three frames only, as glGetError can make the program wait
    // for the driver.
    if (framesRendered < 3) {
      const GLenum err = glGetError();
      if (err != GL_NO_ERROR) Log::Error("GL: error {0} in frame {1}", static_cast<unsigned>(err), framesRendered);
    }
    // Also selects the next frame's batch buffer set.
    ++framesRendered;
  }
};

// Init makes GL calls, so the window's context must be current here. A failed link does not throw;
// it shows in ok().
GlBackend::GlBackend(Window& window) : impl_(std::make_unique<Impl>(window)) {
  impl_->Init();
}
// Defined here because destroying the unique_ptr needs the complete Impl type.
GlBackend::~GlBackend() = default;

Vector2Int GlBackend::targetSize() const {
  return impl_->window.drawableSize();
}
void GlBackend::Render(const FrameDescription& frame) {
  impl_->Render(frame);
}
// The reference follows the live counters, which the next Render resets; copy them to keep a
// frame's values.
const GlFrameStats& GlBackend::stats() const {
  return impl_->stats;
}
std::int64_t GlBackend::framesRendered() const {
  return impl_->framesRendered;
}
bool GlBackend::ok() const {
  return impl_->ok;
}

// Reads the window's framebuffer as RGBA bytes, top row first. Width, height and the buffer are
// set even when the read fails, in which case the result is false.
bool GlBackend::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
  const Vector2Int size = impl_->window.drawableSize();
  width = size.x, height = size.y;
  rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) {
    Log::Error("GL: cannot read the window's pixels");
    return false;
  }
  // GL rows run bottom to top; images top to bottom.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from both ends towards the middle: with 5 rows, 0 with 4 and 1 with 3, while row 2
  // stays put.
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = &rgba[static_cast<size_t>(y) * row];
    std::uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // The window's alpha holds what blending left there; forcing it to 255 keeps the saved image
  // opaque.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool GlBackend::SaveScreenshot(const std::string& path) const {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) return false;
  // The last argument is the row length in bytes, 4 per pixel with no padding, as ReadPixels packs
  // them.
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    Log::Error("GL: cannot write screenshot {0}", path);
    return false;
  }
  Log::Info("screenshot: {0} ({1}x{2})", path, w, h);
  return true;
}

}  // namespace engine
