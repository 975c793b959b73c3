#pragma once
// Lets an interface element play a named sound of the table: call Play(), or put it on a node
// with a Button and every click plays it. It plays whatever the sound switch says, as the
// interface's own feedback.
#include "platform/content/Reflect.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/Button.h"

#include <string>

namespace cg {

class UIExtraSound final : public Component {
 public:
  using Component::Component;

  std::string _nameSound;  // the entry of the sound table

  void Play();

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<UIExtraSound>& r) {
    r.Field("_nameSound", &UIExtraSound::_nameSound).Doc("entry of the sound table");
  }

 private:
  Handle<Button> _button;
  SubscriptionId _listener = 0;
};

}  // namespace cg
