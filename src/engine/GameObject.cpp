/*
 * Keeps objects findable by name and tag, and carries out their component and message calls. A
 * name or tag is a string that files its owner in one of two process-wide indexes when built,
 * refiles it on assignment and takes it out on destruction, so a search reads one short list and
 * filters it by activity. Creation, activation and destruction are handed to Runtime. Messages go
 * by method name to the live components of one object, its subtree or its ancestors.
 */
#include "engine/GameObject.hpp"

#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <set>
#include <unordered_map>

namespace engine {

namespace {
// Objects by name and by tag, each list in the order the objects were made. Holds
// every object until it is freed; activity and destruction are checked on reading.
struct ByCreation {
    // The id must not change while an object is listed, or the set could no longer find it.
    bool operator()(const GameObject* a, const GameObject* b) const { return a->GetInstanceID() < b->GetInstanceID(); }
};
using Bucket = std::set<GameObject*, ByCreation>;
using NameIndex = std::unordered_map<std::string, Bucket>;

NameIndex& IndexOf(bool tags) {
    // Leaked on purpose: objects may outlive static destruction order.
    static NameIndex* names = new NameIndex();
    static NameIndex* tagIndex = new NameIndex();
    return tags ? *tagIndex : *names;
}

// The list of untagged objects, which every new object joins first: kept at hand rather than
// hashed each time. Null until made and again once it empties (its entry is erased then).
Bucket* g_untagged = nullptr;

// Makes the list when the key is new. An unordered_map keeps its values in place when it rehashes,
// so the pointer kept in g_untagged stays good until that entry is erased.
Bucket& ListOf(NameIndex& index, bool tags, const std::string& key) {
    if (tags && g_untagged && key == "Untagged") return *g_untagged;
    Bucket& bucket = index[key];
    if (tags && key == "Untagged") g_untagged = &bucket;
    return bucket;
}

void Unlist(NameIndex& index, const std::string& key, GameObject* go) {
    if (index.empty()) return;  // dropped whole, or never filled
    auto it = index.find(key);
    if (it == index.end()) return;
    it->second.erase(go);
    if (it->second.empty()) {
        // The kept pointer has to go before the entry does, or the next new object would be
        // written into freed memory.
        if (&it->second == g_untagged) g_untagged = nullptr;
        index.erase(it);
    }
}

bool Findable(const GameObject* g) { return g->activeInHierarchy() && !g->IsDestroying(); }
}  // namespace

IndexedName::IndexedName(GameObject* owner, Kind kind, std::string value)
    : std::string(std::move(value)), owner_(owner), kind_(kind) {
    // A new object is the latest made: its place is at the end of the list.
    const bool tags = kind_ == Kind::Tag;
    Bucket& bucket = ListOf(IndexOf(tags), tags, str());
    // end() is only a hint: it makes adding the highest id cheap, and another id would still land
    // in its sorted place.
    bucket.insert(bucket.end(), owner_);
}

IndexedName::~IndexedName() {
    // Copies have no owner and were never listed. For the rest, the owner's id is still readable,
    // since members are destroyed before the Object base.
    if (owner_) Unlist(IndexOf(kind_ == Kind::Tag), str(), owner_);
}

void IndexedName::ForgetAll() {
    g_untagged = nullptr;  // its list goes with the rest
    IndexOf(false).clear();
    IndexOf(true).clear();
}

IndexedName& IndexedName::operator=(const std::string& value) {
    if (value == str()) return *this;
    if (!owner_) {
        std::string::operator=(value);
        return *this;
    }
    const bool tags = kind_ == Kind::Tag;
    NameIndex& index = IndexOf(tags);
    // The old text is the key to the old list, so the object leaves that list before the text
    // changes and joins the new one after. No hint is given here, as a renamed object need not be
    // the newest: id 5 joining ids 3 and 9 goes between them.
    Unlist(index, str(), owner_);
    std::string::operator=(value);
    ListOf(index, tags, str()).insert(owner_);
    return *this;
}

std::string Scene::name() const { return Runtime::Get().SceneName(handle); }
bool Scene::isLoaded() const { return handle != 0 && Runtime::Get().SceneLoaded(handle); }
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (GameObject* g : Runtime::Get().RootObjects())
        if (g->scene() == *this) out.push_back(g);
    return out;
}

