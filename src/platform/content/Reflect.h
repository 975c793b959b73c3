#pragma once
// Reflection of settings. A reflected class lists its settings once, by name:
//
//   static void Reflect(cg::Reflector<Gun>& r) {
//     r.Field("speed", &Gun::speed).Range(0.f, 500.f).Doc("muzzle speed, m/s");
//     r.Field("target", &Gun::target).Required();
//   }
//
// and that one list serves the content reader, the copy of a component, the remapping of
// references when a template is cloned and the developer panel. A class whose settings are
// inherited writes its Reflect as `template <class T> static void Reflect(cg::Reflector<T>& r)`
// and the derived class calls `Base::Reflect(r)` with its own reflector first.
//
// A setting's type needs a Codec (below): bool, integers, float, double, std::string, glm vec2/3/4,
// glm::quat (Euler degrees [x, y, z], applied Z, X, Y), Color ([r, g, b(, a)] or "#RRGGBB(AA)"),
// enums with EnumNames (the name, or the integer value), std::vector of any of these, plain
// structs with their own static Reflect (a JSON object), Ref<T>, AssetRef<T> and TemplateRef.
// Further types specialise cg::Codec.
//
// The field list of a class is a constant of the program, built on first use (TypeInfoOf<T>) and
// never changed afterwards. Recursive structs (a struct holding a vector of itself) are fine.
#include "platform/content/ContentError.h"
#include "platform/content/Refs.h"
#include "platform/core/Color.h"
#include "platform/core/Json.h"
#include "platform/core/MathUtil.h"
#include "platform/scene/Node.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cassert>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace cg {

class TypeRegistry;
class ReadContext;

// What a setting holds, for tools such as the developer panel.
enum class FieldKind {
  Bool, Int, Float, String, Vec2, Vec3, Vec4, Rotation, Color, Enum, List, Struct,
  NodeRef, ComponentRef, AssetRef, TemplateRef, Other
};

struct FieldOptions {
  bool required = false;  // a missing key is an error; otherwise the C++ default stays
  bool hasRange = false;  // numbers (each component of vectors and colours, each list element)
  double min = 0;
  double max = 0;
  std::string doc;        // one line for the developer panel: meaning and unit
};

// Answers, for an object being cloned, the clone's counterpart of an object of the source tree;
// null for an object outside the source tree (such references are kept).
class RefRemapper {
 public:
  virtual Object* Counterpart(ObjectId source) const = 0;

 protected:
  ~RefRemapper() = default;
};

class ClassInfo;

// One reflected setting. `object` always points to an object of the reflected class.
class FieldInfo {
 public:
  virtual ~FieldInfo() = default;
  const std::string& Name() const { return _name; }
  const FieldOptions& Options() const { return _options; }
  FieldKind Kind() const { return _kind; }
  // The field list of a nested struct (also of the elements of a list of structs), else null.
  virtual const ClassInfo* Nested() const = 0;
  // Enum names of an enum field (or a list of enums), else empty.
  virtual std::vector<std::string_view> EnumValueNames() const = 0;

  // Reads the value at ctx's current JSON pointer; faults go to ctx.
  virtual void Read(void* object, const Json& value, ReadContext& ctx) const = 0;
  virtual Json Write(const void* object) const = 0;
  virtual void Copy(void* destination, const void* source) const = 0;
  // True when the value may hold Ref<T>s (directly, in lists or nested structs).
  virtual bool HasRefs() const = 0;
  virtual void RemapRefs(void* object, const RefRemapper& remapper) const = 0;

 protected:
  FieldInfo(std::string name, FieldKind kind) : _name(std::move(name)), _kind(kind) {}

 private:
  template <class M>
  friend class FieldBuilder;
  std::string _name;
  FieldKind _kind;
  FieldOptions _options;
};

// The settings of one reflected class.
class ClassInfo {
 public:
  explicit ClassInfo(const std::type_info& type);
  ClassInfo(ClassInfo&&) = default;

  // The C++ name, demangled; messages use the registered name where there is one.
  const std::string& CppName() const { return _cppName; }
  const std::type_info& Type() const { return *_type; }
  const std::vector<std::unique_ptr<FieldInfo>>& Fields() const { return _fields; }
  const FieldInfo* Find(std::string_view name) const;
  bool HasRefs() const;

