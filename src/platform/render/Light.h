#pragma once
// A light on a node: directional lights shine along the node's +Z, spot lights from its position
// along +Z, point lights in every direction. Registered with the RenderWorld while enabled on an
// active node, so deactivating the light's node switches it off.
#include "platform/core/Color.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace cg {

class RenderWorld;

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  using Component::Component;

  LightType type = LightType::Directional;
  Color color;
  float intensity = 1.f;
  float range = 10.f;      // world units (point and spot)
  float spotAngle = 30.f;  // full cone angle in degrees (spot)
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1.f;    // 0..1
  float shadowBias = 0.05f;      // world units
  float shadowNormalBias = 0.4f;
  uint32_t cullingMask = 0xFFFFFFFFu;  // layers lit

  void OnEnable() override;
  void OnDisable() override;

  template <class R>
  static void Reflect(R& r) {
    r.Field("lightType", &Light::type);
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity).Range(0.0, 1e6);
    r.Field("range", &Light::range).Range(0.0, 1e6);
    r.Field("spotAngle", &Light::spotAngle).Range(0.0, 179.0);
    r.Field("shadows", &Light::shadows);
    r.Field("shadowStrength", &Light::shadowStrength).Range(0.0, 1.0);
    r.Field("shadowBias", &Light::shadowBias);
    r.Field("shadowNormalBias", &Light::shadowNormalBias);
    r.Field("cullingMask", &Light::cullingMask);
  }

 private:
  friend class RenderWorld;
  RenderWorld* _world = nullptr;
};

}  // namespace cg
