/*
 * Gives graphics their final colour and turns their polygons into triangles in the draw list.
 * Points come in the node's own space and leave in world space, with the colour already multiplied
 * by tint and alpha. Each call appends its vertices and one command that refers to them by range.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/Node.h"
#include "platform/ui/UiRect.h"

namespace cg {

UiRect* Graphic::Rect() const { return GetNode().GetComponent<UiRect>(); }

Color Graphic::DrawColor() const {
  return {color.r * _tint.r, color.g * _tint.g, color.b * _tint.b, color.a * _tint.a};
}

void Graphic::Awake() { EnsureRect(GetNode()); }

void Graphic::AddPolygon(UiDrawList& list, const glm::vec2* points, size_t count, const UiBox& box, const UiBox& uv,
                         const Texture* texture, float alpha) const {
  if (count < 3) return;
  const glm::mat4& m = GetNode().LocalToWorld();
  Color c = DrawColor();
  c.a *= alpha;
  const glm::vec2 boxSize = box.Size();
  const auto vertex = [&](glm::vec2 p) {
    glm::vec2 t(0.f);
    // A box with no width or height would divide by zero, so that axis keeps the texture's low
    // edge.
    if (boxSize.x != 0.f) t.x = (p.x - box.min.x) / boxSize.x;
    if (boxSize.y != 0.f) t.y = (p.y - box.min.y) / boxSize.y;
    return UiVertex{glm::vec2(m * glm::vec4(p, 0.f, 1.f)), uv.min + uv.Size() * t, c};
  };
  UiDrawCommand cmd;
  cmd.kind = UiDrawCommand::Kind::Triangles;
  cmd.graphic = Id();
  cmd.texture = texture;
  cmd.color = c;
  cmd.first = static_cast<uint32_t>(list.vertices.size());
  // Four points give the triangles 0 1 2 and 0 2 3, six vertices in all.
  for (size_t i = 1; i + 1 < count; ++i) {
    list.vertices.push_back(vertex(points[0]));
    list.vertices.push_back(vertex(points[i]));
    list.vertices.push_back(vertex(points[i + 1]));
  }
  cmd.count = static_cast<uint32_t>(list.vertices.size()) - cmd.first;
  list.commands.push_back(cmd);
}

}  // namespace cg
