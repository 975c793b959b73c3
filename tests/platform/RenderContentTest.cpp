/*
 * Writes small JSON content folders to disk and loads them through the content library, checking
 * that render components, materials, clips and graphs arrive with the values in the text. Render
 * types have to be registered with the runtime before the library reads the files. The first test
 * follows one enemy from validation to template to clone, then runs frames to see its particles
 * and animation work. The second feeds in bad settings and expects errors that name the allowed
 * values.
 */
#include "platform/anim/AnimationController.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Instantiate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContent.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace cg {
namespace {

namespace fs = std::filesystem;

// A content folder written for one test and removed after it.
class ContentFolder {
 public:
  // The process id and the object's address go into the folder name, so test processes running in
  // parallel, or two folders alive in one test, do not write over each other.
  explicit ContentFolder(const std::map<std::string, std::string>& files) {
    _dir = fs::temp_directory_path() / ("cg-render-content-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(reinterpret_cast<uintptr_t>(this)));
    for (const auto& [name, text] : files) {
      // Names carry a subfolder such as "assets/Paint.json", and ofstream does not create missing
      // folders.
      fs::create_directories((_dir / name).parent_path());
      // The temporary stream closes at the end of this statement, so the text is on disk before a
      // library opens the file.
      std::ofstream(_dir / name) << text;
    }
  }
  ~ContentFolder() { fs::remove_all(_dir); }
  const fs::path& Dir() const { return _dir; }

 private:
  fs::path _dir;
};

// Assets refer to each other by file name without folder or extension: the template names
// EnemyGraph, whose Arrive state names the clip Arrive. The clip's path "Body" is relative to the
// node holding the AnimationController.
const std::map<std::string, std::string> kEnemyContent = {
    {"assets/Paint.json", R"({"type": "Material", "shader": "Standard", "color": "#3366FF",
        "floats": [{"name": "_FirstOutlineWidth", "value": 2}], "keywords": ["SHADOW_ON"]})"},
    {"assets/Arrive.json", R"({"type": "AnimationClip",
        "tracks": [{"path": "Body", "property": "LocalPosition",
                    "keys": [{"time": 0, "value": [0, 0, 30]}, {"time": 2, "value": [0, 0, 0]}]}],
        "events": [{"time": 2, "function": "SpawnDone"}]})"},
    {"assets/EnemyGraph.json", R"({"type": "AnimationGraph",
        "parameters": [{"name": "IsMoving"}],
        "states": [{"name": "Arrive", "clip": "Arrive", "transitions": [{"to": "Idle", "hasExitTime": true}]},
                   {"name": "Idle"}]})"},
    {"templates/Enemy.json", R"({"name": "Enemy",
        "components": [{"type": "AnimationController", "graph": "EnemyGraph"}],
        "children": [
          {"name": "Body", "components": [
            {"type": "MeshRenderer", "materials": ["Paint"], "shadowCasting": "Off",
             "parts": [{"primitive": {"shape": "box", "size": [2, 1, 4], "color": "#FF0000"}},
                       {"primitive": {"shape": "cylinder", "size": [0.5, 2, 0.5]}, "position": [0, 1, 0],
                        "rotation": [90, 0, 0], "materialSlot": 1}]},
            {"type": "ParticleSystem", "simulationSpace": "World", "playOnAwake": false, "rateOverTime": 0,
             "startLifetime": {"min": 1, "max": 2}, "bursts": [{"time": 0, "count": 5}],
             "shape": {"type": "Sphere", "radius": 0.5},
             "sizeOverLifetime": [{"time": 0, "value": 1}, {"time": 1, "value": 0}],
             "colorOverLifetime": {"keys": [{"time": 0, "color": "#FFFFFF"}, {"time": 1, "color": "#FFFFFF00"}]}},
            {"type": "Outline", "enabled": false, "width": 4}]},
          {"name": "Cam", "components": [
            {"type": "Camera", "fieldOfView": 40, "clearFlags": "SolidColor", "backgroundColor": "#000000"},
            {"type": "Light", "lightType": "Spot", "shadows": "Soft"}]}]})"},
};

