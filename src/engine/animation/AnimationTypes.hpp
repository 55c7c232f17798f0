#pragma once
// Small enumerations and records shared by the animator, the legacy clip player and their data.
#include "engine/Json.hpp"
#include "engine/Reflect.hpp"
#include "engine/Value.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Stable 32-bit name hash (FNV-1a) for parameters, states and tags.
constexpr int AnimatorStringToHash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// How a layer combines with the ones below it (kept for game code; nothing is posed).
enum class AnimatorLayerBlendingMode { Override, Additive };

// Which clock drives an animator: game time, or real time for menus that run while paused.
enum class AnimatorUpdateMode { Normal, UnscaledTime };

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
enum class AvatarIKHint { LeftKnee = 0, RightKnee = 1, LeftElbow = 2, RightElbow = 3 };

enum class HumanBodyBones {
    Hips,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftToes,
    RightToes,
    LeftEye,
    RightEye,
    Jaw,
    UpperChest,
    LastBone
};

// Legacy clip wrapping. Default means "the component's own wrap mode".
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    int nameHash = 0;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

// What a layer plays. The name views stay valid while the controller is loaded.
struct AnimatorStateInfo {
    std::string_view name;
    std::string_view fullPath;  // "Layer.State"
    std::string_view tag;
    int fullPathHash = 0;
    int shortNameHash = 0;
    int tagHash = 0;
    // Counts on past 1 (looping states: the whole part is the loop count).
    float normalizedTime = 0;
    float length = 0;           // seconds at speed 1
    float speed = 1;            // the state's own speed
    float speedMultiplier = 1;  // from the state's speed parameter, 1 without
    bool loop = false;

    bool IsName(std::string_view n) const { return !n.empty() && (n == name || n == fullPath); }
    bool IsTag(std::string_view t) const { return !name.empty() && t == tag; }
    bool valid() const { return !name.empty(); }
};

struct AnimatorTransitionInfo {
    // 0..1 through the blend.
    float normalizedTime = 0;
    float duration = 0;
    bool durationIsFixed = true;
    bool anyState = false;
    bool valid() const { return duration > 0 || normalizedTime > 0; }
};

// A clip event: at a normalised time of the clip, call `functionName` on the animated object.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    Value arg;  // nothing, a string, an int or a float
};

// {"time": 0.5, "function": "PlaySFX", "string": "Punch"} (or "int"/"float").
template <>
struct FieldCodec<AnimationEvent> {
    static constexpr FieldKind kKind = FieldKind::ClipEvent;
    static void Read(AnimationEvent& out, const Json& j, LoadContext& ctx);
    static void Write(const AnimationEvent& v, Json& out, const WriteContext& ctx);
};

namespace detail {
void RegisterAnimationEnums();
// Bone names used when the controller maps none.
const char* HumanBoneName(HumanBodyBones bone);
}  // namespace detail

}  // namespace engine
