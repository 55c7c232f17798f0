#pragma once
// A scene object: name, tag, layer, active flag, a transform, components, children.
#include "engine/Component.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
namespace Assets {
struct Builder;
}

class Transform;
class GameObject;

// An object's name or tag. Reads as a std::string; assigning it keeps the look-up
// index of Find and FindWithTag right, so change it only by assignment (the other
// ways std::string offers to change text in place are hidden). A copy is plain text
// that belongs to no object.
class IndexedName : public std::string {
public:
    IndexedName(const IndexedName& other) : std::string(other) {}
    ~IndexedName();
    IndexedName& operator=(const IndexedName& other) { return *this = static_cast<const std::string&>(other); }
    IndexedName& operator=(const std::string& value);
    IndexedName& operator=(std::string_view value) { return *this = std::string(value); }
    IndexedName& operator=(const char* value) { return *this = std::string(value); }
    IndexedName& operator+=(std::string_view more) { return *this = str() + std::string(more); }
    const std::string& str() const { return *this; }
    // Every object is going (the runtime's reset): the lists of names and tags are dropped whole,
    // not one object at a time. Objects made after this are listed as always.
    static void ForgetAll();

    const char& operator[](size_t i) const { return str()[i]; }
    const char& at(size_t i) const { return str().at(i); }
    const char& front() const { return str().front(); }
    const char& back() const { return str().back(); }
    const char* data() const { return str().data(); }
    const_iterator begin() const { return str().begin(); }
    const_iterator end() const { return str().end(); }
    void clear() = delete;
    void append(...) = delete;
    void assign(...) = delete;
    void insert(...) = delete;
    void erase(...) = delete;
    void replace(...) = delete;
    void push_back(char) = delete;
    void pop_back() = delete;
    void resize(...) = delete;
    void swap(std::string&) = delete;

private:
    friend class GameObject;
    enum class Kind : unsigned char { Name, Tag };
    IndexedName(GameObject* owner, Kind kind, std::string value);
    GameObject* owner_ = nullptr;
    Kind kind_ = Kind::Name;
};

// A loaded scene, by handle. Surviving objects live in the scene "DontDestroyOnLoad".
struct Scene {
    int handle = 0;
    bool IsValid() const { return handle != 0; }
    std::string name() const;
    bool isLoaded() const;
    std::vector<class GameObject*> GetRootGameObjects() const;
    bool operator==(const Scene&) const = default;
};

// An object's layer. Reads as an int; every change by assignment is counted, so that what
// files objects by layer (the physics queries) knows when to look at the layers again.
class LayerNumber {
public:
    LayerNumber() = default;
    LayerNumber(const LayerNumber& other) : value_(other.value_) {}
    LayerNumber& operator=(const LayerNumber& other) { return *this = other.value_; }
    LayerNumber& operator=(int value) {
        if (value != value_) {
            value_ = value;
            ++changes_;
        }
        return *this;
    }
    operator int() const { return value_; }
    // Changes to any object's layer so far.
    static uint64_t Changes() { return changes_; }

private:
    int value_ = 0;
    static inline uint64_t changes_ = 0;
};

class GameObject final : public Object {
public:
    // Makes an object in the active scene (or under `parent`); it is active.
    static GameObject* Create(const std::string& name = "GameObject", GameObject* parent = nullptr);
    ~GameObject() override;

    IndexedName name;
    IndexedName tag;
    LayerNumber layer;

    Transform* transform() const { return transform_; }
    GameObject* gameObject() { return this; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    bool CompareTag(std::string_view t) const { return tag == t; }
    // Sets the layer by its name; an unknown name is reported and the layer stays.
    void SetLayerByName(const std::string& layerName);
    Scene scene() const { return {sceneHandle_}; }

    template <class T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);
    // Removes a component at the end of the frame (same as destroying it).
    void RemoveComponent(Component* c);

    template <class T>
    T* GetComponent() const;
    Component* GetComponent(const TypeInfo& type) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    void SendMessage(const std::string& method, const Value& arg = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void BroadcastMessage(const std::string& method, const Value& arg = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessageUpwards(const std::string& method, const Value& arg = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver);

    // Changes so far to any object's children, components, or whether an object is active or
    // built or a component enabled: anything that walks a hierarchy asking what is active and
    // enabled in it (with the layers, LayerNumber::Changes()) gets the same answer while this
    // count stays. Poses are not counted (Transform::GlobalPoseEpoch).
    static uint64_t StructureChanges() { return structureChanges_; }

    // First active object with this name / tag across loaded scenes and survivors;
    // among several, the one made first. Indexed: the cost does not grow with the
    // number of objects, only with those of that name or tag.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    template <class T>
    static bool Matches(const Component* c) {
        if (!c) return false;
        if constexpr (EngineTyped<T>)
            return c->GetType().IsA(T::StaticType());
        else
            return dynamic_cast<const T*>(c) != nullptr;
    }
    template <class T>
    static T* Cast(Component* c) {
        if constexpr (EngineTyped<T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }

private:
    friend class Runtime;
    friend struct Assets::Builder;
    friend class Transform;
    friend class Component;
    explicit GameObject(std::string n);
    void AttachComponent(Component* c, const TypeInfo& type);
    // Depth first, self first; stops when `f` returns false.
    template <class F>
    bool VisitChildren(bool includeInactive, F& f) const;
    int SendMessageLocal(const std::string& method, const Value& arg);

    static void NoteStructureChange() { ++structureChanges_; }
    static inline uint64_t structureChanges_ = 0;

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    int sceneHandle_ = 0;
    bool building_ = false;  // being built from data: hooks wait for ActivateTree
};

}  // namespace engine

#include "engine/Transform.hpp"

namespace engine {

template <class F>
bool GameObject::VisitChildren(bool includeInactive, F& f) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!f(const_cast<GameObject*>(this))) return false;
    for (int i = 0; i < transform_->childCount(); ++i)
        if (!transform_->GetChild(i)->gameObject()->VisitChildren(includeInactive, f)) return false;
    return true;
}

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_same_v<typename T::SelfType, T>, "component type lacks SKY_COMPONENT");
    return static_cast<T*>(AddComponent(T::StaticType()));
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->IsDestroying() && Matches<T>(c.get())) return Cast<T>(c.get());
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->IsDestroying() && Matches<T>(c.get())) out.push_back(Cast<T>(c.get()));
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    auto visit = [&](GameObject* g) {
        if (T* c = g->GetComponent<T>()) {
            found = c;
            return false;
        }
        return true;
    };
    VisitChildren(includeInactive, visit);
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto visit = [&](GameObject* g) {
        for (auto& c : g->components_)
            if (!c->IsDestroying() && Matches<T>(c.get())) out.push_back(Cast<T>(c.get()));
        return true;
    };
    VisitChildren(includeInactive, visit);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject* g = t->gameObject();
        if (!includeInactive && !g->activeInHierarchy_) continue;
        if (T* c = g->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject* g = t->gameObject();
        if (!includeInactive && !g->activeInHierarchy_) continue;
        for (T* c : g->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
