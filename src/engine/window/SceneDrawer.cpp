#include "engine/window/SceneDrawer.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/GeometryUtility.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/window/TextureCache.hpp"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace engine::window {
namespace {

// Both shaders are compiled once per variant: TEXTURED (0, 1), LIGHTING (0 unlit, 1 the light
// worked out per vertex, 2 per fragment) and FOG (the fog mode, 0 none) are defined after the
// version line. Software GL runs every side of a branch, even one on a uniform, so each variant
// carries only its own code. A mesh whose triangles each have one normal at all three corners
// (boxes, flat strips) has the same light over a whole face: per vertex it is the same sum, done
// three times a triangle instead of once a pixel.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Per instance: the model matrix by columns, the normal matrix by columns, the material colour.
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec4 uUvST;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vShade;    // material colour x vertex colour (x the light when it is done here)
out vec2 vUv;
out vec3 vFromEye;  // linear across a triangle, so interpolated exactly
#if LIGHTING == 2
out vec3 vNormal;
#endif
void main() {
    vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    vFromEye = w.xyz - uEye;
    vec4 shade = iColor * aColor;
#if LIGHTING == 1
    vec3 n = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    float len = length(n);
    float diffuse = len > 0.001 ? max(dot(n / len, -uLightDir), 0.0) : 1.0;
    shade.rgb *= uAmbient + uLightColor * diffuse;
#elif LIGHTING == 2
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
#endif
    vShade = shade;
    vUv = aUv * uUvST.xy + uUvST.zw;
    gl_Position = uViewProj * w;
}
)";

const char* kFragment = R"(
in vec4 vShade;
in vec2 vUv;
in vec3 vFromEye;
#if LIGHTING == 2
in vec3 vNormal;
#endif
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;
void main() {
    vec4 base = vShade;
#if TEXTURED
    base *= texture(uTex, vUv);
#endif
    vec3 c = base.rgb;
#if LIGHTING == 2
    float len = length(vNormal);
    float diffuse = len > 0.001 ? max(dot(vNormal / len, -uLightDir), 0.0) : 1.0;
    c *= uAmbient + uLightColor * diffuse;
#endif
#if FOG == 0
    fragColor = vec4(c, base.a);
#else
#if FOG == 3
    // (density x distance) squared, without the square root.
    float f = 1.0 - exp(-(uFogParams.x * uFogParams.x) * dot(vFromEye, vFromEye));
#else
    float d = length(vFromEye);
#endif
#if FOG == 1
    float f = uFogParams.z > uFogParams.y ? clamp((d - uFogParams.y) / (uFogParams.z - uFogParams.y), 0.0, 1.0)
                                          : (d >= uFogParams.z ? 1.0 : 0.0);
#elif FOG == 2
    float f = 1.0 - exp(-uFogParams.x * d);
#endif
    fragColor = vec4(mix(c, uFogColor.rgb, f), base.a);
#endif
}
)";

unsigned Compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Position, normal, uv and colour, interleaved as the shader reads them.
void SetLayout() {
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
}

