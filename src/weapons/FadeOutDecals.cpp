/*
 * Times one reusable bullet mark: InitializeDecal restores full alpha and sets when fading begins,
 * then Update lowers the alpha and finally parks the holder, inactive, under the pool. Each reuse
 * needs a new InitializeDecal call, after Awake has cached the renderer.
 */
#include "weapons/FadeOutDecals.hpp"

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"
#include "weapons/OstrevoObjectPool.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(FadeOutDecals) {
    r.Field("markDuration", &FadeOutDecals::markDuration);
    r.Method("InitializeDecal", &FadeOutDecals::InitializeDecal);
}

void FadeOutDecals::Awake() {
    RendererComponent = GetComponent<engine::Renderer>();
    myTransform = transform();
    // The parent found here is the holder that is later parked; a mark without one parks itself.
    if (engine::Transform* parent = transform()->parent()) {
        parentObj = parent->gameObject();
        parentObjTransform = parent;
    }
}

void FadeOutDecals::InitializeDecal() {
    // Holds the moment the fade begins: with markDuration 10 and a call at time 5, fading starts
    // after 15 and the mark is parked after 25.
    startTime = engine::Time::time() + static_cast<float>(markDuration);
    if (engine::Renderer* renderer = RendererComponent.get()) {
        tempColor = renderer->material()->color;
        tempColor.a = 1;
        renderer->material()->color = tempColor;
    }
}

void FadeOutDecals::Update() {
    const float now = engine::Time::time();
    if (now > startTime)
        if (engine::Renderer* renderer = RendererComponent.get()) {
            tempColor = renderer->material()->color;
            tempColor.a -= engine::Time::deltaTime();
            renderer->material()->color = tempColor;
            // Subtraction goes on after the mark has vanished, so the alpha is held at 0.
            tempColor.a = std::clamp(tempColor.a, 0.f, 255.f);
            renderer->material()->color = tempColor;
        }
    if (now > startTime + static_cast<float>(markDuration)) {
        // Back to the pool: the holder is free for the next mark.
        engine::GameObject* holder = parentObj ? parentObj.get() : gameObject();
        if (OstrevoObjectPool* pool = OstrevoObjectPool::Instance())
            holder->transform()->SetParent(pool->myTransform ? pool->myTransform.get() : pool->transform());
        holder->SetActive(false);
    }
}
