/*
 * Measures how far a character or vehicle is from the player and takes it out of the world once it
 * is beyond a radius and its renderer is unseen. Update counts down to Tick, which measures and
 * may call DisableAICharacter; that removal is also registered by name, so it can run without the
 * distance test. It reads the ownership flags: pooled objects are deactivated and lower the
 * AIContoller counts, police that are not pooled lower the chase counts and are destroyed, and the
 * rest are just destroyed.
 */
#include "population/DistanceFromPlayerController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/settings/DeltaTimerPerformanceHandler.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/render/Renderer.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerReport.hpp"
#include "population/AIContoller.hpp"
#include "population/PoliceChaseController.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(DistanceFromPlayerController) {
    using D = DistanceFromPlayerController;
    r.Field("isAIGeneratedByCreateAI", &D::isAIGeneratedByCreateAI);
    r.Field("isPolice", &D::isPolice);
    r.Field("distanceFromPlayerValue", &D::distanceFromPlayerValue);
    r.Field("myBody", &D::myBody);
    r.Field("human", &D::human);
    r.Field("vehicle", &D::vehicle);
    r.Field("dontDisableWhenOutOfDistance", &D::dontDisableWhenOutOfDistance);
    r.Method("DisableAICharacter", &D::DisableAICharacter);
}

// Falls back to one second when no performance handler exists.
float DistanceFromPlayerController::DestroyGameObjectDeltaTime() {
    DeltaTimerPerformanceHandler* d = DeltaTimerPerformanceHandler::Instance();
    return d ? d->DestroyGameObjectDeltaTime() : 1.f;
}

void DistanceFromPlayerController::Update() {
    // waitTime starts at 0, so the first Update ticks at once. The interval is read again after
    // each tick, so a changed setting counts from the next wait on.
    waitTime = std::max(0.f, waitTime - engine::Time::deltaTime());
    if (waitTime > 0.f) return;
    waitTime = DestroyGameObjectDeltaTime();
    Tick();
}

void DistanceFromPlayerController::Tick() {
    // Only what says what it is gets measured: an unmarked object keeps reading 0 m (near).
    if (!human && !vehicle) return;
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    engine::Transform* player = scene ? scene->CurrentPlayer().PlayerTransform() : nullptr;
    if (!player)
        if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance()) player = p->transform();
    // With no player to measure against, the previous distance stays in place and nothing is
    // removed.
    if (!player) return;
    distanceFromPlayerValue = engine::Distance(player->position(), transform()->position());
    // The distance is stored before this test, so objects that are in view or exempt from culling
    // still carry a current value for other readers. An object without a renderer is measured but
    // not removed here.
    if (dontDisableWhenOutOfDistance || !myBody || myBody->isVisible()) return;
    AIContoller* m = AIContoller::Instance();
    // The human flag decides first when both are set. Without an AIContoller the radius is 250 m:
    // an unseen object at 251 m is removed, one at exactly 250 m stays.
    float radius = 0.f;
    if (human)
        radius = isPolice ? (m ? m->areaRadiusToDisablePoliceMenTraffic : 250.f)
                          : (m ? m->areaRadiusToDisableHumanTraffic : 250.f);
    else if (vehicle)
        radius = isPolice ? (m ? m->areaRadiusToDisablePoliceVehicleTraffic : 250.f)
                          : (m ? m->areaRadiusToDisableVehicleTraffic : 250.f);
    else
        return;
    if (distanceFromPlayerValue > radius) DisableAICharacter(true);
}

void DistanceFromPlayerController::DisableAICharacter(bool isDueToFarAway) {
    engine::GameObject* go = gameObject();
    // An object already on its way out must not lower the counts a second time.
    if (go->IsDestroying()) return;
    AIContoller* m = AIContoller::Instance();
    PoliceChaseController* chase = PoliceChaseController::Instance();
    PlayerReport::NoteAbout("character despawned", go, {{"farAway", isDueToFarAway}, {"pooled", isAIGeneratedByCreateAI},
                                                        {"police", isPolice}});
    // An object that does not say what it is goes back to the pool.
    if (!human && !vehicle) {
        go->SetActive(false);
        return;
    }
    if (human) {
        // Pooled is tested before police, so a pooled policeman changes currentHumans and not the
        // chase counts.
        if (isAIGeneratedByCreateAI) {
            if (m) m->currentHumans = std::max(0, m->currentHumans - 1);
            isAIGeneratedByCreateAI = false;
            go->SetActive(false);
        } else if (isPolice) {
            if (chase) {
                chase->policeMenChasing = std::max(0, chase->policeMenChasing - 1);
                // With three men chasing and none killed, a death leaves 2 chasing and 1 killed,
                // while a far-away removal leaves 2 and 0.
                if (!isDueToFarAway) ++chase->policeMenChasingKilled;
            }
            isPolice = false;
            engine::Destroy(go);
        } else {
            engine::Destroy(go);
        }
    }
    if (!vehicle) return;
    // A despawned vehicle takes the player in it along: the player dies first.
    if (auto* player = go->GetComponentInChildren<PlayerCharacterScriptsContainer>(true)) {
        // The player must be detached before the vehicle is deactivated or destroyed, since
        // children share their parent's fate.
        player->transform()->SetParent(nullptr);
        if (player->healthSystem) player->healthSystem->SubstractHealth(player->healthSystem->MaxHp, false);
    }
    if (isAIGeneratedByCreateAI) {
        if (m) m->currentVehicles = std::max(0, m->currentVehicles - 1);
        isAIGeneratedByCreateAI = false;
        go->SetActive(false);
    } else if (!isPolice) {
        // The human part above may already have destroyed an object that carries both flags.
        if (!go->IsDestroying()) engine::Destroy(go);
    } else {
        if (chase) {
            chase->policeVehiclesChasing = std::max(0, chase->policeVehiclesChasing - 1);
            if (!isDueToFarAway) ++chase->policeVehiclesChasingKilled;
        }
        isPolice = false;
        if (!go->IsDestroying()) engine::Destroy(go);
    }
}
