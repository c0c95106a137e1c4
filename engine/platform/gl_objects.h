#pragma once
// GL objects the backend keeps: GPU copies of meshes and textures, compiled programs with their
// uniform locations, offscreen targets. Private to engine/platform.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/matrix4x4.h"

namespace engine::gl {

// GL names of resources that died while the backend lives; deleted at the start of the next frame,
// where the context is known to be current. Once the backend is gone, nothing is deleted (the
// context went with it).
struct DeletionQueue {
  bool alive = true;
  std::vector<GLuint> buffers, vertexArrays, textures;
};

struct GpuMesh {
  std::shared_ptr<DeletionQueue> queue;
  GLuint vao = 0, vbo = 0, ibo = 0;
  int vertexCount = 0;
  int indexCount = 0;
  std::uint32_t streams = 0;           // streams present in the buffer
  GLintptr offsets[4] = {0, 0, 0, 0};  // positions, normals, uvs, colours
  bool drawable = false;               // indices all in range
  ~GpuMesh() {
    if (!queue->alive) return;
    queue->buffers.push_back(vbo);
    queue->buffers.push_back(ibo);
    queue->vertexArrays.push_back(vao);
  }
};

struct GpuTexture {
  std::shared_ptr<DeletionQueue> queue;
  GLuint id = 0;
  std::uint64_t version = 0;
  ~GpuTexture() {
    if (queue->alive) queue->textures.push_back(id);
  }
};

GLuint Compile(GLenum type, const std::string& source, const char* label);

GLuint Link(const std::string& header, const char* vs, const char* fs, const char* label);

void SetColor3(GLint loc, const Color& c);

// Upper 3x3 of the inverse transpose: carries normals under non-uniform scale.
void NormalMatrix(const Matrix4x4& m, float out[9]);

float Determinant3(const Matrix4x4& m);

struct MeshUniforms {
  GLint model, normalMatrix, viewProj, texST, color, mainTex, emission, surface, blend, cameraPos, fog, fogColor;
  GLint sunDir, sunColor, ambientSky, ambientEquator, ambientGround, skyTop, skyHorizon, skyBottom;
  GLint lightCount, lightPos, lightColor, lightSpot, receiveShadows, shadowOn, shadowMap, shadowMatrix, shadowParams,
      shadowFade, shadowSoft;
  void Load(GLuint program);
};

struct Program {
  GLuint id = 0;
  MeshUniforms u{};
};

struct RenderTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0, samples = 0;
  void Release();
  bool Ensure(int w, int h, int s, bool withDepth);
};

struct DynamicRange {
  GLsizei indexCount = 0;
  GLintptr indexOffset = 0;  // bytes
};

}  // namespace engine::gl
