/*
 * Resolves sprite and font names through a chain of providers, stopping at the first that answers.
 * Objects added in code or loaded from the source go into the maps, which own them; names that
 * failed go into a shared set, so later lookups end early without a second report. Adding an
 * object under a failed name removes it from that set.
 */
#include "platform/ui/UiAssets.h"

#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <cassert>

namespace cg {

UiAssets::UiAssets(Runtime* runtime) : _runtime(runtime), _default(std::make_unique<FixedMetricsFont>()) {}

Sprite* UiAssets::AddSprite(std::unique_ptr<Sprite> sprite) {
  assert(sprite);
  std::string name = sprite->Name();
  // The lookup creates an empty slot for a new name; a filled slot means a duplicate, which is
  // dropped while the caller gets the first sprite.
  auto& slot = _sprites[name];
  if (slot) Log::Warningf("UiAssets: sprite '{}' registered twice; the first one is kept", name);
  else slot = std::move(sprite);
  _missing.erase(name);
  return slot.get();
}

Sprite* UiAssets::FindRegisteredSprite(std::string_view name) const {
  auto it = _sprites.find(name);
  return it == _sprites.end() ? nullptr : it->second.get();
}

Sprite* UiAssets::FindSprite(std::string_view name) {
  if (name.empty()) return nullptr;
  if (auto it = _sprites.find(name); it != _sprites.end()) return it->second.get();
  if (_missing.contains(name)) return nullptr;
  // Sprites from the content library stay owned by it and are not entered in the map. An asset of
  // another type falls through to the source.
  if (ContentLibrary* content = _runtime ? _runtime->Content() : nullptr; content && content->HasAsset(name)) {
    if (auto* s = content->GetAsset<Sprite>(name)) return s;  // a wrong type is reported by the library
  }
  if (_source) {
    if (auto s = _source->LoadSprite(name)) {
      s->SetName(std::string(name));
      // Stored beside the sprites added in code, so the next lookup finds it in the map.
      return _sprites.emplace(std::string(name), std::move(s)).first->second.get();
    }
  }
  Log::Errorf("UiAssets: no sprite named '{}'; add it to the content's sprites or fix the name", name);
  _missing.emplace(name);
  return nullptr;
}

Font* UiAssets::AddFont(std::unique_ptr<Font> font) {
  assert(font);
  std::string name = font->Name();
  auto& slot = _fonts[name];
  if (slot) Log::Warningf("UiAssets: font '{}' registered twice; the first one is kept", name);
  else slot = std::move(font);
  _missing.erase("font:" + name);
  return slot.get();
}

Font& UiAssets::GetFont(std::string_view name) {
  if (name.empty()) return *_default;
  if (auto it = _fonts.find(name); it != _fonts.end()) return *it->second;
  // The prefix keeps a missing font apart from a missing sprite of the same name.
  const std::string key = "font:" + std::string(name);
  if (_missing.contains(key)) return *_default;
  if (_source) {
    if (auto f = _source->LoadFont(name)) return *_fonts.emplace(std::string(name), std::move(f)).first->second;
  }
  Log::Errorf("UiAssets: no font named '{}'; labels using it fall back to the default font", name);
  _missing.insert(key);
  return *_default;
}

void UiAssets::SetDefaultFont(std::unique_ptr<Font> font) {
  assert(font);
  // GetFont hands out references to the default font, so the old one is kept rather than
  // destroyed.
  _retiredDefaults.push_back(std::move(_default));
  _default = std::move(font);
}

}  // namespace cg
