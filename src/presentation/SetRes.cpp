/*
 * Creates the low-resolution texture the scene is drawn into and keeps cameras pointed at it.
 * Start makes the buffer and publishes it in the statics; Update resizes it with the screen and
 * restores a lost target; OnDestroy withdraws it. SetSceneBuffer does the pointing for further
 * cameras and does nothing until the buffer exists.
 */
#include "presentation/SetRes.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <algorithm>

namespace cg {

namespace {

constexpr int kDepthBits = 24;

void PointAtBuffer(Camera* camera) {
  // A camera that already has a target keeps it, which lets this be called every frame.
  if (camera && !camera->targetTexture) camera->targetTexture = SetRes::SceneBuffer;
}

}  // namespace

int SetRes::PixelScaleFor(int screenHeight) {
  if (screenHeight > 1400) return 4;
  if (screenHeight > 1000) return 3;
  return 2;
}

glm::ivec2 SetRes::BufferSizeFor(glm::ivec2 screen) {
  // Common screens end up alike: 1280x720 at 2, 1920x1080 at 3 and 2560x1440 at 4 all give
  // 640x360. The division drops remainders, and the lower limit keeps a zero-sized screen from
  // asking for an empty texture.
  const int scale = PixelScaleFor(screen.y);
  return glm::max(screen / scale, glm::ivec2(1));
}

glm::ivec2 SetRes::ScreenSize() const { return UiSystem::Of(GetNode().GetRuntime()).GetScreen().Size(); }

void SetRes::Start() {
  const glm::ivec2 screen = ScreenSize();
  pixelScale = PixelScaleFor(screen.y);
  const glm::ivec2 size = BufferSizeFor(screen);
  _buffer = std::make_shared<RenderTexture>(size.x, size.y, kDepthBits, RenderTextureFormat::Default, "SceneBuffer");
  _buffer->SetFilter(FilterMode::Point);
  _buffer->SetWrap(WrapMode::Clamp);
  _buffer->SetUseMipMap(false);
  _buffer->SetAntiAliasing(1);
  _madeFor = screen;
  SceneBuffer = _buffer;
  Log::Infof("scene buffer {}x{} for a {}x{} screen (pixel scale {})", size.x, size.y, screen.x, screen.y, pixelScale);
  if (!GetNode().GetComponent<Camera>())
    Log::Warningf("SetRes on '{}' has no camera; put it on the camera that draws the scene", GetNode().Path());
  Retarget();
}

void SetRes::Update() {
  if (!_buffer) return;
  // A window that changes size (full screen on and off) gets a buffer to match; the texture stays
  // the same object, so every material and camera that shows it follows.
  const glm::ivec2 screen = ScreenSize();
  if (screen != _madeFor) {
    _madeFor = screen;
    pixelScale = PixelScaleFor(screen.y);
    const glm::ivec2 size = BufferSizeFor(screen);
    _buffer->SetSize(size.x, size.y);
  }
  Camera* own = GetNode().GetComponent<Camera>();
  if (own && !own->targetTexture) Retarget();
}

void SetRes::Retarget() {
  PointAtBuffer(GetNode().GetComponent<Camera>());
  if (Node* ui = GetNode().GetRuntime().FindWithTag(kUiCameraTag)) PointAtBuffer(ui->GetComponent<Camera>());
}

void SetRes::OnDestroy() {
  // The statics are cleared just when they still hold this component's buffer, so one published
  // since by another SetRes survives.
  if (SceneBuffer == _buffer) {
    SceneBuffer.reset();
    pixelScale = 1;
  }
}

void SetSceneBuffer::Retarget() {
  if (!SetRes::SceneBuffer) return;
  PointAtBuffer(GetNode().GetComponent<Camera>());
}

}  // namespace cg
