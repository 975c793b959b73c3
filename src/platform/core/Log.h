#pragma once
// The one logger of the program. Three levels; messages are plain text. Everything goes to stderr
// and, once a data directory is known, to DIR/log.txt. Tests attach a LogCapture to read lines.
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cg {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(const std::string& message);
  static void Warning(const std::string& message);
  static void Error(const std::string& message);
  static void Write(LogLevel level, const std::string& message);

  template <class... A>
  static void Infof(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Warningf(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Errorf(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

  // Adds DIR/log.txt as a second destination. Returns false (and keeps logging to stderr) when the
  // file cannot be opened.
  static bool OpenFile(const std::string& path);
  static void CloseFile();
  // Lowest level that reaches stderr; the file and captures always get everything.
  static void SetConsoleLevel(LogLevel level);
  static void SetConsoleEnabled(bool enabled);
};

// While alive, records every line logged (on any level). Not copyable; nest freely.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // True when some line of the given level contains the text.
  bool Contains(LogLevel level, const std::string& text) const;
  bool ContainsText(const std::string& text) const;
  size_t Count(LogLevel level) const;
  void Clear();

  struct Impl;

 private:
  std::shared_ptr<Impl> _impl;
};

}  // namespace cg
