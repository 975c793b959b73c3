#pragma once
// What a renderer back end implements. The RenderWorld owns one back end and calls it in the
// render phase of every frame (Runtime step 8, RuntimeSystem::OnRender); the back end reads the
// presentation model through the world and never changes the scene.
//
// Resources (meshes, materials, textures) carry Id() and Version(): a back end keeps its own
// copies keyed by Id and refreshes one when its Version changes. It should drop copies whose
// model object no longer exists (for example by holding weak pointers to them).
#include "platform/render/Camera.h"
#include "platform/render/Geometry.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Object.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace cg {

class RenderWorld;
class Renderer;

// A renderer that passed a camera's culling, with what draw order needs.
struct VisibleRenderer {
  Renderer* renderer = nullptr;
  float distance = 0.f;  // from the camera to the centre of the renderer's bounds, world units
  int queue = 0;         // render queue of the renderer's first material
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual std::string_view Name() const = 0;
  // Called when the world takes the back end. The back end reports its display here
  // (RenderWorld::SetDisplay) and again whenever the display changes.
  virtual void Attach(RenderWorld& world) = 0;
  // Called before the world lets go of the back end (replacement or shutdown).
  virtual void Detach(RenderWorld& /*world*/) {}
  // Draws one frame: the cameras in the order given (RenderWorld::CamerasInDrawOrder), each into
  // its target texture or the screen, then presents the screen.
  virtual void RenderFrame(RenderWorld& world, std::span<Camera* const> cameras) = 0;
  // Draws one camera now, outside the frame, into its target (nothing is presented).
  virtual void RenderCamera(RenderWorld& world, Camera& camera) = 0;
};

// What the last frame drew, as counted by the null back end.
struct RenderStats {
  uint64_t frames = 0;         // frames rendered since the back end was attached
  int cameras = 0;             // cameras drawn in the last frame
  int renderersDrawn = 0;      // renderer draws that passed culling, summed over cameras
  int renderersCulled = 0;     // renderers on a drawn layer left out by the frustum test
  int particlesDrawn = 0;      // live particles of the drawn particle systems
  int cameraRendersOnDemand = 0;  // Camera::Render calls since attach
};

// The headless back end: no window and no pixels. Per frame it only does what the game can see
// (target textures are marked as rendered, screenshot requests are answered); the per-camera work
// a real back end starts with (layer masks, frustum culling, draw order) is done only when
// Stats() is asked, for the cameras of the last frame (and those rendered on demand since) as the
// scene stands then, so a headless run pays nothing for counts nobody reads. Used by tests,
// benchmarks and --headless runs.
class NullRenderBackend final : public RenderBackend {
 public:
  // The display it reports; the default is the headless 540x1170 portrait screen.
  explicit NullRenderBackend(Display display = {}) : _display(display) {}
  std::string_view Name() const override { return "null"; }
  void Attach(RenderWorld& world) override;
  void Detach(RenderWorld& world) override;
  void RenderFrame(RenderWorld& world, std::span<Camera* const> cameras) override;
  void RenderCamera(RenderWorld& world, Camera& camera) override;
  // Counts the culling of the drawn cameras now (cameras destroyed since are left out).
  const RenderStats& Stats() const;

 private:
  void Count(Camera& camera) const;
  Display _display;
  RenderWorld* _world = nullptr;
  std::vector<Handle<Camera>> _drawn;  // this frame's cameras, then those rendered on demand
  mutable RenderStats _stats;
  mutable bool _counted = false;
  mutable std::vector<VisibleRenderer> _visible;
};

}  // namespace cg
