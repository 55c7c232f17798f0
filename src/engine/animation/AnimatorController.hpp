#pragma once
// Animator controllers: parameters, layers and their state machines, read from
// assets/animators/**/<Name>.json and shared by every animator that names them.
// The format is described in docs/engine.md (Animation).
#include "engine/Json.hpp"
#include "engine/Math.hpp"
#include "engine/animation/AnimationTypes.hpp"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct TypeInfo;

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameter = -1;  // index into the controller's parameters
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // state index; -1 for "any state"
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source
    float duration = 0;
    bool fixedDuration = true;  // seconds; else a fraction of the source's length
    float offset = 0;           // normalised start time of the destination
    bool interruptible = false;
    bool canTransitionToSelf = false;  // any-state transitions only
};

// A state behaviour as the controller file names it: its type and its field values.
struct StateBehaviourEntry {
    const TypeInfo* type = nullptr;
    Json fields;
    std::string where;  // path in the file, for reports while reading fields
};

struct AnimatorStateData {
    std::string name, fullPath, tag;
    int shortNameHash = 0, fullPathHash = 0, tagHash = 0;
    float length = 1;
    float speed = 1;
    int speedParameter = -1;  // float parameter multiplying the speed, -1 for none
    bool loop = false;
    bool hasRootMotion = false;
    Vector3 rootVelocity{0, 0, 0};         // m/s in the object's local space
    Vector3 rootAngularVelocity{0, 0, 0};  // deg/s about the local axes
    std::vector<AnimationEvent> events;   // by time
    std::vector<StateBehaviourEntry> behaviours;
    std::vector<int> transitions;  // indices into the layer's transitions, in order
};

struct AnimatorLayerData {
    std::string name;
    float defaultWeight = 1;
    bool ikPass = false;
    AnimatorLayerBlendingMode blending = AnimatorLayerBlendingMode::Override;
    int defaultState = -1;
    std::vector<AnimatorStateData> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;  // in order
    std::unordered_map<int, int> stateByHash;  // short and full path hashes

    int FindState(int hash) const {
        auto it = stateByHash.find(hash);
        return it == stateByHash.end() ? -1 : it->second;
    }
};

class AnimatorController {
public:
    std::string name;
    std::string file;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorLayerData> layers;
    // Bone paths below the animated object, by bone; empty means "search the conventional name".
    std::array<std::string, static_cast<size_t>(HumanBodyBones::LastBone)> bones;

    int FindParameter(int hash) const {
        auto it = paramByHash_.find(hash);
        return it == paramByHash_.end() ? -1 : it->second;
    }
    int FindLayer(std::string_view layerName) const;

    // By asset name, cached until the runtime resets. Null (reported once) when missing.
    static std::shared_ptr<const AnimatorController> Load(const std::string& assetName);
    // From parsed data; `file` names the source in reports. Never null: bad parts are left out.
    static std::shared_ptr<const AnimatorController> FromJson(const Json& data, const std::string& file,
                                                              const std::string& name = "");
    static bool Exists(const std::string& assetName);
    // Forgets cached controllers and the file index (after assets change, and on runtime reset).
    static void ClearCache();

private:
    friend struct ControllerReader;
    std::unordered_map<int, int> paramByHash_;
};

}  // namespace engine
