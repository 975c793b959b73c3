#pragma once
// The OpenGL 3.3 core renderer of the desktop window: a forward renderer for flat-shaded low-poly
// models, with the interface canvas drawn over the 3D picture.
//
// A frame: cameras that draw into render textures go first, then those that draw onto the screen,
// each group in the world's draw order (ascending depth), so a picture made this frame is shown
// this frame. Each camera clears (sky gradient, colour, depth or nothing), renders a shadow map
// when something it sees receives shadows, then draws opaque meshes (instanced: one draw per
// mesh, material and sub-mesh; meshes drawn small use a coarser copy of themselves, made by
// merging vertices, so that a reduced-resolution buffer does not pay for triangles smaller than
// its pixels), then everything blended (particles, lines, the transparent
// queue) back to front, then outlines. The canvas comes last, then the frame is presented.
//
// Shaders, by Material::shader:
//   "Standard" (and any name not listed here, reported once): lit by the ambient colour, the
//       brightest directional light and up to four point or spot lights; linear, exponential or
//       squared exponential fog. Colour = _Color x vertex colour x _MainTex x _ColorPaint, plus
//       _EmissionColor. Faces are flat shaded unless the keyword SMOOTH_SHADING is on. Keyword
//       SHADOW_ON lets the material receive the directional light's shadow (when the quality
//       settings, the light and the renderer allow shadows); ADVAMBIENT_ON makes the ambient light
//       stronger on faces turned to the sky than on faces turned to the ground; ADVFOG_OFF keeps
//       the material out of the fog.
//   "Unlit..." (any name starting so): _Color x vertex colour x _MainTex, no light, no fog (the
//       quad that shows a reduced-resolution scene buffer).
//   "Particles...": for particle systems (which draw as particles whatever their material's
//       shader): _Color x particle colour x _MainTex (a soft round spot without one), fogged; on a
//       mesh it draws as "Unlit". Line renderers draw unlit with their material's _Color and
//       _MainTex along the line. Particles and lines always blend (straight alpha; additive when
//       the shader's name contains "Additive") and never write depth.
//   "Sky" as RenderEnvironment::skybox: a gradient by view height from _SkyColor (up) through
//       _HorizonColor to _GroundColor (down), sharpened by _Exponent (1 by default). Without the
//       colours the material's _Color is the whole sky.
// Materials in the transparent queue (renderQueue >= 3000) blend with straight alpha and do not
// write depth. Colours are used as given (no linear-to-display conversion).
//
// Coordinates: the model is left-handed (Y up, +Z forward); its projection matrices already map
// to GL's clip space, and front faces are clockwise on screen, so only the winding is told to GL.
#include "platform/render/RenderBackend.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cg {

class DesktopWindow;
class TrueTypeFont;

struct GlRenderSettings {
  // Where picture files named by sprites and textures without pixels are looked for.
  std::filesystem::path contentDirectory;
  int shadowMapSize = 2048;  // pixels a side
  // False leaves the finished frame in the back buffer instead of presenting it (tests read it).
  // True presents it at once, or, when frames follow one another without a pause, at the start of
  // the next frame's screen pass (one frame in flight, so the rasteriser finishes it meanwhile).
  bool present = true;
  // Where screenshots the game asks for (RenderWorld::RequestScreenshot) are written; empty: the
  // working folder.
  std::filesystem::path screenshotDirectory;
};

// What the last frame drew.
struct GlFrameStats {
  uint64_t frames = 0;
  int cameras = 0;
  int drawCalls = 0;       // scene draw calls (the canvas's are in canvasBatches)
  int instances = 0;       // mesh instances drawn, shadow maps excluded
  int triangles = 0;       // mesh triangles submitted, shadow maps excluded
  int shadowCasters = 0;   // instances drawn into shadow maps
  int shadowTriangles = 0; // triangles submitted to shadow maps
  int particles = 0;
  int lines = 0;
  int debugLines = 0;      // development lines drawn over the screen
  int shadowMaps = 0;
  int clears = 0;          // cameras that cleared their target
  int clearsSkipped = 0;   // screen cameras whose first quad covered the screen instead of a clear
  int depthlessCovers = 0; // of those, cameras that drew nothing else, so the quad left depth alone
  int screenCopies = 0;    // of those, quads drawn as a plain copy of their picture
  int canvasBatches = 0;
  int canvasVertices = 0;
  int glyphs = 0;
  uint64_t meshUploads = 0;     // since the back end was made
  uint64_t textureUploads = 0;  // since the back end was made
  uint64_t glErrors = 0;        // errors GL reported since the back end was made (a bug here if any)
};

class GlRenderBackend final : public RenderBackend {
 public:
  // The window (with its GL context current on this thread) must outlive the back end. Null,
  // with the reason in `error`, when the shaders cannot be built.
  static std::unique_ptr<GlRenderBackend> Create(DesktopWindow& window, GlRenderSettings settings, std::string* error);
  ~GlRenderBackend() override;

  std::string_view Name() const override { return "opengl"; }
  void Attach(RenderWorld& world) override;
  void Detach(RenderWorld& world) override;
  void RenderFrame(RenderWorld& world, std::span<Camera* const> cameras) override;
  void RenderCamera(RenderWorld& world, Camera& camera) override;

  void SetPresent(bool present);
  void SetScreenshotDirectory(std::filesystem::path directory);
  // Draws labels whose font has no glyphs of its own (the fixed-metrics stand-in) with this font;
  // null leaves them blank. The font must outlive the back end.
  void SetFallbackFont(const TrueTypeFont* font);
  // Draws the current state of the world into the back buffer without presenting it and writes
  // it as a PNG (the last frame as shown, since the model has not moved since). False, with the
  // reason in `error`, when the file cannot be written.
  bool WriteScreenshot(RenderWorld& world, const std::string& path, std::string* error);
  // RGBA rows from the bottom up of a rectangle of the back buffer (pixels, origin bottom-left).
  std::vector<uint8_t> ReadPixels(int x, int y, int width, int height) const;
  // The drawable size of the window, pixels.
  glm::ivec2 ScreenSize() const;

  const GlFrameStats& Stats() const;

 private:
  struct Impl;
  explicit GlRenderBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace cg
