// The store file as the program opens it at start-up: whatever bytes DIR/store.sqlite3 holds, the
// open must give a working store, never delete the file, and a flush on it must not crash.
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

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

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "store-file fuzz: %s\n", what);
  std::abort();
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file set aside at open, if any.
fs::path KeptFile() {
  for (const auto& e : fs::directory_iterator(g_dir)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("store.sqlite3.corrupt-", 0) == 0 && n.find("-wal") == std::string::npos &&
        n.find("-shm") == std::string::npos)
      return e.path();
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cg::Log::SetConsoleEnabled(false);
  // Every flush syncs the file; in memory that costs nothing, so the fuzzer runs many times faster.
  std::error_code shm;
  const fs::path base = fs::is_directory("/dev/shm", shm) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "cg-fuzz-store-XXXXXX").string();
  if (!mkdtemp(pattern.data())) Fault("no temporary folder");
  g_dir = pattern;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_dir)) fs::remove_all(e.path(), ec);
  {
    std::ofstream out(g_dir / "store.sqlite3", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string input(reinterpret_cast<const char*>(data), size);
  bool saved = false;
  {
    auto store = cg::SqliteStore::Open(g_dir.string());
    if (!store) Fault("the open gave no store");
    // A file that is not used is kept whole under its new name; one that is used stays in place.
    const fs::path kept = KeptFile();
    if (!kept.empty() && ReadBytes(kept) != input) Fault("the set-aside file does not hold the original bytes");
    if (kept.empty() && !fs::exists(g_dir / "store.sqlite3")) Fault("the store file went missing");
    store->GetString("_playerDataSave");
    store->SetString("_playerDataSave", "{\"currentMoney\":1}");
    store->SetInt("gamesPlayedSaveName", 2);
    saved = store->Flush();
  }
  auto again = cg::SqliteStore::Open(g_dir.string());
  if (saved && again->GetInt("gamesPlayedSaveName") != 2)
    Fault("a flush that reported success was not there after reopening");
  return 0;
}
