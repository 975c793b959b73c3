#include "progression/StoredForm.h"

#include "platform/core/Log.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace cg {

bool IsBlank(std::string_view text) {
  for (char ch : text)
    if (!std::isspace(static_cast<unsigned char>(ch))) return false;
  return true;
}

void StoredWriter::operator()(std::string_view name, bool value) { _json[std::string(name)] = value; }

void StoredWriter::operator()(std::string_view name, int value) { _json[std::string(name)] = value; }

void StoredWriter::operator()(std::string_view name, float value) {
  if (!std::isfinite(value)) {
    Log::Warningf("stored member '{}' holds {}, which JSON cannot hold; it is stored as 0", name, value);
    value = 0.f;
  }
  // Through the shortest text that reads back as the same float, so 0.1f is stored as 0.1 and not
  // as the double nearest to it (0.10000000149011612).
  _json[std::string(name)] = std::stod(fmt::format("{}", value));
}

void StoredWriter::operator()(std::string_view name, const std::string& value) {
  if (value.empty()) {
    _json[std::string(name)] = nullptr;
  } else {
    _json[std::string(name)] = value;
  }
}

const Json* StoredReader::Find(std::string_view name) const {
  auto it = _object.find(std::string(name));
  return it == _object.end() ? nullptr : &*it;
}

void StoredReader::Fail(std::string_view name, const char* expected, const Json& got) {
  if (!_why.empty()) return;
  // Only scalars are quoted: an array or object may be nested deeply enough for a recursive dump to
  // exhaust the stack, and a long one would flood the log. Bytes that are not UTF-8 are replaced.
  std::string shown = got.is_structured()
                          ? std::string(got.is_array() ? "an array" : "an object")
                          : got.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
  _why = fmt::format("member '{}' should be {}, but is {}", name, expected, shown);
}

void StoredReader::operator()(std::string_view name, bool& value) {
  const Json* j = Find(name);
  if (!j || !Ok()) return;
  if (!j->is_boolean()) return Fail(name, "true or false", *j);
  value = j->get<bool>();
}

void StoredReader::operator()(std::string_view name, int& value) {
  const Json* j = Find(name);
  if (!j || !Ok()) return;
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  std::optional<int64_t> whole;
  if (j->is_number_integer() && !j->is_number_unsigned()) {
    const auto x = j->get<int64_t>();
    if (x >= lo && x <= hi) whole = x;
  } else if (j->is_number_unsigned()) {
    const auto x = j->get<uint64_t>();
    if (x <= static_cast<uint64_t>(hi)) whole = static_cast<int64_t>(x);
  } else if (j->is_number_float()) {
    // 3.0 is a whole number however a writer chose to print it.
    const double x = j->get<double>();
    if (std::trunc(x) == x && x >= lo && x <= hi) whole = static_cast<int64_t>(x);
  }
  if (!whole) return Fail(name, "a whole number that fits in 32 bits", *j);
  if (*whole > kStoredCountLimit || *whole < -kStoredCountLimit) {
    // The game adds to its counters (a level won, a reward, an advertisement watched); at the edge
    // of the int range that sum would overflow. No play reaches the limit, so the rest of the
    // record is worth more than the exact value.
    const int64_t limited = *whole > 0 ? kStoredCountLimit : -kStoredCountLimit;
    Log::Warningf("stored member '{}' holds {}, beyond the {} the game counts to; it is read as {}", name, *whole,
                  kStoredCountLimit, limited);
    whole = limited;
  }
  value = static_cast<int>(*whole);
}

void StoredReader::operator()(std::string_view name, float& value) {
  const Json* j = Find(name);
  if (!j || !Ok()) return;
  if (!j->is_number()) return Fail(name, "a number", *j);
  const double x = j->get<double>();
  if (std::abs(x) > static_cast<double>(std::numeric_limits<float>::max())) return Fail(name, "a number that fits in a float", *j);
  value = static_cast<float>(x);
}

void StoredReader::operator()(std::string_view name, std::string& value) {
  const Json* j = Find(name);
  if (!j || !Ok()) return;
  if (j->is_null()) {
    value.clear();
    return;
  }
  if (!j->is_string()) return Fail(name, "a string or null", *j);
  value = j->get<std::string>();
}

}  // namespace cg
