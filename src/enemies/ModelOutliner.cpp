/*
 * Shows an outline on a model for a limited time and swaps the materials of its renderers. Awake
 * records slot counts and finds or adds the outline effect, which SetOutline then switches through
 * TurnOutline, with the Delay routine switching it off. Renderers and _materialNumbers run in
 * parallel, so whatever changes one must refill the other. FixPivotWithChildPos is a separate tool
 * that edits the node tree and the unit's part list.
 */
#include "enemies/ModelOutliner.h"

#include "enemies/EnemyObject.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderContent.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <algorithm>

namespace cg {

namespace {
constexpr const char* kWidthProperties[] = {"_FirstOutlineWidth", "_SecondOutlineWidth"};
}

void ModelOutliner::Awake() {
  _materialNumbers.clear();
  for (const auto& ref : Renderers) {
    MeshRenderer* r = ref.Get();
    // A missing renderer still gets an entry, 0, so later indices keep matching Renderers.
    _materialNumbers.push_back(r ? r->sharedMaterials.size() : 0);
  }
  cg::Outline* effect = GetNode().GetComponent<cg::Outline>();
  if (!effect) effect = GetNode().AddComponent<cg::Outline>();
  effect->width = kOutlineWidth;
  effect->Refresh();
  effect->SetEnabled(_isOutlined);
  _outlineEffect = effect;
}

void ModelOutliner::SetOutline(float seconds) {
  // A repeated call restarts the time: 0.2 s asked at 0 and again at 0.1 ends at 0.3, not 0.2.
  if (_delay) StopRoutine(_delay);
  _delay = {};
  TurnOutline(true);
  if (IsActiveAndEnabled()) _delay = StartRoutine(Delay(seconds));
}

Routine ModelOutliner::Delay(double seconds) {
  co_await WaitSeconds(seconds);
  _delay = {};
  TurnOutline(false);
}

void ModelOutliner::TurnOutline(bool on) {
  if (on == _isOutlined) return;
  _isOutlined = on;
  if (cg::Outline* effect = _outlineEffect.Get()) effect->SetEnabled(on);
}

void ModelOutliner::FindRenderers() {
  std::vector<MeshRenderer*> found;
  GetNode().GetComponentsInChildren(found, true);
  Renderers.clear();
  _materialNumbers.clear();
  for (MeshRenderer* r : found) {
    Renderers.emplace_back(r);
    _materialNumbers.push_back(r->sharedMaterials.size());
  }
}

void ModelOutliner::SetMaterial(const std::vector<std::shared_ptr<Material>>& materials) {
  for (size_t i = 0; i < Renderers.size() && i < _materialNumbers.size(); ++i) {
    MeshRenderer* r = Renderers[i].Get();
    if (!r) continue;
    // Limited by the recorded count, not the current one: a two-slot renderer given one material
    // shrinks to one, yet takes two again from a later list of two.
    const size_t n = std::min(_materialNumbers[i], materials.size());
    r->sharedMaterials.assign(materials.begin(), materials.begin() + static_cast<std::ptrdiff_t>(n));
    if (!IsCustomWidth) continue;
    for (const auto& m : r->sharedMaterials) {
      if (!m) continue;
      for (const char* property : kWidthProperties)
        if (m->HasProperty(property)) m->SetFloat(property, OutlineWidth);
    }
  }
}

Node* ModelOutliner::FixPivotWithChildPos() {
  Node& self = GetNode();
  const Node* child = self.Child(0);
  if (!child) return nullptr;
  Node* parent = self.Parent();
  // Read while this node still sits under the old parent, so the pivot can take over its place
  // among the siblings.
  const int index = self.SiblingIndex();
  Node* pivot = GetRuntime().CreateNode(self.Name(), parent);
  pivot->SetPosition(child->Position());
  pivot->SetLocalScale(glm::vec3(1.f));
  self.SetParent(pivot, true);
  pivot->SetSiblingIndex(index);
  EnemyObject* unit = pivot->GetComponentInParent<EnemyObject>();
  bool found = false;
  if (unit) {
    for (auto& part : unit->myDestruct) {
      if (part.obj.Get() != &self) continue;
      // The part must now tear off the pivot, which carries this node with it.
      part.obj = pivot;
      found = true;
      break;
    }
  }
  if (!found) Log::Error("thisDistruct NOT FOUND");
  return pivot;
}

void ModelOutliner::Reflect(Reflector<ModelOutliner>& r) {
  r.Field("Renderers", &ModelOutliner::Renderers).Doc("the part's renderers");
  r.Field("NormalMaterial", &ModelOutliner::NormalMaterial);
  r.Field("OutlineMaterial", &ModelOutliner::OutlineMaterial);
  r.Field("IsCustomWidth", &ModelOutliner::IsCustomWidth);
  r.Field("OutlineWidth", &ModelOutliner::OutlineWidth).Range(0, 1000);
}

}  // namespace cg
