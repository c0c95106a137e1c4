#pragma once
// The flatbed trailer ("Flatbed" template): a single-axle bed with a strapped-down load of crates,
// a drawbar whose connector trigger a car backs into, a support leg with a foot that carries the
// front while parked, and tail lamps that the towing car's lighting repeats. Its root sits on the
// ground between its wheels, facing +z, at rest height; the hitch is at kHitchHeight, where every
// car's tow ball is (car_template.cpp).
namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace content {

constexpr int kTrailerConnectorLayer = 10;  // layer of the trailers' connector triggers
constexpr float kHitchHeight = 0.5f;        // m above the ground of car and trailer hitch points at rest
constexpr const char* kFlatbedTemplate = "Flatbed";
constexpr float kFlatbedHitchZ = 2.8f;  // m from the trailer's ground point forward to its hitch

void BuildFlatbedTrailer(engine::SceneObject& root);
void RegisterTrailers(engine::Runtime& runtime);

}  // namespace content
