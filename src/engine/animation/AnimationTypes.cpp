/*
 * Converts clip events to and from JSON and registers the text names of the animation enums.
 * Registration runs from a static initializer at the bottom, and the bone names come from the same
 * function that serves other callers, so the two cannot drift apart.
 */
#include "engine/animation/AnimationTypes.hpp"

namespace engine {

// At most one argument field is written, chosen by the type the argument holds. An event without a
// string, int or float gets only its time and function.
void FieldCodec<AnimationEvent>::Write(const AnimationEvent& v, Json& out, const WriteContext&) {
    out = Json{{"time", v.time}, {"function", v.functionName}};
    if (auto s = std::get_if<std::string>(&v.arg)) out["string"] = *s;
    else if (auto i = std::get_if<int>(&v.arg)) out["int"] = *i;
    else if (auto f = std::get_if<float>(&v.arg)) out["float"] = *f;
}

// Fields go straight into out, so those that are absent keep their previous value and one bad
// field doesn't undo the others. The argument fields share one slot: if several are present, the
// last one visited wins.
void FieldCodec<AnimationEvent>::Read(AnimationEvent& out, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Report("expected a clip event object, found " + JsonTypeName(j));
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        LoadContext::Scope s(ctx, k);
        if (k == "time") {
            ReadField(out.time, v, ctx);
        } else if (k == "function" || k == "functionName") {
            // Both spellings are read, but Write produces only "function".
            ReadField(out.functionName, v, ctx);
        } else if (k == "string") {
            if (v.is_string()) out.arg = v.get<std::string>();
            else ctx.Report("expected a string, found " + JsonTypeName(v));
        } else if (k == "int") {
            int iv = 0;
            // The test is on the JSON type, not the value: 2 is accepted, while 2.0 is stored as
            // floating point and reported.
            if (v.is_number_integer()) {
                ReadField(iv, v, ctx);
                out.arg = iv;
            } else {
                ctx.Report("expected a whole number, found " + JsonTypeName(v));
            }
        } else if (k == "float") {
            // Whole numbers are welcome here, so "float": 3 stores 3.0f and keeps the argument a
            // float.
            if (v.is_number()) out.arg = v.get<float>();
            else ctx.Report("expected a number, found " + JsonTypeName(v));
        } else if (k != "$comment") {
            // A "$comment" field is the one unknown name that passes without a report.
            ctx.Report("unknown field of a clip event");
        }
    }
    // Checked after the loop because fields may come in any order. The event is only reported, not
    // cleared, so the caller still receives it.
    if (out.functionName.empty()) ctx.Report("a clip event needs a function name");
}

namespace detail {

// Returns string literals, so the pointer never expires. LastBone and values outside the enum give
// an empty string rather than null. Without a default label, compilers can warn when a new bone
// has no case.
const char* HumanBoneName(HumanBodyBones bone) {
    switch (bone) {
        case HumanBodyBones::Hips: return "Hips";
        case HumanBodyBones::LeftUpperLeg: return "LeftUpperLeg";
        case HumanBodyBones::RightUpperLeg: return "RightUpperLeg";
        case HumanBodyBones::LeftLowerLeg: return "LeftLowerLeg";
        case HumanBodyBones::RightLowerLeg: return "RightLowerLeg";
        case HumanBodyBones::LeftFoot: return "LeftFoot";
        case HumanBodyBones::RightFoot: return "RightFoot";
        case HumanBodyBones::Spine: return "Spine";
        case HumanBodyBones::Chest: return "Chest";
        case HumanBodyBones::Neck: return "Neck";
        case HumanBodyBones::Head: return "Head";
        case HumanBodyBones::LeftShoulder: return "LeftShoulder";
        case HumanBodyBones::RightShoulder: return "RightShoulder";
        case HumanBodyBones::LeftUpperArm: return "LeftUpperArm";
        case HumanBodyBones::RightUpperArm: return "RightUpperArm";
        case HumanBodyBones::LeftLowerArm: return "LeftLowerArm";
        case HumanBodyBones::RightLowerArm: return "RightLowerArm";
        case HumanBodyBones::LeftHand: return "LeftHand";
        case HumanBodyBones::RightHand: return "RightHand";
        case HumanBodyBones::LeftToes: return "LeftToes";
        case HumanBodyBones::RightToes: return "RightToes";
        case HumanBodyBones::LeftEye: return "LeftEye";
        case HumanBodyBones::RightEye: return "RightEye";
        case HumanBodyBones::Jaw: return "Jaw";
        case HumanBodyBones::UpperChest: return "UpperChest";
        case HumanBodyBones::LastBone: break;
    }
    return "";
}

void RegisterAnimationEnums() {
    // Each name is paired with its enumerator explicitly because these values have gaps (1, 3, 4,
    // 9), so a position in the list could not stand for the value.
    RegisterEnum<AnimatorControllerParameterType>({{"Float", AnimatorControllerParameterType::Float},
                                                   {"Int", AnimatorControllerParameterType::Int},
                                                   {"Bool", AnimatorControllerParameterType::Bool},
                                                   {"Trigger", AnimatorControllerParameterType::Trigger}});
    RegisterEnum<AnimatorConditionMode>({{"If", AnimatorConditionMode::If},
                                         {"IfNot", AnimatorConditionMode::IfNot},
                                         {"Greater", AnimatorConditionMode::Greater},
                                         {"Less", AnimatorConditionMode::Less},
                                         {"Equals", AnimatorConditionMode::Equals},
                                         {"NotEqual", AnimatorConditionMode::NotEqual}});
    RegisterEnum<AnimatorLayerBlendingMode>(
        {{"Override", AnimatorLayerBlendingMode::Override}, {"Additive", AnimatorLayerBlendingMode::Additive}});
    RegisterEnum<AnimatorUpdateMode>(
        {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
    RegisterEnum<AvatarIKGoal>({{"LeftFoot", AvatarIKGoal::LeftFoot},
                                {"RightFoot", AvatarIKGoal::RightFoot},
                                {"LeftHand", AvatarIKGoal::LeftHand},
                                {"RightHand", AvatarIKGoal::RightHand}});
    RegisterEnum<AvatarIKHint>({{"LeftKnee", AvatarIKHint::LeftKnee},
                                {"RightKnee", AvatarIKHint::RightKnee},
                                {"LeftElbow", AvatarIKHint::LeftElbow},
                                {"RightElbow", AvatarIKHint::RightElbow}});
    RegisterEnum<WrapMode>({{"Default", WrapMode::Default},
                            {"Once", WrapMode::Once},
                            {"Loop", WrapMode::Loop},
                            {"PingPong", WrapMode::PingPong},
                            {"ClampForever", WrapMode::ClampForever}});
    auto& bones = EnumNames<HumanBodyBones>::Table();
    // Clearing first keeps a repeated call from adding every bone twice.
    bones.clear();
    // Relies on the bones being numbered without gaps from Hips = 0, with LastBone as the end
    // marker. That gives 25 entries, 0 to 24, and a bone added before LastBone is picked up here
    // but also needs a case in HumanBoneName.
    for (int i = 0; i < static_cast<int>(HumanBodyBones::LastBone); ++i)
        bones.emplace_back(HumanBoneName(static_cast<HumanBodyBones>(i)), static_cast<HumanBodyBones>(i));
}

}  // namespace detail

namespace {
// Runs the registration during static initialization. The order across source files is not
// defined, so static initializers elsewhere must not count on these names being present.
[[maybe_unused]] const bool kEnumsRegistered = (detail::RegisterAnimationEnums(), true);
}

}  // namespace engine
