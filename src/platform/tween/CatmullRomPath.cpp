/*
 * Samples a spline into a cumulative length table, then uses that table to turn a fraction of the
 * length into a point on the curve. Build fills the waypoints and the table together, so it comes
 * before any query. PointAtFraction searches the table for a sample interval, converts it to a
 * segment and a local u, and evaluates the cubic there, with Control supplying the neighbouring
 * waypoints.
 */
#include "platform/tween/CatmullRomPath.h"

#include <algorithm>

namespace cg {

void CatmullRomPath::Build(std::span<const glm::vec3> waypoints, bool closed, int resolution) {
  _points.assign(waypoints.begin(), waypoints.end());
  // Two points "closed" would trace the same line out and back; that is still well defined.
  _closed = closed && _points.size() >= 2;
  _resolution = std::max(1, resolution);
  _lengths.clear();
  const size_t segments = SegmentCount();
  if (segments == 0) {
    // A single waypoint still gets one table entry, so Length is 0.
    if (!_points.empty()) _lengths.push_back(0.f);
    return;
  }
  _lengths.reserve(segments * static_cast<size_t>(_resolution) + 1);
  _lengths.push_back(0.f);
  float total = 0.f;
  for (size_t s = 0; s < segments; ++s) {
    glm::vec3 prev = SegmentPoint(s, 0.f);
    // Starts at 1 because a segment's first sample is the previous segment's last. Sample k of
    // segment s therefore sits at index s * _resolution + k, which PointAtFraction relies on.
    for (int k = 1; k <= _resolution; ++k) {
      const glm::vec3 p = SegmentPoint(s, static_cast<float>(k) / static_cast<float>(_resolution));
      total += glm::length(p - prev);
      _lengths.push_back(total);
      prev = p;
    }
  }
}

void CatmullRomPath::Clear() {
  _points.clear();
  _lengths.clear();
}

size_t CatmullRomPath::SegmentCount() const {
  if (_points.size() < 2) return 0;
  return _closed ? _points.size() : _points.size() - 1;
}

glm::vec3 CatmullRomPath::Control(std::ptrdiff_t i) const {
  const auto n = static_cast<std::ptrdiff_t>(_points.size());
  // The remainder of a negative i is negative, hence the added n: with n = 4, i = -1 gives 3.
  if (_closed) return _points[static_cast<size_t>(((i % n) + n) % n)];
  if (i < 0) return 2.f * _points[0] - _points[1];
  if (i >= n) return 2.f * _points[static_cast<size_t>(n - 1)] - _points[static_cast<size_t>(n - 2)];
  return _points[static_cast<size_t>(i)];
}

glm::vec3 CatmullRomPath::SegmentPoint(size_t segment, float u) const {
  const auto i = static_cast<std::ptrdiff_t>(segment);
  const glm::vec3 p0 = Control(i - 1), p1 = Control(i), p2 = Control(i + 1), p3 = Control(i + 2);
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * (2.f * p1 + (p2 - p0) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                 (-p0 + 3.f * p1 - 3.f * p2 + p3) * u3);
}

glm::vec3 CatmullRomPath::SegmentDerivative(size_t segment, float u) const {
  const auto i = static_cast<std::ptrdiff_t>(segment);
  const glm::vec3 p0 = Control(i - 1), p1 = Control(i), p2 = Control(i + 1), p3 = Control(i + 2);
  return 0.5f * ((p2 - p0) + 2.f * (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u +
                 3.f * (-p0 + 3.f * p1 - 3.f * p2 + p3) * u * u);
}

glm::vec3 CatmullRomPath::PointAtFraction(float fraction, glm::vec3* direction) const {
  if (direction) *direction = glm::vec3(0.f);
  if (_points.empty()) return glm::vec3(0.f);
  const size_t segments = SegmentCount();
  if (segments == 0) return _points.front();
  const float total = Length();
  const size_t last = _lengths.size() - 1;  // index of the final sample
  size_t j;
  float within;
  // The negated test sends NaN to the start as well.
  if (!(fraction > 0.f) || total <= 0.f) {
    j = 0;
    within = 0.f;
  } else if (fraction >= 1.f) {
    // Staying in the last interval keeps the segment index valid: 2 segments of 4 samples give j =
    // 7, so segment 1 and u = (3 + 1) / 4 = 1.
    j = last - 1;
    within = 1.f;
  } else {
    const float s = fraction * total;
    // The sample interval [j, j + 1] holding s; zero-length intervals are stepped over.
    const auto it = std::upper_bound(_lengths.begin(), _lengths.end(), s);
    // The min covers rounding that puts s at the total, where the search returns end. With lengths
    // 0, 1, 3 and fraction 0.5, s = 1.5, j = 1 and within = 0.25.
    j = std::min(static_cast<size_t>(it - _lengths.begin()), last) - 1;
    const float span = _lengths[j + 1] - _lengths[j];
    within = span > 0.f ? std::clamp((s - _lengths[j]) / span, 0.f, 1.f) : 0.f;
  }
  const auto res = static_cast<size_t>(_resolution);
  const size_t segment = j / res;
  const float u = (static_cast<float>(j % res) + within) / static_cast<float>(res);
  if (direction) {
    *direction = SegmentDerivative(segment, u);
    // The derivative can vanish, as at the ends of a closed two-point path, so a short chord
    // around u gives the heading instead.
    if (glm::dot(*direction, *direction) < 1e-12f) *direction = SegmentPoint(segment, std::min(1.f, u + 1e-3f)) - SegmentPoint(segment, std::max(0.f, u - 1e-3f));
  }
  return SegmentPoint(segment, u);
}

}  // namespace cg
