#pragma once
// RGBA8 textures in CPU memory: loaded from image files (PNG, JPEG, TGA, BMP through stb_image) or
// made procedurally. Pixel edits reach the GPU after Apply(). Row 0 is the bottom row, as in GL, so
// uv (0, 0) is the bottom-left corner.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/mesh.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

class Texture {
 public:
  std::string name;
  FilterMode filterMode = FilterMode::Trilinear;
  WrapMode wrapMode = WrapMode::Repeat;
  bool mipmaps = true;

  Texture() = default;
  // width x height filled with one colour; sizes below 1 become 1 (with an error).
  Texture(int width, int height, const Color& fill = Color::White());

  // nullptr and one logged error when the file is missing or not an image.
  static std::shared_ptr<Texture> Load(const std::string& path);
  static std::shared_ptr<Texture> LoadFromMemory(std::span<const std::uint8_t> bytes, std::string name = {});

  // Shared 1x1 white: what a material without a texture samples.
  static const std::shared_ptr<Texture>& White();
  // Squares of two colours, `cells` per side.
  static std::shared_ptr<Texture> Checker(int size, int cells, const Color& a, const Color& b);
  // White disc whose alpha falls off smoothly to the edge: the default particle sprite.
  static std::shared_ptr<Texture> SoftDisc(int size);
  // Vertical ramp from `bottom` (row 0) to `top`.
  static std::shared_ptr<Texture> VerticalGradient(int width, int height, const Color& bottom, const Color& top);

  int width() const { return width_; }
  int height() const { return height_; }
  // Outside the texture: transparent black for reads, ignored for writes.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  // 4 bytes a pixel, rows bottom to top.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& mutablePixels() { return pixels_; }

  // Marks the pixels (and sampling settings) changed: the GPU copy is refreshed before its next use.
  void Apply() { ++version_; }
  std::uint64_t version() const { return version_; }

  mutable BackendSlot backendSlot;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t version_ = 1;
};

}  // namespace engine
