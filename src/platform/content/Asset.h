#pragma once
// Base of every data asset (weapons, planes, levels, ...): a record read from
// `content/assets/**/<Name>.json`, named by its file stem. Assets belong to the ContentLibrary
// that loaded them and live as long as it; scene objects reach them through AssetRef.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace cg {

// Handed to Asset::OnLoaded: where the content is, and a place to report what is wrong with the
// asset as a whole (limits that span several settings). A reported problem fails the asset like a
// bad setting: it is logged as "FILE: JSON-POINTER: REASON" and the program exits with status 2.
class AssetLoadContext {
 public:
  explicit AssetLoadContext(std::filesystem::path contentDir) : _dir(std::move(contentDir)) {}
  const std::filesystem::path& ContentDirectory() const { return _dir; }
  // jsonPointer names the setting at fault ("/stages/1/cost"), or "" for the whole document.
  void Fail(std::string jsonPointer, std::string reason) { _problems.emplace_back(std::move(jsonPointer), std::move(reason)); }
  const std::vector<std::pair<std::string, std::string>>& Problems() const { return _problems; }

 private:
  std::filesystem::path _dir;
  std::vector<std::pair<std::string, std::string>> _problems;
};

class Asset {
 public:
  virtual ~Asset() = default;

  // The file stem the asset was read from; unique among the assets of a content folder.
  const std::string& Name() const { return _name; }
  // For assets made in code (tests, tools); the library names the assets it loads.
  void SetName(std::string name) { _name = std::move(name); }

  // Runs once every setting is read and every reference resolved (assets in a reference cycle
  // may still be loading). Checks limits that span settings and loads what the settings point at
  // (a sound file, say); reports faults through ctx.Fail.
  virtual void OnLoaded(AssetLoadContext& /*ctx*/) {}

 protected:
  Asset() = default;
  Asset(const Asset&) = default;
  Asset& operator=(const Asset&) = default;

 private:
  std::string _name;
};

}  // namespace cg
