/*
 * Arms a character with one gun picked at random from its list and passes fire requests on to it.
 * Init switches the holder and the chosen gun on before setting that gun up, and PreDisable puts
 * everything away again. The animator layers follow in LateUpdate, which repeats the attempt until
 * it succeeds.
 */
#include "population/AIShootingController.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Transform.hpp"
#include "player/UnitAnimator.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AIGunController.hpp"
#include "player/CharacterLayers.hpp"

SKY_DEFINE_COMPONENT(AIShootingController) {
    using S = AIShootingController;
    r.Field("target", &S::target);
    r.Field("guns", &S::guns);
    r.Field("selectedGun", &S::selectedGun);
    r.Field("layersToEnable", &S::layersToEnable);
    r.Method("Init", &S::Init);
    r.Method("PreDisable", &S::PreDisable);
    r.Method("Fire", &S::Fire);
}

// Searches once and remembers even a failed result, so callers must allow for null.
AICharacterScriptsContainer* AIShootingController::registry() {
    if (!registryLooked_) {
        registryLooked_ = true;
        registry_ = GetComponent<AICharacterScriptsContainer>();
    }
    return registry_.get();
}

engine::Transform* AIShootingController::gunsParentTransform() {
    AICharacterScriptsContainer* r = registry();
    return r ? r->gunsParentTransform.get() : nullptr;
}

AIGunController* AIShootingController::currentGun() {
    // Covers an empty list too: whatever index Init draws then fails this test and gives null.
    if (selectedGun < 0 || selectedGun >= static_cast<int>(guns.size())) return nullptr;
    return guns[static_cast<size_t>(selectedGun)].get();
}

void AIShootingController::Init() {
    layerWeightSetted = false;
    if (engine::Transform* holder = gunsParentTransform()) holder->gameObject()->SetActive(true);
    // Drawn anew on each Init, so a selectedGun set beforehand does not last.
    selectedGun = engine::Random::Range(0, static_cast<int>(guns.size()));
    // Exactly the drawn entry is left on: with three guns and index 1, the second is active and
    // the others are off. Empty entries are skipped.
    for (size_t i = 0; i < guns.size(); ++i)
        if (AIGunController* g = guns[i].get()) g->gameObject()->SetActive(static_cast<int>(i) == selectedGun);
    if (AIGunController* g = currentGun()) g->Init();
}

void AIShootingController::PreDisable() {
    if (engine::Transform* holder = gunsParentTransform()) holder->gameObject()->SetActive(false);
    for (auto& g : guns)
        if (g) g->gameObject()->SetActive(false);
    // Switching this component off also makes AIGunDirectionController ignore the target, so the
    // holder stops turning.
    SetEnabled(false);
}

void AIShootingController::Fire() {
    if (AIGunController* g = currentGun()) g->Fire();
}

void AIShootingController::LateUpdate() {
    // Init lowers this flag, so the layers are weighted again each time the character is armed.
    if (layerWeightSetted) return;
    AICharacterScriptsContainer* r = registry();
    layerWeightSetted = CharacterLayers::ApplyOnHub(r ? r->unitAnimator.get() : nullptr,
                                                    r ? r->aIAdvanceController.get() : nullptr, layersToEnable);
}
