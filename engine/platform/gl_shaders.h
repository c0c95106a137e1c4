/*
 * Holds the GPU programs' source text as vertex and fragment strings that work in pairs: what a
 * vertex stage declares as out, its fragment partner reads under the same name and type, so the
 * two change together. Both mesh vertex stages read the same four attribute locations, and the
 * shadow stage reads just the first of them, so one vertex layout can serve the three. The mesh
 * fragment stages, when blending, write colour already multiplied by alpha, while the quad stage
 * leaves its colour unmultiplied; the two kinds need different blend factors.
 */
#pragma once
// GLSL sources of the GL backend. Each is written once in the common subset of GLSL 3.30 core and
// GLSL ES 3.00; the backend prepends the version line (and precision statements on GLES) and the
// variant defines.
namespace engine::gl_shaders {

// The world position is worked out once, for gl_Position and for the lighting and fog in
// kMeshFragment. The normal leaves here at whatever length uNormalMatrix gives it; the fragment
// stage normalizes it, which it would need to do anyway because interpolation between vertices
// shortens it. uTexST scales with xy, then shifts with zw: UV (0.5, 0.5) with (2, 2, 0.1, 0)
// becomes (1.1, 1.0).
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uTexST;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;

void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUV = aUV * uTexST.xy + uTexST.zw;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

// Without LIT the result is just albedo plus emission, fogged. Lights add up in linear space; fog
// mixes after toScreen, so uFogColor is a screen colour. Light falls off as (1 - d²/range²)²:
// range 10 at distance 5 gives 0.75² = 0.5625. The -1.5 test tells point lights from spots, whose
// cosines cannot go below -1. Points outside the shadow map count as lit. specularAlpha keeps
// highlights visible on nearly clear surfaces. Additive output fades to black in fog, since mixing
// in uFogColor would add fog twice, and its zero alpha leaves the background whole under a
// premultiplied blend.
inline constexpr const char* kMeshFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;

uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uEmission;
uniform vec2 uSurface;       // smoothness, metallic
uniform int uBlend;          // 0 opaque, 1 alpha blended, 2 additive
uniform vec3 uCameraPos;
uniform vec4 uFog;           // mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end
uniform vec3 uFogColor;

#ifdef LIT
uniform vec3 uSunDir;        // the way sunlight travels
uniform vec3 uSunColor;      // zero when there is no sun
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform int uLightCount;
uniform vec4 uLightPos[8];   // xyz position, w 1 / range^2
uniform vec4 uLightColor[8]; // rgb colour x intensity, w cos inner (spot)
uniform vec4 uLightSpot[8];  // xyz direction, w cos outer (spot), < -1 for point lights
uniform int uReceiveShadows;
uniform int uShadowOn;
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;  // world to shadow texture space [0, 1]
uniform vec4 uShadowParams;  // strength, texel (uv), normal bias (m), depth bias (depth units)
uniform vec2 uShadowFade;    // fade start, end distance from the camera (m)
uniform int uShadowSoft;
#endif

vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toScreen(vec3 c) {
  // A soft shoulder instead of a hard clip for light above 0.8, then gamma.
  vec3 over = max(c - 0.8, vec3(0.0));
  c = min(c, vec3(0.8)) + 0.2 * (vec3(1.0) - exp(-over / 0.2));
  return pow(c, vec3(1.0 / 2.2));
}

#ifdef LIT
float shadowAt(vec3 p, vec3 n, float ndotl) {
  vec3 offset = n * uShadowParams.z * (1.0 - 0.5 * ndotl);
  vec4 s = uShadowMatrix * vec4(p + offset, 1.0);
  vec3 c = s.xyz / s.w;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  float z = c.z - uShadowParams.w;
  float lit;
  if (uShadowSoft == 1) {
    float t = uShadowParams.y;
    lit = 0.0;
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x) lit += texture(uShadowMap, vec3(c.xy + vec2(float(x), float(y)) * t, z));
    lit /= 9.0;
  } else {
    lit = texture(uShadowMap, vec3(c.xy, z));
  }
  return mix(1.0, lit, uShadowParams.x);
}

