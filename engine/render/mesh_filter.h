#pragma once
// Holds the mesh a MeshRenderer on the same object draws. Meshes are shared: several filters (and a
// mesh collider) may hold one. Edits to the mesh show from the next frame on.
#include <memory>

#include "engine/core/mesh.h"
#include "engine/scene/component.h"

namespace engine {

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
};

}  // namespace engine
