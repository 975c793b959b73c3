/*
 * Checks the item assets of a content library and reports each broken rule with its file and
 * field. Files are indexed by asset name first, because the library lists names while an error
 * should point at a file. One pass over the names then collects the errors, which are logged and
 * returned together; an empty result means no rule was broken.
 */
#include "progression/CatalogueValidation.h"

#include "combat/WeaponData.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "progression/ScriptableIdNameObject.h"
#include "progression/StoredForm.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

namespace cg {

namespace {

namespace fs = std::filesystem;

// Asset name -> file, the way the library indexes them (sorted paths; the first of a stem wins).
std::map<std::string, std::string, std::less<>> AssetFiles(const fs::path& directory) {
  std::vector<fs::path> files;
  std::error_code ec;
  const fs::path dir = directory / "assets";
  if (fs::is_directory(dir, ec)) {
    // Failures go into ec instead of being thrown: a folder that cannot be read ends the walk and
    // leaves the files found so far.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    }
  }
  // Directory order is unspecified, so sorting settles which of two equal names wins:
  // assets/a/x.json is kept over assets/b/x.json.
  std::sort(files.begin(), files.end());
  std::map<std::string, std::string, std::less<>> out;
  for (const auto& f : files) out.try_emplace(f.stem().string(), f.string());
  return out;
}

}  // namespace

std::vector<ContentError> ValidateCatalogue(ContentLibrary& content) {
  const auto files = AssetFiles(content.Directory());
  auto fileOf = [&](const std::string& name) {
    auto it = files.find(name);
    return it == files.end() ? name : it->second;
  };

  std::vector<ContentError> errors;
  std::map<std::string, std::string, std::less<>> owners;  // IdName -> asset name
  for (const std::string& name : content.AssetNames()) {
    const auto* item = dynamic_cast<const ScriptableIdNameObject*>(content.GetAsset(name));
    if (!item) continue;
    const std::string file = fileOf(name);
    if (IsBlank(item->IdName)) {
      // A blank id is not entered in owners, so two blank items give two of these errors and no
      // duplicate.
      errors.push_back({file, "/IdName", "an item needs an IdName that is not blank: it is the item's key in the stores"});
    } else if (auto [it, fresh] = owners.try_emplace(item->IdName, name); !fresh) {
      // The first owner stays in the map, so a third asset with the same id is also reported
      // against the first.
      errors.push_back({file, "/IdName",
                        "IdName '" + item->IdName + "' is also the IdName of asset '" + it->second +
                            "'; every item needs its own, since it is the item's key in the stores"});
    }
    // Checked apart from the id, so one weapon can yield two errors.
    if (const auto* weapon = dynamic_cast<const WeaponData*>(item); weapon && weapon->IsRoundFiring && weapon->RoundSize < 1)
      errors.push_back({file, "/RoundSize", "a round-firing weapon (IsRoundFiring) needs a RoundSize of at least 1"});
  }
  for (const auto& e : errors) Log::Error(e.Message());
  return errors;
}

}  // namespace cg
