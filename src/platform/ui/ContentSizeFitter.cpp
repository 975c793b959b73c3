/*
 * Ensures that the node has a rect for the fitter to size.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/ui/UiRect.h"

namespace cg {

void ContentSizeFitter::Awake() { EnsureRect(GetNode()); }

}  // namespace cg
