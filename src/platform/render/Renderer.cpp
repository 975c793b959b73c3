/*
 * Manages a renderer's material slots and its membership in the RenderWorld. A copy made by
 * GetMaterial takes the place of the shared pointer in its slot, and a weak pointer in _instances
 * remembers it, so later calls can tell an own copy from a shared material.
 */
#include "platform/render/Renderer.h"

#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"

namespace cg {

std::shared_ptr<Material> Renderer::SharedMaterial() const {
  return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (sharedMaterials.empty())
    sharedMaterials.push_back(std::move(m));
  else
    sharedMaterials.front() = std::move(m);
}

bool Renderer::HasInstanceMaterial(size_t slot) const {
  if (slot >= sharedMaterials.size() || slot >= _instances.size() || !sharedMaterials[slot]) return false;
  // Putting another material in the slot makes this comparison fail, so the next GetMaterial
  // copies the new one.
  return _instances[slot].lock() == sharedMaterials[slot];
}

std::shared_ptr<Material> Renderer::GetMaterial(size_t slot) {
  if (slot >= sharedMaterials.size()) sharedMaterials.resize(slot + 1);
  if (_instances.size() < sharedMaterials.size()) _instances.resize(sharedMaterials.size());
  if (HasInstanceMaterial(slot)) return sharedMaterials[slot];
  // This reference is taken after the resizing above, which could move the elements and leave it
  // dangling.
  std::shared_ptr<Material>& s = sharedMaterials[slot];
  std::shared_ptr<Material> copy = s ? s->Clone() : std::make_shared<Material>();
  copy->name = (s ? s->name : std::string("Default")) + " (Instance)";
  s = copy;
  _instances[slot] = copy;
  return copy;
}

const std::vector<std::shared_ptr<Material>>& Renderer::GetMaterials() {
  for (size_t i = 0; i < sharedMaterials.size(); ++i) GetMaterial(i);
  return sharedMaterials;
}

void Renderer::OnEnable() { RenderWorld::Of(GetRuntime()).AddRenderer(this); }

void Renderer::OnDisable() {
  if (_world) _world->RemoveRenderer(this);
}

}  // namespace cg
