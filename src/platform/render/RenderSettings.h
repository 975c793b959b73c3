#pragma once
// Per-runtime presentation settings kept by the RenderWorld: the display the back end reports, the
// quality settings the game asks for, and the scene's environment (ambient light, fog, sky).
#include "platform/core/Color.h"

#include <glm/glm.hpp>

#include <memory>

namespace cg {

class Material;

// The display the frame goes to, as the back end reports it (the interface keeps its own view of
// the same screen, with orientation and safe area, in UiSystem). Screen coordinates are pixels
// with the origin at the bottom-left corner and y up, as a touch position is reported.
struct Display {
  static constexpr int kHeadlessWidth = 540;
  static constexpr int kHeadlessHeight = 1170;

  int width = kHeadlessWidth;
  int height = kHeadlessHeight;
  float dpi = 0.f;  // 0 when unknown

  float Aspect() const { return static_cast<float>(width) / static_cast<float>(height); }
};

enum class ScreenSleep { SystemSetting, NeverSleep };
enum class ShadowQuality { Disable, HardOnly, All };

struct QualitySettings {
  // Frames per second the frame loop paces itself to; 0 or less runs as fast as the display allows.
  int targetFrameRate = 0;
  ScreenSleep screenSleep = ScreenSleep::SystemSetting;
  int vSyncCount = 1;  // 0: no vertical sync; n: present every n-th display refresh
  ShadowQuality shadows = ShadowQuality::All;
  float shadowDistance = 150.f;  // world units from the camera beyond which no shadow is drawn
  int shadowCascades = 1;        // 1, 2 or 4
  int antiAliasing = 0;          // samples for the screen; 0 or 1: none

  // Seconds one frame should last at the target rate; 0 when unpaced.
  double FrameInterval() const { return targetFrameRate > 0 ? 1.0 / targetFrameRate : 0.0; }
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderEnvironment {
  Color ambientColor{0.2f, 0.2f, 0.2f, 1.f};
  float ambientIntensity = 1.f;
  std::shared_ptr<Material> skybox;  // null: cameras that clear to the sky clear to their colour
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
  float fogDensity = 0.01f;
  float fogStart = 0.f, fogEnd = 300.f;  // linear fog, world units from the camera
};

}  // namespace cg
