#pragma once
// The checks of the catalogue that no single document can make: every item (any asset derived
// from ScriptableIdNameObject) has an IdName of its own, since IdNames are the keys of the stores;
// and the cross-field limits of a weapon (a round-firing weapon fires at least one shot per round).
// The program runs it after ContentLibrary::ValidateAll and treats any fault like a content error
// of the library (exit status 2).
#include "platform/content/ContentError.h"

#include <vector>

namespace cg {

class ContentLibrary;

// Loads every asset of `content` (as ValidateAll does) and returns the faults found, each also
// logged as an error. Assets that failed to load are skipped: the library reported them.
std::vector<ContentError> ValidateCatalogue(ContentLibrary& content);

}  // namespace cg
