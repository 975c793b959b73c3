/*
 * Turns events into single lines of JSON text and appends them to a log file, giving up quietly
 * after the first failure.
 */
#include "platform/services/Analytics.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace cg {

std::string AnalyticsLine(const std::string& event, const AnalyticsParams& params) {
  Json j = Json::object();
  j["event"] = event;
  Json p = Json::object();
  for (const auto& [k, v] : params) {
    if (const auto* i = std::get_if<int64_t>(&v)) {
      p[k] = *i;
    } else {
      p[k] = std::get<std::string>(v);
    }
  }
  j["params"] = std::move(p);
  return ToJsonText(j);
}

JsonLinesAnalytics::JsonLinesAnalytics(std::string path) : _path(std::move(path)) {
  // Append mode keeps the events of earlier runs; binary mode keeps the newline a single byte on
  // every platform.
  _out.open(_path, std::ios::app | std::ios::binary);
  if (!_out) {
    Log::Error("the analytics log " + _path + " cannot be opened; events will not be recorded");
    _warned = true;
  }
}

void JsonLinesAnalytics::Report(const std::string& event, const AnalyticsParams& params) {
  // A failed stream stays failed, so after one bad open or write this drops every later event.
  if (!_out) return;
  _out << AnalyticsLine(event, params) << '\n';
  _out.flush();
  if (!_out && !_warned) {
    _warned = true;
    Log::Error("writing the analytics log " + _path + " failed; later events may be lost");
  }
}

}  // namespace cg
