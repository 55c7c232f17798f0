#pragma once
// Generic base of the game's managers: one registered instance per manager type.
//
//   class TimeManager : public Singleton<TimeManager> {
//       SKY_COMPONENT(TimeManager, Singleton<TimeManager>)
//   };
//   SKY_DEFINE_COMPONENT(TimeManager) { Singleton<TimeManager>::ReflectSingleton(r); }
//
// Managers that add work to Awake or OnDestroy call the base first.
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"

namespace engine {
class Transform;
}

template <class T>
class Singleton : public engine::Component {
public:

    // Set by the designer: the object goes to the scene root and survives scene loads.
    bool dontDestroyOnLoad = false;

    // The registered instance; when none is alive, the first active component of the
    // type in the loaded scenes is found and registered. Null when there is none.
    static T* Instance() {
        if (!instance.IsAlive()) {
            instance.Reset();
            if (T* found = engine::FindObjectOfType<T>()) instance = found;
        }
        return instance.get();
    }
    // Registered and alive, without searching.
    static bool HasInstance() { return instance.IsAlive(); }

    void Awake() override {
        T* self = static_cast<T*>(this);
        bool duplicate = false;
        if (!instance.IsAlive()) {
            instance = self;
        } else if (instance.get() != self) {
            duplicate = true;
            gameObject()->RemoveComponent(this);
        }
        if (!dontDestroyOnLoad) return;
        // A duplicate's object only survives when something else on it still needs it;
        // otherwise every scene load would leave one more empty survivor behind.
        if (duplicate && !OthersNeedObject()) return;
        transform()->SetParent(nullptr);
        engine::DontDestroyOnLoad(gameObject());
    }

    void OnDestroy() override {
        // Whichever component of the type goes, the next read searches again.
        instance.Reset();
    }

    // Registers the base's designer field; call from the manager's field registration.
    template <class R>
    static void ReflectSingleton(R& r) {
        r.Field("dontDestroyOnLoad", &Singleton::dontDestroyOnLoad);
    }

protected:
    static inline engine::Ref<T> instance;

private:
    bool OthersNeedObject() const {
        if (transform()->childCount() > 0) return true;
        for (auto& c : gameObject()->components()) {
            if (c.get() == this || c->IsDestroying()) continue;
            if (&c->GetType() == &engine::Transform::StaticType()) continue;
            return true;
        }
        return false;
    }
};
