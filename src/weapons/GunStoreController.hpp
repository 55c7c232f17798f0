/*
 * Declares the callbacks a scene can wire up and the references they act on; the private Begin,
 * Switch and Apply carry out whichever entry was asked for.
 */
#pragma once
// The walk-in gun store's scene flow: walking in and out, and opening and closing the gun
// selection screen at its counter, each behind a screen fade.
#include "engine/Reflect.hpp"

#include <vector>

class EventCaller;
class GunsStoreSelectionController;
class PlayersToEnableContainer;

class GunStoreController : public engine::Component {
    SKY_COMPONENT(GunStoreController, engine::Component)
public:
    // Seconds handed to the fade in all four flows, and also the real-time wait before walking in
    // or out takes effect.
    float waitTimeToCallTaskComplete = 1.5f;
    engine::Ref<engine::Transform> playerPositionToAsignInGunStore;
    engine::Ref<engine::Transform> playerPositionToAsignOutOfGunStore;
    engine::Ref<engine::GameObject> gunStoreEnvironment;
    std::vector<engine::Ref<engine::GameObject>> objectToEnableOnTrigger;
    engine::Ref<engine::Transform> playerPositionToSetOnSelectionClosed;
    engine::Ref<EventCaller> enableMapSystemEventCaller, disableMapSystemEventCaller;
    engine::Ref<EventCaller> enableTouchInputEventCaller, disableTouchInputEventCaller;
    engine::Ref<PlayersToEnableContainer> playersToEnableContainer;
    engine::Ref<GunsStoreSelectionController> gunsStoreSelectionController;

    void EnterIntoGunStore();
    void ExitOutofGunStore();
    void OnTriggerEnterFunctionCallBack();
    void OnTriggerExitFunctionCallBack();
    void SetPlayerPositionAndRotation(engine::Transform* targetTransform);

private:
    // The values index both routines_ and the report names, so kEntries must stay last as the
    // count.
    enum Entry { kWalkIn, kWalkOut, kOpen, kClose, kEntries };
    void Begin(Entry entry, float realWait);
    engine::Routine Switch(Entry entry, float realWait);
    void Apply(Entry entry);
    // One handle per entry, so restarting one flow leaves the others alone.
    engine::RoutineHandle routines_[kEntries];
};
