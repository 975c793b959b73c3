#include "platform/sdl/GlShaders.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

namespace cg::gl {

namespace {

constexpr const char* kUniformNames[] = {
    "uViewProj",    "uInvViewProj", "uEye",           "uColor",      "uPaint",      "uEmission",
    "uMainTex",     "uAmbient",     "uLightDir",      "uLightColor", "uPointCount", "uPointPos",
    "uPointColor",  "uPointDir",    "uFogColor",      "uFogParams",  "uShadowMap",  "uShadowMatrix",
    "uShadowStrength", "uShadowBias", "uShadowTexel", "uCamRight",   "uCamUp",      "uWidth",
    "uDirections",  "uViewport",    "uSkyTop",        "uSkyHorizon", "uSkyBottom",  "uSkyExponent",
    "uScreen",      "uTextured",
};
static_assert(std::size(kUniformNames) == static_cast<size_t>(U::Count));

// The mesh programs take the model matrix per instance; normals go through its cofactor matrix,
// which is the inverse transpose up to a scale (normalised later) and stays right under
// non-uniform scale. A mirrored matrix (negative determinant) flips the cofactor, so it is undone.
constexpr const char* kMeshVertexHead = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 5) in vec4 iModel0;
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iModel3;
uniform mat4 uViewProj;
mat4 Model() { return mat4(iModel0, iModel1, iModel2, iModel3); }
vec3 TransformNormal(mat4 model, vec3 n) {
  mat3 m = mat3(model);
  mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vec3 r = cof * n;
  return dot(m[0], cof[0]) < 0.0 ? -r : r;
}
)";

// Only what the variant uses is passed on: the software rasteriser sets up every output for every
// triangle.
constexpr const char* kSurfaceVertex = R"(
out vec3 vWorld;
out vec4 vColor;
#ifdef SMOOTH
out vec3 vNormal;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
  mat4 model = Model();
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
#ifdef SMOOTH
  vNormal = TransformNormal(model, aNormal);
#endif
#ifdef TEXTURED
  vUv = aUv;
#endif
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

// FOG is FogMode + 1, or 0 for none.
constexpr const char* kFog = R"(
uniform vec3 uFogColor;
uniform vec3 uFogParams;    // start, end, density
vec3 ApplyFog(vec3 rgb, float distance) {
#if FOG == 1
  float f = (uFogParams.y - distance) / max(uFogParams.y - uFogParams.x, 1e-4);
#elif FOG == 2
  float f = exp(-uFogParams.z * distance);
#elif FOG == 3
  float e = uFogParams.z * distance;
  float f = exp(-e * e);
#else
  float f = 1.0;
#endif
  return mix(uFogColor, rgb, clamp(f, 0.0, 1.0));
}
)";

// Flat shading takes the face normal from the screen-space derivatives of the world position, so
// low-poly models look faceted whatever normals their meshes carry; SMOOTH_SHADING uses the
// mesh's normals. Either way the normal is turned towards the eye, since only the faces towards
// the camera are drawn.
constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec4 vColor;
#ifdef SMOOTH
in vec3 vNormal;
#endif
#ifdef TEXTURED
in vec2 vUv;
#endif
uniform vec4 uColor;
uniform vec4 uPaint;
uniform vec3 uEmission;
uniform sampler2D uMainTex;
uniform vec3 uEye;
uniform vec3 uAmbient;
uniform vec3 uLightDir;     // towards the light
uniform vec3 uLightColor;   // black without a directional light
uniform int uPointCount;
uniform vec4 uPointPos[4];    // position, range
uniform vec4 uPointColor[4];  // colour times intensity, 1 for a spot light
uniform vec4 uPointDir[4];    // spot direction, cosine of the half angle
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowStrength;
uniform vec2 uShadowBias;     // depth bias (0..1 of the map's depth), normal bias (world units)
uniform vec2 uShadowTexel;
out vec4 oColor;

#ifdef SHADOWS
float ShadowAt(vec3 world, vec3 n) {
  vec4 p = uShadowMatrix * vec4(world + n * uShadowBias.y, 1.0);
  vec3 c = p.xyz / p.w;
  if (c.z >= 1.0 || c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0) return 1.0;
  c.z -= uShadowBias.x;
#ifdef SOFT_SHADOWS
  vec2 o = uShadowTexel * 0.75;
  float s = 0.25 * (texture(uShadowMap, vec3(c.xy + vec2(-o.x, -o.y), c.z)) +
                    texture(uShadowMap, vec3(c.xy + vec2(o.x, -o.y), c.z)) +
                    texture(uShadowMap, vec3(c.xy + vec2(-o.x, o.y), c.z)) +
                    texture(uShadowMap, vec3(c.xy + vec2(o.x, o.y), c.z)));
#else
  float s = texture(uShadowMap, c);
#endif
  return mix(1.0, s, uShadowStrength);
}
#endif

