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
#include <cstddef>

namespace engine::window {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uUvST;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uUvST.xy + uUvST.zw;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
in vec4 vColor;
uniform vec4 uColor;
uniform int uLit;
uniform int uUseTex;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uFogMode;
uniform vec4 uFogColor;
uniform vec3 uFogParams;
uniform vec3 uEye;
out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor;
    if (uUseTex == 1) base *= texture(uTex, vUv);
    vec3 c = base.rgb;
    if (uLit == 1) {
        float len = length(vNormal);
        float diffuse = len > 0.001 ? max(dot(vNormal / len, -uLightDir), 0.0) : 1.0;
        c = base.rgb * (uAmbient + uLightColor * diffuse);
    }
    float d = length(vWorld - uEye);
    float f = 0.0;
    if (uFogMode == 1) f = uFogParams.z > uFogParams.y ? clamp((d - uFogParams.y) / (uFogParams.z - uFogParams.y), 0.0, 1.0)
                                                       : (d >= uFogParams.z ? 1.0 : 0.0);
    else if (uFogMode == 2) f = 1.0 - exp(-uFogParams.x * d);
    else if (uFogMode == 3) f = 1.0 - exp(-(uFogParams.x * d) * (uFogParams.x * d));
    fragColor = vec4(mix(c, uFogColor.rgb, f), base.a);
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

bool Usable(const Component* c) { return c && !c->IsDestroying() && c->isActiveAndEnabled(); }
bool InMask(const Camera& cam, const Component* c) {
    int layer = c->gameObject()->layer;
    return layer < 0 || layer > 31 || (static_cast<uint32_t>(cam.cullingMask) & (1u << layer));
}

}  // namespace

SceneDrawer::~SceneDrawer() {
    for (auto& [mesh, gpu] : meshes_) Forget(gpu);
    if (stripVbo_) glDeleteBuffers(1, &stripVbo_);
    if (stripVao_) glDeleteVertexArrays(1, &stripVao_);
    if (program_) glDeleteProgram(program_);
}

