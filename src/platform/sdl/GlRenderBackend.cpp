#include "platform/sdl/GlRenderBackend.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/sdl/GlCanvasDrawer.h"
#include "platform/sdl/GlResources.h"
#include "platform/sdl/GlShaders.h"
#include "platform/ui/UiSystem.h"

#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <array>
#include <cmath>
#include <cstddef>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace cg {

namespace {

using gl::ProgramKind;
using gl::U;

constexpr int kMaxPointLights = 4;
constexpr uint64_t kSweepInterval = 120;  // frames between drops of dead GPU copies

enum class Blend : uint8_t { None, Alpha, Additive };

struct ShaderInfo {
  ProgramKind program = ProgramKind::Lit;
  Blend blend = Blend::None;
};

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

glm::vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
glm::vec4 Rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// One instanced draw of the opaque pass: a sub-mesh with one material, and the instances' rows in
// the frame's instance buffer.
struct DrawGroup {
  const Material* material = nullptr;
  const gl::MeshGpu* mesh = nullptr;
  uint32_t subMesh = 0;
  ProgramKind program = ProgramKind::Lit;
  bool receiveShadows = false;
  bool mirrored = false;
  uint8_t lightMask = 0;  // bit 0 the directional light, bits 1.. the point lights
  int queue = 0;
  size_t order = 0;       // first appearance among the visible renderers (front to back)
  std::vector<glm::mat4> instances;
  size_t firstInstance = 0;
  const Mesh* source = nullptr;  // the model's mesh, for the covering test of a screen camera
};

struct GroupKey {
  const Material* material;
  const gl::MeshGpu* mesh;
  uint32_t subMesh;
  uint8_t flags;
  bool operator==(const GroupKey&) const = default;
};
struct GroupKeyHash {
  size_t operator()(const GroupKey& k) const {
    return std::hash<const void*>()(k.material) * 31u ^ std::hash<const void*>()(k.mesh) * 17u ^
           (static_cast<size_t>(k.subMesh) << 8) ^ k.flags;
  }
};

// Something drawn in the blended pass, in back-to-front order.
struct BlendItem {
  enum class Kind : uint8_t { Mesh, Particles, Line } kind = Kind::Mesh;
  const Renderer* renderer = nullptr;
  const Material* material = nullptr;
  const gl::MeshGpu* mesh = nullptr;
  uint32_t subMesh = 0;
  bool receiveShadows = false;
  bool mirrored = false;
  uint8_t lightMask = 0;
  int queue = 0;
  int sortingOrder = 0;
  float distance = 0.f;
  size_t first = 0;  // instance row, particle or line vertex
  size_t count = 0;
};

struct ParticleInstance {
  glm::vec4 centerSize;
  glm::vec4 color;
  float rotation;
};

struct LineVertex {
  glm::vec3 position;
  glm::vec2 uv;
  glm::vec4 color;
};

struct OutlineDraw {
  const Outline* outline = nullptr;
  struct Part {
    const gl::MeshGpu* mesh;
    size_t instance;
  };
  std::vector<Part> parts;
};

struct LightSetup {
  const Light* directional = nullptr;
  glm::vec3 direction{0.f, 1.f, 0.f};  // towards the light
  glm::vec3 color{0.f};
  int points = 0;
  const Light* pointLights[kMaxPointLights] = {};
  glm::vec4 pointPos[kMaxPointLights] = {};
  glm::vec4 pointColor[kMaxPointLights] = {};
  glm::vec4 pointDir[kMaxPointLights] = {};
};

struct ShadowSetup {
  bool active = false;
  glm::mat4 matrix{1.f};  // world to shadow-map texture coordinates and depth (0..1)
  float depthBias = 0.f;
  float normalBias = 0.f;
  float strength = 1.f;
  bool soft = false;
};

struct Target {
  gl::TextureGpu* texture = nullptr;  // null: the screen
  GLuint fbo = 0;
  glm::ivec2 size{0};
  bool stencil = true;
};

float Luminance(const Light& l) { return l.intensity * std::max({l.color.r, l.color.g, l.color.b}); }

// Unit length, or zero for a zero vector (two points in one place).
glm::vec3 Direction(const glm::vec3& v) {
  const float len = glm::length(v);
  return len > 1e-12f ? v / len : glm::vec3(0.f);
}

bool Mirrored(const glm::mat4& m) { return glm::determinant(glm::mat3(m)) < 0.f; }

}  // namespace

struct GlRenderBackend::Impl {
  DesktopWindow& window;
  GlRenderSettings settings;
  // Programs by kind and variant (see gl::variant), compiled on first use. `stamp` tells whether
  // a variant has the current camera's scene uniforms yet.
  struct Variant {
    gl::Program program;
    uint64_t stamp = 0;
  };
  std::array<std::unordered_map<uint32_t, Variant>, static_cast<size_t>(ProgramKind::Count)> variants;
  std::set<std::pair<int, uint32_t>> failedVariants;
  uint64_t cameraStamp = 0;
  // What every program of the camera being drawn reads.
  struct SceneState {
    glm::mat4 viewProj{1.f};
    glm::vec3 eye{0.f}, right{1.f, 0.f, 0.f}, up{0.f, 1.f, 0.f};
    glm::vec3 ambient{0.f}, fogColor{0.f}, fogParams{0.f};
    uint32_t fogBits = 0;
    LightSetup lights;
    ShadowSetup shadow;
  } scene;
  gl::MeshCache meshes;
  gl::TextureCache textures;
  gl::CanvasDrawer canvas;
  GLuint instanceBuffer = 0, particleVao = 0, particleBuffer = 0, lineVao = 0, lineBuffer = 0, emptyVao = 0;
  // Shadow maps by size: a camera gets one about as large as its target, up to the settings' size,
  // so a reduced-resolution buffer does not pay for a full-screen map.
  struct ShadowMap {
    GLuint fbo = 0, texture = 0;
    int size = 0;
  };
  std::unordered_map<int, ShadowMap> shadowMaps;
  int shadowMapLimit = 0;
  int shadowSize = 0;  // of the map in use
  GLuint shadowTexture = 0;
  bool shadowsBroken = false;
  GlFrameStats stats;
  uint64_t frame = 0;
  int attachedVSync = -1, appliedVSync = -1;
  UiDrawList drawList;
  std::set<std::string, std::less<>> reportedShaders;
  bool warnedFeedback = false;

  // Per-camera scratch, kept to avoid allocations from frame to frame.
  std::vector<VisibleRenderer> visible;
  std::vector<DrawGroup> groups;
  std::unordered_map<GroupKey, size_t, GroupKeyHash> groupIndex;
  std::vector<BlendItem> blended;
  std::vector<glm::mat4> instances;
  std::vector<ParticleInstance> particles;
  std::vector<std::pair<float, uint32_t>> particleOrder;
  std::vector<ParticleInstance> particleSorted;
  std::vector<LineVertex> lineVertices;
  std::vector<float> lineLengths;
  std::vector<LineVertex> lineStrip;
  std::vector<OutlineDraw> outlines;
  std::unordered_set<const Renderer*> visibleSet;
  std::vector<MeshRenderer*> outlineRenderers;
  struct PairHash {
    size_t operator()(const std::pair<const gl::MeshGpu*, uint8_t>& k) const {
      return std::hash<const void*>()(k.first) ^ k.second;
    }
  };
  struct CasterGroupData {
    const gl::MeshGpu* mesh;
    uint8_t faces;  // 0 front faces cast, 1 mirrored, 2 both sides
    std::vector<glm::mat4> m;
  };
  std::vector<CasterGroupData> casterGroupList;
  std::unordered_map<std::pair<const gl::MeshGpu*, uint8_t>, size_t, PairHash> casterGroupIndex;
  std::vector<glm::mat4> casterMatrices;
  std::vector<LineVertex> debugVertices;
  GLuint debugVao = 0, debugBuffer = 0;

  Impl(DesktopWindow& w, GlRenderSettings s)
      : window(w), settings(std::move(s)), textures(settings.contentDirectory), canvas(textures) {}

  ~Impl() {
    for (auto& kind : variants)
      for (auto& [key, v] : kind) gl::DestroyProgram(v.program);
    const GLuint buffers[] = {instanceBuffer, particleBuffer, lineBuffer, debugBuffer};
    glDeleteBuffers(4, buffers);
    const GLuint vaos[] = {particleVao, lineVao, emptyVao, debugVao};
    glDeleteVertexArrays(4, vaos);
    for (auto& [size, m] : shadowMaps) {
      glDeleteFramebuffers(1, &m.fbo);
      glDeleteTextures(1, &m.texture);
    }
  }

