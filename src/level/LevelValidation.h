#pragma once
// The check of the level content that spans scenes and assets, which no single document can make:
// every arrival state a scene's wave director plays (AILevelController::spawnAnimation) exists in
// the animation graph of every enemy type's unit, and its clip raises "SpawnDone" (without it the
// unit never fires). Everything that one asset can check is checked when it loads (LevelData,
// WorldInfo, EnemyData and the EnemyObject settings); ContentLibrary::ValidateAll reports those.
// The program runs this after ValidateAll and treats any fault like a content error of the
// library (exit status 2).
#include "platform/content/ContentError.h"

#include <vector>

namespace cg {

class ContentLibrary;

// Loads every asset of `content` (as ValidateAll does) and reads the scene documents; returns the
// faults found, each also logged as an error, with the scene's file and the JSON pointer of the
// state's name. Assets that failed to load are skipped: the library reported them.
std::vector<ContentError> ValidateLevelContent(ContentLibrary& content);

}  // namespace cg
