#pragma once
// Holds the mesh a MeshRenderer on the same object draws: a built-in primitive or a mesh of its own.
#include "engine/Component.hpp"
#include "engine/render/Mesh.hpp"

#include <memory>

namespace engine {

class MeshFilter final : public Component {
    SKY_COMPONENT(MeshFilter, Component)
public:
    // This filter's own mesh, copied from the shared one on first use; edit it freely.
    Mesh* mesh();
    void SetMesh(std::shared_ptr<Mesh> m);
    // The mesh drawn: the own mesh when made, else the primitive's shared mesh (may be null).
    const Mesh* sharedMesh() const;
    void SetPrimitive(PrimitiveType type);

    PrimitiveType primitive = PrimitiveType::None;

private:
    std::shared_ptr<Mesh> own_;
};

}  // namespace engine
