/*
 * Creates textures as rows of four-byte RGBA pixels, bottom row first, either decoded by stb_image
 * or computed by the pattern makers. The makers go through the constructor, which corrects bad
 * sizes, so they read width() and height() back instead of trusting their arguments.
 */
#include "engine/render/texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
// Clamps first, then rounds to nearest: 0.5 becomes 127.5 and so 128.
std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::lround(math::Clamp01(v) * 255.0f));
}

// Takes ownership of data and frees it after the copy. The buffer must hold four bytes per pixel.
std::shared_ptr<Texture> FromStb(unsigned char* data, int w, int h, std::string name) {
  auto tex = std::make_shared<Texture>(w, h);
  tex->name = std::move(name);
  // stb gives rows top to bottom; ours run bottom to top.
  auto& px = tex->mutablePixels();
  const size_t row = static_cast<size_t>(w) * 4;
  // Row 0 is copied from source row h - 1, which turns the image over.
  for (int y = 0; y < h; ++y)
    std::copy_n(data + static_cast<size_t>(h - 1 - y) * row, row, px.begin() + static_cast<std::ptrdiff_t>(y * row));
  stbi_image_free(data);
  return tex;
}
}  // namespace

Texture::Texture(int width, int height, const Color& fill) {
  if (width < 1 || height < 1) {
    Log::Error("Texture: bad size {0}x{1}; using 1x1", width, height);
    width = std::max(width, 1), height = std::max(height, 1);
  }
  width_ = width, height_ = height;
  pixels_.resize(static_cast<size_t>(width) * height * 4);
  const std::uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::copy_n(c, 4, pixels_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // The last argument makes stb deliver four channels whatever the file holds; n receives the
  // file's own count and is not used.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::Error("Texture: cannot load {0}: {1}", path, stbi_failure_reason());
    return nullptr;
  }
  return FromStb(data, w, h, path);
}

std::shared_ptr<Texture> Texture::LoadFromMemory(std::span<const std::uint8_t> bytes, std::string name) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    Log::Error("Texture: cannot decode {0}: {1}", name, stbi_failure_reason());
    return nullptr;
  }
  return FromStb(data, w, h, std::move(name));
}

// One texture shared by all callers, so a change to it shows everywhere it is used.
const std::shared_ptr<Texture>& Texture::White() {
  static const std::shared_ptr<Texture> white = [] {
    auto t = std::make_shared<Texture>(1, 1);
    t->name = "White";
    t->mipmaps = false;
    return t;
  }();
  return white;
}

std::shared_ptr<Texture> Texture::Checker(int size, int cells, const Color& a, const Color& b) {
  auto t = std::make_shared<Texture>(size, size);
  t->name = "Checker";
  // Whole pixels per cell, at least 1. A remainder adds a cut-off cell: size 10 with 3 cells gives
  // cells of 3 pixels and a fourth strip 1 pixel wide.
  const int cell = std::max(1, t->width() / std::max(cells, 1));
  for (int y = 0; y < t->height(); ++y)
    for (int x = 0; x < t->width(); ++x) t->SetPixel(x, y, ((x / cell + y / cell) % 2) ? b : a);
  return t;
}

std::shared_ptr<Texture> Texture::SoftDisc(int size) {
  auto t = std::make_shared<Texture>(size, size, Color::Clear());
  t->name = "SoftDisc";
  t->wrapMode = WrapMode::Clamp;
  const float r = t->width() * 0.5f;
  for (int y = 0; y < t->height(); ++y)
    for (int x = 0; x < t->width(); ++x) {
      // Measures from pixel centres, which keeps the disc symmetric: at size 4, columns 0 and 3
      // lie at -0.75 and 0.75.
      const float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
      const float d = math::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
      // Smoothstep on alpha alone, so the fade has no hard edge at the centre or the rim; colour
      // stays white throughout.
      t->SetPixel(x, y, Color(1, 1, 1, d * d * (3 - 2 * d)));
    }
  return t;
}

std::shared_ptr<Texture> Texture::VerticalGradient(int width, int height, const Color& bottom, const Color& top) {
  auto t = std::make_shared<Texture>(width, height);
  t->name = "Gradient";
  t->wrapMode = WrapMode::Clamp;
  for (int y = 0; y < t->height(); ++y) {
    // Dividing by height - 1 lets the top row reach the top colour exactly. A single row gets the
    // bottom colour, avoiding 0 / 0.
    const Color c = Color::Lerp(bottom, top, t->height() > 1 ? y / float(t->height() - 1) : 0.0f);
    for (int x = 0; x < t->width(); ++x) t->SetPixel(x, y, c);
  }
  return t;
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// Writes outside the texture are ignored, so callers may draw across its edges.
void Texture::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

}  // namespace engine
