#pragma once
// The hit flash of a part: an outline around the part's model that comes on with a hit and goes
// off a moment after the last one. It drives the engine's Outline component on the same node
// (added when the node has none); materials stay untouched during play. The material swap
// (Outline / Normalize / SetMaterial) is a preparation tool for models that carry outline
// materials of their own.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

#include <memory>
#include <vector>

namespace cg {

class Material;
class MeshRenderer;
class Outline;

class ModelOutliner final : public Component {
 public:
  using Component::Component;

  // Outline width given to the effect when it is made, pixels.
  static constexpr float kOutlineWidth = 4.f;

  std::vector<Ref<MeshRenderer>> Renderers;  // the part's renderers (FindRenderers)
  std::vector<std::shared_ptr<Material>> NormalMaterial;
  std::vector<std::shared_ptr<Material>> OutlineMaterial;
  bool IsCustomWidth = false;  // apply OutlineWidth to the outline materials
  float OutlineWidth = 0.f;

  // Outline on now, off `seconds` of game time after the last call. On an inactive node it is
  // switched on and stays on (no timer can run there).
  void SetOutline(float seconds);
  void TurnOutline(bool on);
  bool IsOutlined() const { return _isOutlined; }

  // ---- preparation tools ----------------------------------------------------------------------
  void FindRenderers();
  void Outline() { SetMaterial(OutlineMaterial); }
  void Normalize() { SetMaterial(NormalMaterial); }
  // Renderer i gets the first (its slot count) materials of the list, as many as there are.
  void SetMaterial(const std::vector<std::shared_ptr<Material>>& materials);
  // Moves this node's pivot to its first child: a new node of the same name takes this node's
  // place (at the child's position, scale 1) with this node under it, and the part of the unit
  // above whose obj was this node now names the new node. Null when the node has no child.
  Node* FixPivotWithChildPos();

  void Awake() override;

  static void Reflect(Reflector<ModelOutliner>& r);

 private:
  Routine Delay(double seconds);

  std::vector<size_t> _materialNumbers;
  bool _isOutlined = false;
  Handle<cg::Outline> _outlineEffect;
  RoutineHandle _delay;
};

}  // namespace cg
