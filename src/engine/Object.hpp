#pragma once
// Base of scene objects and components: a name, an id and a life token that
// weak references watch.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t GetInstanceID() const { return instanceId_; }
    // True once Destroy was asked for; the memory lives until the end of the frame.
    bool IsDestroying() const { return destroying_; }
    const std::shared_ptr<char>& LifeToken() const { return life_; }

protected:
    friend class Runtime;
    bool destroying_ = false;

private:
    uint64_t instanceId_;
    std::shared_ptr<char> life_;
};

// A weak reference: reads as null once the object is freed (end of the frame of
// its destruction). Use it for every pointer kept across frames.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const Object*>(p)->LifeToken();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Alive and not being destroyed.
    bool IsAlive() const {
        T* p = get();
        return p && !static_cast<const Object*>(p)->IsDestroying();
    }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace engine
