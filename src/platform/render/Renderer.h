#pragma once
// Base of every component that puts something on screen (meshes, lines, particles). It holds the
// material slots and the shadow flags, and registers with the runtime's RenderWorld while it is
// enabled on an active node.
//
// Shared versus per-instance materials: `sharedMaterials` are pointers that many renderers may
// hold; changing one changes them all. GetMaterial(slot) gives this renderer its own copy of the
// slot's material the first time it is called (the copy replaces the shared pointer in the slot)
// and the same copy afterwards, so that a per-object change leaves the shared material alone.
#include "platform/render/Geometry.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

#include <memory>
#include <vector>

namespace cg {

class RenderWorld;

enum class ShadowCasting { Off, On, TwoSided, ShadowsOnly };
enum class RendererKind { Mesh, Line, Particles };

class Renderer : public Component {
 public:
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  ShadowCasting shadowCasting = ShadowCasting::On;
  bool receiveShadows = true;
  // Ties among transparent renderers are broken by this before distance; higher draws later.
  int sortingOrder = 0;

  RendererKind Kind() const { return _kind; }
  bool CastsShadows() const { return shadowCasting != ShadowCasting::Off; }
  // Both shadow flags at once (the picture studio turns them off on everything it shows).
  void SetShadows(bool cast, bool receive) {
    shadowCasting = cast ? ShadowCasting::On : ShadowCasting::Off;
    receiveShadows = receive;
  }

  // The material of slot 0; null when there is none.
  std::shared_ptr<Material> SharedMaterial() const;
  // Puts m in slot 0 (adding the slot when there is none).
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy of the slot's material, made on first use (a slot past the end, or
  // an empty one, gets a new default material). Never null.
  std::shared_ptr<Material> GetMaterial(size_t slot = 0);
  // Own copies of every slot.
  const std::vector<std::shared_ptr<Material>>& GetMaterials();
  // True when the slot holds a copy made by GetMaterial.
  bool HasInstanceMaterial(size_t slot = 0) const;

  // The box around what is drawn, in world space; empty when nothing is drawn.
  virtual Bounds WorldBounds() const = 0;

  void OnEnable() override;
  void OnDisable() override;

  // The settings every renderer has; derived renderers call it from their own Reflect.
  template <class R>
  static void ReflectRenderer(R& r) {
    r.Field("materials", &Renderer::sharedMaterials).Doc("material asset names, one per sub-mesh");
    r.Field("shadowCasting", &Renderer::shadowCasting);
    r.Field("receiveShadows", &Renderer::receiveShadows);
    r.Field("sortingOrder", &Renderer::sortingOrder);
  }

 protected:
  Renderer(Node& node, RendererKind kind) : Component(node), _kind(kind) {}

 private:
  friend class RenderWorld;
  RendererKind _kind;
  RenderWorld* _world = nullptr;
  size_t _worldIndex = 0;
  std::vector<std::weak_ptr<Material>> _instances;  // per slot: the copy this renderer made, if any
};

}  // namespace cg