  // Reads the settings of a JSON object into `object`. Keys in `reserved` belong to the caller;
  // any other key must be a setting. `display` names the class in messages.
  void ReadObject(void* object, const Json& j, ReadContext& ctx, std::string_view display,
                  std::span<const std::string_view> reserved = {}) const;
  Json WriteObject(const void* object) const;
  // Copies every setting except the one named `except` (when not empty).
  void CopyFields(void* destination, const void* source, std::string_view except = {}) const;
  void RemapRefs(void* object, const RefRemapper& remapper) const;

 private:
  template <class T>
  friend class Reflector;
  void Add(std::unique_ptr<FieldInfo> field);

  const std::type_info* _type;
  std::string _cppName;
  std::vector<std::unique_ptr<FieldInfo>> _fields;
  mutable int _hasRefs = -1;  // -1 unknown, 2 being computed (recursive struct), 0 / 1
};

// ---- resolving references while reading -----------------------------------------------------------

// Where asset and template names lead; the ContentLibrary is one.
class ContentResolver {
 public:
  // The data asset with this name (loaded on first use); null with a reason when there is none
  // or it is bad.
  virtual Asset* ResolveAsset(std::string_view name, std::string& why) = 0;
  // The root of the template with this name; null with a reason. A template that is being
  // loaded (a cycle) answers its root already.
  virtual Node* ResolveTemplate(std::string_view name, std::string& why) = 0;

 protected:
  ~ContentResolver() = default;
};

// Points the Ref behind `slot` at `target` (or its component); false with a reason.
using NodeRefResolver = bool (*)(Node& target, void* slot, const ReadContext& ctx, std::string& why);

// The state of reading one document: file, current JSON pointer, faults, and references that are
// resolved in a second pass once every node of the document exists (so forward references work).
class ReadContext {
 public:
  // `tree`: the document is a node tree (a template or a scene), so node references are allowed.
  ReadContext(const TypeRegistry& registry, ContentResolver* resolver, std::string file,
              std::vector<ContentError>& errors, bool tree);
  ReadContext(const ReadContext&) = delete;
  ReadContext& operator=(const ReadContext&) = delete;

  class [[nodiscard]] Scope {
   public:
    Scope(ReadContext& c, size_t length) : _c(c), _length(length) {}
    ~Scope() { _c._pointer.resize(_length); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReadContext& _c;
    size_t _length;
  };
  // Descends into an object key or an array element until the scope ends.
  Scope Key(std::string_view key);
  Scope Index(size_t index);

  void Error(std::string reason);
  size_t ErrorCount() const { return _errorCount; }
  const std::string& File() const { return _file; }
  const std::string& Pointer() const { return _pointer; }
  const TypeRegistry& Registry() const { return _registry; }
  bool InTree() const { return _tree; }
  // The registered name of a type, or its C++ name.
  std::string TypeName(const std::type_info& type) const;

  void DeferNodeRef(std::string path, void* slot, NodeRefResolver resolve);
  void DeferTemplateRef(std::string name, TemplateRef* slot);
  Asset* FindAsset(std::string_view name, std::string& why);
  // The second pass: node paths against the document's roots (first path segment = root name),
  // template names through the resolver.
  void ResolveDeferred(std::span<Node* const> roots);

 private:
  struct PendingNodeRef {
    std::string pointer;
    std::string path;
    void* slot;
    NodeRefResolver resolve;
  };
  struct PendingTemplateRef {
    std::string pointer;
    std::string name;
    TemplateRef* slot;
  };
  const TypeRegistry& _registry;
  ContentResolver* _resolver;
  std::string _file;
  std::string _pointer;
  std::vector<ContentError>& _errors;
  size_t _errorCount = 0;
  bool _tree;
  std::vector<PendingNodeRef> _nodeRefs;
  std::vector<PendingTemplateRef> _templateRefs;
};

// ---- codecs ---------------------------------------------------------------------------------------

// Reads, writes and remaps one type of setting. Specialisations provide:
//   static constexpr FieldKind kKind;
//   static void Read(T& value, const Json& j, ReadContext& ctx);   // faults via ctx.Error
//   static Json Write(const T& value);
//   static bool HasRefs();
//   static void Remap(T& value, const RefRemapper& remapper);
template <class T>
struct Codec;

template <class T>
concept HasCodec = requires { Codec<T>::kKind; };

template <class T>
class Reflector;

template <class T>
concept Reflectable = std::is_class_v<T> && requires(Reflector<T>& r) { T::Reflect(r); };

template <class T>
const ClassInfo& TypeInfoOf();

// Names of an enum's values for content: specialise
//   template <> struct cg::EnumNames<Stat> {
//     static constexpr cg::EnumEntry<Stat> entries[] = {{Stat::Health, "Health"}, ...};
//   };
template <class E>
struct EnumEntry {
  E value;
  std::string_view name;
};
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::entries; };

