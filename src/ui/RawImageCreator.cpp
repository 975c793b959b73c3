#include "ui/RawImageCreator.h"

#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderContent.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <functional>
#include <vector>

namespace cg {

namespace {
constexpr std::string_view kStudioLayer = "RenderTexture";

void SetLayerRecursive(Node& node, int layer) {
  node.SetLayer(layer);
  for (Node* child : node.Children()) SetLayerRecursive(*child, layer);
}
}  // namespace

void RawImageCreator::Reflect(Reflector<RawImageCreator>& r) {
  r.Field("myCam", &RawImageCreator::myCam).Doc("the studio camera");
  r.Field("elementPosition", &RawImageCreator::elementPosition).Doc("node that receives the model copy");
  r.Field("textureSize", &RawImageCreator::textureSize).Range(16, 4096).Doc("picture size, pixels, square");
  r.Field("depthBits", &RawImageCreator::depthBits).Range(0, 32).Doc("depth buffer of the picture");
}

void RawImageCreator::Awake() {
  // Whatever the content says, the studio camera sees only the studio's own layer: models of other
  // studios stand elsewhere, and the playing field must never show up in a preview.
  const int layer = GetRuntime().Layers().NameToLayer(kStudioLayer);
  Camera* cam = myCam.Get();
  if (!cam) return;
  if (layer >= 0) cam->cullingMask = 1u << static_cast<unsigned>(layer);
  // The studio draws on demand, not every frame: a menu full of previews would otherwise cost a
  // full render per picture per frame.
  cam->SetEnabled(false);
}

void RawImageCreator::LateUpdate() {
  if (!_renderPending) return;
  _renderPending = false;
  Render();
}

Node* RawImageCreator::CreateRenderTextureAndElement(Node* modelTemplate, float weaponScale) {
  if (!modelTemplate) {
    Log::Error("RawImageCreator on '" + GetNode().Name() + "': no model to render");
    return nullptr;
  }
  auto texture = std::make_shared<RenderTexture>(textureSize, textureSize, depthBits, RenderTextureFormat::ARGB32,
                                                 "Studio_" + modelTemplate->Name());
  Node* parent = elementPosition.Get() ? elementPosition.Get() : &GetNode();
  Node* copy = Instantiate(modelTemplate, parent);
  if (!copy) {
    Log::Error("RawImageCreator on '" + GetNode().Name() + "': could not copy '" + modelTemplate->Name() + "'");
    return nullptr;
  }
  std::vector<Renderer*> renderers;
  copy->GetComponentsInChildren<Renderer>(renderers, true);
  for (Renderer* r : renderers) r->SetShadows(false, false);
  const int layer = GetRuntime().Layers().NameToLayer(kStudioLayer);
  if (layer >= 0) {
    SetLayerRecursive(*copy, layer);
  } else {
    Log::Warning("RawImageCreator: the content defines no layer \"RenderTexture\"; studio models stay on their layers");
  }
  copy->SetLocalScale(glm::vec3(weaponScale));
  copy->SetPosition(glm::vec3(0.f));
  copy->SetRotation(EulerToQuat(glm::vec3(-30.f, 0.f, 0.f)));
  if (Camera* cam = myCam.Get()) cam->targetTexture = texture;
  elem = modelTemplate;
  txtr = texture;
  Render();
  // Callers place the copy right after this call; the picture is taken again once they are done.
  _renderPending = true;
  return copy;
}

void RawImageCreator::Render() {
  Camera* cam = myCam.Get();
  if (!cam || !txtr) return;
  cam->targetTexture = txtr;
  cam->Render();
}

}  // namespace cg
