/*
 * Sends messages through one spdlog logger whose sinks are stderr, a capture sink and, between
 * OpenFile and CloseFile, a file. The logger and its sinks live in a single static state, built on
 * first use. The console is quietened on its own sink and not on the logger, so the other sinks
 * still receive what it drops. A LogCapture registers a shared line buffer with the capture sink
 * when constructed and withdraws it when destroyed.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace cg {

struct LogCapture::Impl {
  mutable std::mutex mutex;
  std::vector<LogLine> lines;
};

namespace {

LogLevel FromSpd(spdlog::level::level_enum l) {
  // A threshold, not a match: spdlog's critical also counts as Error.
  if (l >= spdlog::level::err) return LogLevel::Error;
  if (l == spdlog::level::warn) return LogLevel::Warning;
  return LogLevel::Info;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  void Add(std::shared_ptr<LogCapture::Impl> c) { captures.push_back(std::move(c)); }
  void Remove(const LogCapture::Impl* c) {
    std::erase_if(captures, [&](const auto& p) { return p.get() == c; });
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::string text(msg.payload.data(), msg.payload.size());
    for (auto& c : captures) {
      // Readers such as Lines take this mutex and not the sink's, so it is what keeps them from
      // reading the vector while it grows.
      std::lock_guard g(c->mutex);
      c->lines.push_back({FromSpd(msg.level), text});
    }
  }
  void flush_() override {}

 private:
  std::vector<std::shared_ptr<LogCapture::Impl>> captures;
};

struct LogState {
  std::shared_ptr<spdlog::sinks::stderr_sink_mt> console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
  std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
  std::shared_ptr<spdlog::logger> logger;
  bool consoleEnabled = true;
  LogLevel consoleLevel = LogLevel::Info;

  LogState() {
    console->set_pattern("[%l] %v");
    logger = std::make_shared<spdlog::logger>("cloudgunner", spdlog::sinks_init_list{console, capture});
    logger->set_level(spdlog::level::info);
    // Info lines may wait in a buffer; a warning or error pushes them out along with itself.
    logger->flush_on(spdlog::level::warn);
  }

  void ApplyConsole() {
    // consoleLevel survives disabling, so enabling the console again restores the last level set.
    console->set_level(consoleEnabled ? ToSpd(consoleLevel) : spdlog::level::off);
  }
};

LogState& State() {
  static LogState s;
  return s;
}

}  // namespace

void Log::Write(LogLevel level, const std::string& message) {
  // The message is an argument, not the format string, so braces in it are printed as they are.
  State().logger->log(ToSpd(level), "{}", message);
}
void Log::Info(const std::string& m) { Write(LogLevel::Info, m); }
void Log::Warning(const std::string& m) { Write(LogLevel::Warning, m); }
void Log::Error(const std::string& m) { Write(LogLevel::Error, m); }

bool Log::OpenFile(const std::string& path) {
  auto& s = State();
  // Closing first keeps at most one file sink, so reopening does not write lines twice. If the new
  // open then fails, no file is left.
  CloseFile();
  try {
    // false means append: what the file already holds is kept.
    s.file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
    s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.logger->sinks().push_back(s.file);
    return true;
  } catch (const spdlog::spdlog_ex& e) {
    s.file.reset();
    // The file sink joins the logger only once it has opened, so this warning goes to the console
    // and the captures.
    Warning(std::string("cannot open the log file ") + path + ": " + e.what());
    return false;
  }
}

void Log::CloseFile() {
  auto& s = State();
  if (!s.file) return;
  s.logger->flush();
  auto& sinks = s.logger->sinks();
  // The logger and s.file share ownership of the sink, so both must let go before the file closes.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
  s.file.reset();
}

void Log::SetConsoleLevel(LogLevel level) {
  State().consoleLevel = level;
  State().ApplyConsole();
}

void Log::SetConsoleEnabled(bool enabled) {
  State().consoleEnabled = enabled;
  State().ApplyConsole();
}

LogCapture::LogCapture() : _impl(std::make_shared<Impl>()) { State().capture->Add(_impl); }
LogCapture::~LogCapture() { State().capture->Remove(_impl.get()); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard g(_impl->mutex);
  return _impl->lines;
}

bool LogCapture::Contains(LogLevel level, const std::string& text) const {
  std::lock_guard g(_impl->mutex);
  return std::any_of(_impl->lines.begin(), _impl->lines.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(text) != std::string::npos;
  });
}

bool LogCapture::ContainsText(const std::string& text) const {
  std::lock_guard g(_impl->mutex);
  return std::any_of(_impl->lines.begin(), _impl->lines.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard g(_impl->mutex);
  return static_cast<size_t>(
      std::count_if(_impl->lines.begin(), _impl->lines.end(), [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::Clear() {
  std::lock_guard g(_impl->mutex);
  _impl->lines.clear();
}

}  // namespace cg
