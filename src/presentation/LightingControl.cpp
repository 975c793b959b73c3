/*
 * Applies a scene's quality and lighting settings to the render world, the main light and the
 * materials. Start sets the frame rate and screen sleep, then runs UpdateLighting, which can be
 * called again after a switch changes because it assigns its values afresh rather than building on
 * the last ones. Shadows and ambient light follow statics shared by every instance, while fog
 * follows this component's own field.
 */
#include "presentation/LightingControl.h"

#include "platform/core/Log.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderContent.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

namespace cg {

// Settled when the program is compiled, so the answer cannot change during a run.
bool LightingControl::IsMobilePlatform() {
#if defined(__ANDROID__) || (defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
  return true;
#else
  return false;
#endif
}

void LightingControl::Start() {
  QualitySettings& q = RenderWorld::Of(GetNode().GetRuntime()).Quality();
  q.screenSleep = ScreenSleep::NeverSleep;
  q.targetFrameRate = targetFrameRate;
  UpdateLighting();
}

void LightingControl::UpdateLighting() {
  RenderWorld& world = RenderWorld::Of(GetNode().GetRuntime());
  Node* lightNode = mainSceneLight.Get();
  if (IsMobilePlatform()) {
    if (Light* l = lightNode ? lightNode->GetComponent<Light>() : nullptr) l->shadowBias = mobileShadowBias;
    // These overwrite the world's quality settings, and nothing here puts the earlier values back;
    // on other platforms they are left as they were.
    world.Quality().shadowCascades = mobileShadowCascades;
    world.Quality().shadowDistance = mobileShadowDistance;
  }
  if (LitMat) LitMat->SetMainTexture(LitProbe);
  if (AmbientMat) AmbientMat->SetMainTexture(AmbientProbe);
  if (EdgeLitMat) EdgeLitMat->SetMainTexture(EdgeLitProbe);
  if (SkyboxMat) SkyboxMat->SetTexture(kSkyTextureProperty, SkyBoxMap);

  for (const std::shared_ptr<Material>& m : modifiedMaterials) {
    if (!m) continue;
    // Keywords are set off as well as on, so a material that kept one from an earlier call is
    // brought into line.
    m->SetKeyword(kShadowKeyword, EnableShadows);
    m->SetKeyword(kAmbientKeyword, EnableAdvancedAmbient);
    m->SetKeyword(kFogOnKeyword, AdvancedFog);
    // The two fog keywords are kept opposite: with AdvancedFog true, ADVFOG_ON is set and
    // ADVFOG_OFF cleared.
    m->SetKeyword(kFogOffKeyword, !AdvancedFog);
  }
  // The whole node is switched, so turning shadows off also takes away this light and whatever
  // else sits on its node.
  if (lightNode) lightNode->SetActive(EnableShadows);
  else Log::Warningf("LightingControl on '{}' has no mainSceneLight; shadows switch on materials only", GetNode().Path());
}

void LightingControl::Reflect(Reflector<LightingControl>& r) {
  r.Field("dynamicPerfAdjust", &LightingControl::dynamicPerfAdjust).Doc("not read");
  r.Field("Shadows", &LightingControl::Shadows).Doc("not read; EnableShadows is the switch");
  r.Field("AdvancedAmbient", &LightingControl::AdvancedAmbient).Doc("not read; EnableAdvancedAmbient is the switch");
  r.Field("AdvancedFog", &LightingControl::AdvancedFog).Doc("the scene's fog on the modified materials");
  r.Field("LitProbe", &LightingControl::LitProbe).Doc("picture file for LitMat");
  r.Field("AmbientProbe", &LightingControl::AmbientProbe).Doc("picture file for AmbientMat");
  r.Field("EdgeLitProbe", &LightingControl::EdgeLitProbe).Doc("picture file for EdgeLitMat");
  r.Field("SkyBoxMap", &LightingControl::SkyBoxMap).Doc("cube map for SkyboxMat's _Tex");
  r.Field("mainSceneLight", &LightingControl::mainSceneLight).Doc("node of the main light; off without shadows");
  r.Field("modifiedMaterials", &LightingControl::modifiedMaterials).Doc("materials whose shader features switch");
  r.Field("LitMat", &LightingControl::LitMat);
  r.Field("AmbientMat", &LightingControl::AmbientMat);
  r.Field("EdgeLitMat", &LightingControl::EdgeLitMat);
  r.Field("SkyboxMat", &LightingControl::SkyboxMat);
  r.Field("targetFrameRate", &LightingControl::targetFrameRate).Range(1, 240).Doc("frames per second");
  r.Field("mobileShadowBias", &LightingControl::mobileShadowBias).Range(0.0, 10.0).Doc("world units, phones only");
  r.Field("mobileShadowCascades", &LightingControl::mobileShadowCascades).Range(1, 4).Doc("phones only");
  r.Field("mobileShadowDistance", &LightingControl::mobileShadowDistance).Range(0.0, 10000.0).Doc("world units, phones only");
}

}  // namespace cg