void main() {
  vec4 albedo = uColor * vColor;
#ifdef TEXTURED
  albedo *= texture(uMainTex, vUv);
#endif
  albedo.rgb *= uPaint.rgb;
  vec3 toEye = uEye - vWorld;
#ifdef SMOOTH
  vec3 n = normalize(vNormal);
#else
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
#endif
  if (dot(n, toEye) < 0.0) n = -n;
  float shadow = 1.0;
#ifdef SHADOWS
  shadow = ShadowAt(vWorld, n);
#endif
#ifdef HEMISPHERE
  // Faces turned to the sky see more of it than faces turned to the ground.
  vec3 ambient = uAmbient * mix(0.55, 1.15, n.y * 0.5 + 0.5);
#else
  vec3 ambient = uAmbient;
#endif
  vec3 light = ambient + uLightColor * (max(dot(n, uLightDir), 0.0) * shadow);
#ifdef POINT_LIGHTS
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float x = clamp(dist / max(uPointPos[i].w, 1e-4), 0.0, 1.0);
    float atten = (1.0 - x * x) * (1.0 - x * x);
    if (uPointColor[i].w > 0.5) {
      float c = dot(-l, uPointDir[i].xyz);
      atten *= smoothstep(uPointDir[i].w, mix(uPointDir[i].w, 1.0, 0.2), c);
    }
    light += uPointColor[i].rgb * (max(dot(n, l), 0.0) * atten);
  }
#endif
  vec3 rgb = albedo.rgb * light + uEmission;
#if FOG > 0
  rgb = ApplyFog(rgb, length(toEye));
#endif
#ifdef OPAQUE
  oColor = vec4(rgb, 1.0);   // opaque surfaces leave their target's alpha at 1
#else
  oColor = vec4(rgb, albedo.a);
#endif
}
)";

constexpr const char* kUnlitFragment = R"(
in vec3 vWorld;
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
#endif
uniform vec4 uColor;
uniform sampler2D uMainTex;
out vec4 oColor;
void main() {
  oColor = uColor * vColor;
#ifdef TEXTURED
  oColor *= texture(uMainTex, vUv);
#endif
#ifdef OPAQUE
  oColor.a = 1.0;
#endif
}
)";

// Particles are instanced quads: four corners from gl_VertexID, turned about the view axis and
// spread along the camera's right and up vectors.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec4 iCenterSize;
layout(location = 1) in vec4 iColor;
layout(location = 2) in float iRotation;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
const vec2 kCorner[4] = vec2[4](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5), vec2(0.5, 0.5));
void main() {
  vec2 c = kCorner[gl_VertexID];
  float s = sin(iRotation), k = cos(iRotation);
  vec2 r = vec2(c.x * k - c.y * s, c.x * s + c.y * k) * iCenterSize.w;
  vec3 world = iCenterSize.xyz + uCamRight * r.x + uCamUp * r.y;
  vUv = c + 0.5;
  vColor = iColor;
  vWorld = world;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uEye;
out vec4 oColor;
void main() {
  vec4 c = uColor * vColor * texture(uMainTex, vUv);
#if FOG > 0
  c.rgb = ApplyFog(c.rgb, length(uEye - vWorld));
#endif
  oColor = c;
}
)";

// The sky is one triangle covering the target at the far plane; the view direction of each pixel
// picks its colour from a three-colour gradient by height. The direction from the near to the far
// plane is an affine function of the screen position, so it is found at the three corners and
// interpolated (the triangle is flat, so interpolation is linear): exact, and far cheaper for the
// rasteriser than two matrix products per pixel.
constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
  vDir = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec4 uSkyTop;
uniform vec4 uSkyHorizon;
uniform vec4 uSkyBottom;
uniform float uSkyExponent;
out vec4 oColor;
void main() {
  vec3 dir = normalize(vDir);
  float t = pow(clamp(abs(dir.y), 0.0, 1.0), max(uSkyExponent, 1e-3));
  oColor = dir.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, t) : mix(uSkyHorizon, uSkyBottom, t);
}
)";

constexpr const char* kDepthVertex = R"(
void main() { gl_Position = uViewProj * (Model() * vec4(aPosition, 1.0)); }
)";

constexpr const char* kDepthFragment = R"(
void main() {}
)";

// The outline: copies of the silhouette shifted by `uWidth` pixels on screen, one per instance,
// in directions spread evenly round the circle; together they cover the band of that width
// around the meshes whatever their shape.
constexpr const char* kOutlineVertex = R"(
uniform float uWidth;       // pixels
uniform int uDirections;
uniform vec2 uViewport;     // pixels
void main() {
  vec4 clip = uViewProj * (Model() * vec4(aPosition, 1.0));
  float a = 6.28318530718 * float(gl_InstanceID) / float(uDirections);
  clip.xy += vec2(cos(a), sin(a)) * (uWidth * 2.0) / uViewport * clip.w;
  gl_Position = clip;
}
)";

