/*
 * Chooses and prepares the data folder and finds the content folder. RunGame settles the content
 * folder first, then picks the data folder and has PrepareDataDir create it before the log is
 * opened there. Failures come back as false or nullopt, with the reason in a string the caller may
 * leave out by passing null.
 */
#include "app/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cg {

namespace fs = std::filesystem;

namespace {

bool IsSet(const char* value) { return value && *value; }

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

}  // namespace

// A relative XDG_DATA_HOME is ignored in favour of the home folder. With neither usable the result
// is empty, which PrepareDataDir turns into an error.
fs::path DefaultDataDir(const char* xdgDataHome, const char* home) {
  if (IsSet(xdgDataHome) && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome) / "cloudgunner";
  if (IsSet(home)) return fs::path(home) / ".local" / "share" / "cloudgunner";
  return {};
}

fs::path DefaultDataDirFromEnvironment() {
  const char* home = std::getenv("HOME");
  if (!IsSet(home)) {
    // The password database stands in for a missing HOME. pw_dir points into storage owned by the
    // C library, so it is used at once and not kept.
    if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
  }
  return DefaultDataDir(std::getenv("XDG_DATA_HOME"), home);
}

bool PrepareDataDir(const fs::path& dir, std::string* error) {
  if (dir.empty()) {
    SetError(error, "no data folder: HOME is not set; pass --data-dir DIR");
    return false;
  }
  fs::path prefix;
  // Creates the folders from the top down: for /a/b the prefix grows through /, /a and /a/b. The
  // root is skipped, as is the empty last part that a trailing slash produces.
  for (const fs::path& part : dir) {
    prefix /= part;
    if (part.empty() || part == prefix.root_path()) continue;
    // Only folders made here get their mode set; existing ones keep theirs.
    if (::mkdir(prefix.c_str(), 0700) == 0) {
      // mkdir's mode is filtered by the umask; a umask such as 0277 would leave a folder the
      // program itself cannot write into.
      if (::chmod(prefix.c_str(), 0700) != 0) {
        SetError(error, "cannot set the permissions of the data folder " + prefix.string() + ": " +
                            std::strerror(errno));
        return false;
      }
    } else if (errno != EEXIST) {
      SetError(error, "cannot create the data folder " + prefix.string() + ": " + std::strerror(errno));
      return false;
    }
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so the type is checked
  // separately.
  if (!IsDirectory(dir)) {
    SetError(error, "the data folder " + dir.string() + " exists but is not a folder");
    return false;
  }
  // Creating files in a folder takes both write and search permission.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    SetError(error, "the data folder " + dir.string() + " is not writable: " + std::strerror(errno));
    return false;
  }
  return true;
}

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path();
}

std::vector<fs::path> DefaultContentCandidates() {
  std::vector<fs::path> out;
  fs::path exeDir = ExecutableDir();
  // For a program in /usr/bin this gives /usr/share/cloudgunner/content. The installed folder
  // comes before the source tree because ResolveContentDir takes the first that exists.
  if (!exeDir.empty()) out.push_back((exeDir / ".." / "share" / "cloudgunner" / "content").lexically_normal());
  out.emplace_back(CG_SOURCE_CONTENT_DIR);
  return out;
}

std::optional<fs::path> ResolveContentDir(const std::string& explicitDir, const std::vector<fs::path>& candidates,
                                          std::string* error) {
  // An explicit folder is final: if it is unusable the defaults are not tried, so a mistyped path
  // cannot silently run other content.
  if (!explicitDir.empty()) {
    std::error_code ec;
    if (!fs::exists(explicitDir, ec)) {
      SetError(error, "the content folder " + explicitDir + " does not exist");
      return std::nullopt;
    }
    if (!IsDirectory(explicitDir)) {
      SetError(error, "the content folder " + explicitDir + " is not a folder");
      return std::nullopt;
    }
    return fs::path(explicitDir);
  }
  std::string tried;
  for (const fs::path& c : candidates) {
    if (IsDirectory(c)) return c;
    tried += (tried.empty() ? "" : ", ") + c.string();
  }
  SetError(error, "no content folder found (looked in " + (tried.empty() ? std::string("no place") : tried) +
                      "); pass --content DIR");
  return std::nullopt;
}

}  // namespace cg
