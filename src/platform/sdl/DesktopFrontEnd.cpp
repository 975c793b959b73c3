/*
 * Opens a window, a GL renderer, a default font and an audio device, and plugs them into a
 * runtime's systems. The runtime side takes over the renderer, the font and the input source,
 * while the front end keeps plain pointers to them and owns the window and audio device. The
 * destructor reaches back into the runtime to unhook its parts, so the runtime must outlive the
 * front end. Failing to open the window or renderer yields null, whereas a missing font or audio
 * device is only logged.
 */
#include "platform/sdl/DesktopFrontEnd.h"

#include "platform/audio/AudioSystem.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Runtime.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/TrueTypeFont.h"
#include "platform/ui/UiSystem.h"

#include <SDL2/SDL.h>
#include <stb_image.h>

namespace cg {

namespace {

// Reads the window's events at the input hook, and passes on a new window size before anything
// of the frame lays itself out.
class DesktopInputSource final : public InputSource {
 public:
  DesktopInputSource(Runtime& runtime, DesktopWindow& window) : _runtime(runtime), _window(window) {}
  void Pump(std::vector<InputEvent>& out) override {
    _window.PumpEvents(out);
    // A drawable of 0 by 0 is taken as 1 by 1, so that later layout and aspect ratios never see an
    // empty screen.
    const glm::ivec2 size = glm::max(_window.DrawableSize(), glm::ivec2(1));
    if (RenderWorld* w = RenderWorld::Find(_runtime); w && (w->GetDisplay().width != size.x || w->GetDisplay().height != size.y)) {
      Display d = w->GetDisplay();
      d.width = size.x;
      d.height = size.y;
      w->SetDisplay(d);
    }
    // The UI screen keeps its own size, so it is compared separately from the display and follows
    // even when there is no render world.
    if (auto* ui = _runtime.FindSystem<UiSystem>(); ui && ui->GetScreen().Size() != size) ui->GetScreen().SetSize(size.x, size.y);
  }

 private:
  Runtime& _runtime;
  DesktopWindow& _window;
};

// Fonts and sprite pictures that content names and nobody registered in code.
class DesktopAssetSource final : public UiAssetSource {
 public:
  explicit DesktopAssetSource(std::filesystem::path content) : _content(std::move(content)) {}

