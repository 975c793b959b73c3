/*
 * Turns nlohmann-json's parse exceptions into an empty optional plus a reason; reading a file puts
 * its path in front of that reason.
 */
#include "platform/core/Json.h"

#include <fstream>
#include <sstream>

namespace cg {

std::optional<Json> ParseJson(const std::string& text, std::string* error) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::optional<Json> ReadJsonFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string reason;
  auto j = ParseJson(ss.str(), &reason);
  if (!j && error) *error = path + ": " + reason;
  return j;
}

// The replace handler writes U+FFFD in place of invalid UTF-8, where the default handler would
// throw.
std::string ToJsonText(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace cg
