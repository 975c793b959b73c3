#pragma once
// The game's screen arrangement on the real renderer: the main camera draws the UI layer only,
// its child camera draws the scene into the reduced-resolution buffer (SetRes), and the display
// quad on the UI layer shows that buffer over the main camera's view (GetRes).
#include "presentation/GetRes.h"
#include "presentation/SetRes.h"
#include "sdl/DesktopFixture.h"

namespace cg::test {

class SceneBufferTest : public DesktopTest {
 protected:
  static constexpr int kUiLayer = 5;

  struct Rig {
    Camera* main = nullptr;
    Camera* scene = nullptr;
    MeshRenderer* display = nullptr;
  };

  Rig AddSceneBufferRig(CameraClear mainClear, Color mainBackground, Color sceneBackground, Color tint) {
    Rig rig;
    rig.main = AddCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, mainClear, mainBackground);
    rig.main->GetNode().SetTag("MainCamera");
    rig.main->cullingMask = 1u << kUiLayer;
    Node* sceneCam = rt->CreateNode("RenderCamera", &rig.main->GetNode());
    rig.scene = sceneCam->AddComponent<Camera>();
    rig.scene->clearFlags = CameraClear::SolidColor;
    rig.scene->backgroundColor = sceneBackground;
    rig.scene->cullingMask = ~(1u << kUiLayer);
    rig.scene->depth = -5.f;
    sceneCam->AddComponent<SetRes>();
    Node* quad = rt->CreateNode("SceneDisplay", &rig.main->GetNode());
    quad->SetLayer(kUiLayer);
    rig.display = quad->AddComponent<MeshRenderer>();
    MeshPart part;
    part.primitive.shape = PrimitiveShape::Quad;
    rig.display->parts.push_back(part);
    rig.display->SetShadows(false, false);
    rig.display->SetSharedMaterial(MakeMaterial(tint, "Unlit"));
    quad->AddComponent<GetRes>();
    return rig;
  }
};

}  // namespace cg::test
