#pragma once
// The look of a scene's surroundings as scene content: ambient light, fog and the sky material.
// While enabled it writes its settings into the RenderWorld's environment, so the scene that
// holds it (an environment scene) decides how every camera's sky clears and how far the fog
// reaches. Disabling it puts back the environment it found, so a scene switch never leaves the
// previous scene's fog behind when the next scene brings none. With several enabled, the newest wins.
#include "platform/core/Color.h"
#include "platform/render/RenderContent.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Component.h"

#include <memory>

namespace cg {

template <>
struct EnumNames<FogMode> {
  static constexpr EnumEntry<FogMode> entries[] = {{FogMode::Linear, "Linear"},
                                                   {FogMode::Exponential, "Exponential"},
                                                   {FogMode::ExponentialSquared, "ExponentialSquared"}};
};

class SceneEnvironment final : public Component {
 public:
  using Component::Component;

  Color ambientColor{0.2f, 0.2f, 0.2f, 1.f};
  float ambientIntensity = 1.f;
  std::shared_ptr<Material> skybox;  // a "Sky" material; none: cameras that clear to the sky use their colour
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
  float fogDensity = 0.01f;
  float fogStart = 0.f;  // world units from the camera (linear fog)
  float fogEnd = 300.f;

  void OnEnable() override;
  void OnDisable() override;

  template <class R>
  static void Reflect(R& r) {
    r.Field("ambientColor", &SceneEnvironment::ambientColor);
    r.Field("ambientIntensity", &SceneEnvironment::ambientIntensity).Range(0.0, 8.0);
    r.Field("skybox", &SceneEnvironment::skybox).Doc("a material with the Sky shader");
    r.Field("fog", &SceneEnvironment::fog);
    r.Field("fogMode", &SceneEnvironment::fogMode);
    r.Field("fogColor", &SceneEnvironment::fogColor);
    r.Field("fogDensity", &SceneEnvironment::fogDensity).Range(0.0, 1.0);
    r.Field("fogStart", &SceneEnvironment::fogStart).Range(0.0, 1e6).Doc("world units from the camera");
    r.Field("fogEnd", &SceneEnvironment::fogEnd).Range(0.0, 1e6).Doc("world units from the camera");
  }

 private:
  RenderEnvironment _previous;
  bool _applied = false;
};

}  // namespace cg
