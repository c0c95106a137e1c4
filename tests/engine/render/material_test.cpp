// Material properties by name and id, property blocks, textures.
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// Checks how property values are stored and read back under a name or its id, how a material's
// queue follows from its blend mode, and how textures address their pixels. Failed lookups are
// part of the contract: they hand back the caller's fallback or null, so the tests pass fallbacks
// that differ from the stored values.
TEST(MaterialProperties, SetAndGetByNameOrId) {
  MaterialProperties p;
  p.SetColor("color", Color::Red());
  p.SetFloat("smoothness", 0.8f);
  p.SetVector("textureScaleOffset", {2, 2, 0.5f, 0});
  auto tex = std::make_shared<Texture>(2, 2);
  p.SetTexture("mainTexture", tex);

  EXPECT_EQ(MaterialProperties::PropertyToId("color"), Material::kColor);
  EXPECT_EQ(p.GetColor(Material::kColor), Color::Red());
  EXPECT_EQ(p.GetColor("color"), Color::Red());
  EXPECT_FLOAT_EQ(p.GetFloat("smoothness"), 0.8f);
  EXPECT_EQ(p.GetVector(Material::kTextureScaleOffset), Vector4(2, 2, 0.5f, 0));
  EXPECT_EQ(p.GetTexture("mainTexture"), tex);
  EXPECT_EQ(p.count(), 4);

  // Missing names and other types give the fallback; setting again overwrites (and may change type).
  EXPECT_FLOAT_EQ(p.GetFloat("metallic", 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(p.GetFloat("color", -1.0f), -1.0f);
  EXPECT_EQ(p.GetColor("smoothness", Color::Green()), Color::Green());
  EXPECT_EQ(p.GetTexture("color"), nullptr);
  p.SetFloat("color", 3.0f);
  EXPECT_FLOAT_EQ(p.GetFloat("color"), 3.0f);
  EXPECT_EQ(p.GetColor("color", Color::Blue()), Color::Blue());
  // Storing a float under an existing colour replaces that entry, so the count stays at four.
  EXPECT_EQ(p.count(), 4);
  float out = 9;
  EXPECT_FALSE(p.TryGetFloat(MaterialProperties::PropertyToId("nothing"), out));
  // A failed lookup leaves the output argument as the caller set it.
  EXPECT_FLOAT_EQ(out, 9.0f);
}

TEST(Material, QueueAndTransparencyFollowTheBlendUnlessSet) {
  Material m;
  EXPECT_EQ(m.queue(), render_queue::kOpaque);
  EXPECT_FALSE(m.isTransparent());
  m.blend = BlendMode::Additive;
  EXPECT_TRUE(m.isTransparent());
  m.renderQueue = render_queue::kOpaque + 100;
  // An explicit queue wins over the blend mode: still additive, but sorted as opaque.
  EXPECT_FALSE(m.isTransparent());
  EXPECT_TRUE(Material::Glass(Color(1, 1, 1, 0.3f))->isTransparent());
  EXPECT_EQ(Material::Lit(Color::Red())->color(), Color::Red());
  EXPECT_EQ(Material().color(), Color::White());
}

TEST(Texture, PixelsRowsFromTheBottomAndProceduralHelpers) {
  Texture t(4, 2, Color::Black());
  t.SetPixel(3, 1, Color::Red());
  EXPECT_EQ(t.GetPixel(3, 1), Color::Red());
  // Row 1 of a texture 4 wide, column 3, is pixel 7; at four bytes each its red byte is at 28.
  EXPECT_EQ(t.pixels()[(1 * 4 + 3) * 4], 255);
  EXPECT_EQ(t.GetPixel(4, 0), Color::Clear());  // outside
  const auto v = t.version();
  t.Apply();
  EXPECT_GT(t.version(), v);

  auto checker = Texture::Checker(8, 2, Color::White(), Color::Black());
  EXPECT_EQ(checker->GetPixel(0, 0), Color::White());
  // The 2 counts squares per side, so each is 4 pixels wide and x = 4 starts the second.
  EXPECT_EQ(checker->GetPixel(4, 0), Color::Black());
  auto disc = Texture::SoftDisc(16);
  EXPECT_GT(disc->GetPixel(8, 8).a, 0.9f);
  EXPECT_LT(disc->GetPixel(0, 0).a, 0.01f);

  LogCapture cap;
  EXPECT_EQ(Texture::Load("/no/such/file.png"), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace engine