// 1 when the triangles close around solids wound counter-clockwise seen from outside (by the
// right hand), 2 clockwise, 0 otherwise. Closed: every edge, corners matched by position, is met
// once each way; every piece (triangles joined by corners) encloses a volume, all of one sign. A
// sheet drawn on both sides (the same triangles twice, opposite ways) encloses none and stays 0.
// Corners closer than a hundred-thousandth of the mesh's size are one (a lathe's seam, where the
// angle 2 pi comes out a few ulps from 0); triangles with two corners at one place cover nothing
// and are passed over (a sphere's poles). Seen from outside such a solid, its back faces lie behind
// its front faces: leaving them out changes no pixel and saves setting them up.
uint8_t Winding(const std::vector<Vector3>& vertices, const std::vector<int>& triangles) {
    if (triangles.empty() || vertices.empty()) return 0;
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& p : vertices) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float tolerance = 1e-5f * std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    if (!(tolerance > 0)) return 0;
    struct Key {
        int64_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return static_cast<size_t>(k.x * 73856093) ^ static_cast<size_t>(k.y * 19349663) ^
                   static_cast<size_t>(k.z * 83492791);
        }
    };
    auto cell = [&](float v) { return static_cast<int64_t>(std::floor(v / tolerance)); };
    // Corner ids by place: a corner within the tolerance of one already seen (in its cell or a
    // neighbouring one) takes its id.
    std::unordered_map<Key, std::vector<uint32_t>, KeyHash> cells;
    std::vector<Vector3> places;
    std::vector<uint32_t> id(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& p = vertices[i];
        Key k{cell(p.x), cell(p.y), cell(p.z)};
        uint32_t found = UINT32_MAX;
        for (int64_t dx = -1; dx <= 1 && found == UINT32_MAX; ++dx)
            for (int64_t dy = -1; dy <= 1 && found == UINT32_MAX; ++dy)
                for (int64_t dz = -1; dz <= 1 && found == UINT32_MAX; ++dz) {
                    auto at = cells.find(Key{k.x + dx, k.y + dy, k.z + dz});
                    if (at == cells.end()) continue;
                    for (uint32_t j : at->second) {
                        Vector3 d = glm::abs(places[j] - p);
                        if (std::max({d.x, d.y, d.z}) <= tolerance) {
                            found = j;
                            break;
                        }
                    }
                }
        if (found == UINT32_MAX) {
            found = static_cast<uint32_t>(places.size());
            places.push_back(p);
            cells[k].push_back(found);
        }
        id[i] = found;
    }
    std::vector<uint32_t> parent(places.size());
    for (uint32_t i = 0; i < parent.size(); ++i) parent[i] = i;
    auto find = [&](uint32_t a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    };
    std::unordered_set<uint64_t> edges;
    edges.reserve(triangles.size());
    auto edge = [](uint32_t p, uint32_t q) { return (static_cast<uint64_t>(p) << 32) | q; };
    for (size_t t = 0; t + 3 <= triangles.size(); t += 3) {
        uint32_t c[3] = {id[triangles[t]], id[triangles[t + 1]], id[triangles[t + 2]]};
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        for (int k = 0; k < 3; ++k)
            if (!edges.insert(edge(c[k], c[(k + 1) % 3])).second) return 0;
        parent[find(c[1])] = find(c[0]);
        parent[find(c[2])] = find(c[0]);
    }
    for (uint64_t e : edges)
        if (!edges.count((e << 32) | (e >> 32))) return 0;
    // Six times each piece's volume (the same from any origin, for a closed surface).
    const glm::dvec3 origin(vertices[triangles[0]]);
    std::unordered_map<uint32_t, double> volume;
    for (size_t t = 0; t + 3 <= triangles.size(); t += 3) {
        uint32_t c0 = id[triangles[t]], c1 = id[triangles[t + 1]], c2 = id[triangles[t + 2]];
        if (c0 == c1 || c1 == c2 || c0 == c2) continue;
        glm::dvec3 a = glm::dvec3(vertices[triangles[t]]) - origin, b = glm::dvec3(vertices[triangles[t + 1]]) - origin,
                   c = glm::dvec3(vertices[triangles[t + 2]]) - origin;
        volume[find(c0)] += glm::dot(a, glm::cross(b, c));
    }
    if (volume.empty()) return 0;
    const double size = tolerance * 1e5;
    int sign = 0;
    for (const auto& [piece, v] : volume) {
        if (std::abs(v) <= 1e-9 * size * size * size) return 0;
        int s = v > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return 0;
        sign = s;
    }
    return sign > 0 ? 1 : 2;
}

bool Usable(const Component* c) { return c && !c->IsDestroying() && c->isActiveAndEnabled(); }
bool InMaskLayer(const Camera& cam, int layer) {
    return layer < 0 || layer > 31 || (static_cast<uint32_t>(cam.cullingMask) & (1u << layer));
}
bool InMask(const Camera& cam, const Component* c) { return InMaskLayer(cam, c->gameObject()->layer); }

}  // namespace

SceneDrawer::~SceneDrawer() {
    for (auto& [mesh, gpu] : meshes_) Forget(gpu);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (stripVbo_) glDeleteBuffers(1, &stripVbo_);
    if (stripVao_) glDeleteVertexArrays(1, &stripVao_);
    for (auto& lightings : programs_)
        for (auto& fogs : lightings)
            for (Program& p : fogs)
                if (p.id) glDeleteProgram(p.id);
}

