/*
 * Adds to the main texture offset of the mesh and line renderer materials every frame. Awake looks
 * on its own object for renderers that are not wired, and either may be missing.
 */
#include "core/scene/UVScrolling.hpp"

#include "engine/Time.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"

SKY_DEFINE_COMPONENT(UVScrolling) {
    r.Field("_meshRenderer", &UVScrolling::_meshRenderer);
    r.Field("_lineRenderer", &UVScrolling::_lineRenderer);
    r.Field("offsetSpeed", &UVScrolling::offsetSpeed);
}

void UVScrolling::Awake() {
    if (!_meshRenderer) _meshRenderer = GetComponent<engine::MeshRenderer>();
    if (!_lineRenderer) _lineRenderer = GetComponent<engine::LineRenderer>();
}

void UVScrolling::Update() {
    const engine::Vector2 step = offsetSpeed * engine::Time::deltaTime();
    // A missing renderer or material skips its own half alone. At 60 frames a second an
    // offsetSpeed of 1 adds about 0.017 a frame.
    if (engine::Material* m = _meshRenderer ? _meshRenderer->material() : nullptr) m->mainTextureOffset += step;
    if (engine::Material* m = _lineRenderer ? _lineRenderer->material() : nullptr) m->mainTextureOffset += step;
}
