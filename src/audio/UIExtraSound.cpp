/*
 * Links clicks on the node's Button to a named sound: Start subscribes Play, and OnDestroy removes
 * the subscription through the same handle and id.
 */
#include "audio/UIExtraSound.h"

#include "audio/SoundDatabase.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"

namespace cg {

void UIExtraSound::Play() {
  if (SoundDatabase* sounds = SoundDatabase::Instance()) sounds->Play(_nameSound, 1.f);
}

void UIExtraSound::Start() {
  Button* button = GetNode().GetComponent<Button>();
  if (!button) return;
  // The callback holds a handle, not `this`, so a click arriving after this component is gone does
  // nothing.
  Handle<UIExtraSound> self(this);
  _button = button;
  _listener = button->AddListener([self] {
    if (UIExtraSound* s = self.Get()) s->Play();
  });
}

void UIExtraSound::OnDestroy() {
  if (Button* b = _button.Get()) b->RemoveListener(_listener);
}

}  // namespace cg
