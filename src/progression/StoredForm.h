#pragma once
// The JSON form of the records kept in the key-value store (the player record, the ownership and
// upgrade dictionaries). Deliberately not the content reader: a stored record must tolerate what
// content must not, because a store written by an older or newer build has to stay readable:
//   - a member the record does not know is ignored;
//   - a missing member keeps the record's default;
//   - the writer emits every stored member, in the record's declaration order.
// A member of the wrong kind (a string where a number belongs, a number out of range) makes the
// whole text unreadable: guessing would hand the player a record that is neither the stored one
// nor a fresh one. The one exception is a whole number beyond +-kStoredCountLimit: it is read as
// the limit, with a warning, so that the game's sums on its counters cannot overflow.
//
// A record type opts in with one member list that serves both directions:
//
//   template <class Self, class Visitor>
//   static void VisitStored(Self& self, Visitor& v) {   // Self is T or const T
//     v("currentMoney", self.currentMoney);
//   }
//
// Supported member types: bool, int, float and std::string (an empty string is "none", written as
// JSON null; null reads back as empty).
#include "platform/core/Json.h"

#include <concepts>
#include <map>
#include <string>
#include <string_view>

namespace cg {

// The largest magnitude an int member is read with (2^30): far beyond anything play reaches, and
// far enough from the int range that adding a reward or a level to it cannot overflow.
inline constexpr int kStoredCountLimit = 1 << 30;

// True for an empty text or one of white space only: the store's form of "no record".
bool IsBlank(std::string_view text);

class StoredWriter {
 public:
  void operator()(std::string_view name, bool value);
  void operator()(std::string_view name, int value);
  // A value that is not finite has no JSON form; it is written as 0 with a warning so that the
  // record stays readable.
  void operator()(std::string_view name, float value);
  void operator()(std::string_view name, const std::string& value);

  Json Take() { return std::move(_json); }

 private:
  Json _json = Json::object();
};

class StoredReader {
 public:
  // `object` must be a JSON object and outlive the reader.
  explicit StoredReader(const Json& object) : _object(object) {}

  void operator()(std::string_view name, bool& value);
  void operator()(std::string_view name, int& value);
  void operator()(std::string_view name, float& value);
  void operator()(std::string_view name, std::string& value);

  // False after the first member of the wrong kind; `why` names it.
  bool Ok() const { return _why.empty(); }
  const std::string& Why() const { return _why; }

 private:
  const Json* Find(std::string_view name) const;
  void Fail(std::string_view name, const char* expected, const Json& got);

  const Json& _object;
  std::string _why;
};

template <class T>
concept HasStoredMembers = requires(T& t, const T& c, StoredWriter& w, StoredReader& r) {
  T::VisitStored(c, w);
  T::VisitStored(t, r);
};

// How one record type becomes JSON and back. Read starts from `record` as given (its defaults) and
// returns false, with a reason, when the JSON is not a form of T.
template <class T>
struct StoredRecord;

template <HasStoredMembers T>
struct StoredRecord<T> {
  static Json Write(const T& record) {
    StoredWriter w;
    T::VisitStored(record, w);
    return w.Take();
  }
  static bool Read(const Json& j, T& record, std::string& why) {
    if (!j.is_object()) {
      why = "expected a JSON object, got " + std::string(j.type_name());
      return false;
    }
    StoredReader r(j);
    T::VisitStored(record, r);
    why = r.Why();
    return r.Ok();
  }
};

// A dictionary keyed by item or line IdName: a JSON object whose member names are the keys.
// Written in key order.
template <class V>
struct StoredRecord<std::map<std::string, V, std::less<>>> {
  using Map = std::map<std::string, V, std::less<>>;
  static Json Write(const Map& map) {
    Json j = Json::object();
    for (const auto& [key, value] : map) j[key] = StoredRecord<V>::Write(value);
    return j;
  }
  static bool Read(const Json& j, Map& map, std::string& why) {
    if (!j.is_object()) {
      why = "expected a JSON object, got " + std::string(j.type_name());
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      V value{};
      if (!StoredRecord<V>::Read(it.value(), value, why)) {
        why = "member '" + it.key() + "': " + why;
        return false;
      }
      map.insert_or_assign(it.key(), std::move(value));
    }
    return true;
  }
};

template <class T>
concept StoredRecordType = std::default_initializable<T> && std::copy_constructible<T> &&
                           requires(const T& c, T& t, const Json& j, std::string& why) {
                             { StoredRecord<T>::Write(c) } -> std::same_as<Json>;
                             { StoredRecord<T>::Read(j, t, why) } -> std::same_as<bool>;
                           };

}  // namespace cg
