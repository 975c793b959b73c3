#pragma once
// Where the program keeps its data and finds its content.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cg {

// $XDG_DATA_HOME/cloudgunner when that variable holds an absolute path (relative values are
// ignored, as the XDG rules ask), else HOME/.local/share/cloudgunner. Empty when neither is known.
// Null or empty arguments count as unset.
std::filesystem::path DefaultDataDir(const char* xdgDataHome, const char* home);
// The same from this process's environment, falling back to the account's home directory.
std::filesystem::path DefaultDataDirFromEnvironment();

// Creates dir with every missing parent. Each folder this call creates is owner-only (0700,
// whatever the umask); a folder that already existed keeps its mode, so pointing --data-dir at a
// shared folder never changes that folder. False, with a one-line reason naming the path, when dir
// cannot be created or is not a writable folder.
bool PrepareDataDir(const std::filesystem::path& dir, std::string* error);

// The folder of the running executable; empty when the system does not say.
std::filesystem::path ExecutableDir();
// Where content is looked for when --content is not given, most specific first: the installed
// content beside the executable (<exe dir>/../share/cloudgunner/content), then the source tree's.
std::vector<std::filesystem::path> DefaultContentCandidates();

// The explicit folder when one is given (it must be an existing folder), else the first candidate
// that is an existing folder. Nullopt, with a one-line reason, when there is none.
std::optional<std::filesystem::path> ResolveContentDir(const std::string& explicitDir,
                                                       const std::vector<std::filesystem::path>& candidates,
                                                       std::string* error);

}  // namespace cg
