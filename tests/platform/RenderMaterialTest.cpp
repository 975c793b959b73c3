/*
 * Checks how materials are shared, copied and changed, and how render textures correct unusable
 * settings. A renderer starts with a shared material, and GetMaterial swaps in a private copy on
 * first use, so later edits stay with that renderer. The Material tests cover the keyword set, the
 * version number that tells back ends about changes, and properties that exist once they have been
 * set.
 */
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

TEST(RenderMaterial, ChangingAnInstanceLeavesTheSharedMaterialAndOtherRenderersAlone) {
  Runtime rt;
  auto paint = std::make_shared<Material>("Standard", "Paint");
  paint->SetMainColor(Color(0, 0, 1, 1));
  paint->SetFloat("_Glossiness", 0.3f);
  paint->EnableKeyword("SHADOW_ON");
  auto* a = rt.CreateNode("a")->AddComponent<MeshRenderer>();
  auto* b = rt.CreateNode("b")->AddComponent<MeshRenderer>();
  a->SetSharedMaterial(paint);
  b->SetSharedMaterial(paint);

  // This call both makes the copy and puts it in the renderer's slot; b, which never asks, keeps
  // the shared one.
  std::shared_ptr<Material> own = a->GetMaterial();
  EXPECT_NE(own, paint);
  EXPECT_TRUE(a->HasInstanceMaterial());
  EXPECT_FALSE(b->HasInstanceMaterial());
  EXPECT_EQ(own->name, "Paint (Instance)");
  // The copy starts equal...
  EXPECT_EQ(own->MainColor(), Color(0, 0, 1, 1));
  EXPECT_FLOAT_EQ(own->GetFloat("_Glossiness"), 0.3f);
  EXPECT_TRUE(own->IsKeywordEnabled("SHADOW_ON"));
  // ...and diverges alone.
  own->SetMainColor(Color(1, 0, 0, 1));
  own->SetFloat("_Glossiness", 0.9f);
  own->DisableKeyword("SHADOW_ON");
  EXPECT_EQ(paint->MainColor(), Color(0, 0, 1, 1));
  EXPECT_FLOAT_EQ(paint->GetFloat("_Glossiness"), 0.3f);
  EXPECT_TRUE(paint->IsKeywordEnabled("SHADOW_ON"));
  EXPECT_EQ(b->SharedMaterial(), paint);
  // The renderer now draws with its copy, and asking again gives the same copy.
  EXPECT_EQ(a->SharedMaterial(), own);
  // Without this, each call would make another copy and edits made through an earlier pointer
  // would be lost from the screen.
  EXPECT_EQ(a->GetMaterial(), own);

  // Changing the shared material reaches every renderer still sharing it.
  paint->SetMainColor(Color(0, 1, 0, 1));
  EXPECT_EQ(b->SharedMaterial()->MainColor(), Color(0, 1, 0, 1));
  EXPECT_EQ(a->SharedMaterial()->MainColor(), Color(1, 0, 0, 1));

  // Putting a shared material back makes the next GetMaterial copy that one.
  a->SetSharedMaterial(paint);
  EXPECT_FALSE(a->HasInstanceMaterial());
  // Green is the colour paint was given after the first copy was made, so this is a new copy and
  // not the old red one brought back.
  EXPECT_EQ(a->GetMaterial()->MainColor(), Color(0, 1, 0, 1));
}

TEST(RenderMaterial, EverySlotCanBeCopiedAndEmptySlotsGetADefault) {
  Runtime rt;
  auto* r = rt.CreateNode("r")->AddComponent<MeshRenderer>();
  auto body = std::make_shared<Material>("Standard", "Body");
  // The second slot is deliberately null, as when a renderer has more slots than materials
  // assigned.
  r->sharedMaterials = {body, nullptr};
  const auto& all = r->GetMaterials();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0], body);
  // The empty slot gets a real material, so callers can edit each entry without a null check.
  ASSERT_NE(all[1], nullptr);
  EXPECT_EQ(all[1]->shader, "Standard");
  EXPECT_TRUE(r->HasInstanceMaterial(0));
  EXPECT_TRUE(r->HasInstanceMaterial(1));
}

