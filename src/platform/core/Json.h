#pragma once
// JSON through nlohmann-json. `Json` keeps keys in insertion order, because several stored and
// reported forms (analytics parameters, records written back to the store) have a contract order.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace cg {

using Json = nlohmann::ordered_json;

// Parses text; on failure returns nullopt and, when `error` is given, a one-line reason.
std::optional<Json> ParseJson(const std::string& text, std::string* error = nullptr);
// Reads and parses a file; the reason names the file.
std::optional<Json> ReadJsonFile(const std::string& path, std::string* error = nullptr);
// Compact text (no spaces), the form records are stored in.
std::string ToJsonText(const Json& j);

}  // namespace cg
