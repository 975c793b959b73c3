// The physics components' settings travel through reflection: template clones and content.
#include "platform/content/Instantiate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

// A detached template gets settings that differ from one another, is cloned, and the clone is
// checked twice: by its getters, then by a line cast, which shows that the copied sizes also
// reached the world.
TEST(PhysicsReflectTest, ClonesOfATemplateCarryEveryPhysicsSetting) {
  Runtime rt;
  RegisterPhysicsTypes(rt.Types());
  PhysicsWorld& world = PhysicsWorld::Of(rt);
  Node* tmpl = rt.CreateDetachedNode("Wreck");
  auto* box = tmpl->AddComponent<BoxCollider>();
  box->SetSize({1.f, 2.f, 3.f});
  box->SetCenter({0.f, 1.f, 0.f});
  auto* capsule = tmpl->AddComponent<CapsuleCollider>();
  capsule->SetDirection(CapsuleCollider::Axis::Z);
  capsule->SetHeight(5.f);
  capsule->SetTrigger(true);
  auto mesh = std::make_shared<PhysicsMeshData>();
  mesh->positions = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  mesh->indices = {0, 1, 2};
  tmpl->AddComponent<MeshCollider>()->SetMesh(mesh);
  auto* body = tmpl->AddComponent<RigidBody>();
  body->SetMass(5.f);
  body->SetDrag(0.3f);
  body->SetKinematic(true);
  EXPECT_EQ(world.ColliderCount(), 0u) << "a template never enters the world";

  // glm::quat takes w first, so this is no rotation: the clone keeps the template's axes and is
  // just moved to z = 10.
  Node* clone = Instantiate(tmpl, glm::vec3(0.f, 0.f, 10.f), glm::quat(1.f, 0.f, 0.f, 0.f));
  ASSERT_NE(clone, nullptr);
  auto* cb = clone->GetComponent<BoxCollider>();
  auto* cc = clone->GetComponent<CapsuleCollider>();
  auto* cm = clone->GetComponent<MeshCollider>();
  auto* rb = clone->GetComponent<RigidBody>();
  ASSERT_TRUE(cb && cc && cm && rb);
  EXPECT_EQ(cb->Size(), glm::vec3(1.f, 2.f, 3.f));
  EXPECT_EQ(cb->Center(), glm::vec3(0.f, 1.f, 0.f));
  EXPECT_EQ(cc->Direction(), CapsuleCollider::Axis::Z);
  EXPECT_EQ(cc->Height(), 5.f);
  EXPECT_TRUE(cc->IsTrigger());
  // The pointers are compared, not the contents: the clone must hold the very mesh object set on
  // the template.
  EXPECT_EQ(cm->Mesh(), mesh) << "clones share the mesh";
  EXPECT_EQ(rb->Mass(), 5.f);
  EXPECT_EQ(rb->Drag(), 0.3f);
  EXPECT_TRUE(rb->IsKinematic());
  RaycastHit hit;
  // The box is centred at (0, 1, 10) and 3 deep, so its front face is at z = 10 - 1.5 = 8.5. The
  // mesh triangle lies in the plane z = 10, behind that face, so the box must be the nearest hit.
  ASSERT_TRUE(world.LineCast({0.f, 1.f, 0.f}, {0.f, 1.f, 20.f}, hit));
  EXPECT_EQ(hit.collider, cb);
  EXPECT_NEAR(hit.point.z, 8.5f, 1e-4f);
}

TEST(PhysicsReflectTest, SettingsReadFromContentAndWrittenBack) {
  Runtime rt;
  RegisterPhysicsTypes(rt.Types());
  const ComponentType* type = rt.Types().FindComponent("MeshCollider");
  ASSERT_NE(type, nullptr);
  Node* n = rt.CreateDetachedNode("shell");
  // The component is made and filled through its type record alone, as a loader would that knows
  // just the name. object(c) gives the pointer that ReadObject and WriteObject work on.
  Component* c = type->create(*n);
  std::vector<ContentError> errors;
  ReadContext ctx(rt.Types(), nullptr, "test.json", errors, true);
  // The fourth position is used by no triangle. It must still be kept, hence the expected count of
  // 4 with three indices.
  const Json j = Json::parse(R"({"type": "MeshCollider", "convex": true,
      "mesh": {"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], "indices": [0, 1, 2]}})");
  type->info->ReadObject(type->object(c), j, ctx, type->name, TypeRegistry::kReservedComponentKeys);
  EXPECT_TRUE(errors.empty());
  auto* mc = static_cast<MeshCollider*>(c);
  EXPECT_TRUE(mc->IsConvex());
  ASSERT_TRUE(mc->Mesh());
  EXPECT_EQ(mc->Mesh()->positions.size(), 4u);
  const Json out = type->info->WriteObject(type->object(c));
  EXPECT_EQ(out["mesh"]["indices"], Json::parse("[0, 1, 2]"));

  // Two separate faults: 2 indices do not make a whole triangle, and index 1 is out of range when
  // 0 is the sole position. Both must be reported in one read; the list is not cleared in between,
  // so the count relies on the first read adding nothing.
  const Json bad = Json::parse(R"({"type": "MeshCollider", "mesh": {"positions": [[0, 0, 0]], "indices": [0, 1]}})");
  type->info->ReadObject(type->object(c), bad, ctx, type->name, TypeRegistry::kReservedComponentKeys);
  EXPECT_EQ(errors.size(), 2u) << "three indices per triangle, and an index beyond the positions";
}

}  // namespace
}  // namespace cg
