#pragma once
// The register of everything a level leaves in the world that the reset between levels must take
// away: clouds, preloaded enemies, thrown-off debris, projectiles. Objects that came from the
// object pool go back to it; the others are destroyed.
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace cg {

class GarbageManager final : public Component {
 public:
  using Component::Component;

  // The register of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<GarbageManager> instance;

  // The registered objects, in registration order. Append through Add (or directly); entries whose
  // object is gone are skipped. The same object may be listed more than once.
  std::vector<Handle<Node>> garbage;

  // Appends `node` to the register of the current scene. Without a GarbageManager the object is
  // not tracked (a warning, once per manager-less stretch) and the reset will not take it away.
  static void Add(Node* node);

  // Hands every registered object that still exists to the object pool's despawn (pooled objects
  // are deactivated and returned, the others are destroyed at the end of the frame) and empties
  // the register.
  void ClearCollector();

  void Awake() override;
  void OnDestroy() override;

 private:
  // Drops entries whose object is gone or already waiting in its pool, and repeated entries, so that
  // a long stay in the menu (clouds keep coming) does not grow the register without bound.
  void Compact();

  size_t _compactAt = 256;
  // Compact's scratch, kept between compactions: (generation, index) of every entry, and which to drop.
  std::vector<std::pair<uint64_t, uint32_t>> _order;
  std::vector<uint8_t> _repeated;
};

}  // namespace cg
