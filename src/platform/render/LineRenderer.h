#pragma once
// A line through points, drawn as a camera-facing strip: width and colour run from the start
// values at the first point to the end values at the last, the width scaled by
// widthMultiplier. FadeOut takes the line's opacity to 0 over some seconds of game time (a beam
// that dies away) and can then disable the line or destroy its node.
#include "platform/core/Color.h"
#include "platform/render/Renderer.h"

#include <glm/glm.hpp>

#include <vector>

namespace cg {

enum class LineFadeEnd { Keep, Disable, DestroyNode };

class LineRenderer : public Renderer {
 public:
  explicit LineRenderer(Node& node) : Renderer(node, RendererKind::Line) {}

  std::vector<glm::vec3> points;
  bool useWorldSpace = true;  // false: points are in the node's space and move with it
  bool loop = false;          // joins the last point to the first
  float startWidth = 1.f, endWidth = 1.f;  // world units
  float widthMultiplier = 1.f;
  Color startColor, endColor;

  void SetPositionCount(size_t count) { points.resize(count, points.empty() ? glm::vec3(0.f) : points.back()); }
  // Ignored (logged) past the end.
  void SetPosition(size_t index, const glm::vec3& p);
  // The point in world space.
  glm::vec3 WorldPoint(size_t index) const;

  // Width and colour at t in [0, 1] along the line (clamped), fade included.
  float WidthAt(float t) const;
  Color ColorAt(float t) const;

  // Starts taking the opacity from its present value to 0 over `seconds` of game time (at once
  // for 0 or less); what happens at the end is up to `end`. A later FadeOut replaces it.
  void FadeOut(float seconds, LineFadeEnd end = LineFadeEnd::Keep);
  // Back to fully opaque, cancelling a fade.
  void ResetFade();
  bool IsFading() const { return _fadeDuration > 0.f; }
  float Opacity() const { return _opacity; }

  Bounds WorldBounds() const override;
  void Update() override;

  template <class R>
  static void Reflect(R& r) {
    ReflectRenderer(r);
    r.Field("points", &LineRenderer::points);
    r.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    r.Field("loop", &LineRenderer::loop);
    r.Field("startWidth", &LineRenderer::startWidth).Range(0.0, 1e6);
    r.Field("endWidth", &LineRenderer::endWidth).Range(0.0, 1e6);
    r.Field("widthMultiplier", &LineRenderer::widthMultiplier).Range(0.0, 1e6);
    r.Field("startColor", &LineRenderer::startColor);
    r.Field("endColor", &LineRenderer::endColor);
  }

 private:
  void FinishFade();
  float _opacity = 1.f;
  float _fadeFrom = 1.f;
  float _fadeDuration = 0.f;
  float _fadeElapsed = 0.f;
  LineFadeEnd _fadeEnd = LineFadeEnd::Keep;
};

}  // namespace cg
