#pragma once
// The presentation state of one runtime: the display, quality settings and environment, the
// cameras, lights, renderers and outlines that are enabled on active nodes, a cache of meshes
// built from primitive descriptions, and the back end that draws them.
//
// The world is the runtime system of the render phase: in every frame's step 8 it sorts the
// cameras and hands them to the back end (RenderBackend::RenderFrame). Without an explicit back
// end it uses the NullRenderBackend, so a headless runtime presents the same model.
//
// A program installs the world with its back end at start-up (RenderWorld::Install). Components
// that need one before that get a headless world added on first use (RenderWorld::Of); that first
// use must not happen inside another system's hook, where the runtime is walking its systems.
#include "platform/render/DebugLines.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Runtime.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cg {

class Camera;
class Light;
class Mesh;
class Outline;
class Renderer;

class RenderWorld final : public RuntimeSystem {
 public:
  RenderWorld(Runtime& runtime, std::unique_ptr<RenderBackend> backend);
  ~RenderWorld() override;
  RenderWorld(const RenderWorld&) = delete;
  RenderWorld& operator=(const RenderWorld&) = delete;

  // Adds a world with the back end (null: the null back end) to the runtime, which owns it.
  // A runtime that already has one gets the back end swapped instead.
  static RenderWorld& Install(Runtime& runtime, std::unique_ptr<RenderBackend> backend = nullptr);
  // The runtime's world, added with the null back end on first use.
  static RenderWorld& Of(Runtime& runtime);
  // The runtime's world, or null when none was added.
  static RenderWorld* Find(const Runtime& runtime);

  Runtime& GetRuntime() const { return _runtime; }
  // Replaces the back end (null: the null back end); the old one is detached first.
  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& Backend() const { return *_backend; }

  const Display& GetDisplay() const { return _display; }
  // Sizes below 1 pixel are raised to 1 (logged).
  void SetDisplay(const Display& display);
  QualitySettings& Quality() { return _quality; }
  const QualitySettings& Quality() const { return _quality; }
  RenderEnvironment& Environment() { return _environment; }
  const RenderEnvironment& Environment() const { return _environment; }

  // Everything enabled on an active node, in the order it was enabled (renderers in no order).
  std::span<Camera* const> Cameras() const { return _cameras; }
  std::span<Light* const> Lights() const { return _lights; }
  std::span<Renderer* const> Renderers() const { return _renderers; }
  std::span<Outline* const> Outlines() const { return _outlines; }
  // The first camera on a node tagged "MainCamera"; null when there is none.
  Camera* MainCamera() const;
  // Cameras by ascending depth, equal depths in the order they were enabled. The span is valid
  // until a camera is enabled or disabled.
  std::span<Camera* const> CamerasInDrawOrder();

  // The renderers a camera draws: on a layer of its culling mask, with bounds inside its frustum.
  // Sorted by render queue; opaque ones (queue below kRenderQueueTransparent) front to back,
  // transparent ones by sorting order, then back to front. `out` is cleared first.
  void CollectVisible(const Camera& camera, std::vector<VisibleRenderer>& out) const;

  // The mesh cached under key, built by `build` when no live mesh has that key. Meshes are kept
  // only while some renderer holds them.
  std::shared_ptr<const Mesh> CachedMesh(const std::string& key, const std::function<std::shared_ptr<Mesh>()>& build);
  size_t CachedMeshCount() const;

  // Development lines (DebugLines.h); aged once every frame was drawn.
  DebugLines& Debug() { return _debug; }
  const DebugLines& Debug() const { return _debug; }

  // Asks the back end to write the next frame it draws as a PNG (a path relative to the folder
  // the program chose for screenshots). A back end without pictures drops the request (logged).
  void RequestScreenshot(std::string fileName) { _screenshotRequests.push_back(std::move(fileName)); }
  // The requests so far, handed over once (the back end calls it while drawing).
  std::vector<std::string> TakeScreenshotRequests() { return std::exchange(_screenshotRequests, {}); }

  // Frames handed to the back end.
  uint64_t FrameCount() const { return _frames; }
  // Draws one camera now (Camera::Render).
  void RenderCamera(Camera& camera);

  void OnRender(Runtime& runtime) override;

 private:
  friend class Camera;
  friend class Light;
  friend class Renderer;
  friend class Outline;
  void AddCamera(Camera* c);
  void RemoveCamera(Camera* c);
  void AddLight(Light* l);
  void RemoveLight(Light* l);
  void AddRenderer(Renderer* r);
  void RemoveRenderer(Renderer* r);
  void AddOutline(Outline* o);
  void RemoveOutline(Outline* o);

  Runtime& _runtime;
  std::unique_ptr<RenderBackend> _backend;
  Display _display;
  QualitySettings _quality;
  RenderEnvironment _environment;
  std::vector<Camera*> _cameras;
  std::vector<Camera*> _drawOrder;
  bool _drawOrderDirty = true;
  std::vector<Light*> _lights;
  std::vector<Renderer*> _renderers;
  std::vector<Outline*> _outlines;
  std::unordered_map<std::string, std::weak_ptr<const Mesh>> _meshCache;
  size_t _meshCacheSweepAt = 64;
  uint64_t _frames = 0;
  std::vector<std::string> _screenshotRequests;
  DebugLines _debug;
};

}  // namespace cg