vec3 skyAt(vec3 d) {
  float h = d.y;
  vec3 up = mix(uSkyHorizon, uSkyTop, clamp(h * 1.5, 0.0, 1.0));
  vec3 down = mix(uSkyHorizon, uSkyBottom, clamp(-h * 3.0, 0.0, 1.0));
  return toLinear(h >= 0.0 ? up : down);
}
#endif

void main() {
  vec4 tex = texture(uMainTex, vUV);
  vec4 base = uColor * tex * vColor;
  vec3 albedo = toLinear(base.rgb);
  float alpha = base.a;
  vec3 color;
#ifdef LIT
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPos - vWorldPos);
  float smoothness = uSurface.x, metallic = uSurface.y;
  vec3 diffuse = albedo * (1.0 - metallic);
  vec3 f0 = mix(vec3(0.04), albedo, metallic);
  float shininess = exp2(10.0 * smoothness + 1.0);
  float norm = (shininess + 8.0) / 25.0;
  float nv = max(dot(n, v), 0.0);
  vec3 fresnel = f0 + (vec3(1.0) - f0) * pow(1.0 - nv, 5.0) * smoothness;

  vec3 ambient = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
  color = diffuse * toLinear(ambient);
  // Sky reflection, strongest at grazing angles: what makes paint and glass read as shiny.
  color += skyAt(reflect(-v, n)) * fresnel * smoothness * 0.6;
  float specularAlpha = 0.0;

  vec3 l = -uSunDir;
  float ndotl = max(dot(n, l), 0.0);
  if (ndotl > 0.0 && dot(uSunColor, uSunColor) > 0.0) {
    float shadow = 1.0;
    if (uShadowOn == 1 && uReceiveShadows == 1) {
      shadow = shadowAt(vWorldPos, n, ndotl);
      float fade = clamp((distance(vWorldPos, uCameraPos) - uShadowFade.x) / (uShadowFade.y - uShadowFade.x), 0.0, 1.0);
      shadow = mix(shadow, 1.0, fade);
    }
    vec3 h = normalize(l + v);
    vec3 specular = fresnel * pow(max(dot(n, h), 0.0), shininess) * norm * smoothness;
    vec3 sun = toLinear(uSunColor);
    color += (diffuse + specular) * sun * ndotl * shadow;
    specularAlpha += dot(specular, vec3(0.333)) * ndotl * shadow;
  }
  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    vec3 toLight = uLightPos[i].xyz - vWorldPos;
    float d2 = dot(toLight, toLight);
    float fall = clamp(1.0 - d2 * uLightPos[i].w, 0.0, 1.0);
    fall *= fall;
    if (fall <= 0.0) continue;
    vec3 ld = toLight * inversesqrt(max(d2, 1e-6));
    if (uLightSpot[i].w > -1.5)
      fall *= smoothstep(uLightSpot[i].w, uLightColor[i].w, dot(-ld, uLightSpot[i].xyz));
    float nl = max(dot(n, ld), 0.0);
    vec3 h = normalize(ld + v);
    vec3 specular = fresnel * pow(max(dot(n, h), 0.0), shininess) * norm * smoothness;
    color += (diffuse + specular) * toLinear(uLightColor[i].rgb) * nl * fall;
  }
  if (uBlend == 1) alpha = clamp(alpha + specularAlpha, 0.0, 1.0);
#else
  color = albedo;
