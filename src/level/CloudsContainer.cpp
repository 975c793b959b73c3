/*
 * Publishes the scene's cloud list through one static pointer: the container that woke last
 * answers, and a destroyed container clears the pointer only while it still holds it.
 */
#include "level/CloudsContainer.h"

namespace cg {

CloudsContainer* CloudsContainer::_instance = nullptr;

CloudsContainer::~CloudsContainer() {
  if (_instance == this) _instance = nullptr;
}

const std::vector<TemplateRef>& CloudsContainer::GetClouds() {
  static const std::vector<TemplateRef> kNone;
  return _instance ? _instance->Clouds : kNone;
}

void CloudsContainer::Awake() { _instance = this; }

void CloudsContainer::Reflect(Reflector<CloudsContainer>& r) {
  r.Field("Clouds", &CloudsContainer::Clouds).Doc("cloud templates (each with a LazyCloud)");
}

}  // namespace cg
