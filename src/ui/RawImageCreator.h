#pragma once
// A picture studio: an off-screen camera that renders one model into a 512x512 texture for the
// menus (plane previews, weapon cells, the new-plane window). The studio's camera draws only the
// layer "RenderTexture", which the model copy is moved to, and the studio stands far from the
// playing field, so the main camera never sees it.
//
// With a drawing back end the texture holds the picture after CreateRenderTextureAndElement; headless
// it is a texture object without pixels (the null back end counts the frame drawn into it).
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <memory>

namespace cg {

class Camera;
class RenderTexture;

class RawImageCreator final : public Component {
 public:
  using Component::Component;

  // Scene settings.
  Ref<Camera> myCam;           // the studio camera
  Ref<Node> elementPosition;   // receives the model copy
  int textureSize = 512;       // pixels, square
  int depthBits = 16;

  // Run-time state.
  Node* elem = nullptr;                  // the template last rendered (owned by the content library)
  std::shared_ptr<RenderTexture> txtr;   // the picture

  // Builds the picture of a model: a new texture, a copy of the template (shadows off, every node on
  // the layer "RenderTexture") under elementPosition at the world origin, scaled by weaponScale and
  // turned (-30, 0, 0); the camera renders it once. Returns the copy, which the caller may place
  // within the studio in the same frame: the picture is taken again before the frame is drawn. Null (logged) without a template.
  Node* CreateRenderTextureAndElement(Node* modelTemplate, float weaponScale);
  // Renders the studio camera into the texture again (after the caller moved the model).
  void Render();

  void Awake() override;
  void LateUpdate() override;

  static void Reflect(Reflector<RawImageCreator>& r);

 private:
  bool _renderPending = false;
};

}  // namespace cg
