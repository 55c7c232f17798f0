#pragma once
// Draws the mesh of the MeshFilter on its object or, without one, its own primitive.
#include "engine/render/Mesh.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

class MeshRenderer final : public Renderer {
    SKY_COMPONENT(MeshRenderer, Renderer)
public:
    const Mesh* drawnMesh() const;
    Bounds localBounds() const override;

    // Used when the object has no MeshFilter.
    PrimitiveType primitive = PrimitiveType::None;
};

}  // namespace engine
