#pragma once
// Draws the scene from the main camera (the one the camera brain drives) with OpenGL 3.3: every
// drawn mesh renderer with its material colour and texture, one directional light, fog and the
// sky colour, then lines, trails and particles as camera-facing strips. Renderers outside the
// camera's frustum are skipped. Geometry that stays put is drawn merged (StaticBatches); the rest
// is sorted by texture and mesh, each run of one mesh drawn instanced.
#include "engine/Math.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/StaticBatches.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Mesh;
}

namespace engine::window {

class TextureCache;

class SceneDrawer {
public:
    explicit SceneDrawer(TextureCache& textures) : textures_(textures) {}
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;
    ~SceneDrawer();

    // Compiles the shader and makes the buffers; false with the reason when GL refuses.
    bool Init(std::string& error);
    // The whole scene into the current framebuffer of that size.
    void Draw(int width, int height);

    // Last frame's figures: renderers drawn (a merged batch counts its members), renderers
    // skipped by the frustum, and the draws it took.
    int drawnCount() const { return drawn_; }
    int culledCount() const { return culled_; }
    int drawCalls() const { return drawCalls_; }
    // Last frame's triangles handed to the GL, and of them those of solids drawn front faces only.
    int64_t triangleCount() const { return triangles_; }
    int64_t oneSidedCount() const { return oneSided_; }
    const StaticBatches& statics() const { return statics_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
        uint64_t version = ~0ull;
        size_t vertexCount = 0;
        Vector3 firstVertex{0, 0, 0};
        uint64_t lastUsed = 0;
        uint64_t rankFrame = 0;  // the frame `rank` was given in
        uint32_t rank = 0;
        bool flat = false;  // every triangle has one normal at its three corners
        // Of the first t triangles, how many have not (curved surfaces), by t.
        std::vector<uint32_t> curvedBefore;
        // Whether the triangles of indices [first, first + count) are all flat.
        bool Flat(int first, int count) const { return curvedBefore[(first + count) / 3] == curvedBefore[first / 3]; }
    };
    struct Vertex {
        float px, py, pz, nx, ny, nz, u, v, r, g, b, a;
    };
    // What the shader reads per instance: model and normal matrices by columns, the colour.
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
    };
    struct Item {
        GpuMesh* mesh = nullptr;
        uint8_t faces = 0;  // see Solid: 0 both faces drawn, else the winding seen from outside
        unsigned texture = 0;
        std::array<float, 4> uvST{1, 1, 0, 0};
        float distance = 0;  // see-through ones: squared distance to the eye
        Instance instance;
    };
    GpuMesh* Upload(const Mesh& mesh);
    // Whether a mesh's triangles close around solids, wound one way: 1 counter-clockwise seen from
    // outside (right-handed), 2 clockwise, 0 not (open, doubled or flat). Kept per mesh version.
    struct Solid {
        uint64_t version = ~0ull;
        size_t vertexCount = 0, indexCount = 0;
        Vector3 firstVertex{0, 0, 0};
        Vector3 lo{0, 0, 0}, hi{0, 0, 0};  // its vertices' box
        uint64_t lastUsed = 0;
        int changes = 0;
        uint8_t winding = 0;
    };
    const Solid& SolidOf(const Mesh& mesh);
    // The faces to draw of a solid with that world matrix: 0 (both) when the eye is near or in it.
    uint8_t Faces(const Solid& s, const Matrix4& model) const;
    void PointInstances(size_t first);
    void Forget(GpuMesh& m);
    void BuildStrips(const Vector3& eye);
    void AddRibbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                   const std::vector<Color>& colors, bool loop, const Vector3& eye);
    void AddQuad(const Vector3& c, const Vector3& right, const Vector3& up, const Color& color);
    Color SkyColor(const Color& cameraBackground);

    TextureCache& textures_;
    struct Program {
        unsigned id = 0;
        int uViewProj = -1, uUvST = -1, uTex = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uFogColor = -1,
            uFogParams = -1, uEye = -1;
    };
    // By [textured][lighting: unlit strips, per vertex for flat meshes, per fragment][fog mode]:
    // each variant carries only its own code.
    Program programs_[2][3][4];
    unsigned stripVao_ = 0, stripVbo_ = 0;
    size_t stripCapacity_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Mesh*, Solid> solids_;
    // This frame: the eye, how near it may come to a solid's box before both its faces are drawn
    // (the near plane cuts into it), negative when never culled (orthographic).
    Vector3 eye_{0, 0, 0};
    float nearMargin_ = -1.f;
    std::vector<Vertex> strip_;
    std::vector<Vector3> points_;
    std::vector<float> widths_;
    std::vector<Color> colors_;
    std::vector<Particle> particles_;
    StaticBatches statics_;
    // A batch's draw this frame: its mesh and the index ranges [firstRange, +rangeCount) of the
    // members in view in rangeFirsts_/rangeCounts_.
    struct Range {
        GpuMesh* mesh = nullptr;
        unsigned texture = 0;
        std::array<float, 4> uvST{1, 1, 0, 0};
        size_t firstRange = 0, rangeCount = 0;
        bool flat = false;  // every member in it is
        uint8_t faces = 0;  // as Item::faces, the same for every member in it
    };
    std::vector<Range> ranges_;
    std::vector<const void*> rangeFirsts_;
    std::vector<int> rangeCounts_;
    std::vector<Item> items_, transparent_;
    std::vector<Instance> instances_;
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    uint64_t frame_ = 0;
    int drawn_ = 0, culled_ = 0, drawCalls_ = 0;
    int64_t triangles_ = 0, oneSided_ = 0;
    std::string skyName_;
    Color skyColor_{0, 0, 0, 0};
    bool skyFound_ = false;
};

}  // namespace engine::window
