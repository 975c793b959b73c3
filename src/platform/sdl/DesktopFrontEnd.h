#pragma once
// The desktop back end put together for one runtime: the window, the OpenGL renderer installed
// as the runtime's render back end, the window's events as the runtime's input, the audio device,
// the default font from content/fonts, and a loader that gives the interface the fonts and
// pictures content names.
//
//   cg::Runtime runtime;
//   std::string error;
//   auto desktop = cg::OpenDesktop(runtime, {.window = {.width = 540, .height = 1170}}, &error);
//   if (!desktop) { /* no display: report `error`, or run headless */ }
//   while (!desktop->QuitRequested()) runtime.Frame(dt);   // events are read at each frame's input hook
//   desktop.reset();                                       // before the runtime ends
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/GlRenderBackend.h"

#include <filesystem>
#include <memory>
#include <string>

namespace cg {

class Runtime;
class SdlAudioDevice;
class TrueTypeFont;
class InputSource;

struct DesktopSettings {
  WindowSettings window;
  // Where fonts (fonts/<Name>.ttf), sprite pictures (sprites/<Name>.png) and picture files named
  // by textures are found. Empty: the runtime's content folder, else the source tree's content/.
  std::filesystem::path contentDirectory;
  bool audio = true;        // false: no audio device is opened (the run stays silent)
  int shadowMapSize = 2048; // pixels a side
  // The font every label without a font of its own uses, under contentDirectory.
  std::string defaultFont = "fonts/DejaVuSans.ttf";
};

class DesktopFrontEnd {
 public:
  // Takes everything back from the runtime (render back end, input source, audio device) while
  // the window still exists. Must run before the runtime is destroyed.
  ~DesktopFrontEnd();
  DesktopFrontEnd(const DesktopFrontEnd&) = delete;
  DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

  DesktopWindow& Window() { return *_window; }
  // Owned by the runtime's RenderWorld; valid while this front end lives.
  GlRenderBackend& Renderer() { return *_renderer; }
  // Null when there is no audio device (the run stays silent).
  SdlAudioDevice* Audio() { return _audio.get(); }
  // The default font; null when its file could not be read (labels then stay blank).
  const TrueTypeFont* DefaultFont() const { return _font; }

  // The window's requests, as of the last frame's input hook.
  bool QuitRequested() const { return _window->QuitRequested(); }
  bool PauseRequested() const { return _window->PauseRequested(); }
  bool ScreenshotRequested() const { return _window->ScreenshotRequested(); }

  // Writes what the window shows as a PNG of the window's drawable size.
  bool WriteScreenshot(const std::string& path, std::string* error);

 private:
  friend std::unique_ptr<DesktopFrontEnd> OpenDesktop(Runtime&, const DesktopSettings&, std::string*);
  explicit DesktopFrontEnd(Runtime& runtime);

  Runtime& _runtime;
  std::unique_ptr<DesktopWindow> _window;
  GlRenderBackend* _renderer = nullptr;
  InputSource* _input = nullptr;
  std::unique_ptr<SdlAudioDevice> _audio;
  const TrueTypeFont* _font = nullptr;
};

// Opens the window and installs the back ends into the runtime. Null, with a one-line reason in
// `error`, when there is no display or no OpenGL 3.3 context. Only one front end per process.
std::unique_ptr<DesktopFrontEnd> OpenDesktop(Runtime& runtime, const DesktopSettings& settings, std::string* error);

// Puts a mouse button press or release into the window system's queue, as a user's click would
// arrive: window coordinates from the top-left corner (tests and demonstrations).
bool PushWindowMouseButton(int button, bool down, int windowX, int windowY);

}  // namespace cg