bool SceneDrawer::Init(std::string& error) {
    for (int textured = 0; textured < 2; ++textured)
        for (int lighting = 0; lighting < 3; ++lighting)
            for (int fog = 0; fog < 4; ++fog) {
                std::string defines = std::string("#version 330 core\n#define TEXTURED ") + char('0' + textured) +
                                      "\n#define LIGHTING " + char('0' + lighting) + "\n#define FOG " + char('0' + fog) +
                                      "\n";
                GLuint vs = Compile(GL_VERTEX_SHADER, (defines + kVertex).c_str(), error);
                if (!vs) return false;
                GLuint fs = Compile(GL_FRAGMENT_SHADER, (defines + kFragment).c_str(), error);
                if (!fs) {
                    glDeleteShader(vs);
                    return false;
                }
                Program& p = programs_[textured][lighting][fog];
                p.id = glCreateProgram();
                glAttachShader(p.id, vs);
                glAttachShader(p.id, fs);
                glLinkProgram(p.id);
                glDeleteShader(vs);
                glDeleteShader(fs);
                GLint ok = 0;
                glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
                if (!ok) {
                    char log[1024] = {};
                    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
                    error = log;
                    return false;
                }
                auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
                p.uViewProj = loc("uViewProj");
                p.uUvST = loc("uUvST");
                p.uTex = loc("uTex");
                p.uLightDir = loc("uLightDir");
                p.uLightColor = loc("uLightColor");
                p.uAmbient = loc("uAmbient");
                p.uFogColor = loc("uFogColor");
                p.uFogParams = loc("uFogParams");
                p.uEye = loc("uEye");
            }
    glGenVertexArrays(1, &stripVao_);
    glGenBuffers(1, &stripVbo_);
    glBindVertexArray(stripVao_);
    glBindBuffer(GL_ARRAY_BUFFER, stripVbo_);
    SetLayout();
    glBindVertexArray(0);
    glGenBuffers(1, &instanceVbo_);
    strip_.reserve(4096);
    particles_.resize(1024);
    return true;
}

void SceneDrawer::Forget(GpuMesh& m) {
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    m = GpuMesh();
}

SceneDrawer::GpuMesh* SceneDrawer::Upload(const Mesh& mesh) {
    if (mesh.vertices.empty() || mesh.triangles.size() < 3) return nullptr;
    GpuMesh& g = meshes_[&mesh];
    g.lastUsed = frame_;
    // A changed mesh, or another mesh made where a freed one lived, is uploaded again.
    if (g.vao && g.version == mesh.version() && g.vertexCount == mesh.vertices.size() &&
        g.indexCount == static_cast<int>(mesh.triangles.size()) && g.firstVertex == mesh.vertices[0])
        return &g;
    std::string problem;
    if (!mesh.IsValid(&problem)) {
        Log::WarningOnce("meshdraw:" + mesh.name, "mesh " + mesh.name + " is not drawn: " + problem);
        return nullptr;
    }
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    std::vector<Vertex> v(mesh.vertices.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const Vector3& p = mesh.vertices[i];
        Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 0, 0);
        Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2(0, 0);
        Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
        v[i] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    // The triangles as listed, then in the opposite order (the opaque pass draws back to front of
    // the scene's order, see Draw).
    const size_t n = mesh.triangles.size();
    std::vector<int> indices(2 * n);
    std::copy(mesh.triangles.begin(), mesh.triangles.end(), indices.begin());
    for (size_t t = 0; t + 3 <= n; t += 3) std::copy_n(mesh.triangles.begin() + t, 3, indices.begin() + (2 * n - t - 3));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(int)), indices.data(),
                 GL_STATIC_DRAW);
    SetLayout();
    // The instance arrays: pointed into the instance buffer before each draw.
    for (GLuint a = 4; a <= 11; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    // Triangles with one normal at all three corners, counted up to each triangle: a range of
    // them is flat when the count does not grow across it.
    g.curvedBefore.assign(n / 3 + 1, 0);
    for (size_t t = 0; t < n / 3; ++t) {
        const Vertex& a = v[mesh.triangles[3 * t]];
        bool flat = true;
        for (int k = 1; k < 3; ++k) {
            const Vertex& b = v[mesh.triangles[3 * t + k]];
            flat = flat && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz;
        }
        g.curvedBefore[t + 1] = g.curvedBefore[t] + (flat ? 0 : 1);
    }
    g.flat = g.curvedBefore.back() == 0;
    g.version = mesh.version();
    g.vertexCount = mesh.vertices.size();
    g.indexCount = static_cast<int>(mesh.triangles.size());
    g.firstVertex = mesh.vertices[0];
    return &g;
}

