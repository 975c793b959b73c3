#pragma once
// The checks of the level content that no single setting can make, each reported with the file,
// the JSON pointer and the reason: a level's waves can be drawn from its enemy pool and it has
// roads; a bonus level has a wave with enemies; an ordinary level has waves and none is empty;
// an enemy type's template carries what the wave director uses (EnemyObject, PlaneStartPositioner,
// AnimationController on the root) and no collider belongs to two of its parts; a world's cloud
// counts are a range. The program runs it after ContentLibrary::ValidateAll and treats any fault
// like a content error of the library (exit status 2).
#include "platform/content/ContentError.h"

#include <vector>

namespace cg {

class ContentLibrary;

// Loads every asset of `content` (as ValidateAll does) and returns the faults found, each also
// logged as an error. Assets that failed to load are skipped: the library reported them.
std::vector<ContentError> ValidateLevelContent(ContentLibrary& content);

}  // namespace cg
