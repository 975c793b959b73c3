/*
 * Checks the camera's geometry against values worked out by hand: frustum planes, conversion
 * between world and screen points, aspect ratio, choice of the main camera and handling of
 * unusable clip planes. The tests build a fresh Runtime, attach a Camera to a node, set fields
 * directly and then query it, so a result reflects the fields and node transform at the time of
 * the call. Where a target texture is set it decides the pixel size, otherwise the display does.
 * Expected numbers come from 90-degree views, where the half-height at a given depth equals that
 * depth.
 */
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cg {
namespace {

// Length of a side plane's unscaled normal such as (1, 0, 1); dividing x + z by it turns the plane
// equation into a true distance.
constexpr float kRoot2 = 1.41421356f;

// A 90-degree square frustum from the origin along +Z, near 1, far 100: its planes are
// x = -z, x = z, y = -z, y = z, z = 1 and z = 100, so the signed distance of (x, y, z) to each is
// known in closed form (left (x + z)/sqrt2, right (z - x)/sqrt2, bottom (y + z)/sqrt2,
// top (z - y)/sqrt2, near z - 1, far 100 - z).
Camera* SquareCamera(Runtime& rt) {
  Node* n = rt.CreateNode("cam");
  auto* c = n->AddComponent<Camera>();
  c->fieldOfView = 90.f;
  c->nearClipPlane = 1.f;
  c->farClipPlane = 100.f;
  // A square target forces aspect 1, which makes the horizontal angle 90 degrees like the vertical
  // one. With the headless display's 540x1170 the left and right planes would no longer be x = -z
  // and x = z.
  c->targetTexture = std::make_shared<RenderTexture>(256, 256, 24);
  return c;
}

TEST(RenderCamera, FrustumSignedDistancesForPointsInsideAndOutside) {
  Runtime rt;
  Camera* cam = SquareCamera(rt);
  struct Case {
    glm::vec3 p;
    bool inside;
  };
  // The outside points each break a single plane: (0, -51, 50) misses the bottom one by 1 / sqrt2,
  // about 0.71. The last point lies exactly on the near plane, so it pins down that a distance of
  // 0 counts as inside.
  const Case cases[] = {
      {{0, 0, 50}, true},      {{-60, 0, 50}, false}, {{60, 0, 50}, false}, {{0, -51, 50}, false},
      {{0, 70, 50}, false},    {{0, 0, 0.5f}, false}, {{0, 0, 150}, false}, {{10, -20, 30}, true},
      {{-0.9f, 0.9f, 1.f}, true},
  };
  const FrustumPlanes planes = cam->CalculateFrustumPlanes();
  for (const Case& c : cases) {
    const glm::vec3& p = c.p;
    // The order is the index order of the planes: left, right, bottom, top, near, far. A swapped
    // pair would fail here even if the inside result stayed right.
    const float expected[6] = {(p.x + p.z) / kRoot2, (p.z - p.x) / kRoot2, (p.y + p.z) / kRoot2,
                               (p.z - p.y) / kRoot2, p.z - 1.f,            100.f - p.z};
    bool inside = true;
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(planes[i].GetDistanceToPoint(p), expected[i], 1e-3f) << "plane " << i << " point " << p.x << ","
                                                                        << p.y << "," << p.z;
      inside = inside && planes[i].GetDistanceToPoint(p) >= 0.f;
    }
    EXPECT_EQ(inside, c.inside) << p.x << "," << p.y << "," << p.z;
  }
}

TEST(RenderCamera, FrustumFollowsTheCameraNode) {
  Runtime rt;
  Camera* cam = SquareCamera(rt);
  // Turned to look along +X from (10, 0, 0): the near plane is now x = 11.
  cam->GetNode().SetPosition({10, 0, 0});
  // A yaw of 90 degrees carries +Z onto +X, so depth is now x - 10.
  cam->GetNode().SetEulerAngles({0, 90, 0});
  const FrustumPlanes planes = cam->CalculateFrustumPlanes();
  // Near is 10 + 1 = 11 and far is 10 + 100 = 110 along X, giving 60 - 11 = 49 and 110 - 60 = 50.
  EXPECT_NEAR(planes[4].GetDistanceToPoint({60, 0, 0}), 49.f, 1e-3f);
  EXPECT_NEAR(planes[5].GetDistanceToPoint({60, 0, 0}), 50.f, 1e-3f);
  EXPECT_LT(planes[4].GetDistanceToPoint({0, 0, 0}), 0.f);  // behind it now
  EXPECT_TRUE(cam->IsVisible(Bounds{{40, 0, 0}, {1, 1, 1}}));
  // This box would be in view of the unturned camera at the origin; here its depth is about -10,
  // behind the near plane.
  EXPECT_FALSE(cam->IsVisible(Bounds{{0, 0, 40}, {1, 1, 1}}));
}

TEST(RenderCamera, WorldToScreenUsesPixelsFromTheBottomLeft) {
  Runtime rt;
  Node* n = rt.CreateNode("cam");
  auto* cam = n->AddComponent<Camera>();
  cam->fieldOfView = 90.f;
  // The headless display: 540x1170.
  EXPECT_EQ(cam->PixelWidth(), Display::kHeadlessWidth);
  EXPECT_EQ(cam->PixelHeight(), Display::kHeadlessHeight);
  // A point on the axis lands at half of 540 and half of 1170. The returned z is the depth in
  // world units, not a normalised 0..1 value.
  const glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 270.f, 1e-3f);
  EXPECT_NEAR(centre.y, 585.f, 1e-3f);
  EXPECT_NEAR(centre.z, 10.f, 1e-4f);
  // Straight up at 45 degrees lies on the top edge; right of the axis is right on screen.
  const glm::vec3 top = cam->WorldToScreenPoint({0, 10, 10});
  EXPECT_NEAR(top.y, 1170.f, 1e-2f);
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, 270.f);
  EXPECT_LT(cam->WorldToScreenPoint({0, -1, 10}).y, 585.f);
  // A negative z is how a caller can tell that a point is behind the camera.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.f);
}

