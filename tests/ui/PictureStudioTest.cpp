// The picture studio and the plane renders: 512x512 pictures of models kept off the playing field,
// one studio per plane, reused after a scene switch.
#include "app/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "progression/DataManager.h"
#include "progression/PlayerPlaneData.h"
#include "ui/PlaneRendersContainer.h"
#include "ui/RawImageCreator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cg {
namespace {

// Exercises the picture studio directly and then through the container that makes one studio per
// plane. Studio supplies a runtime with the game types and the render layer registered, plus
// models and studio nodes built by hand; Planes adds three plane records and a DataManager that
// lists them. Nodes are wired while inactive and then switched on, so that the components wake
// with their references in place. Each test then reads the resulting texture, copy and render
// count, or counts the studios among the persistent scene's roots.
constexpr double kFrame = 1.0 / 50.0;

struct Studio {
  Studio() {
    RegisterGameTypes(rt.Types());
    // The index is kept so that tests can compare it with both the camera's mask and the layer of
    // the copied renderers.
    layer = rt.Layers().Define("RenderTexture");
    // The studio template: a camera and the place that receives the model.
    form = rt.CreateDetachedNode("PictureStudio");
    RawImageCreator* creator = form->AddComponent<RawImageCreator>();
    Node* cam = rt.CreateNode("Camera", form);
    cam->SetLocalPosition({0.f, 0.f, -6.f});
    creator->myCam = cam->AddComponent<Camera>();
    creator->elementPosition = rt.CreateNode("ElementPosition", form);
  }
  // A plane model: a body with a wing below it, both drawn.
  Node* Model(const std::string& name) {
    Node* m = rt.CreateDetachedNode(name);
    m->AddComponent<MeshRenderer>();
    // The second renderer sits on a child node, so settings applied to the top node alone would
    // fail the checks on the copy.
    rt.CreateNode("Wing", m)->AddComponent<MeshRenderer>();
    return m;
  }
  RawImageCreator* MakeStudio() {
    Node* n = rt.CreateNode("Studio");
    // The node stays inactive until the camera and the place are assigned, because the creator
    // works with both when it wakes.
    n->SetActive(false);
    RawImageCreator* c = n->AddComponent<RawImageCreator>();
    Node* cam = rt.CreateNode("Camera", n);
    c->myCam = cam->AddComponent<Camera>();
    c->elementPosition = rt.CreateNode("ElementPosition", n);
    // The place is moved off the origin so that a copy at world zero can be told from one that
    // merely has a local position of zero.
    c->elementPosition->SetPosition({10.f, 10.f, 10.f});
    n->SetActive(true);
    return c;
  }
  Runtime rt;
  int layer = -1;
  Node* form = nullptr;
};

TEST(PictureStudio, RendersACopyOfTheModelOnItsOwnLayer) {
  Studio s;
  RawImageCreator* studio = s.MakeStudio();
  EXPECT_FALSE(studio->myCam->Enabled()) << "the studio draws on demand, not every frame";
  // cullingMask holds one bit per layer, so a layer index of 8 would be expected as the mask 256.
  EXPECT_EQ(studio->myCam->cullingMask, 1u << static_cast<unsigned>(s.layer));
  Node* model = s.Model("Fighter");
  Node* copy = studio->CreateRenderTextureAndElement(model, 2.f);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(studio->txtr);
  EXPECT_EQ(studio->txtr->Width(), 512);
  EXPECT_EQ(studio->txtr->Height(), 512);
  EXPECT_EQ(studio->txtr->DepthBits(), 16);
  EXPECT_EQ(studio->txtr->Format(), RenderTextureFormat::ARGB32);
  EXPECT_EQ(studio->myCam->targetTexture, studio->txtr);
  EXPECT_EQ(studio->elem, model);
  EXPECT_EQ(copy->Parent(), studio->elementPosition.Get());
  EXPECT_EQ(copy->LocalScale(), glm::vec3(2.f));
  EXPECT_NEAR(glm::length(copy->Position()), 0.f, 1e-4f);
  const glm::quat expected = EulerToQuat({-30.f, 0.f, 0.f});
  // A quaternion and its negative describe the same turn, so the absolute dot product is compared
  // with 1 instead of the components.
  EXPECT_NEAR(std::abs(glm::dot(copy->Rotation(), expected)), 1.f, 1e-5f);
  std::vector<Renderer*> renderers;
  copy->GetComponentsInChildren<Renderer>(renderers, true);
  ASSERT_EQ(renderers.size(), 2u);
  for (Renderer* r : renderers) {
    EXPECT_FALSE(r->CastsShadows());
    EXPECT_FALSE(r->receiveShadows);
    EXPECT_EQ(r->GetNode().Layer(), s.layer);
  }
  // The count is sampled three times: after the call, after one frame and after two. It must grow
  // in the first frame and stand still in the second, which shows that the repeated picture is
  // taken once and not every frame.
  const uint64_t drawn = studio->txtr->RenderCount();
  EXPECT_GE(drawn, 1u);
  // The caller places the copy in the same frame; the picture is taken again before drawing.
  s.rt.Frame(kFrame);
  EXPECT_GT(studio->txtr->RenderCount(), drawn);
  const uint64_t settled = studio->txtr->RenderCount();
  s.rt.Frame(kFrame);
  EXPECT_EQ(studio->txtr->RenderCount(), settled);
}

TEST(PictureStudio, WithoutAModelNothingIsBuilt) {
  Studio s;
  RawImageCreator* studio = s.MakeStudio();
  LogCapture log;
  EXPECT_EQ(studio->CreateRenderTextureAndElement(nullptr, 1.f), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no model to render"));
  EXPECT_FALSE(studio->txtr);
}

struct Planes : Studio {
  Planes() {
    for (int i = 0; i < 3; ++i) {
      // DataManager receives plain pointers to these records. Holding each one in a unique_ptr
      // keeps its address fixed while the vector grows.
      auto p = std::make_unique<PlayerPlaneData>();
      p->IdName = "Plane" + std::to_string(i);
      p->PlaneObject = TemplateRef(Model("Model" + std::to_string(i)));
      // The height differs per plane: index 2 gives 0.5 * 2 = 1, the value the place node of
      // Plane2 is checked against.
      p->ShopPosition = {0.f, 0.5f * static_cast<float>(i), 0.f};
      p->ShopRotation = {0.f, 30.f, 0.f};
      planes.push_back(std::move(p));
    }
    Node* d = rt.CreateNode("DataManager");
    d->SetActive(false);
    DataManager* data = d->AddComponent<DataManager>();
    for (auto& p : planes) data->AllPlanes.push_back(p.get());
    d->SetActive(true);
  }
  PlaneRendersContainer* Container() {
    Node* n = rt.CreateNode("PlaneRenders");
    n->SetActive(false);
    PlaneRendersContainer* c = n->AddComponent<PlaneRendersContainer>();
    c->RawCreatorPrefab = TemplateRef(form);
    n->SetActive(true);
    // The container is handed out only after one frame has run, so callers can read its count and
    // textures straight away.
    rt.Frame(kFrame);
    return c;
  }
  int StudioCount() {
    int count = 0;
    // rfind with start 0 can match only at the beginning of the name, so this is a prefix test,
    // and its true or false is added as 1 or 0.
    for (Node* root : rt.PersistentScene().Roots()) count += root->Name().rfind("PlaneStudio_", 0) == 0;
    return count;
  }
  std::vector<std::unique_ptr<PlayerPlaneData>> planes;
};

TEST(PlaneRenders, EveryPlaneHasAStudioOfItsOwnFarFromTheField) {
  Planes s;
  PlaneRendersContainer* c = s.Container();
  ASSERT_EQ(c->Count(), 3u);
  EXPECT_EQ(s.StudioCount(), 3);
  RawImageCreator* third = c->Studio("Plane2");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->GetNode().Position(), glm::vec3(-150.f, -150.f, -300.f));
  EXPECT_EQ(c->GetTexture("Plane2"), third->txtr);
  EXPECT_NE(c->GetTexture("Plane0"), c->GetTexture("Plane1"));
  // The place node holds the plane where the shop wants it, turned as authored.
  Node* place = third->elementPosition.Get();
  EXPECT_EQ(place->LocalPosition(), glm::vec3(0.f, 1.f, 0.f));
  Node* copy = place->Child(0);
  ASSERT_TRUE(copy);
  // The shop offset is carried by the place node and the 30 degree turn by the copy, so the copy's
  // own local position has to be zero.
  EXPECT_EQ(copy->LocalPosition(), glm::vec3(0.f));
  EXPECT_NEAR(copy->LocalEulerAngles().y, 30.f, 1e-3f);

  LogCapture log;
  EXPECT_EQ(c->GetTexture("NoSuchPlane"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no picture of the plane 'NoSuchPlane'"));
}

// After a scene switch a new container starts; it takes over the studios that survived the load
// instead of building a second full set each time.
TEST(PlaneRenders, ANewContainerReusesTheStudiosThatSurvivedTheLoad) {
  Planes s;
  PlaneRendersContainer* first = s.Container();
  const auto texture = first->GetTexture("Plane1");
  // Only the container's node is destroyed. The studios are roots of the persistent scene and not
  // its children, so they outlive it.
  s.rt.DestroyImmediate(&first->GetNode());
  // Repeating the load makes a leak add up: building a full set each time would leave 3 + 3 * 3 =
  // 12 studios instead of 3.
  for (int load = 0; load < 3; ++load) {
    PlaneRendersContainer* next = s.Container();
    EXPECT_EQ(next->Count(), 3u);
    EXPECT_EQ(next->GetTexture("Plane1"), texture);
    s.rt.DestroyImmediate(&next->GetNode());
  }
  EXPECT_EQ(s.StudioCount(), 3);
}

}  // namespace
}  // namespace cg
