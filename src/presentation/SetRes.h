#pragma once
// The reduced-resolution scene buffer. On a camera: before its first frame it makes a buffer of
// the screen's size divided by a whole pixel scale (2, 3 or 4 by the screen's height), with point
// filtering so that the picture stays crisp and blocky when shown full screen, and points its own
// camera and the camera tagged "UICamera" at it. Every frame it points them back when something
// took the target away, and follows a change of the screen's size (a window made full screen).
//
// The buffer and the pixel scale are statics because the display quad (GetRes), the other scene
// cameras (SetSceneBuffer, SetChild) and the screen-point conversions read them; they belong to the
// SetRes that made them and are cleared when it goes.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

#include <memory>
#include <string_view>

namespace cg {

class Camera;
class RenderTexture;

class SetRes final : public Component {
 public:
  using Component::Component;

  // Screen pixels per buffer pixel along each axis; 1 until a SetRes made the buffer.
  static inline int pixelScale = 1;
  // The buffer the scene cameras draw into; null until a SetRes made it, and then cameras draw to
  // the screen.
  static inline std::shared_ptr<RenderTexture> SceneBuffer;

  // The tag of the second camera that draws into the buffer.
  static constexpr std::string_view kUiCameraTag = "UICamera";

  // 2; 3 above 1000 pixels of height; 4 above 1400.
  static int PixelScaleFor(int screenHeight);
  // The screen's size divided by its pixel scale (whole pixels, at least 1 a side).
  static glm::ivec2 BufferSizeFor(glm::ivec2 screen);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(Reflector<SetRes>&) {}

 private:
  glm::ivec2 ScreenSize() const;
  void Retarget();

  glm::ivec2 _madeFor{0};
  std::shared_ptr<RenderTexture> _buffer;  // the one this component made
};

// Points its own camera at the scene buffer whenever it has no target (a second scene camera,
// such as the sky's).
class SetSceneBuffer final : public Component {
 public:
  using Component::Component;

  void Start() override { Retarget(); }
  void Update() override { Retarget(); }

  static void Reflect(Reflector<SetSceneBuffer>&) {}

 private:
  void Retarget();
};

}  // namespace cg