namespace detail {
std::string Describe(const Json& j);  // a short rendering of a value for messages
bool ReadNumber(const Json& j, double& out, ReadContext& ctx);
bool ReadInteger(const Json& j, int64_t lo, int64_t hi, int64_t& out, ReadContext& ctx);
bool ReadFloats(const Json& j, float* out, size_t n, ReadContext& ctx);
bool ParseHexColor(std::string_view text, Color& out);
bool HexColor(const Color& c, std::string& out);  // false unless every component is a whole byte
std::string NodePathOf(const Object* target);  // path of a node, or of a component's node
}  // namespace detail

template <>
struct Codec<bool> {
  static constexpr FieldKind kKind = FieldKind::Bool;
  static void Read(bool& v, const Json& j, ReadContext& ctx) {
    if (!j.is_boolean()) return ctx.Error("expected true or false, got " + detail::Describe(j));
    v = j.get<bool>();
  }
  static Json Write(bool v) { return v; }
  static bool HasRefs() { return false; }
  static void Remap(bool&, const RefRemapper&) {}
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
  static constexpr FieldKind kKind = FieldKind::Int;
  static void Read(T& v, const Json& j, ReadContext& ctx) {
    constexpr int64_t lo = std::is_signed_v<T> ? static_cast<int64_t>(std::numeric_limits<T>::min()) : 0;
    constexpr int64_t hi = sizeof(T) >= sizeof(int64_t) ? std::numeric_limits<int64_t>::max()
                                                        : static_cast<int64_t>(std::numeric_limits<T>::max());
    int64_t x = 0;
    if (detail::ReadInteger(j, lo, hi, x, ctx)) v = static_cast<T>(x);
  }
  static Json Write(T v) { return v; }
  static bool HasRefs() { return false; }
  static void Remap(T&, const RefRemapper&) {}
};

template <class T>
  requires std::is_floating_point_v<T>
struct Codec<T> {
  static constexpr FieldKind kKind = FieldKind::Float;
  static void Read(T& v, const Json& j, ReadContext& ctx) {
    double x = 0;
    if (!detail::ReadNumber(j, x, ctx)) return;
    if (x > static_cast<double>(std::numeric_limits<T>::max()) || x < -static_cast<double>(std::numeric_limits<T>::max()))
      return ctx.Error(detail::Describe(j) + " does not fit in a " + (sizeof(T) == 4 ? "float" : "double"));
    v = static_cast<T>(x);
  }
  static Json Write(T v) { return v; }
  static bool HasRefs() { return false; }
  static void Remap(T&, const RefRemapper&) {}
};

template <>
struct Codec<std::string> {
  static constexpr FieldKind kKind = FieldKind::String;
  static void Read(std::string& v, const Json& j, ReadContext& ctx) {
    if (!j.is_string()) return ctx.Error("expected a string, got " + detail::Describe(j));
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v) { return v; }
  static bool HasRefs() { return false; }
  static void Remap(std::string&, const RefRemapper&) {}
};

template <int N, glm::qualifier Q>
struct Codec<glm::vec<N, float, Q>> {
  static constexpr FieldKind kKind = N == 2 ? FieldKind::Vec2 : N == 3 ? FieldKind::Vec3 : FieldKind::Vec4;
  static void Read(glm::vec<N, float, Q>& v, const Json& j, ReadContext& ctx) {
    float f[N];
    if (!detail::ReadFloats(j, f, N, ctx)) return;
    for (int i = 0; i < N; ++i) v[i] = f[i];
  }
  static Json Write(const glm::vec<N, float, Q>& v) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
  static bool HasRefs() { return false; }
  static void Remap(glm::vec<N, float, Q>&, const RefRemapper&) {}
};

// Rotations are written as Euler angles in degrees; a quaternion is never written by hand.
template <>
struct Codec<glm::quat> {
  static constexpr FieldKind kKind = FieldKind::Rotation;
  static void Read(glm::quat& v, const Json& j, ReadContext& ctx) {
    float e[3];
    if (!detail::ReadFloats(j, e, 3, ctx)) return;
    v = EulerToQuat({e[0], e[1], e[2]});
  }
  static Json Write(const glm::quat& v) { return Codec<glm::vec3>::Write(QuatToEuler(v)); }
  static bool HasRefs() { return false; }
  static void Remap(glm::quat&, const RefRemapper&) {}
};