TEST(RenderCamera, WorldToScreenAndScreenToRayRoundTrip) {
  Runtime rt;
  Node* n = rt.CreateNode("cam");
  auto* cam = n->AddComponent<Camera>();
  n->SetPosition({3, 5, -10});
  n->SetEulerAngles({20, 35, 0});
  cam->nearClipPlane = 0.5f;
  const glm::vec3 forward = n->Forward();
  const glm::vec3 points[] = {
      n->Position() + forward * 12.f,
      n->Position() + forward * 40.f + n->Right() * 6.f - n->Up() * 3.f,
      n->Position() + forward * 3.f + n->Up() * 1.f,
      n->Position() + forward * 200.f - n->Right() * 50.f,
  };
  // Both projections run over the same points, because the ray differs: in perspective the
  // directions spread from the camera, in orthographic they run parallel.
  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    for (const glm::vec3& p : points) {
      const glm::vec3 s = cam->WorldToScreenPoint(p);
      const glm::vec3 back = cam->ScreenToWorldPoint(s);
      // The allowed error grows with the distance from the camera, since float error in the
      // projection does too: 0.012 at 12 units, about 0.2 at 200.
      EXPECT_NEAR(glm::distance(back, p), 0.f, 1e-3f * glm::length(p - n->Position())) << "ortho " << ortho;
      const Ray ray = cam->ScreenPointToRay({s.x, s.y});
      EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
      // The ray starts on the near plane and passes through the point.
      EXPECT_NEAR(glm::dot(ray.origin - n->Position(), forward), cam->nearClipPlane, 1e-4f);
      const glm::vec3 toPoint = p - ray.origin;
      // With a unit direction the dot product is the distance along the ray to the closest point,
      // so GetPoint(along) must land on p itself.
      const float along = glm::dot(toPoint, ray.direction);
      EXPECT_GT(along, 0.f);
      EXPECT_NEAR(glm::distance(ray.GetPoint(along), p), 0.f, 1e-3f * glm::length(toPoint)) << "ortho " << ortho;
    }
  }
}

TEST(RenderCamera, AspectComesFromTheTargetOrTheDisplay) {
  Runtime rt;
  RenderWorld::Install(rt, std::make_unique<NullRenderBackend>(Display{1080, 2340}));
  Node* n = rt.CreateNode("cam");
  auto* cam = n->AddComponent<Camera>();
  EXPECT_FLOAT_EQ(cam->Aspect(), 1080.f / 2340.f);
  cam->targetTexture = std::make_shared<RenderTexture>(512, 256, 16);
  EXPECT_FLOAT_EQ(cam->Aspect(), 2.f);
  EXPECT_EQ(cam->PixelWidth(), 512);
  // The projection's horizontal scale is its vertical one over the aspect.
  const glm::mat4 p = cam->ProjectionMatrix();
  // p[column][row] makes these the x and y scales; at aspect 2 the x scale is half the y scale.
  EXPECT_NEAR(p[0][0] * 2.f, p[1][1], 1e-5f);
}

TEST(RenderCamera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  Runtime rt;
  Node* studio = rt.CreateNode("studio");
  studio->AddComponent<Camera>();
  // An enabled camera without the tag does not count, and having no match gives null.
  EXPECT_EQ(Camera::Main(rt), nullptr);
  Node* a = rt.CreateNode("a");
  a->SetTag("MainCamera");
  auto* first = a->AddComponent<Camera>();
  Node* b = rt.CreateNode("b");
  b->SetTag("MainCamera");
  auto* second = b->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(rt), first);
  // An inactive node rules its camera out just as disabling the component does below, so the
  // search moves on to the next tagged one.
  a->SetActive(false);
  EXPECT_EQ(Camera::Main(rt), second);
  second->SetEnabled(false);
  EXPECT_EQ(Camera::Main(rt), nullptr);
}

TEST(RenderCamera, ImpossibleClipPlanesGiveAUsableProjectionAndOneWarning) {
  Runtime rt;
  LogCapture log;
  auto* cam = rt.CreateNode("cam")->AddComponent<Camera>();
  cam->nearClipPlane = 0.f;
  cam->farClipPlane = -5.f;
  const glm::mat4 p = cam->ProjectionMatrix();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
  // Asking again with the same bad planes must not log again, or a camera queried every frame
  // would flood the log.
  cam->ProjectionMatrix();
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsText("near < far"));
  const glm::vec3 s = cam->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(s.x, cam->PixelWidth() * 0.5f, 1e-2f);
}

}  // namespace
}  // namespace cg