  // The variant, compiled now if it is new; a variant that does not build is reported once and
  // the plain one stands in.
  Variant& GetVariant(ProgramKind kind, uint32_t key) {
    auto& map = variants[static_cast<size_t>(kind)];
    if (auto it = map.find(key); it != map.end()) return it->second;
    if (key != 0 && failedVariants.contains({static_cast<int>(kind), key})) return map.at(0);
    Variant v;
    std::string why;
    if (!gl::BuildProgram(kind, key, v.program, &why)) {
      failedVariants.insert({static_cast<int>(kind), key});
      Log::Errorf("shader variant {} of program {} does not build ({}); drawn without its features", key,
                  static_cast<int>(kind), why);
      return map.at(0);
    }
    return map.emplace(key, v).first->second;
  }

  // Binds the variant, giving it the camera's scene uniforms the first time it is used for the
  // camera.
  const gl::Program& Use(ProgramKind kind, uint32_t key) {
    Variant& v = GetVariant(kind, key);
    if (boundProgram != v.program.id) {
      glUseProgram(v.program.id);
      boundProgram = v.program.id;
      boundMaterial = nullptr;
      boundLightMask = 0xFF;
    }
    if (v.stamp != cameraStamp) {
      v.stamp = cameraStamp;
      SetSceneUniforms(v.program);
    }
    return v.program;
  }

  bool Init(std::string* error) {
    for (size_t i = 0; i < variants.size(); ++i) {
      const auto kind = static_cast<ProgramKind>(i);
      if (kind == ProgramKind::Canvas) continue;
      Variant v;
      std::string why;
      if (!gl::BuildProgram(kind, 0, v.program, &why)) {
        if (error) *error = "the renderer's shaders do not build: " + why;
        return false;
      }
      variants[i].emplace(0, v);
    }
    if (!canvas.Init(error)) return false;
    textures.Init();
    glGenBuffers(1, &instanceBuffer);
    glGenBuffers(1, &particleBuffer);
    glGenBuffers(1, &lineBuffer);
    glGenVertexArrays(1, &emptyVao);

    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    for (GLuint s = 0; s < 3; ++s) {
      glEnableVertexAttribArray(s);
      glVertexAttribDivisor(s, 1);
    }

    glGenVertexArrays(1, &lineVao);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);

