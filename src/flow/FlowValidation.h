#pragma once
// The checks of the scene documents that no single setting can make, each reported with the file,
// the JSON pointer and the reason:
//   - a content folder with an environment loader also has the gameplay scene "GameScene";
//   - every loader lists two environment scenes, both documents of the folder, and every loader
//     lists the same two and the same worlds as the game controller of "GameScene";
//   - the game controller has one plane model per plane of the DataManager beside it;
//   - every weapon of the catalogue has a turret on the plane named like its model template.
// The program runs it after the library's own validation and treats any fault as a content
// error (exit status 2).
#include "platform/content/ContentError.h"

#include <vector>

namespace cg {

class ContentLibrary;

// Reads the scene documents of `content` (the weapons through the library) and returns the
// faults found, each also logged as an error.
std::vector<ContentError> ValidateFlowContent(ContentLibrary& content);

}  // namespace cg