template <>
struct Codec<Color> {
  static constexpr FieldKind kKind = FieldKind::Color;
  static void Read(Color& v, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
      if (!detail::ParseHexColor(j.get_ref<const std::string&>(), v))
        ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + detail::Describe(j));
      return;
    }
    if (j.is_array() && j.size() == 3) {
      float f[3];
      if (detail::ReadFloats(j, f, 3, ctx)) v = {f[0], f[1], f[2], 1.f};
      return;
    }
    float f[4];
    if (j.is_array() && j.size() != 4)
      return ctx.Error("expected a colour [r, g, b] or [r, g, b, a], got " + detail::Describe(j));
    if (detail::ReadFloats(j, f, 4, ctx)) v = {f[0], f[1], f[2], f[3]};
  }
  static Json Write(const Color& v) {
    std::string hex;
    if (detail::HexColor(v, hex)) return hex;
    return Json::array({v.r, v.g, v.b, v.a});
  }
  static bool HasRefs() { return false; }
  static void Remap(Color&, const RefRemapper&) {}
};

template <class E>
  requires std::is_enum_v<E>
struct Codec<E> {
  static_assert(NamedEnum<E>, "an enum setting needs its names: specialise cg::EnumNames<E>");
  static constexpr FieldKind kKind = FieldKind::Enum;
  static void Read(E& v, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
      const auto& s = j.get_ref<const std::string&>();
      for (const auto& e : EnumNames<E>::entries) {
        if (e.name == s) {
          v = e.value;
          return;
        }
      }
    } else if (j.is_number_integer()) {
      const auto x = j.get<int64_t>();
      for (const auto& e : EnumNames<E>::entries) {
        if (static_cast<int64_t>(e.value) == x) {
          v = e.value;
          return;
        }
      }
    }
    std::string names;
    for (const auto& e : EnumNames<E>::entries) names += (names.empty() ? "" : ", ") + std::string(e.name);
    ctx.Error(detail::Describe(j) + " is not a " + ctx.TypeName(typeid(E)) + " (one of: " + names + ")");
  }
  static Json Write(E v) {
    for (const auto& e : EnumNames<E>::entries)
      if (e.value == v) return std::string(e.name);
    return static_cast<int64_t>(v);
  }
  static bool HasRefs() { return false; }
  static void Remap(E&, const RefRemapper&) {}
  static std::vector<std::string_view> Names() {
    std::vector<std::string_view> out;
    for (const auto& e : EnumNames<E>::entries) out.push_back(e.name);
    return out;
  }
};

template <class T>
  requires HasCodec<T>
struct Codec<std::vector<T>> {
  static constexpr FieldKind kKind = FieldKind::List;
  static void Read(std::vector<T>& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected a list, got " + detail::Describe(j));
    // Sized once before the elements are read: deferred references keep pointers to elements.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      auto scope = ctx.Index(i);
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        Codec<bool>::Read(b, j[i], ctx);
        v[i] = b;
      } else {
        Codec<T>::Read(v[i], j[i], ctx);
      }
    }
  }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(Codec<T>::Write(e));
    return a;
  }
  static bool HasRefs() { return Codec<T>::HasRefs(); }
  static void Remap(std::vector<T>& v, const RefRemapper& r) {
    if constexpr (!std::is_same_v<T, bool>) {
      if (!Codec<T>::HasRefs()) return;
      for (auto& e : v) Codec<T>::Remap(e, r);
    }
  }
};

template <class S>
  requires Reflectable<S>
struct Codec<S> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static void Read(S& v, const Json& j, ReadContext& ctx) {
    const ClassInfo& info = TypeInfoOf<S>();
    info.ReadObject(&v, j, ctx, ctx.TypeName(typeid(S)));
  }
  static Json Write(const S& v) { return TypeInfoOf<S>().WriteObject(&v); }
  static bool HasRefs() { return TypeInfoOf<S>().HasRefs(); }
  static void Remap(S& v, const RefRemapper& r) { TypeInfoOf<S>().RemapRefs(&v, r); }
};

