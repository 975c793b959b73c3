#pragma once
// A label that repeats another label's text (the shadow copy of a label follows its wording).
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <string>

namespace cg {

class Text;

class CopyText final : public Component {
 public:
  using Component::Component;

  Ref<Text> FromText;  // the parent node's label when not set
  Ref<Text> MyText;    // this node's label when not set

  void Start() override;
  void Update() override;

  static void Reflect(Reflector<CopyText>& r);

 private:
  std::string _lastText;
  bool _copied = false;
};

}  // namespace cg