    shadowMapLimit = std::clamp(settings.shadowMapSize, 64, 8192);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }

  glm::ivec2 ScreenSize() const { return glm::max(window.DrawableSize(), glm::ivec2(1)); }

  // The shadow map for a target of that size; null when the GL cannot make one.
  const ShadowMap* ShadowMapFor(glm::ivec2 target) {
    if (shadowsBroken) return nullptr;
    // About one texel per pixel along the target's longer side (the nearest power of two): a
    // larger map only sharpens shadows beyond what the target can show, at four times the cost
    // per step.
    int size = 256;
    while (size * 3 / 2 < std::max(target.x, target.y) && size < shadowMapLimit) size *= 2;
    size = std::min(size, shadowMapLimit);
    auto [it, added] = shadowMaps.try_emplace(size);
    ShadowMap& m = it->second;
    if (!added) return &m;
    m.size = size;
    glGenTextures(1, &m.texture);
    glBindTexture(GL_TEXTURE_2D, m.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (complete) return &m;
    Log::Warning("a shadow map cannot be made on this GL; shadows are off");
    glDeleteFramebuffers(1, &m.fbo);
    glDeleteTextures(1, &m.texture);
    shadowMaps.erase(it);
    shadowsBroken = true;
    return nullptr;
  }

  ShaderInfo Resolve(const Material* m) {
    ShaderInfo info;
    if (!m) return info;
    const std::string& s = m->shader;
    if (StartsWith(s, "Unlit")) info.program = ProgramKind::Unlit;
    else if (StartsWith(s, "Particles")) info.program = ProgramKind::Particles;
    else if (s != "Standard" && s != "Sky" && !reportedShaders.contains(s)) {
      reportedShaders.insert(s);
      Log::Warningf("material '{}': shader '{}' is unknown to the OpenGL renderer; drawn as \"Standard\" (use "
                    "Standard, Unlit..., Particles... or Sky)",
                    m->name, s);
    }
    if (m->renderQueue >= kRenderQueueTransparent) info.blend = Blend::Alpha;
    if (s.find("Additive") != std::string::npos) info.blend = Blend::Additive;
    return info;
  }

  // ---- frame -------------------------------------------------------------------------------

  void SyncDisplay(RenderWorld& world) {
    const glm::ivec2 size = ScreenSize();
    const Display& d = world.GetDisplay();
    if (d.width != size.x || d.height != size.y) {
      Display nd = d;
      nd.width = size.x;
      nd.height = size.y;
      float dpi = 0.f;
      if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0) nd.dpi = dpi;
      world.SetDisplay(nd);
    }
    if (auto* ui = world.GetRuntime().FindSystem<UiSystem>(); ui && ui->GetScreen().Size() != size)
      ui->GetScreen().SetSize(size.x, size.y);
  }

  void ApplyVSync(const RenderWorld& world) {
    const int want = world.Quality().vSyncCount;
    if (attachedVSync < 0) attachedVSync = appliedVSync = want;
    // The window's own setting stands until the game asks for another count.
    if (want == appliedVSync) return;
    appliedVSync = want;
    if (SDL_GL_SetSwapInterval(std::max(0, want)) != 0 && want > 0) SDL_GL_SetSwapInterval(1);
  }

  void DrawFrame(RenderWorld& world, std::span<Camera* const> cameras, bool present) {
    ++frame;
    const auto started = std::chrono::steady_clock::now();
    const bool backToBack = frame > 1 && started - lastFrameEnd < kBackToBack;
    const GlFrameStats last = stats;
    stats = {};
    stats.frames = frame;
    stats.meshUploads = last.meshUploads;
    stats.textureUploads = last.textureUploads;
    stats.glErrors = last.glErrors;
    SyncDisplay(world);
    ApplyVSync(world);

    // Pictures first, so what the screen shows of them is from this frame. The rasteriser works
    // on them while the canvas's list is built.
    for (Camera* c : cameras)
      if (c->targetTexture) DrawCamera(world, *c);
    glFlush();
    UiSystem* ui = world.GetRuntime().FindSystem<UiSystem>();
    drawList.Clear();
    if (ui) ui->BuildDrawList(drawList);
    PresentPending();
    bool screenDrawn = false;
    for (size_t i = 0; i < cameras.size(); ++i) {
      Camera* c = cameras[i];
      if (c->targetTexture) continue;
      // The first camera on the screen clears what its own clear leaves (DrawCamera), unless what
      // it draws first covers the whole screen anyway.
      screenClearPending = !screenDrawn && c->clearFlags != CameraClear::Skybox && c->clearFlags != CameraClear::SolidColor;
      screenDrawn = true;
      // Only a later screen camera that keeps the depth below it reads what this one leaves there.
      screenDepthReadLater = std::any_of(cameras.begin() + static_cast<std::ptrdiff_t>(i) + 1, cameras.end(),
                                         [](const Camera* l) { return !l->targetTexture && l->clearFlags == CameraClear::Nothing; });
      DrawCamera(world, *c);
      screenClearPending = false;
    }
    if (screenDrawn && world.Debug().Shown() && !world.Debug().Lines().empty()) DrawDebugLines(world, cameras);
    // Without a camera on the screen only the canvas covers it, perhaps wholly (a scene buffer
    // shown full screen), in which case clearing would be wasted work.
    if (!screenDrawn && !canvas.CoversScreen(drawList, ScreenSize())) ClearScreen(false);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (ui) {
      canvas.Draw(drawList, ScreenSize(), world.GetRuntime().Objects(), frame);
      stats.canvasBatches = canvas.Stats().batches;
      stats.canvasVertices = canvas.Stats().vertices;
      stats.glyphs = canvas.Stats().glyphs;
    }
    stats.meshUploads = meshes.Uploads();
    stats.textureUploads = textures.Uploads();
    CheckErrors();
    WriteRequestedScreenshots(world);
    if (present && backToBack) {
      // Frames follow one another without a pause (an unpaced loop, or one that cannot keep its
      // pace): the frame is shown when the next one's pictures have been sent, so the rasteriser
      // finishes this one while the next is prepared instead of the program waiting for it now.
      glFlush();
      presentPending = true;
    } else if (present) {
      window.SwapBuffers();
    }
    if (frame % kSweepInterval == 0) {
      meshes.Sweep();
      textures.Sweep(frame);
    }
    lastFrameEnd = std::chrono::steady_clock::now();
  }

  // Shows the last frame if it is still waiting in the back buffer; before anything draws there.
  void PresentPending() {
    if (!presentPending) return;
    presentPending = false;
    window.SwapBuffers();
  }

  // Development lines over the picture of the last camera that drew to the screen, with no depth
  // test: they are for looking at, not part of the scene.
  void DrawDebugLines(const RenderWorld& world, std::span<Camera* const> cameras) {
    const Camera* view = nullptr;
    for (const Camera* c : cameras)
      if (!c->targetTexture) view = c;
    if (!view) return;
    debugVertices.clear();
    for (const DebugLine& l : world.Debug().Lines()) {
      const glm::vec4 c = Rgba(l.color);
      debugVertices.push_back({l.from, {0.f, 0.f}, c});
      debugVertices.push_back({l.to, {0.f, 0.f}, c});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const glm::ivec2 size = ScreenSize();
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!debugVao) {
      glGenVertexArrays(1, &debugVao);
      glGenBuffers(1, &debugBuffer);
      glBindVertexArray(debugVao);
      glBindBuffer(GL_ARRAY_BUFFER, debugBuffer);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, position)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, color)));
    }
    glBindVertexArray(debugVao);
    glBindBuffer(GL_ARRAY_BUFFER, debugBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(debugVertices.size() * sizeof(LineVertex)), debugVertices.data(),
                 GL_STREAM_DRAW);
    Variant& v = GetVariant(ProgramKind::Unlit, 0);
    glUseProgram(v.program.id);
    boundProgram = v.program.id;
    boundMaterial = nullptr;
    v.stamp = 0;  // its scene uniforms are this view's now, not the last camera's
    const glm::mat4 viewProj = view->ProjectionMatrix() * view->ViewMatrix();
    glUniformMatrix4fv(v.program[U::ViewProj], 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform4f(v.program[U::Color], 1.f, 1.f, 1.f, 1.f);
    // The vertices are in world space: the instance matrix slots read as the identity.
    glVertexAttrib3f(1, 0.f, 1.f, 0.f);
    glVertexAttrib2f(2, 0.f, 0.f);
    for (GLuint c = 0; c < 4; ++c) {
      glm::vec4 col(0.f);
      col[static_cast<int>(c)] = 1.f;
      glVertexAttrib4f(5 + c, col.x, col.y, col.z, col.w);
    }
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(debugVertices.size()));
    ++stats.drawCalls;
    stats.debugLines = static_cast<int>(debugVertices.size() / 2);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
  }

  void WriteRequestedScreenshots(RenderWorld& world) {
    for (const std::string& name : world.TakeScreenshotRequests()) {
      const std::filesystem::path file = settings.screenshotDirectory.empty() ? std::filesystem::path(name)
                                                                                : settings.screenshotDirectory / name;
      const glm::ivec2 size = ScreenSize();
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      std::string error;
      if (WriteFramebufferPng(file.string(), size.x, size.y, &error)) Log::Infof("screenshot written to {}", file.string());
      else Log::Errorf("screenshot not written: {}", error);
    }
  }

  void CheckErrors() {
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
      if (stats.glErrors++ == 0)
        Log::Errorf("OpenGL reported error 0x{:x} while drawing frame {}; the picture may be wrong", static_cast<unsigned>(e),
                    frame);
    }
  }

  // To black; depth and stencil too when a camera will draw over what it does not clear itself.
  void ClearScreen(bool depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const glm::ivec2 size = ScreenSize();
    glViewport(0, 0, size.x, size.y);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
  }

  // ---- one camera --------------------------------------------------------------------------

  bool BindTarget(Camera& camera, Target& t) {
    if (camera.targetTexture) {
      gl::TextureGpu& tex = textures.Target(camera.targetTexture, frame);
      if (!tex.fbo) return false;
      t.texture = &tex;
      t.fbo = tex.msaaFbo ? tex.msaaFbo : tex.fbo;
      t.size = {tex.width, tex.height};
      t.stencil = tex.hasDepth;
    } else {
      t.size = ScreenSize();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, t.size.x, t.size.y);
    return true;
  }

  void DrawCamera(RenderWorld& world, Camera& camera) {
    Target target;
    if (!BindTarget(camera, target)) return;
    ++stats.cameras;
    const glm::mat4 view = camera.ViewMatrix();
    const glm::mat4 viewProj = camera.ProjectionMatrix() * view;
    const glm::vec3 eye = camera.GetNode().Position();
    currentViewProj = viewProj;
    const RenderEnvironment& env = world.Environment();
    const bool mayOutline = target.stencil && !world.Outlines().empty();

    LightSetup lights = ChooseLights(world, eye);
    world.CollectVisible(camera, visible);
    BuildItems(camera, eye, lights, mayOutline, target.size);
    outlines.clear();
    if (mayOutline) GatherOutlines(world);
    // Only outlines round something this camera sees use its stencil: a camera that sees none of
    // the outlined meshes (the interface camera over a scene buffer) draws as if there were none.
    const bool hasOutlines = !outlines.empty();
    std::sort(groups.begin(), groups.end(), [](const DrawGroup& a, const DrawGroup& b) {
      return a.queue != b.queue ? a.queue < b.queue : a.order < b.order;
    });

    // A screen camera that keeps the colour below it and draws an opaque quad over the whole
    // screen first (the quad showing a reduced-resolution scene buffer) needs no clear at all:
    // the quad, drawn without a depth test, sets every pixel's colour and depth. Clears of a full
    // screen are a large share of the software rasteriser's work.
    // Opaque groups may go in any order (the depth test sorts them out), so the covering one is
    // moved to the front.
    bool coveredByFirst = false;
    if (!target.texture && !hasOutlines &&
        (camera.clearFlags == CameraClear::DepthOnly || camera.clearFlags == CameraClear::Nothing)) {
      for (size_t i = 0; i < groups.size() && !coveredByFirst; ++i) {
        if (!CoversView(groups[i], viewProj, target.size)) continue;
        std::rotate(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(i), groups.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        coveredByFirst = true;
      }
    }
    if (!coveredByFirst) {
      if (screenClearPending) ClearScreen(camera.clearFlags == CameraClear::Nothing);
      Clear(camera, env, viewProj, eye, hasOutlines);
    }
    ++(coveredByFirst ? stats.clearsSkipped : stats.clears);
    // When that quad is all the camera draws and nothing drawn later on the screen reads depth,
    // its depth is never used: drawn without the depth test, the rasteriser leaves the depth
    // buffer alone (a quarter of the quad's cost).
    const bool quadAlone = coveredByFirst && groups.size() == 1 && blended.empty() && !screenDepthReadLater;
    if (quadAlone) ++stats.depthlessCovers;
    if (target.texture && (camera.clearFlags == CameraClear::Skybox || camera.clearFlags == CameraClear::SolidColor))
      target.texture->opaque = ClearsOpaque(camera, env);

    ShadowSetup shadow;
    if (NeedsShadows()) shadow = RenderShadowMap(world, camera, lights, target);

    UploadFrameData();

    const Texture* targetModel = camera.targetTexture.get();
    SetSceneState(env, lights, shadow, viewProj, view, eye);

    // Opaque meshes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (const DrawGroup& g : groups) {
      const bool asClear = coveredByFirst && &g == &groups.front();
      if (quadAlone && DrawCoverAsCopy(g, viewProj, target, targetModel)) {
        stats.instances += 1;
        continue;
      }
      if (asClear) glDepthFunc(GL_ALWAYS);
      if (quadAlone) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
      }
      BindMaterial(g.program, g.material, g.receiveShadows && shadow.active, g.lightMask, targetModel, true);
      DrawMesh(*g.mesh, g.subMesh, g.firstInstance, g.instances.size(), g.mirrored);
      stats.instances += static_cast<int>(g.instances.size());
      if (asClear) glDepthFunc(GL_LEQUAL);
      if (quadAlone) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
      }
    }

    // Blended things, back to front.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    for (const BlendItem& b : blended) {
      const ShaderInfo info = Resolve(b.material);
      if (info.blend == Blend::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      switch (b.kind) {
        case BlendItem::Kind::Mesh:
          glEnable(GL_CULL_FACE);
          BindMaterial(info.program == ProgramKind::Particles ? ProgramKind::Unlit : info.program, b.material,
                       b.receiveShadows && shadow.active, b.lightMask, targetModel, false);
          DrawMesh(*b.mesh, b.subMesh, b.first, 1, b.mirrored);
          ++stats.instances;
          break;
        case BlendItem::Kind::Particles:
          glDisable(GL_CULL_FACE);
          DrawParticles(b, targetModel);
          break;
        case BlendItem::Kind::Line:
          glDisable(GL_CULL_FACE);
          DrawLine(b, targetModel);
          break;
      }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    if (hasOutlines) DrawOutlines(target);

    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    if (target.texture) {
      textures.FinishTarget(*target.texture);
      camera.targetTexture->MarkRendered();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Whether the group is one opaque unlit quad that, seen through viewProj, covers every pixel of
  // a view of `pixels` with every corner between the near and far planes (so that nothing of it is
  // clipped). A quad made to fill the view exactly lands a rounding error inside or outside its
  // edges, so what must be covered is the view less a quarter pixel at each edge: every pixel's
  // centre then lies well inside the quad.
  static bool CoversView(const DrawGroup& g, const glm::mat4& viewProj, glm::ivec2 pixels) {
    if (g.instances.size() != 1 || !g.source || g.program != ProgramKind::Unlit || !g.material) return false;
    if (g.material->renderQueue >= kRenderQueueTransparent || g.material->MainColor().a < 1.f) return false;
    const Mesh& mesh = *g.source;
    if (mesh.Positions().size() != 4 || mesh.Indices().size() != 6 || mesh.SubMeshCount() != 1) return false;
    glm::vec2 p[4];
    const glm::mat4 m = viewProj * g.instances.front();
    for (int i = 0; i < 4; ++i) {
      const glm::vec4 c = m * glm::vec4(mesh.Positions()[static_cast<size_t>(i)], 1.f);
      if (!(c.w > 1e-6f) || c.z < -c.w || c.z > c.w) return false;
      p[i] = glm::vec2(c) / c.w;
    }
    const auto cross = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    const auto inTriangle = [&](glm::vec2 q, uint32_t a, uint32_t b, uint32_t c) {
      if (a > 3 || b > 3 || c > 3) return false;
      const float d1 = cross(p[a], p[b], q), d2 = cross(p[b], p[c], q), d3 = cross(p[c], p[a], q);
      return (d1 >= 0.f && d2 >= 0.f && d3 >= 0.f) || (d1 <= 0.f && d2 <= 0.f && d3 <= 0.f);
    };
    const std::vector<uint32_t>& ix = mesh.Indices();
    // Corners, edge middles and the centre of the view, each inside one of the two triangles.
    const glm::vec2 inset = 0.5f / glm::vec2(glm::max(pixels, glm::ivec2(1)));
    for (float x : {-1.f, 0.f, 1.f})
      for (float y : {-1.f, 0.f, 1.f}) {
        const glm::vec2 q(x * (1.f - inset.x), y * (1.f - inset.y));
        if (!inTriangle(q, ix[0], ix[1], ix[2]) && !inTriangle(q, ix[3], ix[4], ix[5])) return false;
      }
    return true;
  }

  // Draws the covering quad of a screen camera as a plain copy of its picture, when that gives the
  // very same pixels: an untinted opaque picture on a quad facing the view squarely (all four
  // corners at one depth, so that interpolating its texture coordinates across the screen is
  // exact). The copy skips the perspective divide and the tint of the mesh program, which on a
  // full screen is a large part of the software rasteriser's frame. False when it does not apply.
  bool DrawCoverAsCopy(const DrawGroup& g, const glm::mat4& viewProj, const Target& target, const Texture* targetModel) {
    const Material* m = g.material;
    if (!m || !g.source || g.instances.size() != 1) return false;
    const Color c = m->MainColor();
    if (c.r < 1.f || c.g < 1.f || c.b < 1.f || c.a < 1.f) return false;
    const std::shared_ptr<Texture> picture = m->MainTexture();
    if (!picture || picture.get() == targetModel || picture->Kind() == TextureKind::Cube) return false;
    const Mesh& mesh = *g.source;
    if (mesh.Uvs().size() != 4 || mesh.Indices().size() != 6) return false;
    for (const glm::vec4& vc : mesh.Colors())
      if (vc.r < 1.f || vc.g < 1.f || vc.b < 1.f || vc.a < 1.f) return false;
    const GLuint texture = MainTextureOf(m, targetModel, 0);
    if (!texture || !textures.IsOpaque(picture.get())) return false;
    const glm::mat4 toClip = viewProj * g.instances.front();
    glm::vec2 pixels[4], uvs[4];
    float w0 = 0.f;
    for (int i = 0; i < 4; ++i) {
      const glm::vec4 clip = toClip * glm::vec4(mesh.Positions()[static_cast<size_t>(i)], 1.f);
      if (i == 0) w0 = clip.w;
      if (!(clip.w > 1e-6f) || std::abs(clip.w - w0) > 1e-4f * w0) return false;
      pixels[i] = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(target.size);
      uvs[i] = mesh.Uvs()[static_cast<size_t>(i)];
    }
    uint32_t indices[6];
    for (int i = 0; i < 6; ++i) indices[i] = mesh.Indices()[static_cast<size_t>(i)];
    canvas.DrawCopy(texture, pixels, uvs, indices, target.size);
    boundProgram = 0;
    boundMaterial = nullptr;
    ++stats.drawCalls;
    ++stats.screenCopies;
    stats.triangles += 2;
    return true;
  }

  // Whether the camera's clear leaves every pixel of its target at alpha 1 (opaque passes keep
  // it there, blending cannot lower it).
  static bool ClearsOpaque(const Camera& camera, const RenderEnvironment& env) {
    if (camera.clearFlags == CameraClear::SolidColor) return camera.backgroundColor.a >= 1.f;
    if (camera.clearFlags != CameraClear::Skybox) return false;
    if (!env.skybox) return camera.backgroundColor.a >= 1.f;
    const Material& m = *env.skybox;
    const Color main = m.MainColor();
    return std::min({m.GetColor("_SkyColor", main).a, m.GetColor("_HorizonColor", main).a,
                     m.GetColor("_GroundColor", main).a}) >= 1.f;
  }

  void Clear(const Camera& camera, const RenderEnvironment& env, const glm::mat4& viewProj, const glm::vec3& eye,
             bool stencil) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const Color& bg = camera.backgroundColor;
    switch (camera.clearFlags) {
      case CameraClear::Skybox:
        if (env.skybox) {
          // The sky covers every pixel; clearing the colour under it would be wasted.
          glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
          DrawSky(*env.skybox, viewProj, eye);
        } else {
          glClearColor(bg.r, bg.g, bg.b, bg.a);
          glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        break;
      case CameraClear::SolidColor:
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
      case CameraClear::Nothing:
        if (stencil) glClear(GL_STENCIL_BUFFER_BIT);
        break;
    }
  }

  void DrawSky(const Material& m, const glm::mat4& viewProj, const glm::vec3& eye) {
    const gl::Program& p = Use(ProgramKind::Sky, 0);
    const Color main = m.MainColor();
    const Color top = m.GetColor("_SkyColor", main);
    const Color horizon = m.GetColor("_HorizonColor", m.HasColor("_SkyColor") ? top : main);
    const Color bottom = m.GetColor("_GroundColor", horizon);
    glUniformMatrix4fv(p[U::InvViewProj], 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
    glUniform3fv(p[U::Eye], 1, glm::value_ptr(eye));
    glUniform4fv(p[U::SkyTop], 1, glm::value_ptr(Rgba(top)));
    glUniform4fv(p[U::SkyHorizon], 1, glm::value_ptr(Rgba(horizon)));
    glUniform4fv(p[U::SkyBottom], 1, glm::value_ptr(Rgba(bottom)));
    glUniform1f(p[U::SkyExponent], m.GetFloat("_Exponent", 1.f));
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
  }

  LightSetup ChooseLights(const RenderWorld& world, const glm::vec3& eye) const {
    LightSetup s;
    struct Near {
      const Light* light;
      float score;
    };
    std::vector<Near> points;
    for (const Light* l : world.Lights()) {
      if (l->intensity <= 0.f) continue;
      if (l->type == LightType::Directional) {
        if (!s.directional || Luminance(*l) > Luminance(*s.directional)) s.directional = l;
      } else {
        points.push_back({l, glm::length(l->GetNode().Position() - eye) - l->range});
      }
    }
    if (s.directional) {
      s.direction = -glm::normalize(s.directional->GetNode().Forward());
      s.color = Rgb(s.directional->color) * s.directional->intensity;
    }
    std::sort(points.begin(), points.end(), [](const Near& a, const Near& b) { return a.score < b.score; });
    for (const Near& n : points) {
      if (s.points == kMaxPointLights) break;
      const Light& l = *n.light;
      const int i = s.points++;
      s.pointLights[i] = &l;
      s.pointPos[i] = glm::vec4(l.GetNode().Position(), std::max(l.range, 1e-3f));
      s.pointColor[i] = glm::vec4(Rgb(l.color) * l.intensity, l.type == LightType::Spot ? 1.f : 0.f);
      s.pointDir[i] = glm::vec4(glm::normalize(l.GetNode().Forward()),
                                std::cos(glm::radians(std::clamp(l.spotAngle, 0.f, 179.f) * 0.5f)));
    }
    return s;
  }

  static uint8_t LightMaskFor(int layer, const LightSetup& lights) {
    const auto lit = [&](const Light* l) { return layer >= 0 && layer < 32 && (l->cullingMask >> layer) & 1u; };
    uint8_t mask = 0;
    if (lights.directional && lit(lights.directional)) mask |= 1;
    for (int i = 0; i < lights.points; ++i)
      if (lit(lights.pointLights[i])) mask |= static_cast<uint8_t>(2 << i);
    return mask;
  }

  // `forOutlines`: remember which renderers are visible, for the outlines to pick from.
  // The coarse copy of a mesh that looks the same at the size it is drawn: `pixelsPerUnit` is the
  // size in pixels (or shadow texels) of a world unit at distance 1 for a perspective view (then
  // `distance` divides it), or at any distance for a flat view (`distance` 0).
  const gl::MeshGpu* CoarseFor(const Mesh& source, gl::MeshGpu& full, const Bounds& bounds, float distance,
                               float pixelsPerUnit) {
    if (bounds.IsEmpty() || full.triangles < 24) return &full;
    const float radius = glm::length(bounds.extents) * pixelsPerUnit / (distance > 0.f ? distance : 1.f);
    int level = -1;
    for (int l = 0; l < gl::MeshGpu::kCoarseLevels; ++l)
      if (radius < gl::MeshCache::kCoarseRadius[l]) level = l;
    return level < 0 ? &full : meshes.Coarse(source, full, level);
  }

  void BuildItems(const Camera& camera, const glm::vec3& eye, const LightSetup& lights, bool forOutlines,
                  glm::ivec2 targetSize) {
    // A perspective view's pixels per world unit at distance 1; a flat view's at any distance
    // (distances are then left out).
    const float tanHalf = std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.f, 179.f)) * 0.5f);
    const bool flat = camera.orthographic;
    const float pixelsPerUnit = flat ? static_cast<float>(targetSize.y) / (2.f * std::max(camera.orthographicSize, 1e-3f))
                                     : static_cast<float>(targetSize.y) / (2.f * tanHalf);
    groups.clear();
    groupIndex.clear();
    blended.clear();
    instances.clear();
    particles.clear();
    lineVertices.clear();
    visibleSet.clear();
    const glm::mat4 view = camera.ViewMatrix();
    const glm::vec3 camForward = glm::vec3(view[0][2], view[1][2], view[2][2]);
    for (const VisibleRenderer& v : visible) {
      Renderer* r = v.renderer;
      if (forOutlines) visibleSet.insert(r);
      const int layer = r->GetNode().Layer();
      const uint8_t lightMask = LightMaskFor(layer, lights);
      switch (r->Kind()) {
        case RendererKind::Mesh: {
          auto* mr = static_cast<MeshRenderer*>(r);
          if (mr->shadowCasting == ShadowCasting::ShadowsOnly) break;
          const std::shared_ptr<const Mesh> source = mr->GetMesh();
          gl::MeshGpu* full = meshes.Get(source);
          if (!full) break;
          const gl::MeshGpu* mesh = CoarseFor(*source, *full, r->WorldBounds(), flat ? 0.f : v.distance, pixelsPerUnit);
          const glm::mat4& model = r->GetNode().LocalToWorld();
          const bool mirrored = Mirrored(model);
          for (uint32_t s = 0; s < mesh->subMeshes.size(); ++s) {
            if (mesh->subMeshes[s].indexCount == 0) continue;
            const Material* m = s < r->sharedMaterials.size() ? r->sharedMaterials[s].get() : nullptr;
            const ShaderInfo info = Resolve(m);
            const bool receive = r->receiveShadows && m && m->IsKeywordEnabled("SHADOW_ON") &&
                                 info.program == ProgramKind::Lit;
            const int queue = m ? m->renderQueue : kRenderQueueGeometry;
            if (info.blend == Blend::None && queue < kRenderQueueTransparent) {
              const uint8_t flags = static_cast<uint8_t>((receive ? 1 : 0) | (mirrored ? 2 : 0) | (lightMask << 2));
              auto [it, added] = groupIndex.try_emplace(GroupKey{m, mesh, s, flags}, groups.size());
              if (added) {
                DrawGroup g;
                g.material = m;
                g.mesh = mesh;
                g.subMesh = s;
                g.program = info.program == ProgramKind::Particles ? ProgramKind::Unlit : info.program;
                g.receiveShadows = receive;
                g.mirrored = mirrored;
                g.lightMask = lightMask;
                g.queue = queue;
                g.order = groups.size();
                g.source = source.get();
                groups.push_back(std::move(g));
              }
              groups[it->second].instances.push_back(model);
            } else {
              BlendItem b;
              b.kind = BlendItem::Kind::Mesh;
              b.renderer = r;
              b.material = m;
              b.mesh = mesh;
              b.subMesh = s;
              b.receiveShadows = receive;
              b.mirrored = mirrored;
              b.lightMask = lightMask;
              b.queue = queue;
              b.sortingOrder = r->sortingOrder;
              b.distance = v.distance;
              b.first = instances.size();
              b.count = 1;
              instances.push_back(model);
              blended.push_back(b);
            }
          }
          break;
        }
        case RendererKind::Particles: {
          const auto* ps = static_cast<const ParticleSystem*>(r);
          if (ps->ParticleCount() == 0) break;
          BlendItem b;
          b.kind = BlendItem::Kind::Particles;
          b.renderer = r;
          b.material = r->sharedMaterials.empty() ? nullptr : r->sharedMaterials[0].get();
          b.queue = b.material ? b.material->renderQueue : kRenderQueueGeometry;
          b.sortingOrder = r->sortingOrder;
          b.distance = v.distance;
          b.first = particles.size();
          AddParticles(*ps, camForward);
          b.count = particles.size() - b.first;
          stats.particles += static_cast<int>(b.count);
          blended.push_back(b);
          break;
        }
        case RendererKind::Line: {
          const auto* line = static_cast<const LineRenderer*>(r);
          BlendItem b;
          b.kind = BlendItem::Kind::Line;
          b.renderer = r;
          b.material = r->sharedMaterials.empty() ? nullptr : r->sharedMaterials[0].get();
          b.queue = b.material ? b.material->renderQueue : kRenderQueueGeometry;
          b.sortingOrder = r->sortingOrder;
          b.distance = v.distance;
          b.first = lineVertices.size();
          AddLine(*line, eye);
          b.count = lineVertices.size() - b.first;
          if (b.count == 0) break;
          ++stats.lines;
          blended.push_back(b);
          break;
        }
      }
    }
    for (DrawGroup& g : groups) {
      g.firstInstance = instances.size();
      instances.insert(instances.end(), g.instances.begin(), g.instances.end());
    }
    // Blended things in the opaque queues still blend, so they go after every opaque mesh,
    // farthest first; the transparent queue keeps the world's order (sorting order, then back to
    // front).
    std::stable_sort(blended.begin(), blended.end(), [](const BlendItem& a, const BlendItem& b) {
      if (a.queue != b.queue) return a.queue < b.queue;
      if (a.queue >= kRenderQueueTransparent && a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
      return a.distance > b.distance;
    });
  }

  void AddParticles(const ParticleSystem& ps, const glm::vec3& camForward) {
    const auto live = ps.Particles();
    const bool local = ps.SimulatedSpace() == SimulationSpace::Local;
    const glm::mat4& m = ps.GetNode().LocalToWorld();
    const glm::vec3 s = glm::abs(ps.GetNode().LossyScale());
    const float scale = local ? (s.x + s.y + s.z) / 3.f : 1.f;
    const size_t first = particles.size();
    particleOrder.clear();
    for (size_t i = 0; i < live.size(); ++i) {
      const Particle& p = live[i];
      const glm::vec3 w = local ? glm::vec3(m * glm::vec4(p.position, 1.f)) : p.position;
      particleOrder.push_back({glm::dot(w, camForward), static_cast<uint32_t>(i)});
      particles.push_back({glm::vec4(w, p.size * scale), p.color, glm::radians(-p.rotation)});
    }
    // Farthest first within the effect, so its own particles blend in order.
    std::sort(particleOrder.begin(), particleOrder.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    particleSorted.clear();
    for (const auto& o : particleOrder) particleSorted.push_back(particles[first + o.second]);
    std::copy(particleSorted.begin(), particleSorted.end(), particles.begin() + static_cast<ptrdiff_t>(first));
  }

  void AddLine(const LineRenderer& line, const glm::vec3& eye) {
    const size_t n = line.points.size();
    if (n < 2) return;
    const size_t count = line.loop && n > 2 ? n + 1 : n;
    const auto point = [&](size_t i) { return line.WorldPoint(i % n); };
    lineLengths.assign(count, 0.f);
    for (size_t i = 1; i < count; ++i) lineLengths[i] = lineLengths[i - 1] + glm::length(point(i) - point(i - 1));
    const float total = lineLengths.back();
    const size_t first = lineVertices.size();
    glm::vec3 lastSide(0.f);
    for (size_t i = 0; i < count; ++i) {
      const glm::vec3 p = point(i);
      // The direction at a point halves the turn between its two segments; a loop's ends meet.
      const bool closed = count > n;
      glm::vec3 dir(0.f);
      if (i + 1 < count) dir += Direction(point(i + 1) - p);
      else if (closed) dir += Direction(point(1) - p);
      if (i > 0) dir += Direction(p - point(i - 1));
      else if (closed) dir += Direction(p - point(n - 1));
      const float t = total > 0.f ? lineLengths[i] / total : static_cast<float>(i) / static_cast<float>(count - 1);
      // The strip turns about its own axis to face the camera.
      glm::vec3 side = glm::cross(dir, eye - p);
      const float len = glm::length(side);
      side = len > 1e-6f ? side / len : lastSide;
      lastSide = side;
      const float half = line.WidthAt(t) * 0.5f;
      const Color c = line.ColorAt(t);
      const glm::vec4 color(c.r, c.g, c.b, c.a);
      lineVertices.push_back({p - side * half, {t, 0.f}, color});
      lineVertices.push_back({p + side * half, {t, 1.f}, color});
    }
    // Pairs of vertices become two triangles per segment.
    lineStrip.assign(lineVertices.begin() + static_cast<ptrdiff_t>(first), lineVertices.end());
    lineVertices.resize(first);
    const std::vector<LineVertex>& strip = lineStrip;
    for (size_t i = 0; i + 1 < count; ++i) {
      const LineVertex& a = strip[2 * i];
      const LineVertex& b = strip[2 * i + 1];
      const LineVertex& c = strip[2 * i + 2];
      const LineVertex& d = strip[2 * i + 3];
      lineVertices.insert(lineVertices.end(), {a, b, d, a, d, c});
    }
  }

  void GatherOutlines(const RenderWorld& world) {
    outlines.clear();
    for (Outline* o : world.Outlines()) {
      o->ClearRefresh();  // gathered afresh every frame, so a change below the node is never missed
      if (!o->IsActiveAndEnabled() || o->width <= 0.f) continue;
      outlineRenderers.clear();
      o->GetNode().GetComponentsInChildren<MeshRenderer>(outlineRenderers);
      OutlineDraw d;
      d.outline = o;
      for (MeshRenderer* r : outlineRenderers) {
        if (!r->IsActiveAndEnabled() || !visibleSet.contains(r)) continue;
        const gl::MeshGpu* mesh = meshes.Get(r->GetMesh());
        if (!mesh) continue;
        d.parts.push_back({mesh, instances.size()});
        instances.push_back(r->GetNode().LocalToWorld());
      }
      if (!d.parts.empty()) outlines.push_back(std::move(d));
    }
  }

  bool NeedsShadows() const {
    if (shadowsBroken) return false;
    for (const DrawGroup& g : groups)
      if (g.receiveShadows) return true;
    for (const BlendItem& b : blended)
      if (b.receiveShadows) return true;
    return false;
  }

  ShadowSetup RenderShadowMap(const RenderWorld& world, const Camera& camera, const LightSetup& lights,
                              const Target& target) {
    ShadowSetup s;
    const QualitySettings& q = world.Quality();
    const Light* light = lights.directional;
    if (!light || light->shadows == LightShadows::None || q.shadows == ShadowQuality::Disable) return s;
    const ShadowMap* map = ShadowMapFor(target.size);
    if (!map) return s;
    shadowSize = map->size;
    shadowTexture = map->texture;

    // The map covers the box, in the light's space, around the part of the camera's view that
    // gets shadows. Its size depends only on the camera's orientation and its centre moves in
    // whole texels, so shadow edges stay still while the camera travels.
    const float nearZ = camera.orthographic ? camera.nearClipPlane : std::max(camera.nearClipPlane, 0.01f);
    const float farZ = std::clamp(q.shadowDistance, nearZ + 0.1f, std::max(camera.farClipPlane, nearZ + 0.1f));
    const glm::quat rot = glm::normalize(light->GetNode().Rotation());
    const glm::mat4 toLight = glm::mat4_cast(glm::conjugate(rot));
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 vp(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), (i & 4) ? farZ : nearZ);
      const glm::vec3 c(toLight * glm::vec4(camera.ViewportToWorldPoint(vp), 1.f));
      lo = glm::min(lo, c);
      hi = glm::max(hi, c);
    }
    const float half = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f * 4.f) / 4.f;  // quarter units
    if (!(half > 0.f)) return s;
    const float texel = 2.f * half / static_cast<float>(shadowSize);
    glm::vec3 center = (lo + hi) * 0.5f;
    center.x = std::floor(center.x / texel) * texel;
    center.y = std::floor(center.y / texel) * texel;
    center.z = 0.f;
    const glm::mat4 lightView = glm::translate(glm::mat4(1.f), -center) * toLight;
    const float receiverFar = hi.z;

    // Casters anywhere towards the light from the box still throw shadows into it. Groups of one
    // mesh draw instanced; two-sided and mirrored casters go apart for their culling.
    casterGroupList.clear();
    casterGroupIndex.clear();
    float minZ = lo.z;
    // A caster matters only when its box, swept along the light's direction, reaches into the
    // part of the view that gets shadows; the box around that part is much larger for a narrow
    // view, and what lies beside the view would be drawn into the map for nothing.
    FrustumPlanes planes = camera.CalculateFrustumPlanes();
    const glm::vec3 camPos = camera.GetNode().Position();
    const glm::vec3 camForward = glm::normalize(camera.GetNode().Forward());
    planes[5].normal = -camForward;
    planes[5].distance = glm::dot(camForward, camPos) + farZ;
    const glm::vec3 lightTravel = glm::normalize(light->GetNode().Forward());
    const auto outside = [&](const Bounds& wb, const glm::vec3& sweep) {
      for (const Plane& p : planes) {
        const float reach = glm::dot(glm::abs(p.normal), wb.extents);
        if (p.GetDistanceToPoint(wb.center) + reach < 0.f && p.GetDistanceToPoint(wb.center + sweep) + reach < 0.f)
          return true;
      }
      return false;
    };
    const float texelsPerUnit = static_cast<float>(shadowSize) / (2.f * half);
    for (const Renderer* r : world.Renderers()) {
      if (r->Kind() != RendererKind::Mesh || !r->CastsShadows()) continue;
      const int layer = r->GetNode().Layer();
      if (layer < 0 || layer > 31 || !(camera.cullingMask & (1u << layer)) || !(light->cullingMask & (1u << layer)))
        continue;
      const Bounds wb = r->WorldBounds();
      const Bounds b = wb.Transformed(lightView);
      if (b.IsEmpty()) continue;
      const glm::vec3 bl = b.Min(), bh = b.Max();
      if (bh.x < -half || bl.x > half || bh.y < -half || bl.y > half || bl.z > receiverFar) continue;
      if (outside(wb, lightTravel * std::max(receiverFar - bl.z, 0.f))) continue;
      const std::shared_ptr<const Mesh> source = static_cast<const MeshRenderer*>(r)->GetMesh();
      gl::MeshGpu* full = meshes.Get(source);
      if (!full) continue;
      const gl::MeshGpu* mesh = CoarseFor(*source, *full, wb, 0.f, texelsPerUnit);
      minZ = std::min(minZ, bl.z);
      const glm::mat4& model = r->GetNode().LocalToWorld();
      const uint8_t faces = r->shadowCasting == ShadowCasting::TwoSided ? 2 : Mirrored(model) ? 1 : 0;
      auto [it, added] = casterGroupIndex.try_emplace(std::make_pair(mesh, faces), casterGroupList.size());
      if (added) casterGroupList.push_back({mesh, faces, {}});
      casterGroupList[it->second].m.push_back(model);
    }
    const float nearPlane = minZ - 1.f, farPlane = receiverFar + 1.f;
    const glm::mat4 lightProj = glm::orthoLH_NO(-half, half, -half, half, nearPlane, farPlane);
    const glm::mat4 lightViewProj = lightProj * lightView;

    // Caster instances go into the instance buffer now, ahead of the camera's own.
    casterMatrices.clear();
    for (const auto& g : casterGroupList) casterMatrices.insert(casterMatrices.end(), g.m.begin(), g.m.end());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(casterMatrices.size() * sizeof(glm::mat4)),
                 casterMatrices.data(), GL_STREAM_DRAW);

    glBindFramebuffer(GL_FRAMEBUFFER, map->fbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    const gl::Program& p = Use(ProgramKind::Depth, 0);
    glUniformMatrix4fv(p[U::ViewProj], 1, GL_FALSE, glm::value_ptr(lightViewProj));
    size_t firstInstance = 0;
    for (const auto& g : casterGroupList) {
      if (g.faces == 2) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glFrontFace(g.faces == 1 ? GL_CCW : GL_CW);
      }
      DrawWholeMesh(*g.mesh, firstInstance, g.m.size());
      firstInstance += g.m.size();
      stats.shadowCasters += static_cast<int>(g.m.size());
      stats.shadowTriangles += static_cast<int>(g.mesh->triangles * g.m.size());
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats.shadowMaps;

    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.size.x, target.size.y);

    const glm::mat4 bias = glm::translate(glm::mat4(1.f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.f), glm::vec3(0.5f));
    s.active = true;
    s.matrix = bias * lightViewProj;
    s.depthBias = std::max(light->shadowBias, 0.f) / (farPlane - nearPlane);
    s.normalBias = std::max(light->shadowNormalBias, 0.f) * texel * 1.4f;
    s.strength = std::clamp(light->shadowStrength, 0.f, 1.f);
    s.soft = light->shadows == LightShadows::Soft && q.shadows == ShadowQuality::All;
    return s;
  }

  void UploadFrameData() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(glm::mat4)), instances.data(),
                 GL_STREAM_DRAW);
    if (!particles.empty()) {
      glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleInstance)),
                   particles.data(), GL_STREAM_DRAW);
    }
    if (!lineVertices.empty()) {
      glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices.size() * sizeof(LineVertex)),
                   lineVertices.data(), GL_STREAM_DRAW);
    }
  }

  void SetSceneState(const RenderEnvironment& env, const LightSetup& lights, const ShadowSetup& shadow,
                     const glm::mat4& viewProj, const glm::mat4& view, const glm::vec3& eye) {
    scene.viewProj = viewProj;
    scene.eye = eye;
    scene.right = glm::vec3(view[0][0], view[1][0], view[2][0]);
    scene.up = glm::vec3(view[0][1], view[1][1], view[2][1]);
    scene.ambient = Rgb(env.ambientColor) * env.ambientIntensity;
    scene.fogColor = Rgb(env.fogColor);
    scene.fogParams = glm::vec3(env.fogStart, env.fogEnd, env.fogDensity);
    const uint32_t fog = !env.fog ? 0 : env.fogMode == FogMode::Linear ? 1 : env.fogMode == FogMode::Exponential ? 2 : 3;
    scene.fogBits = fog << gl::variant::kFogShift;
    scene.lights = lights;
    scene.shadow = shadow;
    ++cameraStamp;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow.active ? shadowTexture : 0);
    glActiveTexture(GL_TEXTURE0);
    boundProgram = 0;
    boundMaterial = nullptr;
  }

  // Uniforms a program lacks answer -1, which GL ignores, so every program gets the same calls.
  void SetSceneUniforms(const gl::Program& p) const {
    glUniformMatrix4fv(p[U::ViewProj], 1, GL_FALSE, glm::value_ptr(scene.viewProj));
    glUniform3fv(p[U::Eye], 1, glm::value_ptr(scene.eye));
    glUniform1i(p[U::MainTex], 0);
    glUniform3fv(p[U::FogColor], 1, glm::value_ptr(scene.fogColor));
    glUniform3fv(p[U::FogParams], 1, glm::value_ptr(scene.fogParams));
    glUniform3fv(p[U::CamRight], 1, glm::value_ptr(scene.right));
    glUniform3fv(p[U::CamUp], 1, glm::value_ptr(scene.up));
    glUniform3fv(p[U::Ambient], 1, glm::value_ptr(scene.ambient));
    glUniform3fv(p[U::LightDir], 1, glm::value_ptr(scene.lights.direction));
    glUniform1i(p[U::ShadowMap], 1);
    glUniformMatrix4fv(p[U::ShadowMatrix], 1, GL_FALSE, glm::value_ptr(scene.shadow.matrix));
    glUniform1f(p[U::ShadowStrength], scene.shadow.strength);
    glUniform2f(p[U::ShadowBias], scene.shadow.depthBias, scene.shadow.normalBias);
    const float texel = 1.f / static_cast<float>(std::max(shadowSize, 1));
    glUniform2f(p[U::ShadowTexel], texel, texel);
    glUniform1i(p[U::PointCount], scene.lights.points);
    glUniform4fv(p[U::PointPos], kMaxPointLights, glm::value_ptr(scene.lights.pointPos[0]));
    glUniform4fv(p[U::PointDir], kMaxPointLights, glm::value_ptr(scene.lights.pointDir[0]));
  }

  GLuint boundProgram = 0;
  const Material* boundMaterial = nullptr;
  uint8_t boundLightMask = 0xFF;

  GLuint MainTextureOf(const Material* m, const Texture* target, GLuint fallback) {
    const std::shared_ptr<Texture> t = m ? m->MainTexture() : nullptr;
    if (!t) return fallback;
    if (t.get() == target) {
      // A camera cannot sample the picture it is drawing.
      if (!warnedFeedback) {
        warnedFeedback = true;
        Log::Warningf("material '{}' shows the render texture '{}' that its own camera draws into; drawn white there",
                      m->name, t->name);
      }
      return textures.White();
    }
    return textures.Sample(t.get(), t, frame);
  }

  // `opaque`: the opaque pass, whose surfaces keep the target's alpha at 1.
  void BindMaterial(ProgramKind kind, const Material* m, bool receive, uint8_t lightMask, const Texture* target,
                    bool opaque) {
    using namespace gl::variant;
    const LightSetup& lights = scene.lights;
    uint32_t key = opaque ? kOpaque : 0;
    if (m && m->MainTexture()) key |= kTextured;
    if (kind == ProgramKind::Lit) {
      if (receive) key |= kShadows | (scene.shadow.soft ? kSoftShadows : 0);
      if (lights.points > 0 && (lightMask >> 1) != 0) key |= kPointLights;
      if (m && m->IsKeywordEnabled("SMOOTH_SHADING")) key |= kSmooth;
      if (m && m->IsKeywordEnabled("ADVAMBIENT_ON")) key |= kHemisphere;
      // ADVFOG_OFF keeps the material out of the scene's fog.
      if (!m || !m->IsKeywordEnabled("ADVFOG_OFF")) key |= scene.fogBits;
    }
    const gl::Program& p = Use(kind, key);
    if (kind == ProgramKind::Lit && boundLightMask != lightMask) {
      glUniform3fv(p[U::LightColor], 1, glm::value_ptr((lightMask & 1) ? lights.color : glm::vec3(0.f)));
      glm::vec4 colors[kMaxPointLights] = {};
      for (int i = 0; i < lights.points; ++i)
        colors[i] = (lightMask & (2 << i)) ? lights.pointColor[i] : glm::vec4(0.f, 0.f, 0.f, lights.pointColor[i].w);
      glUniform4fv(p[U::PointColor], kMaxPointLights, glm::value_ptr(colors[0]));
      boundLightMask = lightMask;
    }
    if (boundMaterial == m && m) return;
    boundMaterial = m;
    const Color color = m ? m->MainColor() : Color::White();
    const Color paint = m ? m->GetColor("_ColorPaint", Color::White()) : Color::White();
    const Color emission = m ? m->GetColor("_EmissionColor", Color::Black()) : Color::Black();
    glUniform4fv(p[U::Color], 1, glm::value_ptr(Rgba(color)));
    glUniform4fv(p[U::Paint], 1, glm::value_ptr(Rgba(paint)));
    glUniform3fv(p[U::Emission], 1, glm::value_ptr(Rgb(emission)));
    glBindTexture(GL_TEXTURE_2D, MainTextureOf(m, target, textures.White()));
  }

  void PointInstances(size_t firstInstance) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(5 + c);
      glVertexAttribPointer(5 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                            reinterpret_cast<void*>(firstInstance * sizeof(glm::mat4) + c * sizeof(glm::vec4)));
    }
  }

  void DrawMesh(const gl::MeshGpu& mesh, uint32_t subMesh, size_t firstInstance, size_t count, bool mirrored) {
    if (count == 0) return;
    const SubMesh& s = mesh.subMeshes[subMesh];
    glBindVertexArray(mesh.vao);
    PointInstances(firstInstance);
    // Front faces run clockwise on a left-handed screen; a mirroring transform turns them.
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(s.indexStart) * sizeof(uint32_t)),
                            static_cast<GLsizei>(count));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(s.indexCount / 3 * count);
  }

  // `divisor` instances share each matrix row (the outline's copies of one mesh).
  void DrawWholeMesh(const gl::MeshGpu& mesh, size_t firstInstance, size_t count, GLuint divisor = 1) {
    if (count == 0 || mesh.subMeshes.empty()) return;
    uint32_t lo = UINT32_MAX, hi = 0;
    for (const SubMesh& s : mesh.subMeshes) {
      if (s.indexCount == 0) continue;
      lo = std::min(lo, s.indexStart);
      hi = std::max(hi, s.indexStart + s.indexCount);
    }
    if (hi <= lo) return;
    glBindVertexArray(mesh.vao);
    PointInstances(firstInstance);
    if (divisor != 1)
      for (GLuint c = 0; c < 4; ++c) glVertexAttribDivisor(5 + c, divisor);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(hi - lo), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(lo) * sizeof(uint32_t)),
                            static_cast<GLsizei>(count));
    if (divisor != 1)
      for (GLuint c = 0; c < 4; ++c) glVertexAttribDivisor(5 + c, 1);
    ++stats.drawCalls;
  }

  void DrawParticles(const BlendItem& b, const Texture* target) {
    const gl::Program& p = Use(ProgramKind::Particles, scene.fogBits);
    boundMaterial = nullptr;
    const Color color = b.material ? b.material->MainColor() : Color::White();
    glUniform4fv(p[U::Color], 1, glm::value_ptr(Rgba(color)));
    glBindTexture(GL_TEXTURE_2D, MainTextureOf(b.material, target, textures.Spot()));
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    const size_t base = b.first * sizeof(ParticleInstance);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(base + offsetof(ParticleInstance, centerSize)));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(base + offsetof(ParticleInstance, color)));
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(base + offsetof(ParticleInstance, rotation)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
    ++stats.drawCalls;
  }

  void DrawLine(const BlendItem& b, const Texture* target) {
    const gl::Program& p = Use(ProgramKind::Unlit, gl::variant::kTextured);
    boundMaterial = nullptr;
    const Color color = b.material ? b.material->MainColor() : Color::White();
    glUniform4fv(p[U::Color], 1, glm::value_ptr(Rgba(color)));
    glBindTexture(GL_TEXTURE_2D, MainTextureOf(b.material, target, textures.White()));
    glBindVertexArray(lineVao);
    // The line's vertices are in world space: the instance matrix slots read as the identity.
    glVertexAttrib3f(1, 0.f, 1.f, 0.f);
    for (GLuint c = 0; c < 4; ++c) {
      glm::vec4 col(0.f);
      col[static_cast<int>(c)] = 1.f;
      glVertexAttrib4f(5 + c, col.x, col.y, col.z, col.w);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++stats.drawCalls;
  }

  // Each outline marks its meshes' silhouette in the stencil buffer, then draws shifted copies of
  // it outside the mark: the band of the outline's width in pixels around the meshes.
  void DrawOutlines(const Target& target) {
    if (outlines.empty()) return;
    glEnable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    int ref = 0;
    for (const OutlineDraw& d : outlines) {
      if (++ref > 255) {
        glStencilMask(0xFF);
        glClear(GL_STENCIL_BUFFER_BIT);
        ref = 1;
      }
      const Outline& o = *d.outline;
      glStencilMask(0xFF);
      glStencilFunc(GL_ALWAYS, ref, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDisable(GL_DEPTH_TEST);
      const gl::Program& depth = Use(ProgramKind::Depth, 0);
      glUniformMatrix4fv(depth[U::ViewProj], 1, GL_FALSE, glm::value_ptr(currentViewProj));
      for (const auto& part : d.parts) DrawWholeMesh(*part.mesh, part.instance, 1);

      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glStencilMask(0);
      glStencilFunc(GL_NOTEQUAL, ref, 0xFF);
      switch (o.mode) {
        case OutlineMode::Visible:
          glEnable(GL_DEPTH_TEST);
          glDepthFunc(GL_LEQUAL);
          break;
        case OutlineMode::Hidden:
          glEnable(GL_DEPTH_TEST);
          glDepthFunc(GL_GREATER);
          break;
        case OutlineMode::All: glDisable(GL_DEPTH_TEST); break;
      }
      if (o.color.a < 1.f) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      } else {
        glDisable(GL_BLEND);
      }
      // Copies about two pixels apart along the band's outer edge leave no gaps in it.
      const float width = std::min(o.width, 256.f);
      const int directions = std::clamp(static_cast<int>(std::ceil(3.14159265f * width)), 8, 64);
      const gl::Program& shell = Use(ProgramKind::Outline, 0);
      glUniformMatrix4fv(shell[U::ViewProj], 1, GL_FALSE, glm::value_ptr(currentViewProj));
      glUniform1f(shell[U::Width], width);
      glUniform1i(shell[U::Directions], directions);
      glUniform2f(shell[U::Viewport], static_cast<float>(target.size.x), static_cast<float>(target.size.y));
      glUniform4fv(shell[U::Color], 1, glm::value_ptr(Rgba(o.color)));
      for (const auto& part : d.parts) {
        DrawWholeMesh(*part.mesh, part.instance, static_cast<size_t>(directions), static_cast<GLuint>(directions));
      }
    }
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    boundProgram = 0;
  }

  glm::mat4 currentViewProj{1.f};
  bool screenClearPending = false;  // the screen has not been cleared yet this frame
  bool presentPending = false;      // the last frame waits in the back buffer to be shown
  std::chrono::steady_clock::time_point lastFrameEnd{};
  // A frame that starts sooner than this after the last one ended follows it without a pause: the
  // loop is not waiting for its pace, so showing each frame one frame later costs nothing a player
  // would notice and lets the rasteriser work while the next frame is prepared. A paced loop
  // (30 frames a second, sleeping between them) shows every frame as soon as it is drawn.
  static constexpr std::chrono::milliseconds kBackToBack{4};
  bool screenDepthReadLater = false;  // a later screen camera draws over the depth the current one leaves
};

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(DesktopWindow& window, GlRenderSettings settings,
                                                         std::string* error) {
  auto impl = std::make_unique<Impl>(window, std::move(settings));
  if (!impl->Init(error)) return nullptr;
  return std::unique_ptr<GlRenderBackend>(new GlRenderBackend(std::move(impl)));
}