template <class T>
struct Codec<Ref<T>> {
  static constexpr FieldKind kKind = std::is_same_v<T, Node> ? FieldKind::NodeRef : FieldKind::ComponentRef;
  static void Read(Ref<T>& v, const Json& j, ReadContext& ctx) {
    v.Reset();
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return;
    if (!j.is_string()) return ctx.Error("expected a node path such as \"Root/Child\", got " + detail::Describe(j));
    if (!ctx.InTree()) return ctx.Error("a data asset cannot refer to nodes; refer to a template by name instead");
    ctx.DeferNodeRef(j.get<std::string>(), &v, &Resolve);
  }
  static Json Write(const Ref<T>& v) {
    if (T* t = v.Get()) return detail::NodePathOf(t);
    return nullptr;
  }
  static bool HasRefs() { return true; }
  static void Remap(Ref<T>& v, const RefRemapper& r) {
    if (!v.GetHandle().IsSet()) return;
    if (Object* o = r.Counterpart(v.GetHandle().Id())) v = Ref<T>(static_cast<T*>(o));
  }

 private:
  static bool Resolve(Node& target, void* slot, const ReadContext& ctx, std::string& why) {
    auto& ref = *static_cast<Ref<T>*>(slot);
    if constexpr (std::is_same_v<T, Node>) {
      ref = Ref<T>(&target);
    } else {
      T* c = target.GetComponent<T>();
      if (!c) {
        why = "node '" + target.Path() + "' has no " + ctx.TypeName(typeid(T)) + " component";
        return false;
      }
      ref = Ref<T>(c);
    }
    return true;
  }
};

template <class T>
struct Codec<AssetRef<T>> {
  static constexpr FieldKind kKind = FieldKind::AssetRef;
  static void Read(AssetRef<T>& v, const Json& j, ReadContext& ctx) {
    v = nullptr;
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return;
    if (!j.is_string()) return ctx.Error("expected the name of a data asset, got " + detail::Describe(j));
    std::string why;
    Asset* a = ctx.FindAsset(j.get_ref<const std::string&>(), why);
    if (!a) return ctx.Error(why);
    T* t = dynamic_cast<T*>(a);
    if (!t)
      return ctx.Error("asset '" + a->Name() + "' is a " + ctx.TypeName(typeid(*a)) + ", not a " + ctx.TypeName(typeid(T)));
    v = t;
  }
  static Json Write(const AssetRef<T>& v) {
    if (T* t = v.Get()) return t->Name();
    return nullptr;
  }
  static bool HasRefs() { return false; }
  static void Remap(AssetRef<T>&, const RefRemapper&) {}
};

template <>
struct Codec<TemplateRef> {
  static constexpr FieldKind kKind = FieldKind::TemplateRef;
  static void Read(TemplateRef& v, const Json& j, ReadContext& ctx);
  static Json Write(const TemplateRef& v);
  static bool HasRefs() { return false; }
  static void Remap(TemplateRef&, const RefRemapper&) {}
};

// ---- ranges ---------------------------------------------------------------------------------------

template <class T>
struct RangeCheck {
  static constexpr bool kSupported = false;
};
template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct RangeCheck<T> {
  static constexpr bool kSupported = true;
  static bool Within(T v, double lo, double hi) { return static_cast<double>(v) >= lo && static_cast<double>(v) <= hi; }
};
template <int N, glm::qualifier Q>
struct RangeCheck<glm::vec<N, float, Q>> {
  static constexpr bool kSupported = true;
  static bool Within(const glm::vec<N, float, Q>& v, double lo, double hi) {
    for (int i = 0; i < N; ++i)
      if (!RangeCheck<float>::Within(v[i], lo, hi)) return false;
    return true;
  }
};
template <>
struct RangeCheck<Color> {
  static constexpr bool kSupported = true;
  static bool Within(const Color& c, double lo, double hi) { return RangeCheck<glm::vec4>::Within(c.ToVec4(), lo, hi); }
};
template <class T>
  requires RangeCheck<T>::kSupported
struct RangeCheck<std::vector<T>> {
  static constexpr bool kSupported = true;
  static bool Within(const std::vector<T>& v, double lo, double hi) {
    for (const auto& e : v)
      if (!RangeCheck<T>::Within(e, lo, hi)) return false;
    return true;
  }
};

// ---- fields and the reflector ---------------------------------------------------------------------