#endif
  color += toLinear(uEmission);

  float fog = 1.0;
  if (uFog.x > 0.5) {
    float dist = distance(vWorldPos, uCameraPos);
    if (uFog.x < 1.5) fog = clamp((uFog.w - dist) / max(uFog.w - uFog.z, 1e-3), 0.0, 1.0);
    else if (uFog.x < 2.5) fog = exp(-uFog.y * dist);
    else fog = exp(-(uFog.y * dist) * (uFog.y * dist));
  }
  if (uBlend == 2) {
    fragColor = vec4(toScreen(color) * alpha * fog, 0.0);
  } else {
    vec3 c = mix(uFogColor, toScreen(color), fog);
    if (uBlend == 0) fragColor = vec4(c, 1.0);
    else fragColor = vec4(c * alpha, alpha);
  }
}
)";

// Light worked out per vertex, for quality levels that turn per-pixel lighting off: the same light
// model for the sun, the ambient and the sky reflection; point and spot lights (diffuse only), the
// texture and the fog per pixel; no shadows received; cheaper gamma curves. On a CPU rasteriser the
// per-pixel shader is most of the frame.
inline constexpr const char* kVertexLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uTexST;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec2 uSurface;       // smoothness, metallic
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;

out vec2 vUV;
out vec4 vColor;
out vec3 vNormal;
out vec3 vDiffuse;   // light that the per-pixel albedo multiplies (linear)
out vec3 vAdded;     // specular, reflection and emission (linear)
out vec3 vWorldPos;
out float vSpecularAlpha;

// Gamma 2, as the fragment side: where light multiplies albedo the curve cancels out, and a square
// costs a fraction of a power per vertex.
vec3 toLinear(vec3 c) { return c * c; }

void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  gl_Position = uViewProj * world;
  vUV = aUV * uTexST.xy + uTexST.zw;
  vColor = aColor;

  vec3 n = normalize(uNormalMatrix * aNormal);
  vec3 v = normalize(uCameraPos - world.xyz);
  // Lit from the side that faces the camera, as the per-pixel shader's two-sided lighting does.
  if (dot(n, v) < 0.0) n = -n;
  float smoothness = uSurface.x, metallic = uSurface.y;
  vec3 tint = toLinear((uColor * aColor).rgb);
  vec3 f0 = mix(vec3(0.04), tint, metallic);
  float shininess = exp2(10.0 * smoothness + 1.0);
  float norm = (shininess + 8.0) / 25.0;
  float nv = max(dot(n, v), 0.0);
  float grazing = 1.0 - nv, grazing2 = grazing * grazing;
  vec3 fresnel = f0 + (vec3(1.0) - f0) * (grazing2 * grazing2 * grazing) * smoothness;

  vec3 ambient = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
  vec3 diffuse = toLinear(ambient);
  vec3 r = reflect(-v, n);
  vec3 sky = r.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, clamp(r.y * 1.5, 0.0, 1.0))
                        : mix(uSkyHorizon, uSkyBottom, clamp(-r.y * 3.0, 0.0, 1.0));
  vec3 added = toLinear(sky) * fresnel * smoothness * 0.6;
  float specularAlpha = 0.0;

  vec3 l = -uSunDir;
  float ndotl = max(dot(n, l), 0.0);
  if (ndotl > 0.0) {
    vec3 sun = toLinear(uSunColor);
    vec3 specular = fresnel * pow(max(dot(n, normalize(l + v)), 0.0), shininess) * norm * smoothness;
    diffuse += sun * ndotl;
    added += specular * sun * ndotl;
    specularAlpha += dot(specular, vec3(0.333)) * ndotl;
  }
  vNormal = n;
  vDiffuse = diffuse * (1.0 - metallic);
  vAdded = added + toLinear(uEmission);
  vSpecularAlpha = specularAlpha;
  vWorldPos = world.xyz;
}
)";

// vDiffuse arrives with the metallic factor applied, so the lights added here multiply by (1 -
// uSurface.y) themselves to match. vAdded joins after the albedo product, which keeps the texture
// from darkening highlights and emission. Under a diffuse light of 1 the two curves cancel: a base
// of 0.5 becomes 0.25, and its square root is 0.5 again. The clamp before sqrt cuts hard at 1,
// where kMeshFragment rolls off softly. No gl_FrontFacing test is needed, because the vertex stage
// has already turned the normal towards the camera.
inline constexpr const char* kVertexLitFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vDiffuse;
in vec3 vAdded;
in vec3 vWorldPos;
in vec3 vNormal;
in float vSpecularAlpha;
layout(location = 0) out vec4 fragColor;

uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform int uBlend;          // 0 opaque, 1 alpha blended, 2 additive
uniform vec3 uCameraPos;
uniform vec4 uFog;           // mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end
uniform vec3 uFogColor;
uniform vec2 uSurface;       // smoothness, metallic
uniform int uLightCount;
uniform vec4 uLightPos[8];   // xyz position, w 1 / range^2
uniform vec4 uLightColor[8]; // rgb colour x intensity, w cos inner (spot)
uniform vec4 uLightSpot[8];  // xyz direction, w cos outer (spot), < -1 for point lights

void main() {
  // Point and spot lights stay per pixel (diffuse only): their reach is a few metres, less than a
  // ground quad, so per vertex they would smear over whole quads or miss them.
  vec3 diffuse = vDiffuse;
  vec3 n = normalize(vNormal);
  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    vec3 toLight = uLightPos[i].xyz - vWorldPos;
    float d2 = dot(toLight, toLight);
    float fall = clamp(1.0 - d2 * uLightPos[i].w, 0.0, 1.0);
    if (fall <= 0.0) continue;
    vec3 ld = toLight * inversesqrt(max(d2, 1e-6));
    if (uLightSpot[i].w > -1.5)
      fall *= smoothstep(uLightSpot[i].w, uLightColor[i].w, dot(-ld, uLightSpot[i].xyz));
    vec3 c = uLightColor[i].rgb;
    diffuse += c * c * (max(dot(n, ld), 0.0) * fall * fall * (1.0 - uSurface.y));
  }
  // Fog stays per pixel: ground quads tens of metres long would smear it.
  float fog = 1.0;
  if (uFog.x > 0.5) {
    float dist = distance(vWorldPos, uCameraPos);
    if (uFog.x < 1.5) fog = clamp((uFog.w - dist) / max(uFog.w - uFog.z, 1e-3), 0.0, 1.0);
    else if (uFog.x < 2.5) fog = exp(-uFog.y * dist);
    else fog = exp(-(uFog.y * dist) * (uFog.y * dist));
  }
  vec4 base = uColor * texture(uMainTex, vUV) * vColor;
  // Gamma 2 instead of 2.2 both ways: a square and a square root instead of two powers per pixel.
  vec3 color = base.rgb * base.rgb * diffuse + vAdded;
  vec3 screen = sqrt(clamp(color, 0.0, 1.0));
  float alpha = base.a;
  if (uBlend == 2) {
    fragColor = vec4(screen * alpha * fog, 0.0);
  } else {
    vec3 c = mix(uFogColor, screen, fog);
    if (uBlend == 0) {
      fragColor = vec4(c, 1.0);
    } else {
      alpha = clamp(alpha + vSpecularAlpha, 0.0, 1.0);
      fragColor = vec4(c * alpha, alpha);
    }
  }
}
)";

// Needs no more than the position, at the location the mesh shaders use for it. The parentheses
// make this two matrix-by-vector products; without them GLSL would multiply the two matrices
// first, for every vertex. For the lookup in shadowAt to land on the depth drawn here,
// uShadowMatrix has to be this uViewProj followed by the step from [-1, 1] to [0, 1], which takes
// -1 to 0, 0 to 0.5 and 1 to 1.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

