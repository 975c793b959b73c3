#pragma once
// A uniform Catmull-Rom spline through a list of waypoints, with a table of arc lengths so that a
// fraction of the path maps to a fraction of its length (constant speed). The curve passes through
// every waypoint; an open path continues its end segments straight (mirrored phantom points), a
// closed one joins the last waypoint back to the first with matching tangents.
#include <glm/glm.hpp>

#include <cstddef>
#include <span>
#include <vector>

namespace cg {

class CatmullRomPath {
 public:
  // resolution: samples per segment in the arc-length table (at least 1); more samples give a
  // steadier speed on sharp bends. Rebuilding keeps the buffers, so a path of the same or a
  // smaller size allocates nothing.
  void Build(std::span<const glm::vec3> waypoints, bool closed, int resolution);
  void Clear();

  size_t WaypointCount() const { return _points.size(); }
  const glm::vec3& Waypoint(size_t i) const { return _points[i]; }
  size_t SegmentCount() const;
  bool Closed() const { return _closed; }
  // Total length as measured by the table (a polyline through the samples).
  float Length() const { return _lengths.empty() ? 0.f : _lengths.back(); }

  // The spline itself: segment i runs from waypoint i (u = 0) to the next one (u = 1).
  glm::vec3 SegmentPoint(size_t segment, float u) const;
  glm::vec3 SegmentDerivative(size_t segment, float u) const;
  // The point at a fraction of the length, clamped to [0, 1]; optionally the unnormalised
  // direction of travel there. A path of one waypoint is that point, heading nowhere.
  glm::vec3 PointAtFraction(float fraction, glm::vec3* direction = nullptr) const;

 private:
  // Waypoint i with the phantom ends of an open path (i = -1 and i = count) or wrapping (closed).
  glm::vec3 Control(std::ptrdiff_t i) const;

  std::vector<glm::vec3> _points;
  std::vector<float> _lengths;  // cumulative length at each sample, SegmentCount() * resolution + 1
  int _resolution = 1;
  bool _closed = false;
};

}  // namespace cg
