/*
 * Switches the panel node and the render world's debug lines together through SetOpen, which Start
 * calls with openAtStart and Update reaches by toggling on F1.
 */
#include "devtools/DevPanel.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

namespace cg {

bool DevPanel::IsOpen() const {
  const Node* p = panel.Get();
  return p && p->ActiveSelf();
}

void DevPanel::SetOpen(bool open) {
  Node* p = panel.Get();
  if (!p) {
    Log::Warningf("DevPanel on '{}' has no panel to show", GetNode().Path());
    return;
  }
  p->SetActive(open);
  RenderWorld::Of(GetNode().GetRuntime()).Debug().SetShown(open);
}

void DevPanel::Start() { SetOpen(openAtStart); }

void DevPanel::Update() {
  if (Input::Of(GetNode().GetRuntime()).GetKeyDown(Key::F1)) Toggle();
}

void DevPanel::OnDestroy() {
  // Without this the lines could stay shown after the component is gone; Find may return null, and
  // then there is nothing to hide.
  if (RenderWorld* world = RenderWorld::Find(GetNode().GetRuntime())) world->Debug().SetShown(false);
}

void DevPanel::Reflect(Reflector<DevPanel>& r) {
  r.Field("panel", &DevPanel::panel).Required().Doc("the developer window, hidden until F1");
}

}  // namespace cg