const SceneDrawer::Solid& SceneDrawer::SolidOf(const Mesh& mesh) {
    Solid& s = solids_[&mesh];
    s.lastUsed = frame_;
    if (s.version == mesh.version() && s.vertexCount == mesh.vertices.size() && s.indexCount == mesh.triangles.size() &&
        (mesh.vertices.empty() || s.firstVertex == mesh.vertices[0]))
        return s;
    // A mesh that keeps changing (made anew each frame) is not worked out again.
    if (s.version != ~0ull && s.changes < 2) ++s.changes;
    s.version = mesh.version();
    s.vertexCount = mesh.vertices.size();
    s.indexCount = mesh.triangles.size();
    s.firstVertex = mesh.vertices.empty() ? Vector3(0, 0, 0) : mesh.vertices[0];
    s.winding = s.changes < 2 && mesh.IsValid() ? Winding(mesh.vertices, mesh.triangles) : 0;
    s.lo = s.hi = s.firstVertex;
    for (const Vector3& p : mesh.vertices) {
        s.lo = glm::min(s.lo, p);
        s.hi = glm::max(s.hi, p);
    }
    return s;
}

uint8_t SceneDrawer::Faces(const Solid& s, const Matrix4& model) const {
    if (s.winding == 0 || nearMargin_ < 0) return 0;
    // A mirroring matrix turns the winding over.
    float det = glm::determinant(glm::mat3(model));
    if (!(std::abs(det) > 0)) return 0;
    // The box of its vertices in the world, widened by the margin: the eye in it may be inside the
    // solid or have the near plane cut into it, showing its inside.
    Vector3 center = Vector3(model * Vector4((s.lo + s.hi) * 0.5f, 1.f));
    Vector3 half = (s.hi - s.lo) * 0.5f;
    glm::mat3 m(model);
    Vector3 extent = glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z;
    Vector3 off = glm::abs(eye_ - center) - extent;
    if (std::max({off.x, off.y, off.z}) <= nearMargin_) return 0;
    return det > 0 ? s.winding : static_cast<uint8_t>(3 - s.winding);
}

Color SceneDrawer::SkyColor(const Color& cameraBackground) {
    if (RenderSettings::skybox.empty()) return cameraBackground;
    if (RenderSettings::skybox != skyName_) {
        skyName_ = RenderSettings::skybox;
        auto m = Materials::Get(skyName_);
        skyFound_ = m != nullptr;
        if (m) skyColor_ = m->color;
    }
    return skyFound_ ? skyColor_ : cameraBackground;
}

