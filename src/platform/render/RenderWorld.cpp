/*
 * Keeps the enabled cameras, lights, renderers and outlines of one runtime and feeds them to a
 * back end. Components enter and leave through the Add and Remove methods, which also set their
 * _world pointer. OnRender passes on the cameras in depth order, and a back end asks
 * CollectVisible what each one sees. The null back end at the bottom draws nothing: it remembers
 * the cameras it was given and works out its statistics only when they are asked for.
 */
#include "platform/render/RenderWorld.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

#include <algorithm>

namespace cg {

RenderWorld::RenderWorld(Runtime& runtime, std::unique_ptr<RenderBackend> backend) : _runtime(runtime) {
  SetBackend(std::move(backend));
}

RenderWorld::~RenderWorld() {
  if (_backend) _backend->Detach(*this);
  // Components outlive the world only during the runtime's teardown; make sure none of them
  // reaches back into it.
  for (Camera* c : _cameras) c->_world = nullptr;
  for (Light* l : _lights) l->_world = nullptr;
  for (Renderer* r : _renderers) r->_world = nullptr;
  for (Outline* o : _outlines) o->_world = nullptr;
}

RenderWorld& RenderWorld::Install(Runtime& runtime, std::unique_ptr<RenderBackend> backend) {
  if (RenderWorld* w = Find(runtime)) {
    // The existing world keeps its registered components, settings and mesh cache; only the back
    // end changes.
    w->SetBackend(std::move(backend));
    return *w;
  }
  auto* w = static_cast<RenderWorld*>(runtime.AddSystem(std::make_unique<RenderWorld>(runtime, std::move(backend))));
  return *w;
}

RenderWorld& RenderWorld::Of(Runtime& runtime) {
  if (RenderWorld* w = Find(runtime)) return *w;
  return Install(runtime, nullptr);
}

RenderWorld* RenderWorld::Find(const Runtime& runtime) { return runtime.FindSystem<RenderWorld>(); }

void RenderWorld::SetBackend(std::unique_ptr<RenderBackend> backend) {
  if (_backend) _backend->Detach(*this);
  // From here on _backend is never null, which is why the drawing methods call it unchecked. It is
  // assigned before Attach, so Backend() already returns the new one during that call.
  _backend = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
  _backend->Attach(*this);
}

void RenderWorld::SetDisplay(const Display& d) {
  _display = d;
  if (_display.width < 1 || _display.height < 1) {
    Log::Warningf("display of {}x{} pixels reported; using at least 1x1 (the back end must report its display size)",
                  d.width, d.height);
    // Each side is raised on its own, so 0x1170 becomes 1x1170. Aspect() divides by the height,
    // which therefore must not stay 0.
    _display.width = std::max(_display.width, 1);
    _display.height = std::max(_display.height, 1);
  }
}

Camera* RenderWorld::MainCamera() const {
  for (Camera* c : _cameras)
    if (c->GetNode().CompareTag("MainCamera")) return c;
  return nullptr;
}

std::span<Camera* const> RenderWorld::CamerasInDrawOrder() {
  if (_drawOrderDirty) {
    // Starting from the enable order and sorting stably keeps equal depths in that order: A, B, C
    // with depths 1, 0, 0 become B, C, A.
    _drawOrder = _cameras;
    std::stable_sort(_drawOrder.begin(), _drawOrder.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    _drawOrderDirty = false;
  }
  // Depths may change without an enable; a cheap check keeps the order right.
  if (!std::is_sorted(_drawOrder.begin(), _drawOrder.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; })) {
    // Marking the list dirty makes the second call start again from _cameras. Sorting the old draw
    // order in place would settle ties by earlier depths instead of by enable order.
    _drawOrderDirty = true;
    return CamerasInDrawOrder();
  }
  return _drawOrder;
}

void RenderWorld::CollectVisible(const Camera& camera, std::vector<VisibleRenderer>& out) const {
  out.clear();
  const FrustumPlanes planes = camera.CalculateFrustumPlanes();
  const glm::vec3 eye = camera.GetNode().Position();
  for (Renderer* r : _renderers) {
    const int layer = r->GetNode().Layer();
    // The range test must come before the shift, because shifting a 32-bit value by a negative
    // amount or by 32 and more is undefined. Layer 5 tests mask bit 32.
    if (layer < 0 || layer > 31 || !(camera.cullingMask & (1u << layer))) continue;
    const Bounds b = r->WorldBounds();
    if (!TestPlanesAabb(planes, b)) continue;
    const auto& m = r->SharedMaterial();
    // The distance runs from the camera to the centre of the box, not to its nearest face. A
    // renderer without a material sorts as ordinary geometry.
    out.push_back({r, glm::length(b.center - eye), m ? m->renderQueue : kRenderQueueGeometry});
  }
  std::sort(out.begin(), out.end(), [](const VisibleRenderer& a, const VisibleRenderer& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    // Both queues are equal here, so testing one is enough. Opaque objects at distances 3 and 8
    // draw 3 first, so the nearer can hide the farther; transparent ones with equal sorting order
    // draw 8 first, since blending needs what lies behind to be there already.
    if (a.queue < kRenderQueueTransparent) return a.distance < b.distance;
    if (a.renderer->sortingOrder != b.renderer->sortingOrder)
      return a.renderer->sortingOrder < b.renderer->sortingOrder;
    return a.distance > b.distance;
  });
}

std::shared_ptr<const Mesh> RenderWorld::CachedMesh(const std::string& key,
                                                    const std::function<std::shared_ptr<Mesh>()>& build) {
  auto it = _meshCache.find(key);
  if (it != _meshCache.end()) {
    if (auto m = it->second.lock()) return m;
  }
  // The iterator is not used after this call, so build may itself add meshes to the cache. A null
  // result is stored as an expired entry, and the next request for the key builds again.
  std::shared_ptr<const Mesh> m = build();
  _meshCache[key] = m;
  // Expired entries are swept only when the map reaches the threshold, which is then set to twice
  // the survivors, but at least 64. With 50 live meshes left the next sweep comes at 100 entries;
  // with 24 left, at 64.
  if (_meshCache.size() >= _meshCacheSweepAt) {
    std::erase_if(_meshCache, [](const auto& e) { return e.second.expired(); });
    _meshCacheSweepAt = std::max<size_t>(64, _meshCache.size() * 2);
  }
  return m;
}

size_t RenderWorld::CachedMeshCount() const {
  size_t n = 0;
  for (const auto& e : _meshCache) n += !e.second.expired();
  return n;
}

void RenderWorld::RenderCamera(Camera& camera) { _backend->RenderCamera(*this, camera); }

void RenderWorld::OnRender(Runtime& runtime) {
  ++_frames;
  _backend->RenderFrame(*this, CamerasInDrawOrder());
  _debug.EndFrame(runtime.GetTime().RealTime());
}

void RenderWorld::AddCamera(Camera* c) {
  if (c->_world == this) return;
  c->_world = this;
  _cameras.push_back(c);
  _drawOrderDirty = true;
}

void RenderWorld::RemoveCamera(Camera* c) {
  std::erase(_cameras, c);
  c->_world = nullptr;
  _drawOrderDirty = true;
}

void RenderWorld::AddLight(Light* l) {
  if (l->_world == this) return;
  l->_world = this;
  _lights.push_back(l);
}

void RenderWorld::RemoveLight(Light* l) {
  std::erase(_lights, l);
  l->_world = nullptr;
}

void RenderWorld::AddRenderer(Renderer* r) {
  if (r->_world == this) return;
  r->_world = this;
  r->_worldIndex = _renderers.size();
  _renderers.push_back(r);
}

void RenderWorld::RemoveRenderer(Renderer* r) {
  if (r->_world != this) return;
  // The last renderer moves into the gap, so removal takes constant time but changes the order:
  // removing B from A, B, C, D leaves A, D, C. The moved renderer's _worldIndex must follow, or
  // its own removal would hit the wrong slot. Removing the last one just writes it over itself
  // first.
  const size_t i = r->_worldIndex;
  Renderer* last = _renderers.back();
  _renderers[i] = last;
  last->_worldIndex = i;
  _renderers.pop_back();
  r->_world = nullptr;
}

void RenderWorld::AddOutline(Outline* o) {
  if (o->_world == this) return;
  o->_world = this;
  _outlines.push_back(o);
  o->Refresh();
}

void RenderWorld::RemoveOutline(Outline* o) {
  std::erase(_outlines, o);
  o->_world = nullptr;
}

// ---- the null back end --------------------------------------------------------------------------

void NullRenderBackend::Attach(RenderWorld& world) {
  world.SetDisplay(_display);
  _world = &world;
  _stats = {};
  _drawn.clear();
  _counted = false;
}

void NullRenderBackend::Detach(RenderWorld& world) {
  if (_world == &world) _world = nullptr;
}

void NullRenderBackend::RenderFrame(RenderWorld& world, std::span<Camera* const> cameras) {
  for (const std::string& name : world.TakeScreenshotRequests())
    Log::Warningf("screenshot '{}' not written: this run draws no pictures (headless)", name);
  ++_stats.frames;
  _drawn.clear();
  _counted = false;
  for (Camera* c : cameras) {
    _drawn.emplace_back(c);
    if (c->targetTexture) c->targetTexture->MarkRendered();
  }
}

void NullRenderBackend::RenderCamera(RenderWorld&, Camera& camera) {
  ++_stats.cameraRendersOnDemand;
  // Added to the cameras of the latest frame, so a camera drawn in the frame and again on demand
  // counts twice until the next RenderFrame clears the list.
  _drawn.emplace_back(&camera);
  _counted = false;
  if (camera.targetTexture) camera.targetTexture->MarkRendered();
}

const RenderStats& NullRenderBackend::Stats() const {
  // Counting waits for the first call after a draw and uses the scene as it stands then. Cameras
  // are held by handle, so one that no longer resolves is skipped. The frame and on-demand totals
  // keep running and are not reset here.
  if (!_counted) {
    _counted = true;
    _stats.cameras = 0;
    _stats.renderersDrawn = 0;
    _stats.renderersCulled = 0;
    _stats.particlesDrawn = 0;
    if (_world)
      for (const Handle<Camera>& c : _drawn)
        if (Camera* camera = c.Get()) Count(*camera);
  }
  return _stats;
}

void NullRenderBackend::Count(Camera& camera) const {
  _world->CollectVisible(camera, _visible);
  ++_stats.cameras;
  _stats.renderersDrawn += static_cast<int>(_visible.size());
  int onLayer = 0;
  for (Renderer* r : _world->Renderers()) {
    const int layer = r->GetNode().Layer();
    onLayer += layer >= 0 && layer <= 31 && (camera.cullingMask & (1u << layer));
  }
  // Culled means on one of the camera's layers but not visible: 10 on the layers and 7 visible
  // give 3. Renderers on other layers count in neither figure.
  _stats.renderersCulled += onLayer - static_cast<int>(_visible.size());
  for (const VisibleRenderer& v : _visible)
    if (v.renderer->Kind() == RendererKind::Particles)
      _stats.particlesDrawn += static_cast<const ParticleSystem*>(v.renderer)->ParticleCount();
}

}  // namespace cg
