/*
 * Draws a sprite or a plain coloured rectangle, whole or partly filled. Draw takes the node's
 * rect, shrinks it when the sprite's aspect is to be kept, and hands either a quad or the result
 * of FillPolygon to AddPolygon. Texture coordinates map the whole box, so a partial fill cuts the
 * sprite off and does not squeeze it.
 */
#include "platform/ui/Image.h"

#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace cg {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Where a ray from c (inside or on the border of box) at `degrees` leaves the box.
glm::vec2 ExitPoint(const UiBox& box, glm::vec2 c, float degrees) {
  const float r = degrees * kPi / 180.f;
  const glm::vec2 d(std::cos(r), std::sin(r));
  constexpr float eps = 1e-6f;
  float t = std::numeric_limits<float>::max();
  if (d.x > eps) t = std::min(t, (box.max.x - c.x) / d.x);
  if (d.x < -eps) t = std::min(t, (box.min.x - c.x) / d.x);
  if (d.y > eps) t = std::min(t, (box.max.y - c.y) / d.y);
  if (d.y < -eps) t = std::min(t, (box.min.y - c.y) / d.y);
  return c + d * t;
}

float Wrap360(float a) {
  // fmod keeps the sign of its input, so -90 stays negative and needs the turn added to become
  // 270.
  a = std::fmod(a, 360.f);
  return a < 0.f ? a + 360.f : a;
}

}  // namespace

// Angles are in degrees, counterclockwise from +x. A radial example in a box from 0 to 100:
// Radial360, origin 0, clockwise, amount 0.25 starts at 270 and sweeps 90, giving (50,50), (50,0),
// (0,0), (0,50), the bottom-left quarter.
void Image::FillPolygon(const UiBox& box, FillMethod method, int origin, bool clockwise, float amount,
                        std::vector<glm::vec2>& out) {
  out.clear();
  amount = std::clamp(amount, 0.f, 1.f);
  if (amount <= 0.f) return;
  const glm::vec2 lo = box.min, hi = box.max;
  const glm::vec2 corners[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};  // BL TL TR BR
  if (origin < 0 || origin > 3) origin = 0;

  if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
    const int axis = method == FillMethod::Horizontal ? 0 : 1;
    glm::vec2 a = lo, b = hi;
    const float len = (hi[axis] - lo[axis]) * amount;
    if (origin == 1) a[axis] = hi[axis] - len;
    else b[axis] = lo[axis] + len;
    out = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
    return;
  }

  glm::vec2 c;
  float start = 0.f, total = 360.f;
  if (method == FillMethod::Radial360) {
    static constexpr float kStart[4] = {270.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
    c = box.Center();
    start = kStart[origin];
  } else {
    float inward = 0.f;  // the direction into the box, halfway through the sweep
    if (method == FillMethod::Radial90) {
      static constexpr float kInward[4] = {45.f, 315.f, 225.f, 135.f};  // BL, TL, TR, BR
      c = corners[origin];
      inward = kInward[origin];
      total = 90.f;
    } else {
      static constexpr float kInward[4] = {90.f, 0.f, 270.f, 180.f};  // bottom, left, top, right
      const glm::vec2 mids[4] = {{box.Center().x, lo.y}, {lo.x, box.Center().y}, {box.Center().x, hi.y},
                                 {hi.x, box.Center().y}};
      c = mids[origin];
      inward = kInward[origin];
      total = 180.f;
    }
    // Starting half the sweep to one side of the inward direction keeps a full fill inside the
    // box: clockwise from the bottom-left corner it runs from 90 down to 0.
    start = clockwise ? inward + total * 0.5f : inward - total * 0.5f;
  }
  const float dir = clockwise ? -1.f : 1.f;
  const float sweep = total * amount;

  // The centre must come first because AddPolygon fans from the first point; a fill of more than
  // half a turn is not convex but can still be seen whole from there.
  out.push_back(c);
  out.push_back(ExitPoint(box, c, start));
  std::pair<float, glm::vec2> inside[4];
  int n = 0;
  for (const glm::vec2& q : corners) {
    // For Radial90 the centre is itself a corner and has no angle.
    if (glm::length(q - c) < 1e-6f) continue;
    const float a = std::atan2(q.y - c.y, q.x - c.x) * 180.f / kPi;
    const float off = Wrap360((a - start) * dir);
    // Corners on the first or last ray are left out, since ExitPoint already adds those points.
    if (off > 1e-4f && off < sweep - 1e-4f) inside[n++] = {off, q};
  }
  for (int i = 1; i < n; ++i) {  // at most four: insertion sort by angle
    for (int k = i; k > 0 && inside[k].first < inside[k - 1].first; --k) std::swap(inside[k], inside[k - 1]);
  }
  for (int i = 0; i < n; ++i) out.push_back(inside[i].second);
  out.push_back(ExitPoint(box, c, start + dir * sweep));
}

bool Image::SetSprite(std::string_view name) {
  Sprite* s = UiSystem::Of(GetRuntime()).Assets().FindSprite(name);
  if (!s) return false;
  sprite = s;
  return true;
}

void Image::SetNativeSize() {
  UiRect* r = Rect();
  if (!sprite || !r) return;
  r->SetSize(sprite->NativeSize());
}

float Image::PreferredSize(int axis) const { return sprite ? sprite->NativeSize()[axis] : 0.f; }

void Image::Draw(UiDrawList& list, float alpha) const {
  const UiRect* r = Rect();
  if (!r) return;
  UiBox box = r->Rect();
  const Sprite* s = sprite.Get();
  if (preserveAspect && s && s->NativeSize().x > 0.f && s->NativeSize().y > 0.f) {
    const glm::vec2 size = box.Size();
    const float want = s->NativeSize().x / s->NativeSize().y;
    glm::vec2 fit = size;
    // A 200 by 100 sprite in a 100 by 100 rect has want = 2, so the width stays and the height
    // becomes 50; a pivot of 0.5 then moves the bottom up by 25.
    if (size.x > size.y * want) fit.x = size.y * want;
    else fit.y = size.x / want;
    // The spare room is shared out by the pivot, as the rect itself is placed.
    const glm::vec2 pivot = r->Pivot();
    box.min += (size - fit) * pivot;
    box.max = box.min + fit;
  }
  const UiBox uv = s ? s->UvRect() : UiBox{{0.f, 0.f}, {1.f, 1.f}};
  const Texture* texture = s ? s->GetTexture().get() : nullptr;
  if (imageType == Type::Simple) {
    const glm::vec2 quad[4] = {box.min, {box.min.x, box.max.y}, box.max, {box.max.x, box.min.y}};
    AddPolygon(list, quad, 4, box, uv, texture, alpha);
    return;
  }
  static thread_local std::vector<glm::vec2> points;
  FillPolygon(box, fillMethod, fillOrigin, fillClockwise, fillAmount, points);
  // A fill amount of 0 leaves no points, and AddPolygon then adds no command.
  AddPolygon(list, points.data(), points.size(), box, uv, texture, alpha);
}

}  // namespace cg
