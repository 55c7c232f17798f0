#include "core/flow/GamePlayload.hpp"

#include "engine/GameObject.hpp"
#include "engine/render/QualitySettings.hpp"

SKY_DEFINE_COMPONENT(GamePlayload) {
    r.Field("CutSceneEnd", &GamePlayload::CutSceneEnd);
    r.Field("loading", &GamePlayload::loading);
}

void GamePlayload::Update() {
    if (!value) return;
    engine::GameObject* cut = CutSceneEnd.get();
    if (cut && cut->activeInHierarchy()) return;
    engine::QualitySettings::SetQualityLevel(0);
    value = false;
    if (engine::GameObject* l = loading.get()) l->SetActive(true);
}
