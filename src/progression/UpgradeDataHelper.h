#pragma once
// Authoring aid for an upgrade line's values, run from the developer tools on a line being edited:
// DoStuff gives the stages the standard shape of values (see ShapeStageValues). It changes the
// loaded asset in memory only; the author copies the values into the content file.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "progression/PlaneUpgradeData.h"

namespace cg {

class UpgradeDataHelper final : public Component {
 public:
  using Component::Component;

  AssetRef<PlaneUpgradeData> data;

  // Nothing happens without a line (logged).
  void DoStuff();

  static void Reflect(Reflector<UpgradeDataHelper>& r);
};

}  // namespace cg
