#pragma once
// Named events with an ordered map of parameters (string keys; int or string values). The order
// of the parameters is part of the contract with the dashboards and is kept as given.
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace cg {

using AnalyticsValue = std::variant<int64_t, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void Report(const std::string& event, const AnalyticsParams& params) = 0;
};

// Appends each event as one JSON line {"event": NAME, "params": {...}} to a file and flushes it,
// so that a crash loses no reported event. A file that cannot be opened logs one error and the
// events are dropped (the game goes on).
class JsonLinesAnalytics final : public Analytics {
 public:
  explicit JsonLinesAnalytics(std::string path);
  void Report(const std::string& event, const AnalyticsParams& params) override;
  const std::string& Path() const { return _path; }

 private:
  std::string _path;
  std::ofstream _out;
  bool _warned = false;
};

// Keeps the events in memory, for tests.
class MemoryAnalytics final : public Analytics {
 public:
  struct Entry {
    std::string event;
    AnalyticsParams params;
  };
  void Report(const std::string& event, const AnalyticsParams& params) override { events.push_back({event, params}); }
  std::vector<Entry> events;
};

// The JSON line of one event (without the newline).
std::string AnalyticsLine(const std::string& event, const AnalyticsParams& params);

}  // namespace cg