namespace detail {
template <class M>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

void RangeError(ReadContext& ctx, const Json& value, double lo, double hi);

template <class M>
const ClassInfo* NestedInfo() {
  if constexpr (Reflectable<M>) {
    return &TypeInfoOf<M>();
  } else if constexpr (requires { typename M::value_type; } && !std::is_same_v<M, std::string>) {
    if constexpr (std::is_same_v<M, std::vector<typename M::value_type>>) return NestedInfo<typename M::value_type>();
    return nullptr;
  } else {
    return nullptr;
  }
}

template <class M>
std::vector<std::string_view> EnumNamesOf() {
  if constexpr (std::is_enum_v<M>) {
    return Codec<M>::Names();
  } else if constexpr (requires { typename M::value_type; } && !std::is_same_v<M, std::string>) {
    if constexpr (std::is_same_v<M, std::vector<typename M::value_type>>) return EnumNamesOf<typename M::value_type>();
    return {};
  } else {
    return {};
  }
}

template <class T, class C, class M>
class FieldImpl final : public FieldInfo {
 public:
  FieldImpl(std::string name, M C::*member) : FieldInfo(std::move(name), Codec<M>::kKind), _member(member) {}

  const ClassInfo* Nested() const override { return NestedInfo<M>(); }
  std::vector<std::string_view> EnumValueNames() const override { return EnumNamesOf<M>(); }
  void Read(void* o, const Json& j, ReadContext& ctx) const override {
    M& v = At(o);
    const size_t before = ctx.ErrorCount();
    Codec<M>::Read(v, j, ctx);
    if constexpr (RangeCheck<M>::kSupported) {
      const FieldOptions& opt = Options();
      if (!opt.hasRange || ctx.ErrorCount() != before) return;
      if constexpr (IsVector<M>::value) {
        // Point at the element, not at the whole list.
        for (size_t i = 0; i < v.size(); ++i) {
          if (RangeCheck<typename M::value_type>::Within(v[i], opt.min, opt.max)) continue;
          auto scope = ctx.Index(i);
          RangeError(ctx, j[i], opt.min, opt.max);
        }
      } else if (!RangeCheck<M>::Within(v, opt.min, opt.max)) {
        RangeError(ctx, j, opt.min, opt.max);
      }
    }
  }
  Json Write(const void* o) const override { return Codec<M>::Write(At(o)); }
  void Copy(void* d, const void* s) const override { At(d) = At(s); }
  bool HasRefs() const override { return Codec<M>::HasRefs(); }
  void RemapRefs(void* o, const RefRemapper& r) const override { Codec<M>::Remap(At(o), r); }

 private:
  M& At(void* o) const { return static_cast<T*>(o)->*_member; }
  const M& At(const void* o) const { return static_cast<const T*>(o)->*_member; }
  M C::*_member;
};
}  // namespace detail

// Returned by Reflector::Field to set the options of the field just listed.
template <class M>
class FieldBuilder {
 public:
  explicit FieldBuilder(FieldInfo& f) : _f(f) {}
  // Inclusive; a value outside is a content error. Numbers, vectors, colours and lists of them.
  FieldBuilder& Range(double min, double max) {
    static_assert(RangeCheck<M>::kSupported, "Range applies to numbers, vectors, colours and lists of them");
    assert(min <= max);
    _f._options.hasRange = true;
    _f._options.min = min;
    _f._options.max = max;
    return *this;
  }
  FieldBuilder& Required() {
    _f._options.required = true;
    return *this;
  }
  FieldBuilder& Doc(std::string text) {
    _f._options.doc = std::move(text);
    return *this;
  }

 private:
  FieldInfo& _f;
};

template <class T>
class Reflector {
 public:
  explicit Reflector(ClassInfo& info) : _info(info) {}

  // Lists a setting. Members of base classes of T are allowed. Names are unique within a class.
  template <class M, class C>
  FieldBuilder<M> Field(std::string_view name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the reflected class or one of its bases");
    static_assert(HasCodec<M>, "no codec for this setting's type: use a supported type or specialise cg::Codec");
    auto field = std::make_unique<detail::FieldImpl<T, C, M>>(std::string(name), member);
    FieldInfo& f = *field;
    _info.Add(std::move(field));
    return FieldBuilder<M>(f);
  }

 private:
  ClassInfo& _info;
};

template <class T>
const ClassInfo& TypeInfoOf() {
  static const ClassInfo info = [] {
    ClassInfo c(typeid(T));
    Reflector<T> r(c);
    if constexpr (Reflectable<T>) T::Reflect(r);
    return c;
  }();
  return info;
}

}  // namespace cg
