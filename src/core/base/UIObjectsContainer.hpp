/*
 * Gathers references to the screen's panels, buttons, texts and images in one component with no
 * logic of its own. The Singleton base makes it reachable through Instance(), which returns null
 * when no active one is loaded, so a caller has to check that first. A reference that was left
 * unset is empty, so it needs its own test before use.
 */
#pragma once
// The heads-up display's panels, buttons and texts, all set by the designers.
#include "core/base/Singleton.hpp"

#include <string>
#include <vector>

namespace engine {
// Forward declarations are enough to hold the references; code that touches a widget's members
// also includes that widget's header.
class Dropdown;
class Image;
class Slider;
class Text;
class Toggle;
}  // namespace engine

class UIObjectsContainer : public Singleton<UIObjectsContainer> {
    SKY_COMPONENT(UIObjectsContainer, Singleton<UIObjectsContainer>)
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    GameObjectRef TouchControlsMainCanvas;
    // The control panel of each player state.
    GameObjectRef vehicleControls, tpsControlsPanel, wallClimbingControlsPanel, shootingControlsPanel,
        flyingControlsPanel, swimmingControlsPanel, helicopterFlyingControlsPanel, horseRiddingControlsPanel;
    GameObjectRef mobilePhoneInterface;
    GameObjectRef skipCutScenePanel;
    GameObjectRef playerDeathWastedPanel;
    GameObjectRef pausePanel;
    GameObjectRef radioUIControlPanel;
    GameObjectRef turnOnInternetConnectionPanel;
    GameObjectRef characterSelectionUIPanel;
    GameObjectRef gettingOutOfZonePanel;
    GameObjectRef rateUsPanel;
    GameObjectRef bigMapPanel;
    GameObjectRef releaseFingerToAddPointGameObject;
    GameObjectRef getInVehicleButton, getOutVehicleButton;
    GameObjectRef joystick;
    GameObjectRef takeOutPhoneVehicleControlButton, takeOutPhoneButton;
    GameObjectRef callOffLevelButton;
    GameObjectRef levelToStartPanel, stuntLevelToStartPanel, racingLevelToStartPanel;
    GameObjectRef pickUpButton;
    GameObjectRef SpecialAdsOfferToTurnOffPanel;
    // Locked-feature covers.
    GameObjectRef mapRestrictionButton, flyingRestrictionButton, webThrowRestrictionButton,
        openInvectoryRestrictionButton;
    // A list where the covers above are single objects, so a change of lock state has to loop over
    // it.
    std::vector<GameObjectRef> mobileButtonRestrictionButton;

    // From here on most references name a component instead of a whole object, so its text, value
    // or sprite can be reached without a component lookup.
    engine::Ref<engine::Slider> mapZoomSlider;
    engine::Ref<engine::Text> turnAirPlaneModeOffText;
    engine::Ref<engine::Text> missionPassedTextWithReward;
    engine::Ref<engine::Text> levelDescription, levelReward;
    std::vector<engine::Ref<engine::Image>> throwWebButtons;
    engine::Ref<engine::Image> aimImage;
    // The lists have no fixed length, so code loops over them and does not rely on a set index.
    std::vector<engine::Ref<engine::Text>> ammoText;
    engine::Ref<engine::Image> ammoFillerBar;
    engine::Ref<engine::Text> healthKitText, grenadeText;
    engine::Ref<engine::Image> policeStarsFillerImage;
    // Sprites are named.
    std::string punchSprite;
    engine::Ref<engine::Toggle> doShowAdsOnVehiclePickupToggle;
    engine::Ref<engine::Dropdown> dropdown;
    engine::Ref<engine::Dropdown> combatMovementTypeDropDown;
};
