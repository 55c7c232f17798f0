#pragma once
// Puts a baked navigation mesh into play while its object is enabled: the mesh of a level.
#include "engine/Reflect.hpp"

#include <string>

namespace engine {

class NavMeshSurface : public Component {
    SKY_COMPONENT(NavMeshSurface, Component)
public:
    // The baked file, a path below the game's data folder ("templates/levels/City.navmesh").
    std::string navMeshData;

    void OnEnable() override;
    void OnDisable() override;
    bool loaded() const { return handle_ != 0; }

    // The file for a data path; empty (and why) for one that leaves the data folder.
    static std::string ResolvePath(const std::string& dataPath, std::string* why = nullptr);

private:
    int handle_ = 0;
};

}  // namespace engine
