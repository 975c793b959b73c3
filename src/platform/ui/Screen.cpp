/*
 * Holds the screen's size, orientation and safe area, and raises a version number whenever a
 * setter takes effect. SafeArea picks between two sources: the area the back end reported, or
 * fractions of a simulated device scaled by the current size. Nothing derived is stored, so the
 * answers follow a resize without further calls.
 */
#include "platform/ui/Screen.h"

#include "platform/core/Log.h"

namespace cg {

UiBox SimulatedSafeAreaFraction(SimulatedDevice device, bool portrait) {
  switch (device) {
    case SimulatedDevice::NotchedPhone:
      return portrait ? UiBox::FromXYWH(0.f, 0.04187192f, 1.f, 0.9039409f)
                      : UiBox::FromXYWH(0.054187194f, 0.056f, 0.89162564f, 0.944f);
    case SimulatedDevice::NotchedPhoneLarge:
      return portrait ? UiBox::FromXYWH(0.f, 0.03794643f, 1.f, 0.9129464f)
                      : UiBox::FromXYWH(0.04910714f, 0.050724637f, 0.90178573f, 0.9492754f);
    case SimulatedDevice::CutoutPhoneLandscapeLeft:
      return portrait ? UiBox::FromXYWH(0.f, 0.f, 1.f, 0.94222975f) : UiBox::FromXYWH(0.f, 0.f, 0.94222975f, 1.f);
    case SimulatedDevice::CutoutPhoneLandscapeRight:
      return portrait ? UiBox::FromXYWH(0.f, 0.f, 1.f, 0.94222975f)
                      : UiBox::FromXYWH(0.05777027f, 0.f, 0.94222975f, 1.f);
    case SimulatedDevice::None:
      break;
  }
  return UiBox::FromXYWH(0.f, 0.f, 1.f, 1.f);
}

void Screen::SetSize(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Errorf("Screen: size {}x{} refused, keeping {}x{}; the back end must report a positive size", width, height,
                _size.x, _size.y);
    return;
  }
  // Setting the same size again leaves the version alone, so canvases see no change.
  if (_size == glm::ivec2(width, height)) return;
  _size = {width, height};
  ++_version;
}

ScreenOrientation Screen::Orientation() const {
  if (_orientation != ScreenOrientation::AutoRotation) return _orientation;
  // A square screen counts as landscape here.
  return _size.x < _size.y ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

UiBox Screen::ReportedSafeArea() const {
  // A reported area is returned as stored and is not rescaled by SetSize; only the fallback
  // follows the size.
  if (_reportedSafeArea) return *_reportedSafeArea;
  return {{0.f, 0.f}, glm::vec2(_size)};
}

void Screen::SetReportedSafeArea(const UiBox& area) {
  _reportedSafeArea = area;
  ++_version;
}

void Screen::ClearReportedSafeArea() {
  _reportedSafeArea.reset();
  ++_version;
}

UiBox Screen::SafeArea() const {
  if (!_development || _simulated == SimulatedDevice::None) return ReportedSafeArea();
  // On a 540x1170 screen CutoutPhoneLandscapeLeft takes the portrait box, so the area runs from
  // (0, 0) to about (540, 1102.4).
  const UiBox f = SimulatedSafeAreaFraction(_simulated, _size.x < _size.y);
  const glm::vec2 s(_size);
  return {f.min * s, f.max * s};
}

}  // namespace cg
