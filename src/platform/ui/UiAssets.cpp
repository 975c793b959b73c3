#include "platform/ui/UiAssets.h"

#include "platform/core/Log.h"

#include <cassert>

namespace cg {

Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, UiBox rect)
    : _texture(std::move(texture)), _rect(rect) {
  SetName(std::move(name));
  if (_rect.Width() <= 0.f || _rect.Height() <= 0.f) {
    _rect = _texture ? UiBox{{0.f, 0.f}, {static_cast<float>(_texture->Width()), static_cast<float>(_texture->Height())}}
                     : UiBox{};
  }
}

UiBox Sprite::UvRect() const {
  if (!_texture || _texture->Width() <= 0 || _texture->Height() <= 0) return {{0.f, 0.f}, {1.f, 1.f}};
  const glm::vec2 size(static_cast<float>(_texture->Width()), static_cast<float>(_texture->Height()));
  return {_rect.min / size, _rect.max / size};
}

UiAssets::UiAssets() : _default(std::make_unique<FixedMetricsFont>()) {}

Sprite* UiAssets::AddSprite(std::unique_ptr<Sprite> sprite) {
  assert(sprite);
  std::string name = sprite->Name();
  auto& slot = _sprites[name];
  if (slot) Log::Warningf("UiAssets: sprite '{}' registered twice; the first one is kept", name);
  else slot = std::move(sprite);
  _missing.erase(name);
  return slot.get();
}

Sprite* UiAssets::FindSprite(std::string_view name) {
  if (name.empty()) return nullptr;
  if (auto it = _sprites.find(name); it != _sprites.end()) return it->second.get();
  if (_missing.contains(name)) return nullptr;
  if (_source) {
    if (auto s = _source->LoadSprite(name)) {
      s->SetName(std::string(name));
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
  _retiredDefaults.push_back(std::move(_default));
  _default = std::move(font);
}

}  // namespace cg
