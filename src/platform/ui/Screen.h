#pragma once
// The screen the interface is drawn on: its size in pixels, its orientation and the safe area (the
// part not covered by notches, rounded corners or system bars). The back end reports all three; a
// headless run keeps what the program set. In the development environment (the desktop program,
// which has no real safe area) the safe area of a simulated phone can be used instead, so that
// panels that fit themselves into it can be checked without a device.
#include "platform/ui/UiTypes.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>

namespace cg {

enum class ScreenOrientation : uint8_t { AutoRotation, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// Phones whose safe areas can be simulated. The numbering is part of the content (a setting
// stores the number), so values never change.
enum class SimulatedDevice : uint8_t {
  None = 0,
  NotchedPhone = 1,             // a notch at the top, a home bar at the bottom
  NotchedPhoneLarge = 2,        // the same, taller screen
  CutoutPhoneLandscapeLeft = 3, // a tall cutout at the top; landscape with the cutout on the left
  CutoutPhoneLandscapeRight = 4,
};

// The simulated safe area as fractions of the screen (x, y, width, height in a UiBox); portrait is
// used when the screen is narrower than it is tall. None (and unknown values) give the full screen.
UiBox SimulatedSafeAreaFraction(SimulatedDevice device, bool portrait);

class Screen {
 public:
  int Width() const { return _size.x; }
  int Height() const { return _size.y; }
  glm::ivec2 Size() const { return _size; }
  // Sizes below 1 pixel are refused (logged) and the old size is kept.
  void SetSize(int width, int height);

  // The reported orientation, or, when none was reported, Portrait for a screen narrower than it is
  // tall and LandscapeLeft otherwise.
  ScreenOrientation Orientation() const;
  void SetOrientation(ScreenOrientation o) { _orientation = o; ++_version; }

  // Pixels; the whole screen until the back end reports one.
  UiBox ReportedSafeArea() const;
  void SetReportedSafeArea(const UiBox& area);
  void ClearReportedSafeArea();

  // Whether this run is the development environment; set by the program.
  bool IsDevelopment() const { return _development; }
  void SetDevelopment(bool on) { _development = on; ++_version; }
  SimulatedDevice Simulated() const { return _simulated; }
  void SetSimulated(SimulatedDevice d) { _simulated = d; ++_version; }

  // Pixels: the simulated device's area scaled by the screen size when in development with a
  // device chosen, otherwise the reported safe area.
  UiBox SafeArea() const;

  // Raised by every change, so that canvases can notice one with a single comparison.
  uint64_t Version() const { return _version; }

 private:
  glm::ivec2 _size{540, 1170};  // the program's default window until the back end reports one
  ScreenOrientation _orientation = ScreenOrientation::AutoRotation;
  std::optional<UiBox> _reportedSafeArea;
  bool _development = false;
  SimulatedDevice _simulated = SimulatedDevice::CutoutPhoneLandscapeLeft;
  uint64_t _version = 1;
};

}  // namespace cg
