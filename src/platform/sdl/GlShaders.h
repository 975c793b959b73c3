#pragma once
// The OpenGL back end's shader programs (private to src/platform/sdl). Handles are plain integers
// so that this header needs no GL header; the sources live in GlShaders.cpp.
//
// Vertex attribute slots shared by every mesh program (see GlResources.h):
//   0 position, 1 normal, 2 uv, 3 colour, 5..8 the instance's model matrix.
#include <cstdint>
#include <string>

namespace cg::gl {

enum class ProgramKind : uint8_t { Lit, Unlit, Particles, Sky, Depth, Outline, Canvas, Count };

// Every uniform any program uses; a program answers -1 for the ones it lacks (setting those is a
// no-op in GL).
enum class U : uint8_t {
  ViewProj,
  InvViewProj,
  Eye,
  Color,
  Paint,
  Emission,
  MainTex,
  Ambient,
  LightDir,
  LightColor,
  PointCount,
  PointPos,
  PointColor,
  PointDir,
  FogColor,
  FogParams,
  ShadowMap,
  ShadowMatrix,
  ShadowStrength,
  ShadowBias,
  ShadowTexel,
  CamRight,
  CamUp,
  Width,
  Directions,
  Viewport,
  SkyTop,
  SkyHorizon,
  SkyBottom,
  SkyExponent,
  Screen,
  Textured,
  Count
};

struct Program {
  uint32_t id = 0;
  int loc[static_cast<int>(U::Count)] = {};
  int operator[](U u) const { return loc[static_cast<int>(u)]; }
};

// Features compiled into a variant of a program (the software rasteriser pays for every branch a
// shader has, taken or not, so features a draw does not use are left out rather than switched off).
namespace variant {
inline constexpr uint32_t kShadows = 1u << 0;      // Lit: samples the shadow map
inline constexpr uint32_t kSoftShadows = 1u << 1;  // Lit: four samples instead of one
inline constexpr uint32_t kPointLights = 1u << 2;  // Lit: point and spot lights
inline constexpr uint32_t kSmooth = 1u << 3;       // Lit: the mesh's normals instead of flat faces
inline constexpr uint32_t kFogShift = 4;           // Lit, Particles: 2 bits, FogMode + 1 (0 no fog)
inline constexpr uint32_t kFogMask = 3u << kFogShift;
inline constexpr uint32_t kOpaque = 1u << 6;       // Lit, Unlit: writes alpha 1; Canvas (with kTextured): a plain copy
inline constexpr uint32_t kTextured = 1u << 7;     // Lit, Unlit, Canvas: samples the main texture
inline constexpr uint32_t kHemisphere = 1u << 8;   // Lit: ambient light from the sky above, less from below
}  // namespace variant

// Compiles and links one variant of a program; false with the compiler's log in `error`.
bool BuildProgram(ProgramKind kind, uint32_t variant, Program& out, std::string* error);
void DestroyProgram(Program& p);

}  // namespace cg::gl
