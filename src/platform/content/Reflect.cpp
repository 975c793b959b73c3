/*
 * Turns JSON into the settings of reflected objects and back, and copies or remaps those settings
 * field by field. ClassInfo walks its field list and hands each value to the field's codec, which
 * uses the helpers in detail, while ReadContext tracks the current JSON pointer and collects
 * errors, so one bad setting does not stop the rest. Node and template references are only queued
 * during reading; ResolveDeferred must run afterwards, while the objects that hold the queued
 * slots are still in place.
 */
#include "platform/content/Reflect.h"

#include "platform/content/TypeRegistry.h"
#include "platform/scene/Component.h"

#include <cxxabi.h>
#include <cctype>
#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace cg {

// ---- errors ---------------------------------------------------------------------------------------

std::string ContentError::Message() const { return file + ": " + (path.empty() ? "/" : path) + ": " + reason; }

std::string JoinMessages(const std::vector<ContentError>& errors) {
  std::string out;
  for (const auto& e : errors) out += e.Message() + "\n";
  return out;
}

// ---- class info -----------------------------------------------------------------------------------

namespace {
std::string Demangle(const char* mangled) {
  int status = 0;
  // The demangler allocates its result with malloc, so it is released with free, which also
  // accepts the null of a failed call. On failure the mangled name is used.
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : mangled;
  std::free(d);
  return out;
}

// "cg::(anonymous namespace)::Gun" -> "Gun": messages name the class as the content would.
std::string ShortName(const std::string& full) {
  // Only a "::" outside brackets moves the cut. In "cg::Pool<cg::Gun>" the first one sets it to 4
  // and the one inside <> is ignored, giving "Pool<cg::Gun>".
  int depth = 0;
  size_t cut = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    const char ch = full[i];
    if (ch == '<' || ch == '(') ++depth;
    if (ch == '>' || ch == ')') --depth;
    if (depth == 0 && ch == ':' && i + 1 < full.size() && full[i + 1] == ':') cut = i + 2;
  }
  return full.substr(cut);
}

// Levenshtein distance ignoring case, keeping two rows of the table: "sped" to "speed" is 1,
// "Speed" to "speed" is 0. After each swap prev holds the newest row, which is why the result is
// read from it.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t sub = prev[j - 1] + (std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1])) ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
    }
    std::swap(prev, cur);
  }
  return prev[b.size()];
}
}  // namespace

ClassInfo::ClassInfo(const std::type_info& type) : _type(&type), _cppName(ShortName(Demangle(type.name()))) {}

void ClassInfo::Add(std::unique_ptr<FieldInfo> field) {
  assert(!Find(field->Name()) && "two settings of one class share a name");
  _fields.push_back(std::move(field));
}

const FieldInfo* ClassInfo::Find(std::string_view name) const {
  for (const auto& f : _fields)
    if (f->Name() == name) return f.get();
  return nullptr;
}

bool ClassInfo::HasRefs() const {
  if (_hasRefs == 2) return false;  // asked again while answering: the other fields decide
  if (_hasRefs >= 0) return _hasRefs == 1;
  // Marked before the loop so that a struct containing a list of itself ends the recursion instead
  // of calling itself forever.
  _hasRefs = 2;
  bool any = false;
  for (const auto& f : _fields) any = any || f->HasRefs();
  _hasRefs = any ? 1 : 0;
  return any;
}