bool SceneDrawer::Init(std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertex, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        error = log;
        return false;
    }
    auto loc = [&](const char* n) { return glGetUniformLocation(program_, n); };
    uViewProj_ = loc("uViewProj");
    uModel_ = loc("uModel");
    uNormalMat_ = loc("uNormalMat");
    uColor_ = loc("uColor");
    uUvST_ = loc("uUvST");
    uLit_ = loc("uLit");
    uUseTex_ = loc("uUseTex");
    uTex_ = loc("uTex");
    uLightDir_ = loc("uLightDir");
    uLightColor_ = loc("uLightColor");
    uAmbient_ = loc("uAmbient");
    uFogMode_ = loc("uFogMode");
    uFogColor_ = loc("uFogColor");
    uFogParams_ = loc("uFogParams");
    uEye_ = loc("uEye");
    glGenVertexArrays(1, &stripVao_);
    glGenBuffers(1, &stripVbo_);
    glBindVertexArray(stripVao_);
    glBindBuffer(GL_ARRAY_BUFFER, stripVbo_);
    SetLayout();
    glBindVertexArray(0);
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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(int)),
                 mesh.triangles.data(), GL_STATIC_DRAW);
    SetLayout();
    glBindVertexArray(0);
    g.version = mesh.version();
    g.vertexCount = mesh.vertices.size();
    g.indexCount = static_cast<int>(mesh.triangles.size());
    g.firstVertex = mesh.vertices[0];
    return &g;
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
    drawn_ = culled_ = 0;
    glViewport(0, 0, width, height);
    Camera* cam = Camera::main();
    Color sky = SkyColor(cam ? cam->backgroundColor : Color(0.19f, 0.3f, 0.47f, 1.f));
    glClearColor(sky.r, sky.g, sky.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) return;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Both faces: meshes built in code (strips, decals) are not all wound one way.
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);

    Matrix4 viewProj = cam->projectionMatrix() * cam->shownWorldToCameraMatrix();
    Vector3 eye = cam->shownPosition();
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(uEye_, eye.x, eye.y, eye.z);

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
    glUniform3f(uLightDir_, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(uLightColor_, lightColor.r, lightColor.g, lightColor.b);
    float ai = RenderSettings::ambientIntensity;
    glUniform3f(uAmbient_, RenderSettings::ambientLight.r * ai, RenderSettings::ambientLight.g * ai,
                RenderSettings::ambientLight.b * ai);
    glUniform1i(uFogMode_, RenderSettings::fog ? static_cast<int>(RenderSettings::fogMode) : 0);
    glUniform4f(uFogColor_, RenderSettings::fogColor.r, RenderSettings::fogColor.g, RenderSettings::fogColor.b, 1.f);
    glUniform3f(uFogParams_, RenderSettings::fogDensity, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);

    const FrustumPlanes& planes = cam->CalculateFrustumPlanes();
    auto drawRenderer = [&](const MeshRenderer* r, GpuMesh& g) {
        const Material* m = r->drawnMaterial();
        Color col = m ? m->color : Color::white();
        unsigned tex = m && !m->mainTexture.empty() ? textures_.Get(m->mainTexture) : 0;
        Matrix4 model = r->transform()->localToWorldMatrix();
        glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(uNormalMat_, 1, GL_FALSE, glm::value_ptr(normalMat));
        glUniform4f(uColor_, col.r, col.g, col.b, col.a);
        if (m)
            glUniform4f(uUvST_, m->mainTextureScale.x, m->mainTextureScale.y, m->mainTextureOffset.x, m->mainTextureOffset.y);
        else
            glUniform4f(uUvST_, 1, 1, 0, 0);
        glUniform1i(uUseTex_, tex ? 1 : 0);
        if (tex) glBindTexture(GL_TEXTURE_2D, tex);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawn_;
    };

    glUniform1i(uLit_, 1);
    transparent_.clear();
    for (Component* c : MeshRenderer::StaticType().instances) {
        auto* r = static_cast<MeshRenderer*>(c);
        if (!r || r->IsDestroying() || !r->IsDrawn() || !InMask(*cam, r)) continue;
        const Mesh* mesh = r->drawnMesh();
        if (!mesh) continue;
        Bounds b = r->bounds();
        if (!GeometryUtility::TestPlanesAABB(planes, b)) {
            ++culled_;
            continue;
        }
        const Material* m = r->drawnMaterial();
        if (m && m->color.a < 0.999f) {
            transparent_.push_back({SqrMagnitude(b.center - eye), r});
            continue;
        }
        if (GpuMesh* g = Upload(*mesh)) drawRenderer(r, *g);
    }
    // See-through surfaces last, far to near, over what is behind them.
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Transparent& a, const Transparent& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Transparent& t : transparent_) {
        auto* r = static_cast<const MeshRenderer*>(t.renderer);
        if (GpuMesh* g = Upload(*r->drawnMesh())) drawRenderer(r, *g);
    }

    // Lines, trails and particles: unlit strips facing the camera, in one buffer.
    BuildStrips(eye);
    if (!strip_.empty()) {
        glUniform1i(uLit_, 0);
        glUniform1i(uUseTex_, 0);
        glUniform4f(uColor_, 1, 1, 1, 1);
        glUniform4f(uUvST_, 1, 1, 0, 0);
        Matrix4 identity(1.f);
        glm::mat3 identity3(1.f);
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix3fv(uNormalMat_, 1, GL_FALSE, glm::value_ptr(identity3));
        glBindVertexArray(stripVao_);
        glBindBuffer(GL_ARRAY_BUFFER, stripVbo_);
        size_t bytes = strip_.size() * sizeof(Vertex);
        if (bytes > stripCapacity_) {
            stripCapacity_ = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stripCapacity_), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), strip_.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(strip_.size()));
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
