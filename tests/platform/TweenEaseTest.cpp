// Easing curves and keyframed curves against formulas written out here, independently of the
// library the engine takes its curves from.
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace cg {
namespace {

// Compares the engine's easing functions and keyframed curves with values computed here in double
// precision. For easing, a table joins hand-worked rows with every curve sampled on a grid through
// Reference, and one test walks the table. The loops cast 0 to kEaseCount - 1 to Ease, so the
// enumerators must be contiguous from zero. The curve tests build keys as time, value, arriving
// slope and leaving slope, then evaluate at, between and outside them.
constexpr double kPi = 3.14159265358979323846;

double OutBounce(double t) {
  const double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  // Each branch shifts t to the middle of its own parabola and adds that parabola's lowest value.
  // For t = 0.5 the shifted t is about -0.04545, so the result is 0.015625 + 0.75 = 0.765625.
  if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
  if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

double Reference(Ease e, double t) {
  // c3 is c1 + 1 so that InBack, c3 - c1 at t = 1, ends on 1.
  const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
  const double c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3);
    case Ease::InOutCubic: return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    case Ease::InQuart: return std::pow(t, 4);
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4);
    case Ease::InOutQuart: return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2;
    case Ease::InQuint: return std::pow(t, 5);
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5);
    case Ease::InOutQuint: return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2;
    // The bare formula gives 2^-10, about 0.001, at t = 0, so the start needs its own case.
    // OutExpo has the same gap at t = 1.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2, 10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    case Ease::InOutBack:
      return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                     : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
      if (t == 0 || t == 1) return t;
      return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * c4);
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
    case Ease::InOutElastic:
      if (t == 0 || t == 1) return t;
      return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c5)) / 2
                     : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c5)) / 2 + 1;
    // An In curve is its Out curve turned about the centre: time and value are both mirrored.
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    // Squeezes the In form into the first half and the Out form into the second; both give 0.5 at
    // the middle.
    case Ease::InOutBounce: return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by an Ease without a case above. The -1 then fails the grid row at t = 0, where
  // curves start at 0.
  return -1;
}

struct EaseCase {
  Ease ease;
  float t;
  double expected;
  double tolerance;
};

std::vector<EaseCase> EaseTable() {
  std::vector<EaseCase> rows;
  // Hand-computed spot values, then every curve on a grid against the formulas above. The grid
  // stays off the last thousandth, where the elastic curves of the library snap to 1 early.
  rows.push_back({Ease::OutQuad, 0.5f, 0.75, 1e-6});
  rows.push_back({Ease::InOutCubic, 0.25f, 0.0625, 1e-6});
  // The second half: 1 - (-2 * 0.75 + 2)^3 / 2 = 1 - 0.125 / 2 = 0.9375.
  rows.push_back({Ease::InOutCubic, 0.75f, 0.9375, 1e-6});
  rows.push_back({Ease::OutBounce, 0.5f, 0.765625, 1e-6});
  // About -0.0877: this curve dips below zero, so the result of an ease must not be clamped to
  // 0..1.
  rows.push_back({Ease::InBack, 0.5f, 2.70158 / 8 - 1.70158 / 4, 1e-6});
  rows.push_back({Ease::InOutSine, 0.5f, 0.5, 1e-6});
  // Both ends are included, and 0.5, where the InOut formulas switch to their second half.
  const float grid[] = {0.f, 0.05f, 0.2f, 0.33f, 0.5f, 0.62f, 0.8f, 0.95f, 1.f};
  for (int i = 0; i < kEaseCount; ++i) {
    const auto e = static_cast<Ease>(i);
    // Reference receives the same float widened to double, so both sides work from an identical t
    // and not from 0.05f against 0.05. The tolerance is wider than for the hand-worked rows.
    for (float t : grid) rows.push_back({e, t, Reference(e, t), 2e-5});
  }
  return rows;
}

TEST(TweenEase, EveryCurveMatchesItsFormula) {
  for (const EaseCase& c : EaseTable()) {
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, c.tolerance)
        << EaseName(c.ease) << " at t = " << c.t;
  }
}

// Uses exact equality where the grid allows a tolerance, so a finished tween lands on its end
// value without a remainder.
TEST(TweenEase, EndsArePinnedAndInputIsClamped) {
  for (int i = 0; i < kEaseCount; ++i) {
    const auto e = static_cast<Ease>(i);
    EXPECT_EQ(EvaluateEase(e, 0.f), 0.f) << EaseName(e);
    EXPECT_EQ(EvaluateEase(e, 1.f), 1.f) << EaseName(e);
    EXPECT_EQ(EvaluateEase(e, -0.5f), 0.f) << EaseName(e);
    EXPECT_EQ(EvaluateEase(e, 2.f), 1.f) << EaseName(e);
    // NaN fails every ordered comparison, so a clamp made of plain less-than tests could let it
    // through. It must count as the start.
    EXPECT_EQ(EvaluateEase(e, std::numeric_limits<float>::quiet_NaN()), 0.f) << EaseName(e);
  }
}

