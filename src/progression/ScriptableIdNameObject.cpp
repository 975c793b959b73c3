/*
 * Builds an item's text, such as "rocket (WeaponData)", from its two names.
 */
#include "progression/ScriptableIdNameObject.h"

namespace cg {

std::string ScriptableIdNameObject::ToString() const { return Name() + " (" + std::string(TypeName()) + ")"; }

}  // namespace cg
