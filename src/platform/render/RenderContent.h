/*
 * Lets reflected fields read render types from JSON and write them back. Enumerations go through
 * name tables, while material and picture fields go through a Codec each, which turns a string
 * into a shared object. Both codecs empty the field before looking at the input, report bad input
 * through the ReadContext, and write the object's name back. A material string is looked up as an
 * asset; a picture string is checked as a path and then answered from a cache. These
 * specializations must be seen before the first use of EnumNames or Codec with such a type, or the
 * program is ill-formed.
 */
#pragma once
// How the presentation model appears in content: the names of its enumerations, the material
// data asset ("Material", content/assets/**/<Name>.json) and how a renderer's material slots
// name those assets. Include this where reflected render or animation types are read or written;
// RegisterRenderTypes (RenderTypes.h) registers the components and assets with a runtime.
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Keyframes.h"
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace cg {

// The strings are the content format, so changing one changes what files must say, while the
// enumerator itself can be renamed freely. The compiler does not check that a table is complete: a
// new enumerator needs its entry added by hand. The names here are lower case, unlike those in the
// tables below.
template <>
struct EnumNames<PrimitiveShape> {
  static constexpr EnumEntry<PrimitiveShape> entries[] = {
      {PrimitiveShape::Box, "box"},        {PrimitiveShape::Sphere, "sphere"}, {PrimitiveShape::Capsule, "capsule"},
      {PrimitiveShape::Cylinder, "cylinder"}, {PrimitiveShape::Cone, "cone"}, {PrimitiveShape::Plane, "plane"},
      {PrimitiveShape::Quad, "quad"}};
};
template <>
struct EnumNames<ShadowCasting> {
  static constexpr EnumEntry<ShadowCasting> entries[] = {{ShadowCasting::Off, "Off"},
                                                         {ShadowCasting::On, "On"},
                                                         {ShadowCasting::TwoSided, "TwoSided"},
                                                         {ShadowCasting::ShadowsOnly, "ShadowsOnly"}};
};
template <>
struct EnumNames<CameraClear> {
  static constexpr EnumEntry<CameraClear> entries[] = {{CameraClear::Skybox, "Skybox"},
                                                       {CameraClear::SolidColor, "SolidColor"},
                                                       {CameraClear::DepthOnly, "DepthOnly"},
                                                       {CameraClear::Nothing, "Nothing"}};
};
template <>
struct EnumNames<LightType> {
  static constexpr EnumEntry<LightType> entries[] = {
      {LightType::Directional, "Directional"}, {LightType::Point, "Point"}, {LightType::Spot, "Spot"}};
};
template <>
struct EnumNames<LightShadows> {
  static constexpr EnumEntry<LightShadows> entries[] = {
      {LightShadows::None, "None"}, {LightShadows::Hard, "Hard"}, {LightShadows::Soft, "Soft"}};
};
template <>
struct EnumNames<OutlineMode> {
  static constexpr EnumEntry<OutlineMode> entries[] = {
      {OutlineMode::Visible, "Visible"}, {OutlineMode::Hidden, "Hidden"}, {OutlineMode::All, "All"}};
};
template <>
struct EnumNames<SimulationSpace> {
  static constexpr EnumEntry<SimulationSpace> entries[] = {{SimulationSpace::Local, "Local"},
                                                           {SimulationSpace::World, "World"}};
};
template <>
struct EnumNames<EmitterShape> {
  static constexpr EnumEntry<EmitterShape> entries[] = {{EmitterShape::Point, "Point"},
                                                        {EmitterShape::Sphere, "Sphere"},
                                                        {EmitterShape::Hemisphere, "Hemisphere"},
                                                        {EmitterShape::Cone, "Cone"},
                                                        {EmitterShape::Box, "Box"}};
};
template <>
struct EnumNames<AnimatedProperty> {
  static constexpr EnumEntry<AnimatedProperty> entries[] = {{AnimatedProperty::LocalPosition, "LocalPosition"},
                                                            {AnimatedProperty::LocalRotation, "LocalRotation"},
                                                            {AnimatedProperty::LocalScale, "LocalScale"}};
};
template <>
struct EnumNames<KeyInterpolation> {
  static constexpr EnumEntry<KeyInterpolation> entries[] = {
      {KeyInterpolation::Step, "Step"}, {KeyInterpolation::Linear, "Linear"}, {KeyInterpolation::Smooth, "Smooth"}};
};

// A named float or colour setting of a material asset.
struct MaterialFloatSetting {
  std::string name;
  float value = 0.f;
  template <class R>
  static void Reflect(R& r) {
    // Name and value are both marked required, since either one alone sets nothing; the 0 above is
    // only the initial value of the member.
    r.Field("name", &MaterialFloatSetting::name).Required();
    r.Field("value", &MaterialFloatSetting::value).Required();
  }
};
struct MaterialColorSetting {
  std::string name;
  Color value;
  template <class R>
  static void Reflect(R& r) {
    r.Field("name", &MaterialColorSetting::name).Required();
    r.Field("value", &MaterialColorSetting::value).Required();
  }
};

// A material as content describes it. Every renderer slot naming the asset shares one Material
// (Shared()); per-object changes go through Renderer::GetMaterial.
class MaterialAsset : public Asset {
 public:
  std::string shader = "Standard";
  Color color;
  int renderQueue = kRenderQueueGeometry;
  std::vector<MaterialFloatSetting> floats;
  std::vector<MaterialColorSetting> colors;
  std::vector<std::string> keywords;

  // The material, made from the settings on first use and the same object afterwards.
  const std::shared_ptr<Material>& Shared();

  template <class R>
  static void Reflect(R& r) {
    r.Field("shader", &MaterialAsset::shader);
    r.Field("color", &MaterialAsset::color);
    r.Field("renderQueue", &MaterialAsset::renderQueue).Range(0, 5000);
    r.Field("floats", &MaterialAsset::floats);
    r.Field("colors", &MaterialAsset::colors);
    r.Field("keywords", &MaterialAsset::keywords);
  }

 private:
  // Left out of Reflect, so it is neither read from nor written to content. Slots share ownership,
  // so a material in use outlives its asset.
  std::shared_ptr<Material> _material;
};

// A material slot names a material asset; a slot without a name is left empty.
template <>
struct Codec<std::shared_ptr<Material>> {
  static constexpr FieldKind kKind = FieldKind::AssetRef;
  static void Read(std::shared_ptr<Material>& v, const Json& j, ReadContext& ctx) {
    // Clearing first means every early return below leaves an empty slot, not the material it held
    // before.
    v.reset();
    // Null and "" both mean an empty slot and are no error. The is_string test must come before
    // get_ref, which throws on a value of another type; a number such as 3 falls through to the
    // error below.
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return;
    if (!j.is_string()) return ctx.Error("expected the name of a material asset, got " + detail::Describe(j));
    std::string why;
    Asset* a = ctx.FindAsset(j.get_ref<const std::string&>(), why);
    if (!a) return ctx.Error(why);
    // Tells a name that belongs to another kind of asset from one that was not found, so the
    // message can give the type actually found.
    auto* m = dynamic_cast<MaterialAsset*>(a);
    if (!m) return ctx.Error("asset '" + a->Name() + "' is a " + ctx.TypeName(typeid(*a)) + ", not a material");
    v = m->Shared();
  }
  static Json Write(const std::shared_ptr<Material>& v) {
    if (!v) return nullptr;
    // Reading this back finds the same material only if the material's name equals the name of its
    // asset.
    return v->name;
  }
  static bool HasRefs() { return false; }
  static void Remap(std::shared_ptr<Material>&, const RefRemapper&) {}
};


// A picture setting names a file below the content folder ("textures/Probe.png"); the back end
// loads it when it is first drawn. Absolute paths and ".." are refused, so content cannot reach
// outside its folder. Settings that name the same file share one texture.
namespace detail {
// Judges the text alone and never looks at the disk, so a path to a file that does not exist
// passes. Both slash kinds count as separators on every platform.
inline bool IsContentRelativePath(const std::string& path) {
  // The empty test comes first because front() on an empty string is undefined. A colon is refused
  // anywhere, which covers drive prefixes such as "C:".
  if (path.empty() || path.front() == '/' || path.front() == '\\' || path.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find_first_of("/\\", start), path.size());
    // Compares whole segments. In "a/../b" the second one starts at 2 and ends at 4, equals ".."
    // and is refused, while "a..b" is a single segment and passes. For the last segment
    // find_first_of gives npos, which min turns into the length; start then moves past the length
    // and the loop ends.
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}
template <class T>
std::shared_ptr<T> SharedPicture(const std::string& path) {
  // One map per T, so a Texture2D and a CubeTexture with the same path stay separate objects. Weak
  // pointers keep the cache from holding pictures alive after their last user lets go.
  static std::unordered_map<std::string, std::weak_ptr<T>> pictures;
  // A new path gets an empty entry here. lock() gives null for that as well as for an expired
  // picture, so both cases go on to make one and refill the slot.
  std::weak_ptr<T>& slot = pictures[path];
  if (auto live = slot.lock()) return live;
  std::shared_ptr<T> made;
  // The constructors take different arguments, so the choice has to be made at compile time: the
  // branch not taken is never instantiated for T.
  if constexpr (std::is_same_v<T, Texture2D>) made = std::make_shared<Texture2D>(1, 1, path);
  else made = std::make_shared<T>(path);
  slot = made;
  return made;
}
}  // namespace detail

// The constraint keeps this partial specialization from matching shared pointers to other types.
template <class T>
  requires(std::is_same_v<T, Texture2D> || std::is_same_v<T, CubeTexture>)
struct Codec<std::shared_ptr<T>> {
  static constexpr FieldKind kKind = FieldKind::String;
  static void Read(std::shared_ptr<T>& v, const Json& j, ReadContext& ctx) {
    v.reset();
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return;
    if (!j.is_string()) return ctx.Error("expected a picture file below the content folder, got " + detail::Describe(j));
    const std::string& path = j.get_ref<const std::string&>();
    // Checked before the cache is asked, so a refused path leaves no entry there and the field
    // stays null.
    if (!detail::IsContentRelativePath(path))
      return ctx.Error("'" + path + "' is not a path inside the content folder (no absolute paths, no '..')");
    v = detail::SharedPicture<T>(path);
  }
  static Json Write(const std::shared_ptr<T>& v) {
    if (!v) return nullptr;
    return v->name;
  }
  static bool HasRefs() { return false; }
  static void Remap(std::shared_ptr<T>&, const RefRemapper&) {}
};

}  // namespace cg
