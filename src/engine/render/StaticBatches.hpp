#pragma once
// Geometry that stays put, merged: the mesh renderers that have not moved for a while are joined
// into one world-space mesh per texture (and its tiling), each member's material colour baked
// into its vertex colours and its triangles one range of the merged index list, members in the
// scene's order. A front end draws a city of a thousand boxes in one draw: the ranges of the
// members its camera sees (frustum and layer mask, as for any renderer), in the order it would
// have drawn them one by one, so surfaces flush with each other still show the same one. Plain
// data, no drawing: a front end calls Update() once a frame and draws the batches (white, with
// the batch's texture) and every renderer that is not in one.
//
// Only opaque renderers on no body join. A member that moves (or whose parent does), is disabled,
// culled by its level of detail or destroyed, takes its own material or another mesh, or whose
// material changes colour, texture or tiling leaves its batch at the next Update (the batch is
// rebuilt without it) and never joins again: it is drawn on its own from then on.
#include "engine/Object.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class MeshRenderer;

class StaticBatches {
public:
    struct Member {
        Ref<MeshRenderer> renderer;
        std::shared_ptr<Material> material;  // may be null (white)
        Color color;                         // the material's colour when it joined
        const Mesh* mesh = nullptr;
        // The mesh as it joined: a changed one (or another made where a freed one lived) leaves.
        uint64_t meshVersion = 0;
        size_t vertexCount = 0, triangleIndices = 0;
        Vector3 firstVertex{0, 0, 0};
        uint64_t poseVersion = 0;  // the transform's world pose version when it joined
        int firstIndex = 0, indexCount = 0;  // its triangles in the merged mesh
    };
    struct Batch {
        std::string texture;  // the members' main texture, empty for none
        Vector4 uvST{1, 1, 0, 0};  // its scale (xy) and offset (zw)
        std::vector<Member> members;  // in the scene's order (creation)
        // The members' triangles in world space (normals through each member's normal matrix), the
        // vertex colours times each member's material colour.
        std::unique_ptr<Mesh> mesh;
        bool dirty = true;
    };

    // Frames a renderer must stand still before it joins a batch.
    explicit StaticBatches(int settleFrames = 30) : settleFrames_(settleFrames) {}

    // Once a frame, before drawing: members that no longer qualify leave, renderers that stood
    // still for the settle frames join (checked once every settle frames), changed batches are rebuilt.
    void Update();
    const std::vector<std::unique_ptr<Batch>>& batches() const { return batches_; }
    // Drawn by a batch this frame (valid until the next Update).
    bool Contains(const MeshRenderer* r) const { return members_.count(r) != 0; }
    size_t memberCount() const { return members_.size(); }
    // Batches rebuilt since the start (a figure for tests and benchmarks).
    uint64_t rebuildCount() const { return rebuilds_; }

private:
    bool StillQualifies(const Member& m, const Batch& b) const;
    bool Candidate(const MeshRenderer& r) const;
    void Join(MeshRenderer& r);
    void Rebuild(Batch& b);

    int settleFrames_;
    uint64_t frame_ = 0;
    // The pose epoch at the last scan and the renderers that qualified then (by instance id): one
    // of them whose pose is no newer now stood still between the two scans.
    uint64_t scanEpoch_ = 0;
    std::unordered_set<uint64_t> settling_;
    std::vector<std::unique_ptr<Batch>> batches_;
    std::unordered_set<const MeshRenderer*> members_;
    // Renderers that left a batch, by instance id: they are drawn alone from then on.
    std::unordered_set<uint64_t> left_;
    uint64_t rebuilds_ = 0;
};

}  // namespace engine
