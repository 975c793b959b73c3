// Frames per second of the OpenGL back end under Mesa's software renderer, in a 1080x2340 window:
// 500 meshes (five shapes, four materials receiving the sun's shadow, a hundred of them turning),
// 300 particles in six effects and a canvas of 100 elements (images, filled bars, sprites and
// labels) over the scene.
//   BM_FullResolution  the camera draws straight onto the screen
//   BM_SceneBuffer     the camera draws into a point-filtered buffer of a quarter of the screen
//                      size in each axis, shown over the whole screen by a raw image
//   BM_SceneBufferNoHud the same without the heads-up display (what its 100 elements cost)
// Each iteration is one whole frame of the runtime (update, simulation, drawing, presenting);
// "fps" is the rate of iterations in wall-clock time.
//
// Without DISPLAY the program starts its own virtual X server (Xvfb), as the desktop tests do.
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Runtime.h"
#include "platform/sdl/DesktopFrontEnd.h"
#include "platform/ui/Ui.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace cg;

constexpr int kWidth = 1080, kHeight = 2340;

// Starts Xvfb on a display number it picks itself; empty when it could not.
pid_t g_xvfb = -1;
bool StartVirtualDisplay() {
  if (const char* d = std::getenv("DISPLAY"); d && *d) return true;
  int fds[2];
  if (pipe(fds) != 0) return false;
  g_xvfb = fork();
  if (g_xvfb == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x2400x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

void StopVirtualDisplay() {
  if (g_xvfb <= 0) return;
  kill(g_xvfb, SIGTERM);
  waitpid(g_xvfb, nullptr, 0);
  g_xvfb = -1;
}

class Turner final : public Component {
 public:
  using Component::Component;
  void Update() override {
    angle += 40.f * GetTime().DeltaTime();
    GetNode().SetLocalEulerAngles({0.f, angle, 0.f});
  }
  float angle = 0.f;
};

std::shared_ptr<Material> Lit(Color c) {
  auto m = std::make_shared<Material>("Standard");
  m->SetMainColor(c);
  m->EnableKeyword("SHADOW_ON");
  return m;
}

void BuildScene(Runtime& rt, RenderWorld& world) {
  world.Environment().ambientColor = {0.35f, 0.38f, 0.45f, 1.f};
  world.Environment().fog = true;
  world.Environment().fogMode = FogMode::Linear;
  world.Environment().fogStart = 40.f;
  world.Environment().fogEnd = 140.f;
  world.Environment().fogColor = {0.75f, 0.85f, 1.f, 1.f};
  auto sky = std::make_shared<Material>("Sky");
  sky->SetColor("_SkyColor", {0.25f, 0.45f, 0.9f, 1.f});
  sky->SetColor("_HorizonColor", {0.75f, 0.85f, 1.f, 1.f});
  sky->SetColor("_GroundColor", {0.5f, 0.55f, 0.6f, 1.f});
  world.Environment().skybox = sky;

  Node* sun = rt.CreateNode("Sun");
  sun->SetLocalEulerAngles({50.f, -30.f, 0.f});
  auto* light = sun->AddComponent<Light>();
  light->shadows = LightShadows::Soft;

  const PrimitiveShape shapes[] = {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Cylinder,
                                   PrimitiveShape::Cone, PrimitiveShape::Capsule};
  std::shared_ptr<Material> materials[] = {Lit({0.8f, 0.3f, 0.2f, 1.f}), Lit({0.3f, 0.6f, 0.3f, 1.f}),
                                           Lit({0.9f, 0.8f, 0.4f, 1.f}), Lit(Color::White())};
  materials[3]->SetColor("_ColorPaint", {0.3f, 0.5f, 0.9f, 1.f});

  Node* ground = rt.CreateNode("Ground");
  auto* gr = ground->AddComponent<MeshRenderer>();
  MeshPart plane;
  plane.primitive.shape = PrimitiveShape::Plane;
  plane.primitive.size = {200.f, 1.f, 200.f};
  gr->parts.push_back(plane);
  gr->SetSharedMaterial(Lit({0.45f, 0.7f, 0.4f, 1.f}));

  // 499 objects on a grid in front of the camera, plus the ground.
  for (int i = 0; i < 499; ++i) {
    Node* n = rt.CreateNode("Thing");
    const float x = static_cast<float>(i % 20) * 3.f - 28.5f;
    const float z = static_cast<float>(i / 20) * 3.5f + 4.f;
    n->SetLocalPosition({x, 1.f, z});
    auto* r = n->AddComponent<MeshRenderer>();
    MeshPart part;
    part.primitive.shape = shapes[i % 5];
    part.primitive.size = glm::vec3(1.6f);
    part.primitive.segments = 12;
    part.primitive.rings = 6;
    r->parts.push_back(part);
    r->SetSharedMaterial(materials[(i / 5) % 4]);
    if (i % 5 == 0) n->AddComponent<Turner>();
  }

  auto smoke = std::make_shared<Material>("Particles");
  smoke->SetMainColor({1.f, 1.f, 1.f, 0.7f});
  for (int e = 0; e < 6; ++e) {
    Node* n = rt.CreateNode("Effect");
    n->SetLocalPosition({static_cast<float>(e) * 6.f - 15.f, 1.5f, 12.f});
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->maxParticles = 50;
    ps->rateOverTime = 1000.f;  // always at its cap of 50
    ps->startLifetime = {2.f, 3.f};
    ps->startSpeed = {1.f, 2.f};
    ps->startSize = {0.4f, 1.f};
    ps->simulationSpace = SimulationSpace::World;
    ps->prewarm = true;
    ps->SetSharedMaterial(smoke);
  }
}

// A heads-up display: a top bar, counters, a grid of weapon buttons with icons and captions,
// health and progress bars, and small status labels: 100 elements in all.
void BuildCanvas(Runtime& rt) {
  UiSystem& ui = UiSystem::Of(rt);
  auto icon = std::make_shared<Texture2D>(64, 64, "Icon");
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) icon->SetPixel(x, y, {x / 63.f, y / 63.f, 0.5f, ((x / 8 + y / 8) % 2) ? 1.f : 0.6f});
  Sprite* sprite = ui.Assets().AddSprite(std::make_unique<Sprite>("Icon", icon));

  Node* canvasNode = rt.CreateNode("Hud");
  canvasNode->AddComponent<Canvas>()->sortOrder = 1;
  auto* scaler = canvasNode->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {1080.f, 2340.f};
  int elements = 0;
  const auto box = [&](float x, float y, float w, float h) -> Node* {
    UiRect& r = CreateUiNode(rt, "E", canvasNode);
    r.SetGeometry({0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {w, h}, {x, y});
    ++elements;
    return &r.GetNode();
  };
  box(0, 2140, 1080, 200)->AddComponent<Image>()->color = {0.f, 0.f, 0.f, 0.4f};
  for (int i = 0; i < 4; ++i) {
    box(40.f + i * 260.f, 2180, 80, 80)->AddComponent<Image>()->sprite = sprite;
    auto* t = box(130.f + i * 260.f, 2180, 150, 80)->AddComponent<Text>();
    t->text = std::to_string(1234 * (i + 1));
    t->fontSize = 48.f;
    t->alignment = UiAlign::MiddleLeft;
  }
  for (int i = 0; i < 3; ++i) {
    box(40, 2040.f - i * 60.f, 1000, 40)->AddComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 0.8f};
    auto* bar = box(40, 2040.f - i * 60.f, 1000, 40)->AddComponent<Image>();
    bar->imageType = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillAmount = 0.3f + 0.2f * static_cast<float>(i);
    bar->color = {0.9f, 0.2f + 0.3f * static_cast<float>(i), 0.2f, 1.f};
  }
  for (int i = 0; i < 16; ++i) {
    const float x = 40.f + static_cast<float>(i % 4) * 260.f, y = 100.f + static_cast<float>(i / 4) * 260.f;
    box(x, y, 220, 220)->AddComponent<Image>()->color = {0.1f, 0.1f, 0.15f, 0.7f};
    box(x + 50, y + 70, 120, 120)->AddComponent<Image>()->sprite = sprite;
    auto* caption = box(x, y + 10, 220, 50)->AddComponent<Text>();
    caption->text = "Weapon " + std::to_string(i + 1);
    caption->fontSize = 36.f;
    caption->alignment = UiAlign::MiddleCenter;
  }
  for (int i = 0; i < 4; ++i) {
    auto* radial = box(40.f + i * 260.f, 1200, 160, 160)->AddComponent<Image>();
    radial->imageType = Image::Type::Filled;
    radial->fillAmount = 0.25f * static_cast<float>(i + 1);
    radial->color = {1.f, 1.f, 1.f, 0.8f};
  }
  while (elements < 100) {
    const int i = elements;
    auto* t = box(40.f + static_cast<float>(i % 3) * 340.f, 1450.f + static_cast<float>(i / 3 % 12) * 40.f, 320, 40)
                  ->AddComponent<Text>();
    t->text = "status line " + std::to_string(i);
    t->fontSize = 28.f;
  }
}

struct Bench {
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<DesktopFrontEnd> desktop;
  Camera* camera = nullptr;

  bool Open(benchmark::State& state, bool sceneBuffer, bool hud) {
    if (!StartVirtualDisplay()) {
      state.SkipWithError("no DISPLAY and Xvfb cannot be started");
      return false;
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    rt = std::make_unique<Runtime>();
    DesktopSettings s;
    s.window = {kWidth, kHeight, false, false, "Cloudgunner render bench"};
    s.audio = false;
    std::string error;
    desktop = OpenDesktop(*rt, s, &error);
    if (!desktop) {
      state.SkipWithError(error.c_str());
      return false;
    }
    RenderWorld& world = RenderWorld::Of(*rt);
    BuildScene(*rt, world);
    if (hud) BuildCanvas(*rt);
    Node* cam = rt->CreateNode("Main Camera");
    cam->SetTag("MainCamera");
    cam->SetLocalPosition({0.f, 12.f, -14.f});
    cam->SetLocalEulerAngles({22.f, 0.f, 0.f});
    camera = cam->AddComponent<Camera>();
    camera->farClipPlane = 200.f;
    if (sceneBuffer) {
      auto buffer = std::make_shared<RenderTexture>(kWidth / 4, kHeight / 4, 24, RenderTextureFormat::Default, "SceneBuffer");
      buffer->SetFilter(FilterMode::Point);
      camera->targetTexture = buffer;
      Node* canvasNode = rt->CreateNode("SceneCanvas");
      canvasNode->AddComponent<Canvas>()->sortOrder = 0;
      UiRect& r = CreateUiNode(*rt, "Scene", canvasNode);
      r.Stretch();
      auto* raw = r.GetNode().AddComponent<RawImage>();
      raw->texture = buffer;
      raw->raycastTarget = false;
    }
    for (int i = 0; i < 5; ++i) rt->Frame(1.0 / 30.0);  // uploads, glyphs and prewarm out of the way
    return true;
  }
};

double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

void Run(benchmark::State& state, bool sceneBuffer, bool hud = true) {
  Bench b;
  if (!b.Open(state, sceneBuffer, hud)) return;
  const double cpuBefore = ProcessCpuMs();
  for (auto _ : state) b.rt->Frame(1.0 / 30.0);
  const double cpuPerFrame = (ProcessCpuMs() - cpuBefore) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const GlFrameStats& s = b.desktop->Renderer().Stats();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Milliseconds of processor time per frame summed over every thread (the rasteriser's included):
  // what a frame costs whatever else the machine is doing.
  state.counters["cpuMsPerFrame"] = cpuPerFrame;
  state.counters["draws"] = s.drawCalls;
  state.counters["instances"] = s.instances;
  state.counters["triangles"] = s.triangles;
  state.counters["casters"] = s.shadowCasters;
  state.counters["shadowTriangles"] = s.shadowTriangles;
  state.counters["particles"] = s.particles;
  state.counters["uiBatches"] = s.canvasBatches;
  state.counters["glyphs"] = s.glyphs;
  state.counters["screenCopies"] = s.screenCopies;
}

void BM_FullResolution(benchmark::State& state) { Run(state, false); }
void BM_SceneBuffer(benchmark::State& state) { Run(state, true); }
// The same without the heads-up display: what the canvas's elements cost is the difference.
void BM_SceneBufferNoHud(benchmark::State& state) { Run(state, true, false); }

BENCHMARK(BM_FullResolution)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SceneBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_SceneBufferNoHud)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopVirtualDisplay();
  return 0;
}
