#pragma once
// One riding gadget under a character (skateboard, flying skateboard, hoverboard, scooter):
// switched on, it puts its rider in the riding pose and off root motion, and its grip points
// hold the rider's hands and feet in the IK pass. Put away near the player and in view, it
// leaves a rideable vehicle of its kind in its place (`referencePrefabForActualVehicle`).
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"

class AICharacterScriptsContainer;
namespace engine {
class Animator;
class Renderer;
class Transform;
}  // namespace engine

class Gadget : public engine::Component {
    SKY_COMPONENT(Gadget, engine::Component)
public:
    GadgetType gadgetType = GadgetType::Skateboard;
    engine::Ref<engine::Renderer> meshBody;
    engine::Ref<AICharacterScriptsContainer> aICharacterScriptsContainer;
    engine::TemplateRef referencePrefabForActualVehicle;
    float positionWeightRightHand = 1;
    float positionWeightLeftHand = 1;
    float positionWeightRightFoot = 1;
    float positionWeightLeftFoot = 1;
    engine::Ref<engine::Transform> rightHandPos;
    engine::Ref<engine::Transform> leftHandPos;
    engine::Ref<engine::Transform> rightFootPos;
    engine::Ref<engine::Transform> leftFootPos;

    void Init();
    // Fills only what is missing: the mesh, the rider's registry, the four grip points by name.
    void FindAllMissingReferences();
    // The rider's hands and feet to the grip points that are set (left hand, right hand, left
    // foot, right foot).
    void IKStep(engine::Animator& animator) const;
    void OnEnable() override;
};
