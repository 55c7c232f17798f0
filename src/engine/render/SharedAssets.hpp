#pragma once
// Mutable copies of data assets shared by name (materials, volume profiles):
// every user of a name holds the same instance, so a change shows everywhere.
#include "engine/Assets.hpp"
#include "engine/Log.hpp"

#include <map>
#include <memory>
#include <string>

namespace engine {

template <class T>
class SharedAssets {
public:
    // The shared instance of a data asset; null (and a logged error) when missing.
    static std::shared_ptr<T> Get(const std::string& name) {
        auto& lib = Library();
        auto it = lib.find(name);
        if (it != lib.end()) return it->second;
        const T* data = Assets::LoadData<T>(name);
        if (!data) return nullptr;
        auto made = std::make_shared<T>(*data);
        made->name = name;
        lib[name] = made;
        return made;
    }
    // Registers a shared instance under a name (code-made assets, tests).
    static void Add(const std::string& name, std::shared_ptr<T> asset) { Library()[name] = std::move(asset); }
    static void Clear() { Library().clear(); }
    // The shared instance of that name if one was made (nothing is loaded).
    static std::shared_ptr<T> Peek(const std::string& name) {
        auto it = Library().find(name);
        return it == Library().end() ? nullptr : it->second;
    }

private:
    static std::map<std::string, std::shared_ptr<T>>& Library() {
        static std::map<std::string, std::shared_ptr<T>> lib;
        return lib;
    }
};

// Fields holding a shared asset read either an asset name or an inline object of its fields.
template <class T>
void ReadSharedAsset(std::shared_ptr<T>& out, const Json& j, LoadContext& ctx) {
    if (js::IsNull(j)) {
        out.reset();
    } else if (const std::string* name = js::String(j)) {
        auto found = SharedAssets<T>::Get(*name);
        if (!found)
            ctx.Report("missing " + T::StaticType().name + " " + *name);
        else
            out = found;
    } else if (js::IsObject(j)) {
        auto made = std::make_shared<T>();
        ReadRecordFields(T::StaticType(), made.get(), j, ctx);
        out = made;
    } else {
        ctx.Report("expected a " + T::StaticType().name + " name or object, found " + JsonTypeName(j));
    }
}

// What ReadSharedAsset makes of WriteSharedAsset's value without it: the same instance when it
// is the shared one of its name (or none), else a new one with its fields copied as the inline
// object loads them; false, `out` untouched, when a field needs the JSON way.
template <class T>
bool CopySharedAsset(std::shared_ptr<T>& out, const std::shared_ptr<T>& in) {
    if (!in) {
        out.reset();
        return true;
    }
    if (!in->name.empty() && SharedAssets<T>::Peek(in->name) == in) {
        out = in;
        return true;
    }
    auto made = std::make_shared<T>();
    if (!CopyRecordFields(T::StaticType(), made.get(), in.get())) return false;
    out = std::move(made);
    return true;
}

// The asset's name when it is the shared instance of that name, else its fields inline.
template <class T>
void WriteSharedAsset(const std::shared_ptr<T>& v, Json& out, const WriteContext& ctx) {
    if (!v) return js::SetNull(out);
    if (!v->name.empty() && SharedAssets<T>::Peek(v->name) == v) return js::SetString(out, v->name);
    WriteFields(T::StaticType(), v.get(), out, ctx);
}

}  // namespace engine
