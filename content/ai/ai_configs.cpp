/*
 * Loads the settings of the computer drivers by name and names the physics layers they look at. A
 * file that fails to load is replaced by default settings of the matching kind, so the returned
 * pointer is non-null.
 */
#include "content/ai/ai_configs.h"

#include <filesystem>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/physics/layers.h"

namespace content {

std::shared_ptr<const game::BaseAIConfigAsset> LoadAIConfig(const std::string& name) {
  const std::filesystem::path file = std::filesystem::path(ContentDir()) / "ai" / (name + ".json");
  if (auto asset = game::LoadAIConfigAsset(file)) return asset;
  engine::Log::Warning("AI config {0}: the drivers take the defaults", file.string());
  // The name picks the concrete type as well as the file. One outside these three gets the plain
  // base settings.
  if (name == "race") return std::make_shared<game::RaceAIConfigAsset>();
  if (name == "drift") return std::make_shared<game::DriftAIConfigAsset>();
  if (name == "pursuit") return std::make_shared<game::PursuitAIConfigAsset>();
  return std::make_shared<game::BaseAIConfigAsset>();
}

void RegisterAILayers(engine::Runtime& runtime) {
  engine::Layers& layers = engine::Layers::Of(runtime);
  // Layer 0 is the built-in "Default". The others make up the sight mask 179457 with it.
  constexpr struct {
    // A bit index in the mask: 8 stands for 256 and 17 for 131072.
    int layer;
    const char* name;
  } kNames[] = {{8, "AIDetection"}, {10, "Ground"},   {11, "Road"}, {12, "Obstacles"},
                {13, "Buildings"},  {15, "Barriers"}, {17, "Props"}};
  // A layer that already carries its name is left alone, so a repeated call changes nothing.
  for (const auto& n : kNames)
    if (layers.LayerToName(n.layer) != n.name) layers.SetLayerName(n.layer, n.name);
}

}  // namespace content
