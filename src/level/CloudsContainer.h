#pragma once
// The scene's list of cloud templates, from which the game controller spawns its decorative
// clouds. One per scene; it publishes itself when it wakes up and withdraws when destroyed.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <vector>

namespace cg {

class CloudsContainer final : public Component {
 public:
  using Component::Component;
  ~CloudsContainer() override;

  std::vector<TemplateRef> Clouds;  // cloud templates, each carrying a LazyCloud

  // The Clouds of the published container; an empty list when there is none.
  static const std::vector<TemplateRef>& GetClouds();

  void Awake() override;

  static void Reflect(Reflector<CloudsContainer>& r);

 private:
  static CloudsContainer* _instance;
};

}  // namespace cg
