#pragma once
// The first scene's consent screen: it keeps the screen awake and, on the very first launch,
// stops game time and shows the consent panel, whose two buttons store the player's answer.
// Once there is an answer (now or from an earlier launch) it hands it to the ad consent and
// starts the scene loader.
#include "core/base/Singleton.hpp"

class SceneLoader;

class SetUserAccessValueForAdNetworkds : public Singleton<SetUserAccessValueForAdNetworkds> {
    SKY_COMPONENT(SetUserAccessValueForAdNetworkds, Singleton<SetUserAccessValueForAdNetworkds>)
public:
    engine::Ref<engine::GameObject> consentPanelToEnable;
    engine::Ref<SceneLoader> sceneLoader;

    void SetConsentToYes();
    void SetConsentToNo();
    // The stored answer: 1 yes, 0 no, -1 none yet.
    static int ConsentValue();
    static bool IsConsentSetted();

    void Awake() override;
    void OnDisable() override;

private:
    void Answer(bool yes);
    // On a later drain of the main-thread queue: the panel hidden, loading started.
    void PostContinuation();
    static void HandOnAnswer(int value, const char* how);
};