GlRenderBackend::GlRenderBackend(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

GlRenderBackend::~GlRenderBackend() = default;

void GlRenderBackend::Attach(RenderWorld& world) {
  _impl->attachedVSync = _impl->appliedVSync = -1;
  _impl->SyncDisplay(world);
}

void GlRenderBackend::Detach(RenderWorld&) {
  // Copies of the world's resources go with it; the programs stay for a later world.
  _impl->meshes.Clear();
  _impl->textures.Clear();
}

void GlRenderBackend::RenderFrame(RenderWorld& world, std::span<Camera* const> cameras) {
  _impl->DrawFrame(world, cameras, _impl->settings.present);
}

void GlRenderBackend::RenderCamera(RenderWorld& world, Camera& camera) {
  if (!camera.targetTexture) _impl->PresentPending();
  _impl->SyncDisplay(world);
  _impl->DrawCamera(world, camera);
  _impl->CheckErrors();
}

void GlRenderBackend::SetPresent(bool present) { _impl->settings.present = present; }

void GlRenderBackend::SetScreenshotDirectory(std::filesystem::path directory) {
  _impl->settings.screenshotDirectory = std::move(directory);
}

void GlRenderBackend::SetFallbackFont(const TrueTypeFont* font) { _impl->canvas.SetFallbackFont(font); }

bool GlRenderBackend::WriteScreenshot(RenderWorld& world, const std::string& path, std::string* error) {
  _impl->DrawFrame(world, world.CamerasInDrawOrder(), false);
  const glm::ivec2 size = _impl->ScreenSize();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return WriteFramebufferPng(path, size.x, size.y, error);
}

std::vector<uint8_t> GlRenderBackend::ReadPixels(int x, int y, int width, int height) const {
  std::vector<uint8_t> out(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4);
  if (out.empty()) return out;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

glm::ivec2 GlRenderBackend::ScreenSize() const { return _impl->ScreenSize(); }

const GlFrameStats& GlRenderBackend::Stats() const { return _impl->stats; }

}  // namespace cg
