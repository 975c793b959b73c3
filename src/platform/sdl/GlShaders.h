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
  Smooth,
  Ambient,
  LightDir,
  LightColor,
  PointCount,
  PointPos,
  PointColor,
  PointDir,
  FogMode,
  FogColor,
  FogParams,
  ReceiveShadow,
  ShadowMap,
  ShadowMatrix,
  ShadowStrength,
  ShadowBias,
  ShadowSoft,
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
  Opaque,
  Count
};

struct Program {
  uint32_t id = 0;
  int loc[static_cast<int>(U::Count)] = {};
  int operator[](U u) const { return loc[static_cast<int>(u)]; }
};

// Compiles and links one program; false with the compiler's log in `error`.
bool BuildProgram(ProgramKind kind, Program& out, std::string* error);
void DestroyProgram(Program& p);

}  // namespace cg::gl
