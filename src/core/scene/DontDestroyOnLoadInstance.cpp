#include "core/scene/DontDestroyOnLoadInstance.hpp"

#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(DontDestroyOnLoadInstance) {}

void DontDestroyOnLoadInstance::Awake() {
    // Only a root survives a scene load.
    transform()->SetParent(nullptr);
    engine::DontDestroyOnLoad(gameObject());
}
