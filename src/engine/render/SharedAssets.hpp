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

private:
    static std::map<std::string, std::shared_ptr<T>>& Library() {
        static std::map<std::string, std::shared_ptr<T>> lib;
        return lib;
    }
};

// Fields holding a shared asset read either an asset name or an inline object of its fields.
template <class T>
void ReadSharedAsset(std::shared_ptr<T>& out, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
    } else if (j.is_string()) {
        auto found = SharedAssets<T>::Get(j.get<std::string>());
        if (!found)
            ctx.Report("missing " + T::StaticType().name + " " + j.get<std::string>());
        else
            out = found;
    } else if (j.is_object()) {
        auto made = std::make_shared<T>();
        ReadRecordFields(T::StaticType(), made.get(), j, ctx);
        out = made;
    } else {
        ctx.Report("expected a " + T::StaticType().name + " name or object, found " + JsonTypeName(j));
    }
}

}  // namespace engine