TEST(RenderMaterial, KeywordsAreASortedSet) {
  Material m;
  const uint64_t v0 = m.Version();
  m.EnableKeyword("SHADOW_ON");
  m.EnableKeyword("ADVFOG_ON");
  m.EnableKeyword("SHADOW_ON");
  m.SetKeyword("ADVAMBIENT_ON", true);
  // The repeated SHADOW_ON is dropped and the order is alphabetical, whatever the order of the
  // calls, so equal sets compare equal.
  EXPECT_EQ(m.Keywords(), (std::vector<std::string>{"ADVAMBIENT_ON", "ADVFOG_ON", "SHADOW_ON"}));
  m.DisableKeyword("ADVFOG_ON");
  m.EnableKeyword("ADVFOG_OFF");
  m.DisableKeyword("NOT_THERE");
  EXPECT_FALSE(m.IsKeywordEnabled("ADVFOG_ON"));
  EXPECT_TRUE(m.IsKeywordEnabled("ADVFOG_OFF"));
  // Three, less ADVFOG_ON, plus ADVFOG_OFF, is three; disabling a keyword that is absent changes
  // nothing.
  EXPECT_EQ(m.Keywords().size(), 3u);
  EXPECT_GT(m.Version(), v0);
  // No change, no new version: back ends re-upload only what changed.
  const uint64_t v1 = m.Version();
  m.EnableKeyword("SHADOW_ON");
  m.DisableKeyword("NOT_THERE");
  EXPECT_EQ(m.Version(), v1);
}

TEST(RenderMaterial, PropertiesExistOnlyWhenDeclared) {
  Material m("Outline");
  EXPECT_FALSE(m.HasProperty("_FirstOutlineWidth"));
  // The second argument is what comes back for an undeclared property, and asking does not declare
  // it.
  EXPECT_FLOAT_EQ(m.GetFloat("_FirstOutlineWidth", 7.f), 7.f);
  m.SetFloat("_FirstOutlineWidth", 2.f);
  m.SetColor("_ColorPaint", Color(1, 0.5f, 0, 1));
  auto tex = std::make_shared<Texture2D>(4, 4, "Probe");
  m.SetTexture("_Tex", tex);
  EXPECT_TRUE(m.HasProperty("_FirstOutlineWidth"));
  EXPECT_TRUE(m.HasFloat("_FirstOutlineWidth"));
  // Declared names are tracked by kind: a float does not answer as a colour, while HasProperty
  // accepts either.
  EXPECT_FALSE(m.HasColor("_FirstOutlineWidth"));
  EXPECT_TRUE(m.HasProperty("_ColorPaint"));
  EXPECT_EQ(m.GetTexture("_Tex"), tex);
  EXPECT_EQ(m.MainTexture(), nullptr);
  EXPECT_EQ(m.MainColor(), Color::White());  // not declared: white

  auto copy = m.Clone();
  // A clone needs an id of its own, or anything keyed by id would confuse it with its source.
  EXPECT_NE(copy->Id(), m.Id());
  copy->SetFloat("_FirstOutlineWidth", 5.f);
  EXPECT_FLOAT_EQ(m.GetFloat("_FirstOutlineWidth"), 2.f);
  EXPECT_EQ(copy->GetTexture("_Tex"), tex);  // textures are shared, not copied
}

TEST(RenderMaterial, RenderTextureSettingsAreKeptUsable) {
  LogCapture log;
  RenderTexture buffer(540 / 4, 1170 / 4, 24, RenderTextureFormat::ARGB32, "SceneBuffer");
  buffer.SetFilter(FilterMode::Point);
  EXPECT_EQ(buffer.Width(), 135);
  // Integer division drops the half of 292.5. None of these settings needs correcting, so no
  // warning is expected.
  EXPECT_EQ(buffer.Height(), 292);
  EXPECT_EQ(buffer.DepthBits(), 24);
  EXPECT_EQ(buffer.Filter(), FilterMode::Point);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

  // Width 0 is raised to 1 and a depth of 20 bits becomes 24; together with the antialiasing
  // change from 3 to 2 below, the log ends at two warnings.
  RenderTexture odd(0, 64, 20);
  EXPECT_EQ(odd.Width(), 1);
  EXPECT_EQ(odd.DepthBits(), 24);
  odd.SetAntiAliasing(3);
  EXPECT_EQ(odd.AntiAliasing(), 2);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

}  // namespace
}  // namespace cg