TEST(RenderContent, ComponentsAndAssetsReadFromContentAndClone) {
  ContentFolder folder(kEnemyContent);
  Runtime rt;
  // The types used in the JSON, such as "MeshRenderer", must be known before the library resolves
  // them.
  RegisterRenderTypes(rt.Types());
  ContentLibrary lib(rt, folder.Dir());
  EXPECT_TRUE(lib.ValidateAll().empty());
  Node* tpl = lib.GetTemplate("Enemy");
  ASSERT_NE(tpl, nullptr);

  Node* enemy = Instantiate(tpl);
  ASSERT_NE(enemy, nullptr);
  Node* body = enemy->Find("Body");
  ASSERT_NE(body, nullptr);
  auto* mesh = body->GetComponent<MeshRenderer>();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->parts.size(), 2u);
  EXPECT_EQ(mesh->parts[0].primitive.size, glm::vec3(2, 1, 4));
  EXPECT_EQ(mesh->parts[1].primitive.shape, PrimitiveShape::Cylinder);
  EXPECT_EQ(mesh->shadowCasting, ShadowCasting::Off);
  ASSERT_EQ(mesh->sharedMaterials.size(), 1u);
  const auto& paint = mesh->sharedMaterials[0];
  EXPECT_EQ(paint->name, "Paint");
  // The blue byte of #3366FF is FF, which becomes 255 / 255 = 1.
  EXPECT_FLOAT_EQ(paint->MainColor().b, 1.f);
  EXPECT_FLOAT_EQ(paint->GetFloat("_FirstOutlineWidth"), 2.f);
  EXPECT_TRUE(paint->IsKeywordEnabled("SHADOW_ON"));
  // The clone shares the asset's material with the template, and so its mesh.
  EXPECT_EQ(paint, tpl->Find("Body")->GetComponent<MeshRenderer>()->sharedMaterials[0]);
  // The two parts use material slots 0 and 1, hence two submeshes, although the renderer lists a
  // single material.
  EXPECT_EQ(mesh->GetMesh()->SubMeshCount(), 2u);

  auto* smoke = body->GetComponent<ParticleSystem>();
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->simulationSpace, SimulationSpace::World);
  EXPECT_EQ(smoke->shape.type, EmitterShape::Sphere);
  EXPECT_FLOAT_EQ(smoke->startLifetime.max, 2.f);
  ASSERT_EQ(smoke->colorOverLifetime.keys.size(), 2u);
  // The eight-digit colour #FFFFFF00 carries alpha in its last byte, here 0; six digits leave it
  // out.
  EXPECT_FLOAT_EQ(smoke->colorOverLifetime.keys[1].color.a, 0.f);
  EXPECT_FALSE(smoke->IsPlaying());
  smoke->Play();
  // The rate is 0, so the five particles come from the burst at time 0. Their lifetime is at least
  // 1 second, so none has died after 0.125.
  rt.Frame(0.125);
  EXPECT_EQ(smoke->ParticleCount(), 5);

  auto* outline = body->GetComponent<Outline>();
  ASSERT_NE(outline, nullptr);
  EXPECT_FALSE(outline->Enabled());
  EXPECT_FLOAT_EQ(outline->width, 4.f);
  auto* cam = enemy->Find("Cam")->GetComponent<Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40.f);
  EXPECT_EQ(cam->clearFlags, CameraClear::SolidColor);
  // The JSON key is lightType because "type" already names the component; it fills the field
  // called type.
  EXPECT_EQ(enemy->Find("Cam")->GetComponent<Light>()->type, LightType::Spot);

  // The graph and its clip drive the clone's body through the path in the clip.
  auto* anim = enemy->GetComponent<AnimationController>();
  ASSERT_NE(anim, nullptr);
  anim->Play("Arrive");
  // Eight frames of 0.125 make exactly 1 second, half of the 2-second clip, so z is halfway from
  // 30 to 0.
  for (int i = 0; i < 8; ++i) rt.Frame(0.125);
  EXPECT_NEAR(body->LocalPosition().z, 15.f, 1e-3f);
  // Ten more frames bring the time to 2.25 seconds, past the clip's end, where the exit-time
  // transition leads to Idle.
  for (int i = 0; i < 10; ++i) rt.Frame(0.125);
  EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST(RenderContent, BadSettingsAreContentErrorsThatSayWhatIsAllowed) {
  ContentFolder folder(std::map<std::string, std::string>{
      {"templates/Rock.json", R"({"name": "Rock", "components": [
          {"type": "MeshRenderer", "parts": [{"primitive": {"shape": "pyramid"}}], "materials": ["Nope"]},
          {"type": "ParticleSystem", "simulationSpace": "Sideways"}]})"},
  });
  Runtime rt;
  RegisterRenderTypes(rt.Types());
  // The capture has to exist before the library is used, or messages logged while loading would be
  // missed.
  LogCapture log;
  ContentLibrary lib(rt, folder.Dir());
  const auto errors = lib.ValidateAll();
  // One error each for the shape "pyramid", the material "Nope" and the space "Sideways": reading
  // goes on after the first mistake, so an author sees them together.
  ASSERT_EQ(errors.size(), 3u);
  // A template with errors is withheld whole rather than handed out with defaults in place of the
  // bad settings.
  EXPECT_EQ(lib.GetTemplate("Rock"), nullptr);
  EXPECT_TRUE(log.ContainsText("box, sphere, capsule, cylinder, cone, plane, quad"));
  EXPECT_TRUE(log.ContainsText("Nope"));
  EXPECT_TRUE(log.ContainsText("Local, World"));
}

}  // namespace
}  // namespace cg
