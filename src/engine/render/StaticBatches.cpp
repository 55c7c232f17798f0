/*
 * Merges still, opaque mesh renderers into one world-space mesh per texture and tiling. Each
 * Update first drops members whose recorded state no longer matches, then on scan frames lets
 * settled renderers join, and last rebuilds the batches marked dirty. A scan only lists a renderer
 * at first; it joins at a later scan if its pose is no newer than the one before. The set of ids
 * that left keeps former members out for good.
 */
#include "engine/render/StaticBatches.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/MeshRenderer.hpp"

#include <algorithm>

namespace engine {
namespace {

// No material counts as opaque, since it is drawn white.
bool Opaque(const Material* m) { return !m || m->color.a >= 0.999f; }

Color ColorOf(const Material* m) { return m ? m->color : Color::white(); }
Vector4 TilingOf(const Material* m) {
    return m ? Vector4(m->mainTextureScale.x, m->mainTextureScale.y, m->mainTextureOffset.x, m->mainTextureOffset.y)
             : Vector4(1, 1, 0, 0);
}
const std::string& TextureOf(const Material* m) {
    static const std::string none;
    return m ? m->mainTexture : none;
}

bool Drawable(const Mesh* mesh) { return mesh && !mesh->vertices.empty() && mesh->triangles.size() >= 3; }

}  // namespace

// Compares the renderer with what Join recorded. A renderer that made its own material fails on
// the pointer alone, even if the colours match.
bool StaticBatches::StillQualifies(const Member& m, const Batch& b) const {
    MeshRenderer* r = m.renderer.get();
    if (!r || r->IsDestroying() || !r->IsDrawn()) return false;
    const Material* mat = r->drawnMaterial();
    if (mat != m.material.get() || ColorOf(mat) != m.color || TextureOf(mat) != b.texture || TilingOf(mat) != b.uvST)
        return false;
    const Mesh* mesh = r->drawnMesh();
    // The order matters: the pointer test rejects a null mesh before it is read, and the equal
    // vertex count, never zero for a member, makes vertices[0] readable.
    if (mesh != m.mesh || mesh->version() != m.meshVersion || mesh->vertices.size() != m.vertexCount ||
        mesh->triangles.size() != m.triangleIndices || mesh->vertices[0] != m.firstVertex)
        return false;
    return r->transform()->WorldPoseVersion() == m.poseVersion;
}

bool StaticBatches::Candidate(const MeshRenderer& r) const {
    if (r.IsDestroying() || !r.IsDrawn() || r.hasOwnMaterial() || !Opaque(r.drawnMaterial())) return false;
    // members_ still holds the last Update's members here, plus those joined earlier in this scan.
    if (members_.count(&r) || left_.count(r.GetInstanceID())) return false;
    if (!Drawable(r.drawnMesh())) return false;
    // Whatever a body carries is meant to move, even while it sleeps.
    return r.gameObject()->GetComponentInParent<Rigidbody>(true) == nullptr;
}

// Expects a renderer that has just passed Candidate: its mesh has vertices, and the shared
// material is the one it draws with.
void StaticBatches::Join(MeshRenderer& r) {
    const Mesh* mesh = r.drawnMesh();
    if (!mesh->IsValid()) {
        // Listing it as left keeps later scans from checking the same invalid mesh again.
        left_.insert(r.GetInstanceID());
        return;
    }
    const std::shared_ptr<Material>& material = r.sharedMaterialPtr();
    const std::string& texture = TextureOf(material.get());
    Vector4 uvST = TilingOf(material.get());
    // Colour is not part of the key because it is baked into the vertices, so a red and a blue box
    // with the same texture and tiling share a batch.
    auto it = std::find_if(batches_.begin(), batches_.end(),
                           [&](const std::unique_ptr<Batch>& b) { return b->texture == texture && b->uvST == uvST; });
    Batch* b = nullptr;
    if (it != batches_.end()) {
        b = it->get();
    } else {
        auto made = std::make_unique<Batch>();
        made->texture = texture;
        made->uvST = uvST;
        made->mesh = std::make_unique<Mesh>();
        made->mesh->name = "static batch";
        b = made.get();
        batches_.push_back(std::move(made));
    }
    b->members.push_back({Ref<MeshRenderer>(&r), material, ColorOf(material.get()), mesh, mesh->version(),
                          mesh->vertices.size(), mesh->triangles.size(), mesh->vertices[0],
                          r.transform()->WorldPoseVersion()});
    b->dirty = true;
    members_.insert(&r);
}

// Update must have removed members whose renderer is gone, as each renderer and mesh is used here
// without a null check.
void StaticBatches::Rebuild(Batch& b) {
    // The scene's order, as a front end draws renderers one by one: one joining late may be older.
    std::stable_sort(b.members.begin(), b.members.end(), [](const Member& x, const Member& y) {
        return x.renderer->GetInstanceID() < y.renderer->GetInstanceID();
    });
    Mesh& out = *b.mesh;
    size_t vertices = 0, indices = 0;
    for (const Member& m : b.members) {
        vertices += m.mesh->vertices.size();
        indices += m.mesh->triangles.size();
    }
    out.vertices.clear();
    out.normals.clear();
    out.uv.clear();
    out.colors.clear();
    out.tangents.clear();
    out.triangles.clear();
    out.vertices.reserve(vertices);
    out.normals.reserve(vertices);
    out.uv.reserve(vertices);
    out.colors.reserve(vertices);
    out.triangles.reserve(indices);
    for (Member& m : b.members) {
        const Mesh& mesh = *m.mesh;
        // If the first member has 36 indices, the second's range starts at 36.
        m.firstIndex = static_cast<int>(out.triangles.size());
        m.indexCount = static_cast<int>(mesh.triangles.size());
        Matrix4 model = m.renderer->transform()->localToWorldMatrix();
        // The inverse transpose keeps normals perpendicular to their surfaces under uneven
        // scaling.
        glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
        // Shifts this member's indices past the vertices already merged: after a mesh of 24
        // vertices, index 0 becomes 24.
        int base = static_cast<int>(out.vertices.size());
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            out.vertices.push_back(Vector3(model * Vector4(mesh.vertices[i], 1.f)));
            // Missing normals, uvs and colours are padded so that these arrays stay as long as the
            // vertices.
            out.normals.push_back(i < mesh.normals.size() ? normalMat * mesh.normals[i] : Vector3(0));
            out.uv.push_back(i < mesh.uv.size() ? mesh.uv[i] : Vector2(0));
            Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
            out.colors.push_back(Color(m.color.r * c.r, m.color.g * c.g, m.color.b * c.b, m.color.a * c.a));
        }
        for (int index : mesh.triangles) out.triangles.push_back(base + index);
    }
    out.RecalculateBounds();
    out.MarkChanged();
    b.dirty = false;
    ++rebuilds_;
}

