#pragma once
// The sprites and fonts of the interface, by name. A sprite is looked for among those added in
// code, then among the content's data assets, then asked of the asset source (a back end's
// loader); a font among those added, then of the source. What is found is kept for the life of the
// runtime, so pointers handed out stay valid until the runtime ends. A name nobody can provide is
// reported once and answers null (sprites) or the default font.
#include "platform/ui/Font.h"
#include "platform/ui/Sprite.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace cg {

class Runtime;

class UiAssetSource {
 public:
  virtual ~UiAssetSource() = default;
  // Null when there is no such sprite / font.
  virtual std::unique_ptr<Sprite> LoadSprite(std::string_view name) = 0;
  virtual std::unique_ptr<Font> LoadFont(std::string_view name) = 0;
};

class UiAssets {
 public:
  // `runtime` (may be null) gives the content library; it must outlive the assets.
  explicit UiAssets(Runtime* runtime = nullptr);

  void SetSource(std::unique_ptr<UiAssetSource> source) { _source = std::move(source); }

  // Registers a sprite made in code (tests, generated pictures). A second sprite of a known name
  // is refused (logged) and the first one is returned, so pointers already handed out stay right.
  Sprite* AddSprite(std::unique_ptr<Sprite> sprite);
  // Null (reported once per name) when neither the registry nor the source has it.
  Sprite* FindSprite(std::string_view name);
  // Only among the sprites added in code; null, without a report, when there is none of that name.
  Sprite* FindRegisteredSprite(std::string_view name) const;

  Font* AddFont(std::unique_ptr<Font> font);
  // The default font for an empty name; for an unknown name the default font, reported once.
  Font& GetFont(std::string_view name);
  Font& DefaultFont() { return *_default; }
  // Fonts made by the back end replace the fixed-metrics default.
  void SetDefaultFont(std::unique_ptr<Font> font);

 private:
  Runtime* _runtime;
  std::unique_ptr<UiAssetSource> _source;
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> _sprites;
  std::map<std::string, std::unique_ptr<Font>, std::less<>> _fonts;
  std::set<std::string, std::less<>> _missing;
  std::unique_ptr<Font> _default;
  std::vector<std::unique_ptr<Font>> _retiredDefaults;  // earlier defaults stay alive for old pointers
};

}  // namespace cg