void SceneDrawer::Draw(int width, int height) {
    ++frame_;
    drawn_ = culled_ = drawCalls_ = 0;
    triangles_ = oneSided_ = 0;
    glViewport(0, 0, width, height);
    Camera* cam = Camera::main();
    Color sky = SkyColor(cam ? cam->backgroundColor : Color(0.19f, 0.3f, 0.47f, 1.f));
    glClearColor(sky.r, sky.g, sky.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) return;
    statics_.Update();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Both faces: meshes built in code (strips, decals) are not all wound one way.
    glDisable(GL_CULL_FACE);
    Matrix4 viewProj = cam->projectionMatrix() * cam->shownWorldToCameraMatrix();
    Vector3 eye = cam->shownPosition();
    // Back faces of solids are left out (see Winding) unless the eye is within this of a solid's
    // box: the near plane's farthest corner from the eye, and the lens's side shift.
    eye_ = eye;
    nearMargin_ = -1.f;
    if (!cam->orthographic) {
        float t = std::tan(glm::radians(cam->fieldOfView) * 0.5f), a = cam->aspect();
        float nearPlane = std::max(cam->nearClipPlane, 1e-4f);
        nearMargin_ = 1.01f * nearPlane * std::sqrt(1.f + t * t * (1.f + a * a)) + std::abs(cam->sideShift) + 1e-3f;
    }
    // Which way a face of a counter-clockwise solid turned to the eye runs on the screen: a triangle
    // counter-clockwise on the screen, taken back into the world, faces the eye or not.
    bool ccwFront = true;
    {
        Matrix4 back = glm::inverse(viewProj);
        auto world = [&](float x, float y) {
            Vector4 p = back * Vector4(x, y, 0.f, 1.f);
            return Vector3(p) / p.w;
        };
        Vector3 a = world(0, 0), b = world(0.5f, 0), c = world(0, 0.5f);
        ccwFront = glm::dot(glm::cross(b - a, c - a), eye - a) > 0;
    }
    uint8_t culling = 0;
    auto setFaces = [&](uint8_t faces) {
        if (faces == culling) return;
        if (faces == 0) {
            glDisable(GL_CULL_FACE);
        } else {
            if (culling == 0) glEnable(GL_CULL_FACE);
            glFrontFace((faces == 1) == ccwFront ? GL_CCW : GL_CW);
        }
        culling = faces;
    };

    // One directional light: the first enabled one, else a soft light from above.
    Vector3 lightDir = SafeNormalize(Vector3(-0.35f, -1.f, 0.45f));
    Color lightColor(0.8f, 0.8f, 0.8f, 1.f);
    for (Component* c : Light::StaticType().instances) {
        auto* l = static_cast<Light*>(c);
        if (!Usable(l) || l->type != LightType::Directional) continue;
        lightDir = SafeNormalize(l->transform()->forward());
        float k = std::max(0.f, l->intensity);
        lightColor = Color(l->color.r * k, l->color.g * k, l->color.b * k, 1.f);
        break;
    }
    float ai = RenderSettings::ambientIntensity;
    const int fog = RenderSettings::fog ? std::clamp(static_cast<int>(RenderSettings::fogMode), 0, 3) : 0;
    for (auto& lightings : programs_)
        for (auto& fogs : lightings) {
            Program& p = fogs[fog];
            glUseProgram(p.id);
            glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform3f(p.uEye, eye.x, eye.y, eye.z);
            glUniform3f(p.uLightDir, lightDir.x, lightDir.y, lightDir.z);
            glUniform3f(p.uLightColor, lightColor.r, lightColor.g, lightColor.b);
            glUniform3f(p.uAmbient, RenderSettings::ambientLight.r * ai, RenderSettings::ambientLight.g * ai,
                        RenderSettings::ambientLight.b * ai);
            glUniform4f(p.uFogColor, RenderSettings::fogColor.r, RenderSettings::fogColor.g, RenderSettings::fogColor.b, 1.f);
            glUniform3f(p.uFogParams, RenderSettings::fogDensity, RenderSettings::fogStartDistance,
                        RenderSettings::fogEndDistance);
            glUniform1i(p.uTex, 0);
        }
    glActiveTexture(GL_TEXTURE0);
    const Program* bound = nullptr;
    auto use = [&](bool textured, int lighting) {
        const Program* p = &programs_[textured][lighting][fog];
        if (p != bound) glUseProgram(p->id);
        bound = p;
        return p;
    };

    const FrustumPlanes& planes = cam->CalculateFrustumPlanes();
    items_.clear();
    transparent_.clear();
    uint32_t rank = 0;
    auto add = [&](std::vector<Item>& into, GpuMesh* g, const std::string& texture, const Vector4& uvST,
                   const Color& col, const Matrix4& model) {
        Item it;
        it.mesh = g;
        it.texture = texture.empty() ? 0 : textures_.Get(texture);
        it.uvST = {uvST.x, uvST.y, uvST.z, uvST.w};
        glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
        std::copy_n(glm::value_ptr(model), 16, it.instance.model);
        std::copy_n(glm::value_ptr(normalMat), 9, it.instance.normal);
        it.instance.color[0] = col.r;
        it.instance.color[1] = col.g;
        it.instance.color[2] = col.b;
        it.instance.color[3] = col.a;
        into.push_back(it);
    };
    static const std::string kNoTexture;
    auto addRenderer = [&](std::vector<Item>& into, GpuMesh* g, const Material* m, const Matrix4& model) {
        if (!m) {
            add(into, g, kNoTexture, Vector4(1, 1, 0, 0), Color::white(), model);
            return;
        }
        add(into, g, m->mainTexture,
            Vector4(m->mainTextureScale.x, m->mainTextureScale.y, m->mainTextureOffset.x, m->mainTextureOffset.y), m->color,
            model);
    };

    // The merged statics: of each batch, the members this camera sees, as index ranges. The opaque
    // pass goes through the scene's order backwards (see below): last batch first, each one's
    // members last first, as ranges of its reversed triangle list, split where flat members and
    // curved ones take turns (they are shaded by different programs).
    ranges_.clear();
    const auto& batches = statics_.batches();
    for (auto bi = batches.rbegin(); bi != batches.rend(); ++bi) {
        const StaticBatches::Batch& b = **bi;
        GpuMesh* g = nullptr;
        bool uploaded = false;
        Range range;
        int end = -1;  // where the last taken range ends, to join a range that follows it
        auto close = [&] {
            range.rangeCount = rangeFirsts_.size() - range.firstRange;
            if (range.rangeCount > 0) ranges_.push_back(range);
            range.firstRange = rangeFirsts_.size();
            end = -1;
        };
        for (auto mi = b.members.rbegin(); mi != b.members.rend(); ++mi) {
            const StaticBatches::Member& m = *mi;
            const MeshRenderer* r = m.renderer.get();
            if (!InMask(*cam, r)) continue;
            if (!GeometryUtility::TestPlanesAABB(planes, r->bounds())) {
                ++culled_;
                continue;
            }
            ++drawn_;
            const Mesh* source = r->drawnMesh();
            uint8_t faces = source == m.mesh ? Faces(SolidOf(*source), r->transform()->localToWorldMatrix()) : 0;
            if (!uploaded) {
                uploaded = true;
                g = Upload(*b.mesh);
                if (!g) continue;
                range.mesh = g;
                range.texture = b.texture.empty() ? 0 : textures_.Get(b.texture);
                range.uvST = {b.uvST.x, b.uvST.y, b.uvST.z, b.uvST.w};
                range.firstRange = rangeFirsts_.size();
                range.flat = g->Flat(m.firstIndex, m.indexCount);
                range.faces = faces;
            }
            if (!g) continue;
            if (bool flat = g->Flat(m.firstIndex, m.indexCount); flat != range.flat || faces != range.faces) {
                close();
                range.flat = flat;
                range.faces = faces;
            }
            int first = 2 * g->indexCount - m.firstIndex - m.indexCount;
            if (first == end) {
                rangeCounts_.back() += m.indexCount;
            } else {
                rangeFirsts_.push_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(int)));
                rangeCounts_.push_back(m.indexCount);
            }
            end = first + m.indexCount;
        }
        close();
    }
    for (Component* c : MeshRenderer::StaticType().instances) {
        auto* r = static_cast<MeshRenderer*>(c);
        if (!r || r->IsDestroying() || !r->IsDrawn() || statics_.Contains(r) || !InMask(*cam, r)) continue;
        const Mesh* mesh = r->drawnMesh();
        if (!mesh) continue;
        Bounds b = r->bounds();
        if (!GeometryUtility::TestPlanesAABB(planes, b)) {
            ++culled_;
            continue;
        }
        GpuMesh* g = Upload(*mesh);
        if (!g) continue;
        // Meshes ranked as first met in the scene's order, so the sort below is the same every run.
        if (g->rankFrame != frame_) {
            g->rankFrame = frame_;
            g->rank = rank++;
        }
        const Material* m = r->drawnMaterial();
        ++drawn_;
        if (m && m->color.a < 0.999f) {
            addRenderer(transparent_, g, m, r->transform()->localToWorldMatrix());
            transparent_.back().distance = SqrMagnitude(b.center - eye);
            continue;
        }
        Matrix4 model = r->transform()->localToWorldMatrix();
        addRenderer(items_, g, m, model);
        items_.back().faces = Faces(SolidOf(*mesh), model);
    }
    // Opaque surfaces sorted by texture and mesh: each run of the same mesh, texture and tiling is
    // one instanced draw. The sort is stable, so equal surfaces keep the scene's order.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.mesh->rank != b.mesh->rank) return a.mesh->rank < b.mesh->rank;
        return a.uvST < b.uvST;
    });
    // Drawn backwards (see below).
    std::reverse(items_.begin(), items_.end());
    // See-through surfaces last, one by one, far to near, over what is behind them.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Item& a, const Item& b) { return a.distance > b.distance; });
    // The instances: first the merged statics' (placed already, white), then the rest.
    instances_.clear();
    instances_.reserve(1 + items_.size() + transparent_.size());
    Instance identity{};
    std::copy_n(glm::value_ptr(Matrix4(1.f)), 16, identity.model);
    std::copy_n(glm::value_ptr(glm::mat3(1.f)), 9, identity.normal);
    std::fill_n(identity.color, 4, 1.f);
    instances_.push_back(identity);
    for (const Item& it : items_) instances_.push_back(it.instance);
    for (const Item& it : transparent_) instances_.push_back(it.instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    size_t bytes = instances_.size() * sizeof(Instance);
    if (bytes > instanceCapacity_) instanceCapacity_ = bytes * 2;
    // A fresh store each frame: the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());

    auto setSurface = [&](unsigned texture, const std::array<float, 4>& uvST, bool flat) {
        const Program* p = use(texture != 0, flat ? 1 : 2);
        glUniform4f(p->uUvST, uvST[0], uvST[1], uvST[2], uvST[3]);
        if (texture) glBindTexture(GL_TEXTURE_2D, texture);
    };
    // The opaque pass, backwards: the scene's order is statics first (they were made before what
    // moves among them), the later of two surfaces at one depth covering the earlier (less or
    // equal). Drawn last first, with "less", every pixel ends the same, and a surface behind
    // one already drawn (the ground under a road, a wall behind a wall) is rejected by the depth
    // test before it is shaded. Each mesh's triangles are listed twice, the second time reversed.
    glDepthFunc(GL_LESS);
    auto drawRun = [&](const Item& it, size_t first, size_t count, bool backwards) {
        setSurface(it.texture, it.uvST, it.mesh->flat);
        setFaces(it.faces);
        glBindVertexArray(it.mesh->vao);
        PointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(backwards ? it.mesh->indexCount * sizeof(int) : 0),
                                static_cast<GLsizei>(count));
        ++drawCalls_;
        int64_t triangles = static_cast<int64_t>(it.mesh->indexCount / 3) * static_cast<int64_t>(count);
        triangles_ += triangles;
        if (it.faces) oneSided_ += triangles;
    };
    for (size_t i = 0; i < items_.size();) {
        size_t j = i + 1;
        while (j < items_.size() && items_[j].texture == items_[i].texture && items_[j].mesh == items_[i].mesh &&
               items_[j].uvST == items_[i].uvST && items_[j].faces == items_[i].faces)
            ++j;
        drawRun(items_[i], 1 + i, j - i, true);
        i = j;
    }
    for (const Range& range : ranges_) {
        setSurface(range.texture, range.uvST, range.flat);
        setFaces(range.faces);
        glBindVertexArray(range.mesh->vao);
        PointInstances(0);
        glMultiDrawElements(GL_TRIANGLES, rangeCounts_.data() + range.firstRange, GL_UNSIGNED_INT,
                            rangeFirsts_.data() + range.firstRange, static_cast<GLsizei>(range.rangeCount));
        ++drawCalls_;
        int64_t indices = 0;
        for (size_t k = 0; k < range.rangeCount; ++k) indices += rangeCounts_[range.firstRange + k];
        triangles_ += indices / 3;
        if (range.faces) oneSided_ += indices / 3;
    }
    rangeFirsts_.clear();
    rangeCounts_.clear();
    // See-through surfaces show what is behind them, their own back faces too.
    setFaces(0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (size_t i = 0; i < transparent_.size(); ++i) drawRun(transparent_[i], 1 + items_.size() + i, 1, false);

    // Lines, trails and particles: unlit strips facing the camera, in one buffer, placed as they are.
    BuildStrips(eye);
    if (!strip_.empty()) {
        glUniform4f(use(false, 0)->uUvST, 1, 1, 0, 0);
        glBindVertexArray(stripVao_);
        // The strip buffer has no instance arrays: these constants stand in for them.
        glVertexAttrib4f(4, 1, 0, 0, 0);
        glVertexAttrib4f(5, 0, 1, 0, 0);
        glVertexAttrib4f(6, 0, 0, 1, 0);
        glVertexAttrib4f(7, 0, 0, 0, 1);
        glVertexAttrib3f(8, 1, 0, 0);
        glVertexAttrib3f(9, 0, 1, 0);
        glVertexAttrib3f(10, 0, 0, 1);
        glVertexAttrib4f(11, 1, 1, 1, 1);
        glBindBuffer(GL_ARRAY_BUFFER, stripVbo_);
        size_t bytes = strip_.size() * sizeof(Vertex);
        if (bytes > stripCapacity_) {
            stripCapacity_ = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stripCapacity_), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), strip_.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(strip_.size()));
        ++drawCalls_;
        triangles_ += static_cast<int64_t>(strip_.size() / 3);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);

    // Meshes not drawn for a while (freed, or long out of sight) give their buffers back.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > 300) {
            Forget(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(solids_, [&](const auto& s) { return frame_ - s.second.lastUsed > 300; });
}

