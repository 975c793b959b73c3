#pragma once
// A runtime with the real desktop back end on a small window, frames left in the back buffer
// (not presented) so that tests read back exactly what was drawn, and builders for the few kinds
// of scene the tests need.
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/sdl/DesktopFrontEnd.h"
#include "platform/ui/Ui.h"
#include "sdl/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <string>

namespace cg::test {

using Rgba8 = std::array<int, 4>;

inline std::string ToString(const Rgba8& c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
         std::to_string(c[3]) + ")";
}

// True when every colour channel is within `tolerance` (alpha is not compared).
inline bool Near(const Rgba8& a, const Rgba8& b, int tolerance = 2) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

class DesktopTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 640;

  void SetUp() override { Open(kWidth, kHeight); }

  void Open(int width, int height) {
    if (!DisplayProblem().empty()) GTEST_SKIP() << DisplayProblem();
    Close();
    rt = std::make_unique<Runtime>();
    DesktopSettings s;
    s.window.width = width;
    s.window.height = height;
    s.window.vsync = false;
    s.window.title = "Cloudgunner test";
    s.audio = false;
    std::string error;
    desktop = OpenDesktop(*rt, s, &error);
    ASSERT_NE(desktop, nullptr) << error;
    desktop->Renderer().SetPresent(false);
    world = &RenderWorld::Of(*rt);
  }

  void TearDown() override { Close(); }

  void Close() {
    if (desktop) {
      EXPECT_EQ(desktop->Renderer().Stats().glErrors, 0u) << "the renderer used GL wrongly";
    }
    desktop.reset();
    rt.reset();
  }

  void Frame() { rt->Frame(1.0 / 30.0); }

  // The drawn pixel at screen point (x, y), origin bottom-left.
  Rgba8 Pixel(int x, int y) const {
    const auto p = desktop->Renderer().ReadPixels(x, y, 1, 1);
    return {p[0], p[1], p[2], p[3]};
  }

  Camera* AddCamera(glm::vec3 position, glm::vec3 euler = glm::vec3(0.f), CameraClear clear = CameraClear::SolidColor,
                    Color background = Color::Black()) {
    Node* n = rt->CreateNode("Camera");
    n->SetLocalPosition(position);
    n->SetLocalEulerAngles(euler);
    auto* c = n->AddComponent<Camera>();
    c->clearFlags = clear;
    c->backgroundColor = background;
    return c;
  }

  static std::shared_ptr<Material> MakeMaterial(Color color, std::string shader = "Unlit") {
    auto m = std::make_shared<Material>(std::move(shader));
    m->SetMainColor(color);
    return m;
  }

  MeshRenderer* AddShape(PrimitiveShape shape, glm::vec3 position, glm::vec3 size, std::shared_ptr<Material> material,
                         Node* parent = nullptr) {
    Node* n = rt->CreateNode("Shape", parent);
    n->SetLocalPosition(position);
    auto* r = n->AddComponent<MeshRenderer>();
    MeshPart part;
    part.primitive.shape = shape;
    part.primitive.size = size;
    r->parts.push_back(part);
    r->SetSharedMaterial(std::move(material));
    return r;
  }

  // A canvas at scale 1: canvas units are screen pixels.
  Node* AddCanvas(int sortOrder = 0) {
    Node* n = rt->CreateNode("Canvas");
    n->AddComponent<Canvas>()->sortOrder = sortOrder;
    return n;
  }

  // An interface node covering screen pixels [x, x + w) by [y, y + h), origin bottom-left.
  Node* AddUiBox(Node* canvas, float x, float y, float w, float h, const std::string& name = "Box") {
    UiRect& r = CreateUiNode(*rt, name, canvas);
    r.SetGeometry({0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {w, h}, {x, y});
    return &r.GetNode();
  }

  std::unique_ptr<Runtime> rt;
  std::unique_ptr<DesktopFrontEnd> desktop;
  RenderWorld* world = nullptr;
};

}  // namespace cg::test
