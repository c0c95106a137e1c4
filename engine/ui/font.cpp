/*
 * Loads TrueType data through stb_truetype and answers layout and bitmap questions about its
 * glyphs. Load reads a file and hands it to FromBytes, which checks it and builds the font;
 * LoadDefault tries a list of paths through Load, and Default keeps that outcome per runtime. The
 * measuring methods convert font units with one em-based scale, so layout and rasterising agree at
 * the same size.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/ui/glyph_atlas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {

// `info` points into `bytes`, so the two live together and `bytes` must not change once the font
// is initialised.
struct Font::Impl {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;  // font units
};

Font::Font(std::unique_ptr<Impl> impl, std::string name) : impl_(std::move(impl)), name_(std::move(name)) {}

// Defined here because destroying the members needs the full types of Impl and GlyphAtlas.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::vector<unsigned char> bytes, std::string name) {
  auto impl = std::make_unique<Impl>();
  // The bytes move to their final place before stb sees them, since it keeps the pointer it is
  // given.
  impl->bytes = std::move(bytes);
  // stb trusts its input: anything shorter than a font header is refused before it looks.
  const int offset = impl->bytes.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) {
    Log::Error("font {0}: not a TrueType font", name);
    return nullptr;
  }
  stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
  // The constructor is private, which rules out std::make_shared.
  return std::shared_ptr<Font>(new Font(std::move(impl), std::move(name)));
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("font {0}: cannot open the file", path.string());
    return nullptr;
  }
  // The extra parentheses around the first argument stop this from being parsed as a function
  // declaration.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromBytes(std::move(bytes), path.filename().string());
}

std::vector<std::filesystem::path> Font::DefaultFontPaths() {
  std::vector<std::filesystem::path> paths;
  // Comes first so that it wins over the system paths; an empty value counts as unset.
  if (const char* env = std::getenv("CRUMPLE_FONT"); env && *env) paths.emplace_back(env);
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                        "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
                        "/usr/local/share/fonts/DejaVuSans.ttf"})
    paths.emplace_back(p);
  return paths;
}

std::shared_ptr<Font> Font::LoadDefault() {
  std::string tried;
  for (const auto& p : DefaultFontPaths()) {
    // With an error code, a path that cannot be examined is passed over instead of throwing. A
    // file that exists but fails to load is also added to `tried`, and the search goes on.
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) {
      if (auto f = Load(p)) return f;
    }
    if (!tried.empty()) tried += ", ";
    tried += p.string();
  }
  Log::Warning("ui: no font found (looked for {0}); text will not be drawn", tried);
  return nullptr;
}

namespace {

struct DefaultFont {
  bool looked = false;
  std::shared_ptr<Font> font;
};

}  // namespace

std::shared_ptr<Font> Font::Default(Runtime& runtime) {
  DefaultFont& slot = runtime.Services().Own<DefaultFont>();
  // Failure is remembered too: a null font with `looked` set prevents a new search and a new
  // warning on every call.
  if (!slot.looked) {
    slot.looked = true;
    slot.font = LoadDefault();
  }
  return slot.font;
}

FontLineMetrics Font::Metrics(float size) const {
  // The size is the em height: with 2048 units per em and size 16 the scale is 1/128, so an ascent
  // of 1920 units becomes 15.
  const float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, size);
  return {impl_->ascent * s, impl_->descent * s, impl_->lineGap * s};
}

float Font::LineHeight(float size) const {
  const FontLineMetrics m = Metrics(size);
  // Descent is negative, so subtracting it adds its depth: 15 - (-4) + 1 = 20.
  return m.ascent - m.descent + m.lineGap;
}

int Font::GlyphIndex(char32_t codepoint) const {
  return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
}

float Font::Advance(int glyph, float size) const {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &bearing);
  return advance * stbtt_ScaleForMappingEmToPixels(&impl_->info, size);
}

float Font::Kerning(int left, int right, float size) const {
  return stbtt_GetGlyphKernAdvance(&impl_->info, left, right) * stbtt_ScaleForMappingEmToPixels(&impl_->info, size);
}

void Font::Rasterize(int glyph, float pixelSize, std::vector<std::uint8_t>& pixels, int& width, int& height, int& left,
                     int& top) const {
  const float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, pixelSize);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&impl_->info, glyph, s, s, &x0, &y0, &x1, &y1);
  width = std::max(0, x1 - x0);
  height = std::max(0, y1 - y0);
  // The box has y pointing down from the baseline, so a glyph standing 10 pixels above it has a
  // top of -10.
  left = x0;
  top = y0;
  // Clears whatever the caller's buffer held, and leaves it empty for a blank glyph. The cast
  // makes the multiplication run in size_t rather than int.
  pixels.assign(static_cast<size_t>(width) * height, 0);
  if (width > 0 && height > 0) stbtt_MakeGlyphBitmap(&impl_->info, pixels.data(), width, height, width, s, s, glyph);
}

GlyphAtlas& Font::atlas() {
  if (!atlas_) atlas_ = std::make_unique<GlyphAtlas>(*this);
  return *atlas_;
}

std::uint64_t Font::atlasResets() const {
  // Asking for the count does not create the atlas.
  return atlas_ ? atlas_->resets() : 0;
}

}  // namespace engine