void SceneDrawer::PointInstances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(Instance);
    auto at = [&](size_t offset) { return reinterpret_cast<void*>(first * sizeof(Instance) + offset); };
    for (int col = 0; col < 4; ++col)
        glVertexAttribPointer(4 + col, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, model) + col * 4 * sizeof(float)));
    for (int col = 0; col < 3; ++col)
        glVertexAttribPointer(8 + col, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, normal) + col * 3 * sizeof(float)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
}

void SceneDrawer::AddQuad(const Vector3& c, const Vector3& right, const Vector3& up, const Color& col) {
    Vector3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
    for (int i : {0, 1, 2, 0, 2, 3}) strip_.push_back({p[i].x, p[i].y, p[i].z, 0, 0, 0, 0, 0, col.r, col.g, col.b, col.a});
}

void SceneDrawer::AddRibbon(const std::vector<Vector3>& pts, const std::vector<float>& widths,
                            const std::vector<Color>& cols, bool loop, const Vector3& eye) {
    size_t n = pts.size();
    if (n < 2) return;
    auto sideAt = [&](size_t i) {
        Vector3 prev = pts[i > 0 ? i - 1 : (loop ? n - 1 : i)];
        Vector3 next = pts[i + 1 < n ? i + 1 : (loop ? 0 : i)];
        Vector3 along = next - prev;
        Vector3 side = glm::cross(along, eye - pts[i]);
        return SafeNormalize(side) * (widths[i] * 0.5f);
    };
    size_t segments = loop ? n : n - 1;
    for (size_t s = 0; s < segments; ++s) {
        size_t a = s, b = (s + 1) % n;
        Vector3 sa = sideAt(a), sb = sideAt(b);
        Vector3 q[4] = {pts[a] - sa, pts[a] + sa, pts[b] + sb, pts[b] - sb};
        const Color* c[4] = {&cols[a], &cols[a], &cols[b], &cols[b]};
        for (int i : {0, 1, 2, 0, 2, 3})
            strip_.push_back({q[i].x, q[i].y, q[i].z, 0, 0, 0, 0, 0, c[i]->r, c[i]->g, c[i]->b, c[i]->a});
    }
}

