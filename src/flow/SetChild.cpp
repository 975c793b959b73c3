/*
 * Looks at the camera on enable and in each update, writing the buffer only while no target is
 * set.
 */
#include "flow/SetChild.h"

#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "presentation/SetRes.h"

namespace cg {

void SetChild::OnEnable() { Retarget(); }

void SetChild::Update() { Retarget(); }

void SetChild::Retarget() {
  Camera* camera = GetNode().GetComponent<Camera>();
  if (!camera || camera->targetTexture) return;
  camera->targetTexture = SetRes::SceneBuffer;
}

}  // namespace cg
