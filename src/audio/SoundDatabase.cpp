#include "audio/SoundDatabase.h"

#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

namespace cg {

namespace {
constexpr std::string_view kAssetName = "SoundDatabase";
}

SoundDatabase* SoundDatabase::Instance() {
  Runtime* rt = Runtime::Current();
  ContentLibrary* content = rt ? rt->Content() : nullptr;
  if (!content || !content->HasAsset(kAssetName)) return nullptr;
  return content->GetAsset<SoundDatabase>(kAssetName);
}

void SoundDatabase::Play(std::string_view name, float) {
  for (Sound& s : _sounds) {
    if (s.Name == name) {
      ++s._index;
      return;
    }
  }
  Log::Info("[SoundDatabase] Haven't sound with id " + std::string(name));
}

void SoundDatabase::PlaySound(std::string_view name, bool singleSound) {
  if (name.empty()) return;
  if (singleSound) {
    Play(name, 1.f);
    return;
  }
  const std::string n(name);
  Play(n + "_min", 0.f);
  Play(n + "_mid", 0.4f);
  Play(n + "_max", 0.6f);
}

}  // namespace cg