namespace {
Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void SceneDrawer::BuildStrips(const Vector3& eye) {
    strip_.clear();
    Camera* cam = Camera::main();
    const FrustumPlanes& planes = cam->CalculateFrustumPlanes();
    auto visible = [&](const Renderer* r) {
        if (!GeometryUtility::TestPlanesAABB(planes, r->bounds())) {
            ++culled_;
            return false;
        }
        ++drawn_;
        return true;
    };
    for (Component* c : LineRenderer::StaticType().instances) {
        auto* l = static_cast<LineRenderer*>(c);
        if (!l || l->IsDestroying() || !l->IsDrawn() || !InMask(*cam, l) || l->positionCount() < 2 || !visible(l)) continue;
        const Material* m = l->drawnMaterial();
        Color tint = m ? m->color : Color::white();
        int n = l->positionCount();
        points_.resize(n);
        widths_.resize(n);
        colors_.resize(n);
        for (int i = 0; i < n; ++i) {
            float t = n > 1 ? static_cast<float>(i) / (n - 1) : 0.f;
            points_[i] = l->WorldPosition(i);
            widths_[i] = Mathf::LerpUnclamped(l->startWidth, l->endWidth, t) * l->widthMultiplier;
            colors_[i] = Mul(LerpColor(l->startColor, l->endColor, t), tint);
        }
        AddRibbon(points_, widths_, colors_, l->loop, eye);
    }
    for (Component* c : TrailRenderer::StaticType().instances) {
        auto* tr = static_cast<TrailRenderer*>(c);
        if (!tr || tr->IsDestroying() || !tr->IsDrawn() || !InMask(*cam, tr) || tr->positionCount() < 2 || !visible(tr))
            continue;
        const Material* m = tr->drawnMaterial();
        Color tint = m ? m->color : Color::white();
        int n = tr->positionCount();
        points_.resize(n);
        widths_.resize(n);
        colors_.resize(n);
        float life = std::max(tr->time, 1e-3f);
        for (int i = 0; i < n; ++i) {
            // The newest point has the start width and colour; older ones go toward the end values.
            float t = Mathf::Clamp01(tr->GetAge(i) / life);
            points_[i] = tr->GetPosition(i);
            widths_[i] = Mathf::LerpUnclamped(tr->startWidth, tr->endWidth, t);
            colors_[i] = Mul(LerpColor(tr->startColor, tr->endColor, t), tint);
        }
        AddRibbon(points_, widths_, colors_, false, eye);
    }
    Vector3 camRight = cam->transform()->right(), camUp = cam->transform()->up();
    for (Component* c : ParticleSystem::StaticType().instances) {
        auto* ps = static_cast<ParticleSystem*>(c);
        if (!Usable(ps) || !InMask(*cam, ps) || ps->particleCount() == 0) continue;
        if (static_cast<int>(particles_.size()) < ps->particleCount()) particles_.resize(ps->particleCount());
        int n = ps->GetParticles(particles_.data(), static_cast<int>(particles_.size()));
        bool local = ps->main.simulationSpace == ParticleSystemSimulationSpace::Local;
        Matrix4 toWorld = local ? ps->transform()->localToWorldMatrix() : Matrix4(1.f);
        for (int i = 0; i < n; ++i) {
            const Particle& p = particles_[i];
            Vector3 at = local ? Vector3(toWorld * Vector4(p.position, 1.f)) : p.position;
            float half = p.startSize * 0.5f;
            AddQuad(at, camRight * half, camUp * half, p.startColor);
        }
    }
}

}  // namespace engine::window
