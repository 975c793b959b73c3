#pragma once
// A material: the shader it is drawn with (a name the back end resolves), a colour, a main
// texture, named float, colour and texture properties, and a set of shader keywords. Materials are
// shared through std::shared_ptr: every renderer that holds the same pointer draws with the same
// material. A renderer's own copy comes from Renderer::GetMaterial (see Renderer.h).
//
// A material has exactly the properties its content declares or that code set on it, so
// HasProperty answers whether a shader setting applies to this material.
#include "platform/core/Color.h"
#include "platform/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cg {

// The names the main colour and the main texture go by.
inline constexpr std::string_view kColorProperty = "_Color";
inline constexpr std::string_view kMainTextureProperty = "_MainTex";

// Draw order groups: lower queues are drawn first; transparent ones back to front.
inline constexpr int kRenderQueueGeometry = 2000;
inline constexpr int kRenderQueueTransparent = 3000;

class Material {
 public:
  explicit Material(std::string shader = "Standard", std::string name = {});
  // Copies are new materials with the same settings and a new Id().
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  std::string name;
  std::string shader;
  int renderQueue = kRenderQueueGeometry;

  uint64_t Id() const { return _id; }
  // Raised by every change of a property or a keyword.
  uint64_t Version() const { return _version; }

  // The main colour ("_Color"); white when not set.
  cg::Color MainColor() const { return GetColor(kColorProperty, cg::Color::White()); }
  void SetMainColor(const cg::Color& c) { SetColor(kColorProperty, c); }
  // The main texture ("_MainTex"); null when not set.
  std::shared_ptr<Texture> MainTexture() const { return GetTexture(kMainTextureProperty); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(kMainTextureProperty, std::move(t)); }

  void SetFloat(std::string_view property, float value);
  void SetColor(std::string_view property, const Color& value);
  // A null texture keeps the property (set to nothing), as a shader slot left empty.
  void SetTexture(std::string_view property, std::shared_ptr<Texture> value);
  // The value, or `fallback` when the material has no such property of that kind.
  float GetFloat(std::string_view property, float fallback = 0.f) const;
  Color GetColor(std::string_view property, const Color& fallback = Color::Clear()) const;
  std::shared_ptr<Texture> GetTexture(std::string_view property) const;
  bool HasFloat(std::string_view property) const;
  bool HasColor(std::string_view property) const;
  bool HasTexture(std::string_view property) const;
  // A property of any kind by that name.
  bool HasProperty(std::string_view property) const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  void SetKeyword(std::string_view keyword, bool enabled);
  bool IsKeywordEnabled(std::string_view keyword) const;
  // Sorted, without duplicates.
  const std::vector<std::string>& Keywords() const { return _keywords; }

  const std::vector<std::pair<std::string, float>>& Floats() const { return _floats; }
  const std::vector<std::pair<std::string, Color>>& Colors() const { return _colors; }
  const std::vector<std::pair<std::string, std::shared_ptr<Texture>>>& Textures() const { return _textures; }

  // A new material with the same settings.
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
  // Takes every property and keyword of `other` (keeping name, shader and Id).
  void CopyPropertiesFrom(const Material& other);

 private:
  void Touch() { ++_version; }

  uint64_t _id;
  uint64_t _version = 1;
  std::vector<std::pair<std::string, float>> _floats;
  std::vector<std::pair<std::string, Color>> _colors;
  std::vector<std::pair<std::string, std::shared_ptr<Texture>>> _textures;
  std::vector<std::string> _keywords;
};

}  // namespace cg
