#pragma once
// Base of every data asset (weapons, planes, levels, ...): a record read from
// `content/assets/**/<Name>.json`, named by its file stem. Assets belong to the ContentLibrary
// that loaded them and live as long as it; scene objects reach them through AssetRef.
#include <string>

namespace cg {

class Asset {
 public:
  virtual ~Asset() = default;

  // The file stem the asset was read from; unique among the assets of a content folder.
  const std::string& Name() const { return _name; }
  // For assets made in code (tests, tools); the library names the assets it loads.
  void SetName(std::string name) { _name = std::move(name); }

 protected:
  Asset() = default;
  Asset(const Asset&) = default;
  Asset& operator=(const Asset&) = default;

 private:
  std::string _name;
};

}  // namespace cg
