#pragma once
// Registers the presentation model with a runtime's type registry, so that content can use it:
// the components Camera, Light, MeshRenderer, LineRenderer, Outline, ParticleSystem,
// AnimationController and ClipPlayer, and the data assets Material, AnimationClip and
// AnimationGraph. Call once per runtime (again is harmless).
namespace cg {

class TypeRegistry;

void RegisterRenderTypes(TypeRegistry& registry);
// Only the animation part (also done by RegisterRenderTypes).
void RegisterAnimationTypes(TypeRegistry& registry);

}  // namespace cg
