#pragma once
// 2D gradient (Perlin) noise for organic variation: dent roughness, light flicker.

namespace engine {

// Smooth noise in [0, 1] (0.5 at every integer lattice point). The same input gives the same output
// on every run: the lattice comes from a fixed table, not from the random stream. Continuous with a
// continuous second derivative; the pattern repeats every 256 units on each axis.
float PerlinNoise(float x, float y);

}  // namespace engine
