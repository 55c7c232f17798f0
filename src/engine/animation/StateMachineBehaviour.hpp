#pragma once
// Behaviours attached to animator states in the controller data. Each animator gets its own
// instances; the animator calls enter, update and exit as its states play.
//
//   // StateMachineFunctions.hpp
//   class StateMachineFunctions : public engine::StateMachineBehaviour {
//       SKY_BEHAVIOUR(StateMachineFunctions, engine::StateMachineBehaviour)
//   public:
//       bool doSendReadyEvent = false;
//       void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
//   };
//   // StateMachineFunctions.cpp
//   SKY_DEFINE_BEHAVIOUR(StateMachineFunctions) { r.Field("doSendReadyEvent", &StateMachineFunctions::doSendReadyEvent); }
//
// Controller data names the type and sets fields: {"type": "StateMachineFunctions", "doSendReadyEvent": true}.
// Derive with single inheritance only (fields are written through the most-derived address).
#include "engine/Reflect.hpp"
#include "engine/animation/AnimationTypes.hpp"

#include <memory>

namespace engine {

class Animator;

class StateMachineBehaviour {
public:
    using SelfType = StateMachineBehaviour;
    static TypeInfo& StaticType();
    virtual const TypeInfo& GetType() const { return StaticType(); }
    virtual ~StateMachineBehaviour() = default;

    // The state was entered (by a transition starting, Play or CrossFade).
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    // Every animation frame the state stays entered, from the frame after it was entered.
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    // The state was left; always before the next state's OnStateEnter.
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}

    // Makes a behaviour by registered type name; null when the name is no behaviour type.
    static std::unique_ptr<StateMachineBehaviour> Create(const std::string& typeName);
    static std::unique_ptr<StateMachineBehaviour> Create(const TypeInfo& type);
    // Reads fields from data into this instance (reports once per file and path).
    void LoadFields(const Json& fields, LoadContext& ctx);
};

template <class T>
TypeInfo& MakeBehaviourType(const char* name, void (*reflect)(Reflector<T>&)) {
    static TypeInfo info;
    info.name = name;
    if constexpr (!std::is_same_v<T, StateMachineBehaviour>) info.base = &T::Super::StaticType();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = []() -> void* { return static_cast<StateMachineBehaviour*>(new T()); };
        info.destroy = [](void* p) { delete static_cast<StateMachineBehaviour*>(p); };
    }
    if (reflect) {
        Reflector<T> r(info);
        reflect(r);
    }
    return info;
}

}  // namespace engine

// In the class body of every state behaviour type.
#define SKY_BEHAVIOUR(Type, BaseType)                                              \
public:                                                                            \
    using Super = BaseType;                                                        \
    using SelfType = Type;                                                         \
    static ::engine::TypeInfo& StaticType();                                       \
    const ::engine::TypeInfo& GetType() const override { return StaticType(); }   \
                                                                                   \
private:

// Defines Type::StaticType and registers the type by name; the block that follows fills `r`.
#define SKY_DEFINE_BEHAVIOUR(Type)                                                                  \
    static void SKY_DETAIL_CAT(SkyReflect_, Type)(::engine::Reflector<Type> & r);                    \
    ::engine::TypeInfo& Type::StaticType() {                                                        \
        static ::engine::TypeInfo& t = ::engine::MakeBehaviourType<Type>(#Type, &SKY_DETAIL_CAT(SkyReflect_, Type)); \
        return t;                                                                                   \
    }                                                                                               \
    static ::engine::AutoRegister SKY_DETAIL_CAT(skyRegister_, Type)(&Type::StaticType);            \
    static void SKY_DETAIL_CAT(SkyReflect_, Type)([[maybe_unused]] ::engine::Reflector<Type> & r)
