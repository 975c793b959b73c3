#pragma once
#include <string>
#include <vector>

namespace cg {

// One fault found in a content document: the file, the JSON pointer of the offending value
// (RFC 6901, "/children/2/components/0/speed"; empty for the document as a whole) and why.
struct ContentError {
  std::string file;
  std::string path;
  std::string reason;

  // "FILE: PATH: REASON", the one-line form the log and the command line print.
  std::string Message() const;
};

// All messages, one per line.
std::string JoinMessages(const std::vector<ContentError>& errors);

}  // namespace cg