  std::unique_ptr<Sprite> LoadSprite(std::string_view name) override {
    const std::filesystem::path file = _content / "sprites" / (std::string(name) + ".png");
    // An absent file returns null without a log entry; only a file that exists but cannot be
    // decoded is reported.
    if (!std::filesystem::exists(file)) return nullptr;
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load_thread(1);  // textures keep their rows from the bottom up
    // The final 4 makes the decoder deliver RGBA whatever the file holds, which is why the copy
    // below takes w * h * 4 bytes: a 2 by 3 picture gives 24. The file's own channel count lands
    // in n and is not needed.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
      Log::Errorf("sprite '{}': {} is not a readable picture ({})", name, file.string(),
                  stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
      return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(w, h, std::string(name));
    texture->SetPixels(std::vector<uint8_t>(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4));
    stbi_image_free(data);
    return std::make_unique<Sprite>(std::string(name), std::move(texture));
  }

  std::unique_ptr<Font> LoadFont(std::string_view name) override {
    const std::filesystem::path file = _content / "fonts" / (std::string(name) + ".ttf");
    if (!std::filesystem::exists(file)) return nullptr;
    std::string error;
    auto font = TrueTypeFont::Load(std::string(name), file, &error);
    if (!font) Log::Errorf("font '{}': {}", name, error);
    return font;
  }

 private:
  std::filesystem::path _content;
};

}  // namespace

std::unique_ptr<DesktopFrontEnd> OpenDesktop(Runtime& runtime, const DesktopSettings& settings, std::string* error) {
  std::filesystem::path content = settings.contentDirectory;
  // An explicit directory wins, then that of the runtime's content library, then the path compiled
  // into the program.
  if (content.empty()) content = runtime.Content() ? runtime.Content()->Directory() : std::filesystem::path(CG_SOURCE_CONTENT_DIR);

  std::unique_ptr<DesktopFrontEnd> fe(new DesktopFrontEnd(runtime));
  fe->_window = DesktopWindow::Open(settings.window, error);
  if (!fe->_window) return nullptr;

  GlRenderSettings gs;
  gs.contentDirectory = content;
  gs.shadowMapSize = settings.shadowMapSize;
  auto renderer = GlRenderBackend::Create(*fe->_window, gs, error);
  if (!renderer) return nullptr;
  // Ownership moves to the render world further down, so the plain pointer is taken while the
  // renderer is still held here.
  fe->_renderer = renderer.get();

  UiSystem& ui = UiSystem::Of(runtime);
  // The UI gets its size now, so layout done before the first input pump already matches the
  // window.
  const glm::ivec2 size = renderer->ScreenSize();
  ui.GetScreen().SetSize(size.x, size.y);
  ui.Assets().SetSource(std::make_unique<DesktopAssetSource>(content));
  std::string why;
  if (auto font = TrueTypeFont::Load("Default", content / settings.defaultFont, &why)) {
    fe->_font = font.get();
    ui.Assets().SetDefaultFont(std::move(font));
  } else {
    Log::Errorf("the default font cannot be loaded ({}); labels stay blank (install it with "
                "scripts/install-deps.sh and keep {} in the content)",
                why, settings.defaultFont);
  }
  // After a failed font load this passes null.
  fe->_renderer->SetFallbackFont(fe->_font);

  RenderWorld::Install(runtime, std::move(renderer));
  // The source holds a reference to the window, so it has to be removed before the window is
  // destroyed; the destructor keeps that order.
  fe->_input = &Input::Of(runtime).AddSource(std::make_unique<DesktopInputSource>(runtime, *fe->_window));

  if (settings.audio) {
    std::string audioError;
    fe->_audio = SdlAudioDevice::Open(&audioError);
    if (fe->_audio) AudioSystem::Of(runtime).SetDevice(fe->_audio.get());
    else Log::Warningf("{}; the game runs silent", audioError);
  }
  return fe;
}

DesktopFrontEnd::DesktopFrontEnd(Runtime& runtime) : _runtime(runtime) {}

DesktopFrontEnd::~DesktopFrontEnd() {
  // The device is detached only if the audio system still uses this one; a replacement installed
  // later is left alone. Detaching comes before the reset, so the system is not left with a
  // dangling pointer.
  if (auto* audio = _runtime.FindSystem<AudioSystem>(); audio && _audio && audio->Device() == _audio.get())
    audio->SetDevice(nullptr);
  _audio.reset();
  if (_input) {
    if (auto* input = _runtime.FindSystem<Input>()) input->RemoveSource(_input);
  }
  // The renderer's GL objects go while the window's context still exists.
  if (RenderWorld* world = RenderWorld::Find(_runtime); world && &world->Backend() == _renderer) world->SetBackend(nullptr);
  _renderer = nullptr;
  _window.reset();
}

bool DesktopFrontEnd::WriteScreenshot(const std::string& path, std::string* error) {
  RenderWorld* world = RenderWorld::Find(_runtime);
  if (!world) {
    if (error) *error = "nothing is drawn yet";
    return false;
  }
  return _renderer->WriteScreenshot(*world, path, error);
}

// Queues a synthetic button event that the next event pump reads like a real one. Button 0 is
// left, 1 is right and any other number is middle. The window is the one whose GL context is
// current on the calling thread, or id 0 when there is none.
bool PushWindowMouseButton(int button, bool down, int windowX, int windowY) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  e.button.windowID = w ? SDL_GetWindowID(w) : 0;
  e.button.which = 0;
  e.button.button = static_cast<Uint8>(button == 0 ? SDL_BUTTON_LEFT : button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = windowX;
  e.button.y = windowY;
  // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
  // error, so both of the latter count as failure.
  return SDL_PushEvent(&e) == 1;
}

}  // namespace cg