constexpr const char* kOutlineFragment = R"(
uniform vec4 uColor;
out vec4 oColor;
void main() { oColor = uColor; }
)";

// Canvas vertices are screen pixels. Glyph batches sample the atlas, whose single channel reads
// as (1, 1, 1, coverage); plain colour batches use the variant without TEXTURED, which samples
// nothing (a branch on a uniform would cost the rasteriser both sides). Opaque untinted pictures
// (a scene buffer over the whole screen) are plain texture copies, which the software
// rasteriser recognises and runs on its fast path for copies.
constexpr const char* kCanvasVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kCanvasFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
out vec4 oColor;
void main() {
#if defined(TEXTURED) && defined(OPAQUE)
  oColor = texture(uMainTex, vUv);
#elif defined(TEXTURED)
  oColor = vColor * texture(uMainTex, vUv);
#else
  oColor = vColor;
#endif
}
)";

bool Compile(GLenum type, const std::vector<const char*>& parts, GLuint& out, std::string* error) {
  out = glCreateShader(type);
  glShaderSource(out, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
  glCompileShader(out);
  GLint ok = 0;
  glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  GLint len = 0;
  glGetShaderiv(out, GL_INFO_LOG_LENGTH, &len);
  std::string log(static_cast<size_t>(len > 0 ? len : 1), '\0');
  glGetShaderInfoLog(out, len, nullptr, log.data());
  if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.c_str();
  glDeleteShader(out);
  out = 0;
  return false;
}

}  // namespace

bool BuildProgram(ProgramKind kind, uint32_t v, Program& out, std::string* error) {
  std::string head = "#version 330 core\n";
  if (v & variant::kShadows) head += "#define SHADOWS 1\n";
  if (v & variant::kSoftShadows) head += "#define SOFT_SHADOWS 1\n";
  if (v & variant::kPointLights) head += "#define POINT_LIGHTS 1\n";
  if (v & variant::kSmooth) head += "#define SMOOTH 1\n";
  if (v & variant::kOpaque) head += "#define OPAQUE 1\n";
  if (v & variant::kTextured) head += "#define TEXTURED 1\n";
  if (v & variant::kHemisphere) head += "#define HEMISPHERE 1\n";
  head += "#define FOG " + std::to_string((v & variant::kFogMask) >> variant::kFogShift) + "\n";
  std::vector<const char*> vs, fs;
  switch (kind) {
    case ProgramKind::Lit:
      vs = {kMeshVertexHead, kSurfaceVertex};
      fs = {kFog, kLitFragment};
      break;
    case ProgramKind::Unlit:
      vs = {kMeshVertexHead, kSurfaceVertex};
      fs = {kUnlitFragment};
      break;
    case ProgramKind::Particles:
      vs = {kParticleVertex};
      fs = {kFog, kParticleFragment};
      break;
    case ProgramKind::Sky:
      vs = {kSkyVertex};
      fs = {kSkyFragment};
      break;
    case ProgramKind::Depth:
      vs = {kMeshVertexHead, kDepthVertex};
      fs = {kDepthFragment};
      break;
    case ProgramKind::Outline:
      vs = {kMeshVertexHead, kOutlineVertex};
      fs = {kOutlineFragment};
      break;
    case ProgramKind::Canvas:
      vs = {kCanvasVertex};
      fs = {kCanvasFragment};
      break;
    case ProgramKind::Count: return false;
  }
  vs.insert(vs.begin(), head.c_str());
  fs.insert(fs.begin(), head.c_str());
  GLuint vsh = 0, fsh = 0;
  if (!Compile(GL_VERTEX_SHADER, vs, vsh, error)) return false;
  if (!Compile(GL_FRAGMENT_SHADER, fs, fsh, error)) {
    glDeleteShader(vsh);
    return false;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vsh);
  glAttachShader(p, fsh);
  glLinkProgram(p);
  glDeleteShader(vsh);
  glDeleteShader(fsh);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetProgramInfoLog(p, len, nullptr, log.data());
    if (error) *error = std::string("link: ") + log.c_str();
    glDeleteProgram(p);
    return false;
  }
  out.id = p;
  for (int i = 0; i < static_cast<int>(U::Count); ++i) out.loc[i] = glGetUniformLocation(p, kUniformNames[i]);
  return true;
}

void DestroyProgram(Program& p) {
  if (p.id) glDeleteProgram(p.id);
  p = Program{};
}

}  // namespace cg::gl
