/*
 * Builds live materials from loaded material data and tells a type registry which string names
 * stand for the rendering and animation classes. Content then refers to a type by its string, and
 * the registry maps that to the C++ class. The asset names lead to data objects; a material asset
 * turns into a usable Material only when MaterialAsset::Shared is first called.
 */
#include "platform/render/RenderTypes.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/content/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContent.h"
#include "platform/render/SceneEnvironment.h"

namespace cg {

// The asset's fields are read only while _material is empty, so changing them later does not reach
// a material already built. Callers share one object, and a change made through the pointer shows
// everywhere it is held.
const std::shared_ptr<Material>& MaterialAsset::Shared() {
  if (!_material) {
    _material = std::make_shared<Material>(shader, Name());
    _material->renderQueue = renderQueue;
    _material->SetMainColor(color);
    for (const auto& f : floats) _material->SetFloat(f.name, f.value);
    for (const auto& c : colors) _material->SetColor(c.name, c.value);
    for (const auto& k : keywords) _material->EnableKeyword(k);
  }
  return _material;
}

void RegisterAnimationTypes(TypeRegistry& registry) {
  registry.RegisterAsset<AnimationClip>("AnimationClip");
  registry.RegisterAsset<AnimationGraph>("AnimationGraph");
  registry.RegisterComponent<AnimationController>("AnimationController");
  registry.RegisterComponent<ClipPlayer>("ClipPlayer");
}

void RegisterRenderTypes(TypeRegistry& registry) {
  registry.RegisterAsset<MaterialAsset>("Material");
  registry.RegisterComponent<Camera>("Camera");
  registry.RegisterComponent<Light>("Light");
  registry.RegisterComponent<MeshRenderer>("MeshRenderer");
  registry.RegisterComponent<LineRenderer>("LineRenderer");
  registry.RegisterComponent<Outline>("Outline");
  registry.RegisterComponent<ParticleSystem>("ParticleSystem");
  registry.RegisterComponent<SceneEnvironment>("SceneEnvironment");
  RegisterAnimationTypes(registry);
}

}  // namespace cg
