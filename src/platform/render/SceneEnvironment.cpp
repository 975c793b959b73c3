/*
 * Applies a scene's ambient light, fog and sky to the RenderWorld while the component is enabled.
 * OnEnable saves the whole environment before overwriting it, and OnDisable puts that copy back
 * only if the fields it compares still hold this component's values.
 */
#include "platform/render/SceneEnvironment.h"

#include "platform/core/Log.h"
#include "platform/render/RenderWorld.h"

namespace cg {

void SceneEnvironment::OnEnable() {
  RenderEnvironment& env = RenderWorld::Of(GetRuntime()).Environment();
  _previous = env;
  _applied = true;
  env.ambientColor = ambientColor;
  env.ambientIntensity = ambientIntensity;
  env.skybox = skybox;
  env.fog = fog;
  env.fogMode = fogMode;
  env.fogColor = fogColor;
  env.fogDensity = fogDensity;
  env.fogStart = fogStart;
  env.fogEnd = fogEnd;
  if (fog && fogMode == FogMode::Linear && fogEnd <= fogStart)
    Log::Warningf("SceneEnvironment on '{}': linear fog ends ({}) before it starts ({}); set fogEnd beyond fogStart",
                  GetNode().Path(), fogEnd, fogStart);
}

void SceneEnvironment::OnDisable() {
  // Without an earlier OnEnable, _previous holds mere defaults, and restoring it would overwrite
  // the current environment.
  if (!_applied) return;
  _applied = false;
  RenderEnvironment& env = RenderWorld::Of(GetRuntime()).Environment();
  // A newer environment (the next scene's, enabled before this one went) stays.
  if (env.skybox != skybox || env.fog != fog || env.fogStart != fogStart || env.fogEnd != fogEnd ||
      env.fogDensity != fogDensity || env.ambientIntensity != ambientIntensity)
    return;
  env = _previous;
}

}  // namespace cg