TEST(TweenEase, NamesRoundTripForContent) {
  for (int i = 0; i < kEaseCount; ++i) {
    const auto e = static_cast<Ease>(i);
    const auto parsed = ParseEase(EaseName(e));
    // Stops here on an unknown name, because the next line dereferences the optional.
    ASSERT_TRUE(parsed.has_value()) << EaseName(e);
    EXPECT_EQ(*parsed, e);
  }
  EXPECT_EQ(ParseEase("OutQuad"), Ease::OutQuad);
  // Names are matched with their case, and an unknown or empty name yields no value instead of a
  // default curve.
  EXPECT_FALSE(ParseEase("outquad").has_value());
  EXPECT_FALSE(ParseEase("").has_value());
}

// ---- keyframed curves -------------------------------------------------------------------------------

struct CurveCase {
  float time;
  double expected;
  double tolerance;
};

TEST(TweenCurve, HermiteAtKeysBetweenAndOutside) {
  // Keys (0, 1) leaving with slope 1, (2, 3) arriving with slope 0.5 and leaving flat, (4, 0).
  AnimationCurve c{{{0.f, 1.f, 0.f, 1.f}, {2.f, 3.f, 0.5f, 0.f}, {4.f, 0.f, 0.f, 0.f}}};
  // Cubic Hermite by hand: s = 0.5, dt = 2: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125.
  const double mid1 = 0.5 * 1 + 0.125 * 2 * 1 + 0.5 * 3 + -0.125 * 2 * 0.5;
  // s = 0.25 on the flat second segment: smoothstep between 3 and 0.
  const double s = 0.25, smooth = 3 * s * s - 2 * s * s * s;
  // Slopes are per unit of time, so the Hermite terms multiply them by the segment length 2. That
  // gives mid1 = 0.5 + 0.25 + 1.5 - 0.125 = 2.125. At 2.5 the smoothstep is 0.15625, so the value
  // is 3 - 3 * 0.15625 = 2.53125.
  const CurveCase cases[] = {
      {0.f, 1.0, 1e-6}, {2.f, 3.0, 1e-6}, {4.f, 0.0, 1e-6},      // at the keys
      {1.f, mid1, 1e-5}, {2.5f, 3.0 + (0.0 - 3.0) * smooth, 1e-5},  // between
      {-3.f, 1.0, 1e-6}, {9.f, 0.0, 1e-6},                        // clamped outside
  };
  for (const CurveCase& k : cases) EXPECT_NEAR(c.Evaluate(k.time), k.expected, k.tolerance) << "t = " << k.time;
}

TEST(TweenCurve, FactoriesAndEdgeCases) {
  // The arguments are start time, start value, end time, end value. The slope is (6 - 2) / (3 - 1)
  // = 2, so 1.5 gives 3 and 2.5 gives 5.
  const AnimationCurve line = AnimationCurve::Linear(1.f, 2.f, 3.f, 6.f);
  EXPECT_NEAR(line.Evaluate(1.5f), 3.0, 1e-5);
  EXPECT_NEAR(line.Evaluate(2.5f), 5.0, 1e-5);
  const AnimationCurve ease = AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
  EXPECT_NEAR(ease.Evaluate(0.25f), 3 * 0.0625 - 2 * 0.015625, 1e-5);
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5, 1e-6);

  // A curve without keys evaluates to 0, and one with a single key holds that key's value even
  // before its time.
  EXPECT_EQ(AnimationCurve{}.Evaluate(0.5f), 0.f);
  EXPECT_EQ((AnimationCurve{{{1.f, 7.f, 0.f, 0.f}}}).Evaluate(0.f), 7.f);

  // An infinite tangent holds the earlier key's value until the next key (a step).
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve step{{{0.f, 1.f, 0.f, inf}, {1.f, 5.f, 0.f, 0.f}}};
  EXPECT_EQ(step.Evaluate(0.99f), 1.f);
  // The jump belongs to the later key: at exactly its time the new value already applies.
  EXPECT_EQ(step.Evaluate(1.f), 5.f);

  // Content may list keys out of order; sorting makes it the curve it means.
  AnimationCurve shuffled{{{1.f, 1.f, 0.f, 0.f}, {0.f, 0.f, 0.f, 0.f}}};
  // Sorting is a separate call and has to come before Evaluate when the keys may be out of order.
  shuffled.SortKeys();
  // With flat slopes at both ends the curve from 0 to 1 is symmetric, so its middle is 0.5.
  EXPECT_NEAR(shuffled.Evaluate(0.5f), 0.5, 1e-6);
}

}  // namespace
}  // namespace cg