GameObject::GameObject(std::string n) : name(this, IndexedName::Kind::Name, std::move(n)),
                                         tag(this, IndexedName::Kind::Tag, "Untagged") {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    return Runtime::Get().CreateObject(name, parent);
}

void GameObject::SetActive(bool value) { Runtime::Get().SetObjectActive(this, value); }

void GameObject::SetLayerByName(const std::string& layerName) {
    int l = Layers::NameToLayer(layerName);
    if (l < 0) {
        Log::WarningOnce("layer:" + layerName, "unknown layer name " + layerName);
        return;
    }
    layer = l;
}

void GameObject::AttachComponent(Component* c, const TypeInfo&) {
    c->gameObject_ = this;
    // The object owns the component from here on.
    components_.emplace_back(c);
    NoteStructureChange();
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.isComponent || !type.create) {
        Log::Error(this, "cannot add a component of type " + type.name);
        return nullptr;
    }
    // An object has one transform, so asking for another hands back the one it has.
    if (&type == &Transform::StaticType()) return transform_;
    auto* c = static_cast<Component*>(type.create());
    AttachComponent(c, type);
    // Runtime hears of the component only after it is attached, when its gameObject is already
    // set.
    Runtime::Get().OnComponentAdded(c);
    return c;
}

void GameObject::RemoveComponent(Component* c) { Runtime::Get().Destroy(c); }

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->IsDestroying() && c->GetType().IsA(type)) return c.get();
    return nullptr;
}

int GameObject::SendMessageLocal(const std::string& method, const Value& arg) {
    int received = 0;
    // Components are only ever freed at the end of the frame, so walking by index is safe
    // while receivers add components (they join the next message) or destroy some.
    const size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->IsDestroying()) continue;
        if (c->CallMethod(method, arg)) received++;
    }
    return received;
}

static void NoReceiver(GameObject* go, const std::string& method) {
    Log::WarningOnce("nomsg:" + go->name + "." + method,
                     "SendMessage " + method + " has no receiver on " + go->name);
}

void GameObject::SendMessage(const std::string& method, const Value& arg, SendMessageOptions options) {
    if (!activeInHierarchy_) return;
    int n = SendMessageLocal(method, arg);
    if (n == 0 && options == SendMessageOptions::RequireReceiver) NoReceiver(this, method);
}

void GameObject::BroadcastMessage(const std::string& method, const Value& arg, SendMessageOptions options) {
    // The active subtree is gathered before any call, so receivers may move or create children
    // without upsetting the walk. Each object is checked again at its turn, which passes over one
    // that an earlier receiver switched off.
    std::vector<Ref<GameObject>> tree;
    auto collect = [&](GameObject* g) {
        tree.emplace_back(g);
        return true;
    };
    VisitChildren(false, collect);
    int n = 0;
    for (auto& r : tree)
        if (GameObject* g = r.get(); g && g->activeInHierarchy_) n += g->SendMessageLocal(method, arg);
    if (n == 0 && options == SendMessageOptions::RequireReceiver) NoReceiver(this, method);
}

void GameObject::SendMessageUpwards(const std::string& method, const Value& arg, SendMessageOptions options) {
    std::vector<Ref<GameObject>> chain;
    // An inactive object is skipped but does not end the climb, so an active ancestor above it
    // still gets the message.
    for (Transform* t = transform_; t; t = t->parent()) chain.emplace_back(t->gameObject());
    int n = 0;
    for (auto& r : chain)
        if (GameObject* g = r.get(); g && g->activeInHierarchy_) n += g->SendMessageLocal(method, arg);
    if (n == 0 && options == SendMessageOptions::RequireReceiver) NoReceiver(this, method);
}

GameObject* GameObject::Find(const std::string& name) {
    auto it = IndexOf(false).find(name);
    if (it == IndexOf(false).end()) return nullptr;
    // The first findable object is the oldest. Inactive and dying ones stay listed and are passed
    // over: with id 3 inactive and id 7 active, the result is 7.
    for (GameObject* g : it->second)
        if (Findable(g)) return g;
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    auto it = IndexOf(true).find(tag);
    if (it == IndexOf(true).end()) return nullptr;
    for (GameObject* g : it->second)
        if (Findable(g)) return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    auto it = IndexOf(true).find(tag);
    if (it == IndexOf(true).end()) return out;
    for (GameObject* g : it->second)
        if (Findable(g)) out.push_back(g);
    return out;
}

}  // namespace engine
