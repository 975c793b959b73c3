/*
 * Checks that audio clips, and the sources that play them, can be described by JSON documents in a
 * content folder. The fixture writes such a folder afresh for each test: a synthesised clip, a
 * clip read from a WAV file, and a template whose source names a clip. Each test registers the
 * audio types on a runtime before it builds a library over the folder, then validates or loads
 * through that library.
 */
#include "platform/audio/AudioContent.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Instantiate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/scene/Runtime.h"

#include "app/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace cg {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

struct AudioContentFixture : ::testing::Test {
  test::TempDir tmp;  // one per test: CTest runs tests in parallel processes
  fs::path dir = tmp.Path();
  void SetUp() override {
    Write(dir / "assets/audio/beep.json",
          R"({"type": "AudioClip", "synth": {"wave": "Square", "frequency": 1000, "duration": 0.5}})");
    // 8-bit mono, 4 frames
    std::string wav = "RIFF";
    // Appends the value's bytes as they lie in memory, which matches WAV's little-endian layout on
    // a little-endian host.
    auto u32 = [&](uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, plus 4 bytes of samples.
    u32(36 + 4);
    wav += "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(8000); u32(8000); u16(1); u16(8);
    wav += "data";
    u32(4);
    // The explicit length keeps the zero byte; without it the string would end after two samples.
    wav += std::string("\x80\xff\x00\x80", 4);
    Write(dir / "audio/click.wav", wav);
    Write(dir / "assets/audio/click.json", R"({"type": "AudioClip", "file": "audio/click.wav"})");
    Write(dir / "templates/Speaker.json",
          R"({"name": "Speaker", "components": [{"type": "AudioSource", "clip": "beep", "loop": true}]})");
  }
};

TEST_F(AudioContentFixture, ClipsComeFromFilesOrSynthesisAndSourcesNameThem) {
  Runtime rt;
  RegisterAudioTypes(rt.Types());
  ContentLibrary lib(rt, dir);
  EXPECT_TRUE(lib.ValidateAll().empty());
  auto* beep = lib.GetAsset<AudioClipAsset>("beep");
  ASSERT_TRUE(beep && beep->Clip());
  EXPECT_NEAR(beep->Clip()->Length(), 0.5, 1e-3);
  auto* click = lib.GetAsset<AudioClipAsset>("click");
  ASSERT_TRUE(click && click->Clip());
  EXPECT_EQ(click->Clip()->FrameCount(), 4u);
  EXPECT_EQ(click->Clip()->SampleRate(), 8000);

  Node* speaker = Instantiate(lib.GetTemplate("Speaker"), nullptr);
  auto* src = speaker->GetComponent<AudioSource>();
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->clip, beep->Clip());
  EXPECT_TRUE(src->loop);
}

TEST_F(AudioContentFixture, FilesOutsideTheContentFolderOrMissingAreRefused) {
  Write(dir / "assets/audio/escape.json", R"({"type": "AudioClip", "file": "../secret.wav"})");
  Write(dir / "assets/audio/absolute.json", R"({"type": "AudioClip", "file": "/etc/passwd"})");
  Write(dir / "assets/audio/missing.json", R"({"type": "AudioClip", "file": "audio/none.wav"})");
  Runtime rt;
  RegisterAudioTypes(rt.Types());
  ContentLibrary lib(rt, dir);
  const auto errors = lib.ValidateAll();
  // Exactly three, so the fixture's own two clips and template must add none.
  ASSERT_EQ(errors.size(), 3u);
  std::string all = JoinMessages(errors);
  EXPECT_NE(all.find("escape.json: /file: must not contain '..'"), std::string::npos) << all;
  EXPECT_NE(all.find("absolute.json: /file: must be a path inside the content folder"), std::string::npos) << all;
  EXPECT_NE(all.find("missing.json: /file:"), std::string::npos) << all;
}

}  // namespace
}  // namespace cg
