/*
 * Keeps a material's properties in unsorted lists searched by name, one list per value type, and
 * its keywords in a sorted vector. Setters go through Put, which overwrites or appends, and then
 * raise the version; getters report a missing name with a fallback or null. The lists are
 * independent, so one name can be a float and a colour at once.
 */
#include "platform/render/Material.h"

#include <algorithm>
#include <atomic>

namespace cg {

namespace {
// Atomic, so materials made on different threads still get distinct ids.
std::atomic<uint64_t> g_nextMaterialId{1};

template <class V>
auto FindProperty(V& list, std::string_view key) {
  return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == key; });
}

template <class V, class T>
void Put(V& list, std::string_view key, T&& value) {
  auto it = FindProperty(list, key);
  if (it == list.end())
    list.emplace_back(std::string(key), std::forward<T>(value));
  else
    it->second = std::forward<T>(value);
}
}  // namespace

Material::Material(std::string s, std::string n) : name(std::move(n)), shader(std::move(s)), _id(g_nextMaterialId++) {}

// The version is not copied: the new material starts again at 1, whatever the source had reached.
Material::Material(const Material& o)
    : name(o.name),
      shader(o.shader),
      renderQueue(o.renderQueue),
      _id(g_nextMaterialId++),
      _floats(o._floats),
      _colors(o._colors),
      _textures(o._textures),
      _keywords(o._keywords) {}

void Material::SetFloat(std::string_view p, float v) {
  // Setting the value already held still raises the version.
  Put(_floats, p, v);
  Touch();
}

void Material::SetColor(std::string_view p, const Color& v) {
  Put(_colors, p, v);
  Touch();
}

void Material::SetTexture(std::string_view p, std::shared_ptr<Texture> v) {
  Put(_textures, p, std::move(v));
  Touch();
}

float Material::GetFloat(std::string_view p, float fallback) const {
  auto it = FindProperty(_floats, p);
  return it == _floats.end() ? fallback : it->second;
}

Color Material::GetColor(std::string_view p, const Color& fallback) const {
  auto it = FindProperty(_colors, p);
  return it == _colors.end() ? fallback : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view p) const {
  auto it = FindProperty(_textures, p);
  // Null is returned both for a missing property and for one set to null; HasTexture tells them
  // apart.
  return it == _textures.end() ? nullptr : it->second;
}

bool Material::HasFloat(std::string_view p) const { return FindProperty(_floats, p) != _floats.end(); }
bool Material::HasColor(std::string_view p) const { return FindProperty(_colors, p) != _colors.end(); }
bool Material::HasTexture(std::string_view p) const { return FindProperty(_textures, p) != _textures.end(); }
bool Material::HasProperty(std::string_view p) const { return HasFloat(p) || HasColor(p) || HasTexture(p); }

void Material::EnableKeyword(std::string_view k) {
  // lower_bound finds the place that keeps the order: with A and C present, B goes between them. A
  // keyword already there leaves the version alone.
  auto it = std::lower_bound(_keywords.begin(), _keywords.end(), k);
  if (it != _keywords.end() && *it == k) return;
  _keywords.emplace(it, k);
  Touch();
}

void Material::DisableKeyword(std::string_view k) {
  auto it = std::lower_bound(_keywords.begin(), _keywords.end(), k);
  if (it == _keywords.end() || *it != k) return;
  _keywords.erase(it);
  Touch();
}

void Material::SetKeyword(std::string_view k, bool enabled) {
  if (enabled)
    EnableKeyword(k);
  else
    DisableKeyword(k);
}

bool Material::IsKeywordEnabled(std::string_view k) const {
  // Relies on the sorted order EnableKeyword keeps.
  return std::binary_search(_keywords.begin(), _keywords.end(), k);
}

void Material::CopyPropertiesFrom(const Material& o) {
  if (&o == this) return;
  _floats = o._floats;
  _colors = o._colors;
  _textures = o._textures;
  _keywords = o._keywords;
  // The draw order comes along too, though it is neither a property nor a keyword.
  renderQueue = o.renderQueue;
  Touch();
}

}  // namespace cg