// Settings absent from the JSON keep their present value. Errors are collected per key and reading
// goes on, except when the value is no object at all, where nothing is read.
void ClassInfo::ReadObject(void* object, const Json& j, ReadContext& ctx, std::string_view display,
                           std::span<const std::string_view> reserved) const {
  if (!j.is_object()) return ctx.Error("expected an object of " + std::string(display) + " settings, got " + detail::Describe(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
    auto scope = ctx.Key(key);
    const FieldInfo* f = Find(key);
    if (!f) {
      std::string hint;
      for (const auto& cand : _fields) {
        // The first field in listing order within two edits is suggested, not necessarily the
        // closest.
        if (EditDistance(key, cand->Name()) <= 2) {
          hint = " (did you mean '" + cand->Name() + "'?)";
          break;
        }
      }
      ctx.Error("unknown setting '" + key + "' of " + std::string(display) + hint);
      continue;
    }
    f->Read(object, it.value(), ctx);
  }
  for (const auto& f : _fields) {
    // Presence of the key is what counts, so an explicit null satisfies this check and is left to
    // the codec to judge.
    if (f->Options().required && !j.contains(f->Name())) {
      auto scope = ctx.Key(f->Name());
      ctx.Error("missing required setting '" + f->Name() + "' of " + std::string(display));
    }
  }
}

Json ClassInfo::WriteObject(const void* object) const {
  Json j = Json::object();
  for (const auto& f : _fields) j[f->Name()] = f->Write(object);
  return j;
}

// References are copied as they are and keep their old targets; when cloning, RemapRefs has to
// follow.
void ClassInfo::CopyFields(void* destination, const void* source, std::string_view except) const {
  if (destination == source) return;
  for (const auto& f : _fields) {
    if (!except.empty() && f->Name() == except) continue;
    f->Copy(destination, source);
  }
}

void ClassInfo::RemapRefs(void* object, const RefRemapper& remapper) const {
  if (!HasRefs()) return;
  for (const auto& f : _fields)
    if (f->HasRefs()) f->RemapRefs(object, remapper);
}

// ---- read context ---------------------------------------------------------------------------------

ReadContext::ReadContext(const TypeRegistry& registry, ContentResolver* resolver, std::string file,
                         std::vector<ContentError>& errors, bool tree)
    : _registry(registry), _resolver(resolver), _file(std::move(file)), _errors(errors), _tree(tree) {}

// Appends one JSON pointer segment, escaping '~' and '/' so that a key cannot be mistaken for two
// levels: "a/b~c" becomes "/a~1b~0c". The returned Scope cuts the pointer back to the old length,
// so nested scopes must end in reverse order.
ReadContext::Scope ReadContext::Key(std::string_view key) {
  const size_t length = _pointer.size();
  _pointer += '/';
  for (char ch : key) {
    if (ch == '~') {
      _pointer += "~0";
    } else if (ch == '/') {
      _pointer += "~1";
    } else {
      _pointer += ch;
    }
  }
  return Scope(*this, length);
}

ReadContext::Scope ReadContext::Index(size_t index) {
  const size_t length = _pointer.size();
  _pointer += '/';
  _pointer += std::to_string(index);
  return Scope(*this, length);
}

void ReadContext::Error(std::string reason) {
  ++_errorCount;
  _errors.push_back({_file, _pointer, std::move(reason)});
}

std::string ReadContext::TypeName(const std::type_info& type) const { return _registry.NameOf(type); }

// The pointer text is copied because it will have moved on by the time the reference is resolved.
// The slot is a raw address and must not move before then, which is why the list codec sizes its
// vector before reading elements.
void ReadContext::DeferNodeRef(std::string path, void* slot, NodeRefResolver resolve) {
  _nodeRefs.push_back({_pointer, std::move(path), slot, resolve});
}

void ReadContext::DeferTemplateRef(std::string name, TemplateRef* slot) {
  _templateRefs.push_back({_pointer, std::move(name), slot});
}

Asset* ReadContext::FindAsset(std::string_view name, std::string& why) {
  if (!_resolver) {
    why = "no content library to find asset '" + std::string(name) + "' in";
    return nullptr;
  }
  return _resolver->ResolveAsset(name, why);
}

void ReadContext::ResolveDeferred(std::span<Node* const> roots) {
  // Reports at the pointer saved with the reference; Error would use the current one, which no
  // longer names that setting.
  auto fail = [&](const std::string& pointer, std::string reason) {
    ++_errorCount;
    _errors.push_back({_file, pointer, std::move(reason)});
  };
  for (const auto& p : _nodeRefs) {
    const std::string_view path = p.path;
    const size_t slash = path.find('/');
    // For "Root/Arm/Hand" the slash is at 4: "Root" picks the document root and "Arm/Hand" is
    // searched below it. Without a slash the whole path is the root's name. If roots share a name,
    // the first wins.
    const std::string_view first = path.substr(0, slash);
    Node* n = nullptr;
    for (Node* r : roots) {
      if (r->Name() == first) {
        n = r;
        break;
      }
    }
    if (n && slash != std::string_view::npos) n = n->Find(path.substr(slash + 1));
    if (!n) {
      fail(p.pointer, "no node at path '" + p.path + "' (paths start with the document's root name)");
      continue;
    }
    std::string why;
    if (!p.resolve(*n, p.slot, *this, why)) fail(p.pointer, why);
  }
  _nodeRefs.clear();
  // Template references last: loading another template may read this one's root by name.
  auto templates = std::move(_templateRefs);
  // The loop runs over the local list, so a reference deferred during template loading cannot
  // disturb the iteration.
  _templateRefs.clear();
  for (const auto& p : templates) {
    std::string why = "no content library to find template '" + p.name + "' in";
    Node* root = _resolver ? _resolver->ResolveTemplate(p.name, why) : nullptr;
    if (!root) {
      fail(p.pointer, why);
      continue;
    }
    *p.slot = TemplateRef(root, p.name);
  }
}

// ---- codec helpers --------------------------------------------------------------------------------

namespace detail {

std::string Describe(const Json& j) {
  // With the replace handler, invalid UTF-8 yields a substitute character; the default handler
  // would throw while an error message is being built.
  std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (s.size() > 48) s = s.substr(0, 45) + "...";
  switch (j.type()) {
    case Json::value_t::string: return "the string " + s;
    case Json::value_t::array: return "the list " + s;
    case Json::value_t::object: return "an object";
    case Json::value_t::null: return "null";
    default: return s;
  }
}

bool ReadNumber(const Json& j, double& out, ReadContext& ctx) {
  if (!j.is_number()) {
    ctx.Error("expected a number, got " + Describe(j));
    return false;
  }
  out = j.get<double>();
  return true;
}

// Accepts whole numbers in any JSON form, so 3.0 passes and 3.5 does not. On failure the caller
// must not use out, which may already hold the rejected number.
bool ReadInteger(const Json& j, int64_t lo, int64_t hi, int64_t& out, ReadContext& ctx) {
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    // Compared as unsigned before the cast, since a value above the int64_t maximum would turn
    // negative. The integer codec passes a lower bound of 0 or less, so this branch needs only the
    // upper check.
    if (u > static_cast<uint64_t>(hi)) {
      ctx.Error(Describe(j) + " is too large for this setting");
      return false;
    }
    out = static_cast<int64_t>(u);
    return true;
  }
  if (j.is_number_integer()) {
    out = j.get<int64_t>();
  } else if (j.is_number_float()) {
    const double d = j.get<double>();
    // Up to this limit, just under 2^53, a double holds every whole number exactly. NaN fails the
    // first test and infinity the second.
    if (std::trunc(d) != d || std::abs(d) > 9.0e15) {
      ctx.Error("expected a whole number, got " + Describe(j));
      return false;
    }
    out = static_cast<int64_t>(d);
  } else {
    ctx.Error("expected a whole number, got " + Describe(j));
    return false;
  }
  if (out < lo || out > hi) {
    ctx.Error(Describe(j) + " does not fit in this setting (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return false;
  }
  return true;
}

// Checks every element so that each bad one is reported under its own index. Good elements are
// written even when the result is false, so the codecs read into a temporary array and assign only
// on success.
bool ReadFloats(const Json& j, float* out, size_t n, ReadContext& ctx) {
  if (!j.is_array() || j.size() != n) {
    ctx.Error("expected a list of " + std::to_string(n) + " numbers, got " + Describe(j));
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) {
      auto scope = ctx.Index(i);
      ctx.Error("expected a number, got " + Describe(j[i]));
      ok = false;
      continue;
    }
    out[i] = static_cast<float>(j[i].get<double>());
  }
  return ok;
}

bool ParseHexColor(std::string_view text, Color& out) {
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
  float c[4] = {1.f, 1.f, 1.f, 1.f};
  // Seven characters give three pairs and nine give four, so alpha stays 1 unless given. "#FF8000"
  // yields 255, 8 * 16 + 0 = 128 and 0, each divided by 255. The output is assigned only after all
  // digits have parsed.
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    int v = 0;
    for (size_t k = 0; k < 2; ++k) {
      const char ch = text[1 + i * 2 + k];
      int d;
      if (ch >= '0' && ch <= '9') {
        d = ch - '0';
      } else if (ch >= 'a' && ch <= 'f') {
        d = ch - 'a' + 10;
      } else if (ch >= 'A' && ch <= 'F') {
        d = ch - 'A' + 10;
      } else {
        return false;
      }
      v = v * 16 + d;
    }
    c[i] = static_cast<float>(v) / 255.f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

bool HexColor(const Color& c, std::string& out) {
  auto byte = [](float f, int& v) {
    const float s = f * 255.f;
    v = static_cast<int>(std::lround(s));
    // The tolerance absorbs float rounding, so 128/255 still counts as a byte, while 0.5 gives
    // 127.5, is 0.5 away from 128 and fails. The colour codec then writes a number list, which
    // loses no precision.
    return f >= 0.f && f <= 1.f && std::abs(s - static_cast<float>(v)) < 1e-3f;
  };
  int r, g, b, a;
  if (!(byte(c.r, r) && byte(c.g, g) && byte(c.b, b) && byte(c.a, a))) return false;
  out = a == 255 ? fmt::format("#{:02X}{:02X}{:02X}", r, g, b) : fmt::format("#{:02X}{:02X}{:02X}{:02X}", r, g, b, a);
  return true;
}

// A component answers with its node's path, so the type is not part of the text; reading finds the
// component again through the field's own type. Null gives an empty path.
std::string NodePathOf(const Object* target) {
  if (auto* n = dynamic_cast<const Node*>(target)) return n->Path();
  if (auto* c = dynamic_cast<const Component*>(target)) return c->GetNode().Path();
  return {};
}

// Only reports: the field has already stored the value when its range is checked.
void RangeError(ReadContext& ctx, const Json& value, double lo, double hi) {
  ctx.Error(Describe(value) + " is outside the range [" + fmt::format("{}", lo) + ", " + fmt::format("{}", hi) + "]");
}

}  // namespace detail

// ---- template references --------------------------------------------------------------------------

TemplateRef::TemplateRef(Node* root, std::string name) : _root(root), _name(std::move(name)) {
  // Codec Write stores nothing but the name, so a reference built from a root alone borrows the
  // root's name.
  if (_name.empty() && root) _name = root->Name();
}

void Codec<TemplateRef>::Read(TemplateRef& v, const Json& j, ReadContext& ctx) {
  // Cleared first, so null or a value of the wrong type leaves no template, not the earlier
  // default.
  v = TemplateRef();
  if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) return;
  if (!j.is_string()) return ctx.Error("expected the name of a template, got " + detail::Describe(j));
  ctx.DeferTemplateRef(j.get<std::string>(), &v);
}

Json Codec<TemplateRef>::Write(const TemplateRef& v) {
  if (!v.Name().empty()) return v.Name();
  // Read takes null as no template, so an unset reference survives writing and reading back.
  return nullptr;
}

}  // namespace cg
