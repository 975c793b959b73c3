#pragma once
// A developer aid: F9 writes what the screen shows as "<seconds since start>_Screenshot.png" in
// the program's screenshot folder.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <string>

namespace cg {

class Screenshot final : public Component {
 public:
  using Component::Component;

  // The file name for a capture taken `realSeconds` after start-up.
  static std::string FileNameAt(double realSeconds);

  void Update() override;

  static void Reflect(Reflector<Screenshot>&) {}
};

}  // namespace cg
