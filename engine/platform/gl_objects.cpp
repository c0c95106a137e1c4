/*
 * Builds and frees OpenGL objects and does the matrix math that goes with drawing meshes. Link
 * compiles both stages through Compile and returns a program name, or 0 after logging the driver's
 * message. MeshUniforms::Load then looks up the uniform locations in such a program. RenderTarget
 * keeps an offscreen framebuffer and its renderbuffers, and Ensure rebuilds them through Release
 * when size or sample count changes. The GL calls need a current context.
 */
#include "engine/platform/gl_objects.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine::gl {

GLuint Compile(GLenum type, const std::string& source, const char* label) {
  GLuint s = glCreateShader(type);
  const char* src = source.c_str();
  // A null length array makes GL read up to the terminating zero. GL copies the text, so the
  // source string may die after this call.
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("GL: {0} {1} shader does not compile: {2}", label, type == GL_VERTEX_SHADER ? "vertex" : "fragment",
               log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The header is put in front of both stages, so a #version directive has to come first in it.
GLuint Link(const std::string& header, const char* vs, const char* fs, const char* label) {
  const GLuint v = Compile(GL_VERTEX_SHADER, header + vs, label);
  const GLuint f = Compile(GL_FRAGMENT_SHADER, header + fs, label);
  // Both stages are compiled before this test, so one run logs the errors of both. Whichever stage
  // did compile is freed here.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only flagged for deletion and go away with the program, so callers have
  // just one name to free.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error("GL: {0} program does not link: {1}", label, log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void SetColor3(GLint loc, const Color& c) {
  glUniform3f(loc, c.r, c.g, c.b);
}

// Scaling x by 2 gives A = 1, E = 2 and det = 2, so out[0] = 0.5 and out[4] = 1: normals shrink
// along the stretched axis.
void NormalMatrix(const Matrix4x4& m, float out[9]) {
  const float a = m(0, 0), b = m(0, 1), c = m(0, 2), d = m(1, 0), e = m(1, 1), f = m(1, 2), g = m(2, 0), h = m(2, 1),
              i = m(2, 2);
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  const float det = a * A + b * B + c * C;
  // A flattened matrix has no inverse; the result is then all zeros instead of infinities.
  const float s = std::abs(det) > 1e-20f ? 1.0f / det : 0.0f;
  // Inverse = adjugate / det = cofactor^T / det, so the inverse transpose is cofactor / det. Column-major.
  out[0] = A * s, out[1] = D * s, out[2] = G * s;
  out[3] = B * s, out[4] = E * s, out[5] = H * s;
  out[6] = C * s, out[7] = F * s, out[8] = I * s;
}

// Expands the upper left 3x3 along its first row. The sign tells mirroring: scale (-1, 1, 1) gives
// -1.
float Determinant3(const Matrix4x4& m) {
  return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
         m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// Names that are not active in p yield -1, which glUniform calls ignore, so programs using only
// some of these can share the struct.
void MeshUniforms::Load(GLuint p) {
  auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
  model = u("uModel"), normalMatrix = u("uNormalMatrix"), viewProj = u("uViewProj"), texST = u("uTexST");
  color = u("uColor"), mainTex = u("uMainTex"), emission = u("uEmission"), surface = u("uSurface");
  blend = u("uBlend"), cameraPos = u("uCameraPos"), fog = u("uFog"), fogColor = u("uFogColor");
  sunDir = u("uSunDir"), sunColor = u("uSunColor"), ambientSky = u("uAmbientSky");
  ambientEquator = u("uAmbientEquator"), ambientGround = u("uAmbientGround");
  skyTop = u("uSkyTop"), skyHorizon = u("uSkyHorizon"), skyBottom = u("uSkyBottom");
  lightCount = u("uLightCount"), lightPos = u("uLightPos"), lightColor = u("uLightColor"), lightSpot = u("uLightSpot");
  receiveShadows = u("uReceiveShadows"), shadowOn = u("uShadowOn"), shadowMap = u("uShadowMap");
  shadowMatrix = u("uShadowMatrix"), shadowParams = u("uShadowParams"), shadowFade = u("uShadowFade");
  shadowSoft = u("uShadowSoft");
}

void RenderTarget::Release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteRenderbuffers(1, &color);
  // Zeroed names make a second Release harmless and force the next Ensure to rebuild.
  if (depth) glDeleteRenderbuffers(1, &depth);
  *this = {};
}

bool RenderTarget::Ensure(int w, int h, int s, bool withDepth) {
  // On a match the framebuffer binding stays untouched, while a rebuild ends with framebuffer 0
  // bound, so callers must bind the target themselves.
  if (fbo && w == width && h == height && s == samples) return true;
  Release();
  width = w, height = h, samples = s;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  // One sample or fewer asks for 0, plain single-sampled storage; samples still keeps s as passed,
  // so the comparison above matches next time.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, s > 1 ? s : 0, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  if (withDepth) {
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s > 1 ? s : 0, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete) {
    Log::Error("GL: offscreen target {0}x{1} with {2} samples is incomplete", w, h, s);
    // Clears fbo too, so the next call tries again instead of returning true for a broken target.
    Release();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

}  // namespace engine::gl
