#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context. The window's events become input
// events (mouse and touch in pixels, origin bottom-left), and the keys the program handles itself
// (Esc, F9, F11) become requests the game reads each frame. SDL and GL headers stay in the .cpp.
#include "platform/input/InputEvent.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace cg {

struct WindowSettings {
  int width = 540;
  int height = 1170;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Cloudgunner";
};

class DesktopWindow {
 public:
  // Null, with the reason in `error`, when there is no display or no OpenGL 3.3 context.
  static std::unique_ptr<DesktopWindow> Open(const WindowSettings& settings, std::string* error);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Drawable size in pixels (differs from the window size on high-density screens).
  glm::ivec2 DrawableSize() const;
  void SetFullscreen(bool on);
  bool Fullscreen() const { return _fullscreen; }
  void SwapBuffers();

  // Reads the window's events; input events go to `out`. Called once per frame.
  void PumpEvents(std::vector<InputEvent>& out);
  bool QuitRequested() const { return _quit; }
  // Set by the keys in the frame they were pressed; cleared by the next PumpEvents.
  bool PauseRequested() const { return _pauseRequested; }
  bool ScreenshotRequested() const { return _screenshotRequested; }

  // The input source that hands this window's events to the runtime's Input.
  std::unique_ptr<InputSource> MakeInputSource();

 private:
  DesktopWindow() = default;
  struct Impl;
  std::unique_ptr<Impl> _impl;
  bool _fullscreen = false;
  bool _quit = false;
  bool _pauseRequested = false;
  bool _screenshotRequested = false;
  std::vector<InputEvent> _pending;
  friend class WindowInputSource;
};

// Reads the current frame buffer (bottom-up rows from GL) and writes it as a PNG, top row first.
bool WriteFramebufferPng(const std::string& path, int width, int height, std::string* error);

}  // namespace cg
