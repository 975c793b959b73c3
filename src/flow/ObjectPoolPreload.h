#pragma once
// Fills the object pools shortly after start, so that the first shots, clouds and effects of a
// level do not pay for making their clones.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <vector>

namespace cg {

class ObjectPoolPreload final : public Component {
 public:
  using Component::Component;

  // Seconds of real time between the first frame and the preload.
  static constexpr float kPreloadDelay = 0.5f;

  struct Pair {
    TemplateRef Template;  // the template whose pool is filled
    int Count = 0;         // instances its pool holds afterwards (waiting and spawned together)

    static void Reflect(Reflector<Pair>& r) {
      r.Field("Template", &Pair::Template).Required().Doc("template whose pool is filled");
      r.Field("Count", &Pair::Count).Range(0, 100000).Doc("instances made in advance");
    }
  };

  std::vector<Pair> Objects;

  // Fills every pool now, in list order. Pairs without a template are skipped (logged).
  void Preload();

  // Schedules the preload kPreloadDelay real seconds later; it does nothing when this component
  // has been destroyed by then.
  void Start() override;

  static void Reflect(Reflector<ObjectPoolPreload>& r) {
    r.Field("Objects", &ObjectPoolPreload::Objects).Doc("templates and how many of each to make in advance");
  }
};

}  // namespace cg