void StaticBatches::Update() {
    ++frame_;
    // Members that no longer qualify leave.
    for (auto& b : batches_) {
        auto gone = std::remove_if(b->members.begin(), b->members.end(), [&](const Member& m) {
            if (StillQualifies(m, *b)) return false;
            // A renderer already destroyed has no id left to record.
            if (MeshRenderer* r = m.renderer.get()) left_.insert(r->GetInstanceID());
            return true;
        });
        if (gone != b->members.end()) {
            b->members.erase(gone, b->members.end());
            b->dirty = true;
        }
    }
    std::erase_if(batches_, [](const std::unique_ptr<Batch>& b) { return b->members.empty(); });

    // With 30 settle frames, scans fall on frames 1, 31, 61. A renderer first seen at frame 31
    // joins at 61 at the earliest. The second test is needed because a remainder by 1 is never 1.
    if (frame_ % static_cast<uint64_t>(std::max(1, settleFrames_)) == 1 || settleFrames_ <= 1) {
        // Renderers that qualified at the last scan and have not moved since join; the ones that
        // qualify now are the next scan's.
        uint64_t since = scanEpoch_;
        std::unordered_set<uint64_t> settling;
        for (Component* c : MeshRenderer::StaticType().instances) {
            auto* r = static_cast<MeshRenderer*>(c);
            if (!r || !Candidate(*r)) continue;
            if (settling_.count(r->GetInstanceID()) && r->transform()->WorldPoseVersion() <= since)
                Join(*r);
            else
                settling.insert(r->GetInstanceID());
        }
        // Replacing the whole list forgets renderers that stopped qualifying, so they must settle
        // again.
        settling_ = std::move(settling);
        scanEpoch_ = Transform::GlobalPoseEpoch();
    }

    // Refilled from the batches because the set still holds renderers that left above.
    members_.clear();
    for (auto& b : batches_) {
        if (b->dirty) Rebuild(*b);
        for (const Member& m : b->members) members_.insert(m.renderer.get());
    }
}

}  // namespace engine
