/*
 * Switches two interface roots oppositely, so showing one hides the other.
 */
#include "flow/AlwaysActiveElements.h"

namespace cg {

void AlwaysActiveElements::TurnSafeArea(bool active) {
  if (Node* n = SafeArea.Get()) n->SetActive(active);
  if (Node* n = NotSafeArea.Get()) n->SetActive(!active);
}

}  // namespace cg
