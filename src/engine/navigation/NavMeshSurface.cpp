/*
 * Turns the data path into a checked file path on enable, loads that file and adds the mesh to
 * NavMesh, keeping the returned handle. Disabling hands that handle back. A path or file that is
 * refused is logged under a key made from the path, and the handle stays 0.
 */
#include "engine/navigation/NavMeshSurface.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/navigation/NavMesh.hpp"

#include <filesystem>

namespace engine {

SKY_DEFINE_COMPONENT(NavMeshSurface) { r.Field("navMeshData", &NavMeshSurface::navMeshData); }

std::string NavMeshSurface::ResolvePath(const std::string& dataPath, std::string* why) {
    namespace fs = std::filesystem;
    fs::path p(dataPath);
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return std::string();
    };
    if (dataPath.empty()) return refuse("no file named");
    // A Windows path such as "C:x.navmesh" has a root name without being absolute. Backslashes are
    // refused because elsewhere they are ordinary characters and would hide a ".." from the loop
    // below.
    if (p.is_absolute() || p.has_root_name() || dataPath.find('\\') != std::string::npos)
        return refuse("the path must be relative to the data folder");
    // Whole components are compared, so "a/../b.navmesh" is refused and "a..b.navmesh" passes.
    for (auto& part : p)
        if (part == "..") return refuse("the path may not leave the data folder");
    if (p.extension() != ".navmesh") return refuse("the file must end in .navmesh");
    return (fs::path(Assets::Root()) / p).string();
}

void NavMeshSurface::OnEnable() {
    std::string why;
    std::string file = ResolvePath(navMeshData, &why);
    if (file.empty()) {
        Log::ErrorOnce("navsurface:" + navMeshData, gameObject()->name + ": navigation mesh \"" + navMeshData +
                                                        "\" refused: " + why);
        return;
    }
    auto data = NavMesh::LoadFile(file, &why);
    if (!data) {
        Log::ErrorOnce("navsurface:" + navMeshData, gameObject()->name + ": " + why);
        return;
    }
    handle_ = NavMesh::AddNavMeshData(std::move(data));
}

void NavMeshSurface::OnDisable() {
    if (handle_) NavMesh::RemoveNavMeshData(handle_);
    handle_ = 0;
}

}  // namespace engine
