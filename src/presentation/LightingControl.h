#pragma once
// The lighting set-up of a scene: keeps the screen awake, sets the frame rate the game runs at,
// hands the light probes to their materials and switches the shader features (shadows, advanced
// ambient light, advanced fog) on the scene's materials. The two static switches are the
// player-facing quality options: change them and call UpdateLighting again.
//
// Shader keywords: "SHADOW_ON" (receives the main light's shadow), "ADVAMBIENT_ON" (ambient light
// that varies from sky to ground with the surface's facing), "ADVFOG_ON" / "ADVFOG_OFF" (the
// scene's fog on the material, or none).
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <memory>
#include <string_view>
#include <vector>

namespace cg {

class CubeTexture;
class Material;
class Texture2D;

class LightingControl final : public Component {
 public:
  using Component::Component;

  static constexpr std::string_view kShadowKeyword = "SHADOW_ON";
  static constexpr std::string_view kAmbientKeyword = "ADVAMBIENT_ON";
  static constexpr std::string_view kFogOnKeyword = "ADVFOG_ON";
  static constexpr std::string_view kFogOffKeyword = "ADVFOG_OFF";
  static constexpr std::string_view kSkyTextureProperty = "_Tex";

  bool dynamicPerfAdjust = false;  // not read
  bool Shadows = false;            // not read (EnableShadows is the switch)
  bool AdvancedAmbient = true;     // not read (EnableAdvancedAmbient is the switch)
  bool AdvancedFog = true;
  std::shared_ptr<Texture2D> LitProbe, AmbientProbe, EdgeLitProbe;
  std::shared_ptr<CubeTexture> SkyBoxMap;
  static inline bool EnableShadows = true;
  static inline bool EnableAdvancedAmbient = true;
  static inline bool EnableAdvancedFog = false;  // not read (AdvancedFog is the setting)
  Ref<Node> mainSceneLight;
  std::vector<std::shared_ptr<Material>> modifiedMaterials;
  std::shared_ptr<Material> LitMat, AmbientMat, EdgeLitMat, SkyboxMat;
  // Frames per second the game asks for.
  int targetFrameRate = 30;
  // Applied on a mobile platform, where shadows cost the most.
  float mobileShadowBias = 0.125f;
  int mobileShadowCascades = 1;
  float mobileShadowDistance = 100.f;

  // Whether this build runs on a phone or tablet (the desktop and headless builds do not).
  static bool IsMobilePlatform();

  void Start() override;
  // Applies the settings and the static switches now.
  void UpdateLighting();

  static void Reflect(Reflector<LightingControl>& r);
};

}  // namespace cg