// The useful result is the depth that rasterisation takes from gl_Position; the white is a
// constant and tells a reader of the target nothing about the mesh. Since no texture is read and
// no pixel discarded, a mesh drawn with this casts the shape of its whole triangles, even where
// its texture is transparent.
inline constexpr const char* kShadowFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Uses no vertex attributes, so the draw has to be three vertices counted from 0. IDs 0, 1 and 2
// give (-1, -1), (3, -1) and (-1, 3), a triangle that contains the whole [-1, 1] square, and the
// parts outside are clipped. With z equal to w the depth comes out as the largest value, so a
// depth test that is on must accept equality for the sky to show over a buffer cleared to 1.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  // One triangle over the whole viewport, at the far plane.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel's far-plane point is taken back to world space, and the camera position subtracted to
// get the view direction. A higher uSharpness pulls the colour change towards the horizon, twice
// as strongly below it: at sharpness 2, h = 0.5 is 1 - 0.5² = 0.75 of the way to uSkyTop, and h =
// -0.5 is 1 - 0.5⁴ = 0.9375 of the way to uSkyBottom. The sun disc is solid out to 0.7 of uSunSize
// and gone at uSunSize; a size of 0 drops the glow as well. Colours stay in screen space
// throughout, with no gamma step.
inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
layout(location = 0) out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform float uSharpness;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;   // radians; 0 = no disc
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - uCameraPos);
  float h = d.y;
  vec3 c;
  if (h >= 0.0) c = mix(uSkyHorizon, uSkyTop, 1.0 - pow(1.0 - h, uSharpness));
  else c = mix(uSkyHorizon, uSkyBottom, 1.0 - pow(1.0 + h, uSharpness * 2.0));
  if (uSunSize > 0.0) {
    float a = dot(d, -uSunDir);
    float disc = smoothstep(cos(uSunSize), cos(uSunSize * 0.7), a);
    float glow = pow(max(a, 0.0), 48.0) * 0.35 + pow(max(a, 0.0), 6.0) * 0.08;
    c += uSunColor * (disc + glow);
  }
  fragColor = vec4(min(c, vec3(1.0)), 1.0);
}
)";

// Maps pixels straight to clip space with y up: on a target 1280 wide, x = 320 gives 320 / 1280 *
// 2 - 1 = -0.5. Interpolating aShape gives each pixel its own point in the shape, while the half
// size and aShapeEdge stay constant only if the quad's corners all carry the same values. A half
// size of 0 turns the shape off in kQuadFragment. Otherwise coverage is 0.5 on the edge: with
// softness 2 it reaches 1 one pixel inside and 0 one pixel outside. An outline above 0 also
// empties the middle, leaving a band that wide.
inline constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec2 aPosition;   // target pixels
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;      // point in the shape (px), its half size (px)
layout(location = 4) in vec3 aShapeEdge;  // corner radius, softness, outline (px)
uniform vec2 uTargetSize;
out vec2 vUV;
out vec4 vColor;
out vec4 vShape;
out vec3 vShapeEdge;
void main() {
  vUV = aUV;
  vColor = aColor;
  vShape = aShape;
  vShapeEdge = aShapeEdge;
  gl_Position = vec4(aPosition / uTargetSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A quad with a shape keeps only its rounded rect: QuadShape::Coverage, per pixel.
inline constexpr const char* kQuadFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec4 vShape;
in vec3 vShapeEdge;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTex;
void main() {
  float cover = 1.0;
  vec2 half_ = vShape.zw;
  if (half_.x > 0.0 && half_.y > 0.0) {
    float r = clamp(vShapeEdge.x, 0.0, min(half_.x, half_.y));
    vec2 q = abs(vShape.xy) - half_ + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float s = max(vShapeEdge.y, 1e-3);
    cover = smoothstep(0.0, 1.0, clamp(0.5 - d / s, 0.0, 1.0));
    if (vShapeEdge.z > 0.0) cover *= smoothstep(0.0, 1.0, clamp(0.5 + (d + vShapeEdge.z) / s, 0.0, 1.0));
  }
  fragColor = texture(uTex, vUV) * vColor * vec4(1.0, 1.0, 1.0, cover);
}
)";

}  // namespace engine::gl_shaders
