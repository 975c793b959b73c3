// Catmull-Rom path tweens. The truths: a reference spline and arc lengths integrated finely here,
// and symmetric paths whose waypoint times follow from the symmetry alone.
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace cg {
namespace {

void AdvanceTo(Runtime& rt, double t) {
  while (rt.GetTime().GameTime() < t - 1e-9) rt.Frame(std::min(0.25, t - rt.GetTime().GameTime()));
}

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Uniform Catmull-Rom, open ends continued by mirrored points.
glm::dvec3 ReferencePoint(const std::vector<glm::dvec3>& p, int segment, double u) {
  const int n = static_cast<int>(p.size());
  auto at = [&](int i) {
    if (i < 0) return 2.0 * p[0] - p[1];
    if (i >= n) return 2.0 * p[n - 1] - p[n - 2];
    return p[i];
  };
  const glm::dvec3 p0 = at(segment - 1), p1 = at(segment), p2 = at(segment + 1), p3 = at(segment + 2);
  return 0.5 * (2.0 * p1 + (-p0 + p2) * u + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * u * u +
                (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * u * u * u);
}

TEST(TweenPath, PassesEveryWaypointAtItsShareOfTheLength) {
  const std::vector<glm::vec3> points = {{0, 0, 0}, {2, 1, 0}, {3, 3, 1}, {5, 2, 0}, {6, 0, -1}, {4, -2, 0}};
  std::vector<glm::dvec3> ref(points.begin(), points.end());
  // Arc length at each waypoint, integrated much more finely than the tween samples.
  std::vector<double> at{0.0};
  for (int s = 0; s + 1 < static_cast<int>(ref.size()); ++s) {
    double len = 0;
    glm::dvec3 prev = ReferencePoint(ref, s, 0.0);
    for (int k = 1; k <= 20000; ++k) {
      const glm::dvec3 q = ReferencePoint(ref, s, k / 20000.0);
      len += glm::length(q - prev);
      prev = q;
    }
    at.push_back(at.back() + len);
  }
  const double duration = 4.0;
  Runtime rt;
  Node* n = rt.CreateNode("n");
  PathOptions options;
  options.resolution = 64;
  rt.Tweens().Path(n, points, static_cast<float>(duration), options).SetEase(Ease::Linear);
  for (size_t k = 0; k < points.size(); ++k) {
    AdvanceTo(rt, at[k] / at.back() * duration);
    ExpectVec(n->Position(), points[k], 2e-3f);
  }
}

TEST(TweenPath, SymmetricPathsPlaceWaypointsByTime) {
  Runtime rt;
  // An open square: by mirror symmetry the third waypoint is passed at exactly half the time.
  Node* open = rt.CreateNode("open");
  const std::vector<glm::vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  PathOptions coarse;
  coarse.resolution = 4;
  rt.Tweens().Path(open, square, 2.f, coarse).SetEase(Ease::Linear);
  // A closed square: four equal segments, a waypoint every quarter.
  Node* closed = rt.CreateNode("closed");
  const std::vector<glm::vec3> ring = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  PathOptions loop;
  loop.closed = true;
  rt.Tweens().Path(closed, ring, 2.f, loop).SetEase(Ease::Linear).SetLoops(2, LoopType::Restart);
  AdvanceTo(rt, 0.5);
  ExpectVec(closed->Position(), ring[1], 1e-4f);
  AdvanceTo(rt, 1.0);
  ExpectVec(open->Position(), {1, 1, 0}, 1e-4f);
  ExpectVec(closed->Position(), ring[2], 1e-4f);
  AdvanceTo(rt, 1.5);
  ExpectVec(closed->Position(), ring[3], 1e-4f);
  AdvanceTo(rt, 2.0);
  ExpectVec(open->Position(), {0, 0, 0}, 1e-4f);
  AdvanceTo(rt, 2.5);  // second lap
  ExpectVec(closed->Position(), ring[1], 1e-4f);
}

TEST(TweenPath, RelativeLocalOrientedAndIncremental) {
  Runtime rt;
  Node* parent = rt.CreateNode("parent");
  parent->SetLocalPosition({0, 5, 0});
  Node* n = rt.CreateNode("n", parent);
  n->SetLocalPosition({10, 0, 0});
  // Offsets from the start, in parent space, beginning where the node is: (10,0,0) (11,0,0) (12,0,0).
  PathOptions o;
  o.local = true;
  o.startAtCurrent = true;
  o.orientToPath = true;
  const std::vector<glm::vec3> offsets = {{1, 0, 0}, {2, 0, 0}};
  rt.Tweens().Path(n, offsets, 1.f, o).SetRelative().SetEase(Ease::Linear).SetLoops(2, LoopType::Incremental);
  AdvanceTo(rt, 0.5);
  ExpectVec(n->LocalPosition(), {11, 0, 0}, 1e-4f);
  ExpectVec(n->Position(), {11, 5, 0}, 1e-4f);
  ExpectVec(n->Forward(), {1, 0, 0}, 1e-4f);
  AdvanceTo(rt, 2.0);  // the second loop continues by the path's full change
  ExpectVec(n->LocalPosition(), {14, 0, 0}, 1e-4f);

  Node* lone = rt.CreateNode("lone");
  const std::vector<glm::vec3> one = {{3, 3, 3}};
  rt.Tweens().Path(lone, one, 1.f);
  rt.Frame(0.1);
  ExpectVec(lone->Position(), {3, 3, 3}, 0.f);
  EXPECT_FALSE(rt.Tweens().Path(lone, std::span<const glm::vec3>(), 1.f).IsActive());
}

}  // namespace
}  // namespace cg
