/*
 * Opens an SDL window with an OpenGL 3.3 core context, turns SDL events into the engine's input
 * events, and saves the frame buffer as a PNG. Open hands back a window only once the context
 * exists, and Impl releases whatever was built. At each frame the input source calls PumpEvents,
 * which drains SDL's queue into the caller's vector and records quit, pause and screenshot
 * requests as flags; quit stays set, the other two last until the next pump.
 */
#include "platform/sdl/DesktopWindow.h"

#include "platform/core/Log.h"

#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdlib>
#include <vector>

namespace cg {

// Created only after SDL_InitSubSystem has succeeded, so the quit call here has a matching init.
// Open's early returns rely on this destructor too, hence the tests on both handles. The context
// goes before its window, and the subsystems go last.
struct DesktopWindow::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ~Impl() {
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }
};

class WindowInputSource final : public InputSource {
 public:
  explicit WindowInputSource(DesktopWindow& w) : _w(w) {}
  // The window's events are read here, at the frame's input hook, so that they reach the
  // runtime in the frame they arrived in.
  void Pump(std::vector<InputEvent>& out) override {
    out.insert(out.end(), _w._pending.begin(), _w._pending.end());
    _w._pending.clear();
    _w.PumpEvents(out);
  }

 private:
  DesktopWindow& _w;
};

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowSettings& s, std::string* error) {
  // Callers build the message from SDL_GetError before the half-built window is unwound, so
  // clean-up cannot replace the reason.
  auto fail = [&](const std::string& why) -> std::unique_ptr<DesktopWindow> {
    if (error) *error = why;
    return nullptr;
  };
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) return fail("there is no display (DISPLAY and WAYLAND_DISPLAY are unset)");
  // Mouse events must not be doubled as touch events and the other way round: the back end
  // reports each device as itself.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
    return fail(std::string("the display cannot be opened: ") + SDL_GetError());
  std::unique_ptr<DesktopWindow> w(new DesktopWindow());
  w->_impl = std::make_unique<Impl>();
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both calls.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // the outline effect masks with it
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->_impl->window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                                      s.height, flags);
  if (!w->_impl->window) return fail(std::string("the window cannot be created: ") + SDL_GetError());
  w->_impl->gl = SDL_GL_CreateContext(w->_impl->window);
  if (!w->_impl->gl) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
  if (s.vsync && SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
  if (!s.vsync) SDL_GL_SetSwapInterval(0);
  w->_fullscreen = s.fullscreen;
  Log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return w;
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
DesktopWindow::~DesktopWindow() = default;

glm::ivec2 DesktopWindow::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_impl->window, &w, &h);
  return {w, h};
}

void DesktopWindow::SetFullscreen(bool on) {
  // The flag changes only when SDL accepts the switch, so after a refusal F11 still toggles from
  // the real state.
  if (SDL_SetWindowFullscreen(_impl->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) _fullscreen = on;
}

void DesktopWindow::SwapBuffers() { SDL_GL_SwapWindow(_impl->window); }

std::unique_ptr<InputSource> DesktopWindow::MakeInputSource() { return std::make_unique<WindowInputSource>(*this); }

void DesktopWindow::PumpEvents(std::vector<InputEvent>& out) {
  _pauseRequested = false;
  _screenshotRequested = false;
  int winW = 0, winH = 0;
  SDL_GetWindowSize(_impl->window, &winW, &winH);
  const glm::ivec2 px = DrawableSize();
  // Scale from window points to drawable pixels, taken anew at each pump because the window can be
  // resized. With a 540x1170 window and a 1080x2340 drawable both factors are 2, so a click at
  // (100, 0) becomes (200, 2340), on the top edge. A window size of zero gives 1 instead of a
  // division by zero.
  const float sx = winW > 0 ? static_cast<float>(px.x) / winW : 1.f;
  const float sy = winH > 0 ? static_cast<float>(px.y) / winH : 1.f;
  // SDL counts from the top-left in window points; the engine counts pixels from the bottom-left.
  auto mouse = [&](int x, int y) { return glm::vec2(x * sx, static_cast<float>(px.y) - y * sy); };
  // Touch positions arrive as fractions of the window, so they scale by the drawable size
  // directly: ny = 0.25 lands at 0.75 of the height.
  auto finger = [&](float nx, float ny) { return glm::vec2(nx * px.x, (1.f - ny) * px.y); };
  auto button = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  // SDL's finger id has 64 bits; the low 31 are kept so that the int is never negative.
  auto fingerId = [](SDL_FingerID f) { return static_cast<int>(f & 0x7fffffff); };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: _quit = true; break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) out.push_back(InputEvent::MouseMove(mouse(e.motion.x, e.motion.y)));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const int b = button(e.button.button);
        if (b < 0) break;
        const glm::vec2 p = mouse(e.button.x, e.button.y);
        out.push_back(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown(b, p) : InputEvent::MouseUp(b, p));
        break;
      }
      case SDL_FINGERDOWN: out.push_back(InputEvent::TouchDown(fingerId(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y))); break;
      case SDL_FINGERMOTION: out.push_back(InputEvent::TouchMove(fingerId(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y))); break;
      case SDL_FINGERUP: out.push_back(InputEvent::TouchUp(fingerId(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y))); break;
      case SDL_TEXTINPUT: {
        InputEvent t;
        t.type = InputEvent::Type::Text;
        t.text = e.text.text;
        out.push_back(std::move(t));
        break;
      }
      case SDL_KEYDOWN: {
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_ESCAPE) _pauseRequested = true;
        if (k == SDLK_F9) _screenshotRequested = true;
        // Without the repeat test a held F11 would flip the mode again and again.
        if (k == SDLK_F11 && !e.key.repeat) SetFullscreen(!_fullscreen);
        InputEvent ke;
        ke.type = InputEvent::Type::KeyDown;
        // Held Backspace, Return, Escape and Tab send a KeyDown for each repeat, F1 and F9 only
        // for the first press. The final break leaves the switch, so other keys push nothing.
        if (k == SDLK_BACKSPACE) ke.key = Key::Backspace;
        else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) ke.key = Key::Return;
        else if (k == SDLK_ESCAPE) ke.key = Key::Escape;
        else if (k == SDLK_TAB) ke.key = Key::Tab;
        else if (k == SDLK_F1 && !e.key.repeat) ke.key = Key::F1;
        else if (k == SDLK_F9 && !e.key.repeat) ke.key = Key::F9;
        else break;
        out.push_back(ke);
        break;
      }
      default: break;
    }
  }
}

bool WriteFramebufferPng(const std::string& path, int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "empty frame";
    return false;
  }
  // Widened to size_t before multiplying, so that a big frame does not overflow int; 540x1170
  // takes 2,527,200 bytes.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // The window is opaque whatever blending left in the frame buffer's alpha.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  // The flip setting is global to stb_image_write, so it is switched off again right after the
  // write; otherwise later images would come out flipped too.
  stbi_flip_vertically_on_write(1);
  const int ok = stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4);
  stbi_flip_vertically_on_write(0);
  if (!ok && error) *error = path + ": cannot be written";
  return ok != 0;
}

}  // namespace cg
