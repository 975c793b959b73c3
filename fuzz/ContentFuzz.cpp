// The content reader over one hostile document beside the real project settings and data assets,
// validated the way the program validates content at start-up. Whatever the document holds, the
// result is a list of faults or sound content: never a crash, a hang, a leak or an exception.
// The real scenes and templates are left out: validating all of them for every input would run
// about one input a second; a document's references to them are reported as unresolved. So are
// references to synthesised sounds, which are rendered as they load.
//
// The document's kind follows from its own top level, so the real content files are the seed
// corpus as they are: {"nodes": ...} is a scene, {"type": ...} a data asset, anything else a
// template.
#include "app/GameTypes.h"
#include "flow/FlowValidation.h"
#include "level/LevelValidation.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "progression/CatalogueValidation.h"
#include "progression/StockData.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path g_dir;
const char* const kFolders[] = {"scenes", "assets", "templates"};

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "content fuzz: %s\n", what);
  std::abort();
}

const char* FolderFor(const std::string& text) {
  auto j = cg::ParseJson(text);
  if (j && j->is_object() && j->contains("nodes")) return "scenes";
  if (j && j->is_object() && j->contains("type")) return "assets";
  return "templates";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cg::Log::SetConsoleEnabled(false);
  std::string pattern = (fs::temp_directory_path() / "cg-fuzz-content-XXXXXX").string();
  if (!mkdtemp(pattern.data())) Fault("no temporary folder");
  g_dir = pattern;
  std::error_code ec;
  const fs::path source = CG_SOURCE_CONTENT_DIR;
  fs::copy(source / "project.json", g_dir / "project.json", ec);
  if (ec) Fault("the content folder cannot be copied");
  // Synthesised sounds are rendered when they load, which would cost most of every run.
  for (auto it = fs::recursive_directory_iterator(source / "assets", ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto j = cg::ParseJson(text);
    if (j && j->is_object() && j->value("type", "") == "SynthClip") continue;
    const fs::path to = g_dir / fs::relative(it->path(), source);
    fs::create_directories(to.parent_path());
    fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing);
  }
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(g_dir, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::error_code ec;
  for (const char* folder : kFolders) fs::remove(g_dir / folder / "zzfuzz" / "FuzzDocument.json", ec);
  const fs::path file = g_dir / FolderFor(text) / "zzfuzz" / "FuzzDocument.json";
  fs::create_directories(file.parent_path(), ec);
  {
    std::ofstream out(file, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  cg::StockData::ResetForTests();
  cg::Runtime runtime;
  cg::RegisterGameTypes(runtime.Types());
  {
    cg::ContentLibrary content(runtime, g_dir);
    auto errors = content.ValidateAll();
    if (errors.empty()) errors = cg::ValidateCatalogue(content);
    if (errors.empty()) errors = cg::ValidateLevelContent(content);
    if (errors.empty()) errors = cg::ValidateFlowContent(content);
    for (const auto& e : errors)
      if (e.Message().empty()) Fault("a fault without a message");
  }
  cg::StockData::ResetForTests();
  return 0;
}
