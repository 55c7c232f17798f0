#pragma once
// Draws the scene from the main camera (the one the camera brain drives) with OpenGL 3.3: every
// drawn mesh renderer with its material colour and texture, one directional light, fog and the
// sky colour, then lines, trails and particles as camera-facing strips. Renderers outside the
// camera's frustum are skipped.
#include "engine/Math.hpp"
#include "engine/render/ParticleSystem.hpp"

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

    // Last frame's figures: renderers drawn, renderers skipped by the frustum.
    int drawnCount() const { return drawn_; }
    int culledCount() const { return culled_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
        uint64_t version = ~0ull;
        size_t vertexCount = 0;
        Vector3 firstVertex{0, 0, 0};
        uint64_t lastUsed = 0;
    };
    struct Vertex {
        float px, py, pz, nx, ny, nz, u, v, r, g, b, a;
    };
    GpuMesh* Upload(const Mesh& mesh);
    void Forget(GpuMesh& m);
    void BuildStrips(const Vector3& eye);
    void AddRibbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                   const std::vector<Color>& colors, bool loop, const Vector3& eye);
    void AddQuad(const Vector3& c, const Vector3& right, const Vector3& up, const Color& color);
    Color SkyColor(const Color& cameraBackground);

    TextureCache& textures_;
    unsigned program_ = 0;
    unsigned stripVao_ = 0, stripVbo_ = 0;
    size_t stripCapacity_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::vector<Vertex> strip_;
    std::vector<Vector3> points_;
    std::vector<float> widths_;
    std::vector<Color> colors_;
    std::vector<Particle> particles_;
    struct Transparent {
        float distance;
        const void* renderer;
    };
    std::vector<Transparent> transparent_;
    uint64_t frame_ = 0;
    int drawn_ = 0, culled_ = 0;
    std::string skyName_;
    Color skyColor_{0, 0, 0, 0};
    bool skyFound_ = false;
    // Uniform locations.
    int uViewProj_ = -1, uModel_ = -1, uNormalMat_ = -1, uColor_ = -1, uUvST_ = -1, uLit_ = -1, uUseTex_ = -1,
        uTex_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uFogMode_ = -1, uFogColor_ = -1,
        uFogParams_ = -1, uEye_ = -1;
};

}  // namespace engine::window
