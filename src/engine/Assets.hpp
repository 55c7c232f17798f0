#pragma once
// The game's data under assets/: object templates, scenes and data assets, by name.
//
//   assets/templates/**/<Name>.json   one object tree (nested templates allowed)
//   assets/scenes/**/<Name>.json      {"objects": [ ... ]}
//   assets/data/**/<Name>.json        {"type": "RecordType", ...fields}
//
// Names are file names without the extension; they are unique per kind. Scene, template and
// data files may say their "format" (a whole number; none means 1); a newer one is refused.
#include "engine/AsyncOperation.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// Result of an asynchronous template or data load.
class AssetRequest : public AsyncOperation {
public:
    std::string name;
    bool found = false;
};
using AssetRequestPtr = std::shared_ptr<AssetRequest>;

namespace Assets {

// The data folder. Another folder is indexed afresh; the same one keeps its index (see Rescan).
// Either way the caches are cleared.
void SetRoot(const std::string& dir);
const std::string& Root();
// Re-reads the folder index (after files were added).
void Rescan();
// Forgets parsed files, compiled templates and data assets (tests). Files are read once and
// kept while the game runs: a file changed on disk is seen after this.
void ClearCache();
// Files read for parsing so far (scenes, templates, data; every read, cached or not).
size_t ParseCount();

// One instantiation or scene build makes at most this many objects (nested templates
// included); the rest is reported and left out. Nesting of objects and templates is bounded too.
constexpr int kFormat = 1;
constexpr size_t kDefaultObjectCap = 100000;
constexpr int kMaxNesting = 200;
void SetObjectCap(size_t cap);  // 0: the default
size_t ObjectCap();

bool TemplateExists(const std::string& name);
bool SceneExists(const std::string& name);
bool DataExists(const std::string& name);

// Builds a template; its objects get Awake and OnEnable before this returns
// (or, inside a scene build, with the rest of the scene). Null and a clear error when missing.
GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr);
GameObject* Instantiate(const std::string& templateName, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
inline GameObject* Instantiate(const TemplateRef& t, const Vector3& p, const Quaternion& r, Transform* parent = nullptr) {
    return Instantiate(t.name, p, r, parent);
}
// Reads and parses a template in the background; done at the next frame (several may be in flight).
AssetRequestPtr LoadTemplateAsync(const std::string& templateName);

// Parsed file contents (cached). Null when missing.
std::shared_ptr<const Json> TemplateJson(const std::string& name);
std::shared_ptr<const Json> SceneJson(const std::string& name);

// Data assets: loaded once, shared, never freed while the process runs.
// `reportMissing` false: a missing name is left to the caller, which reports it with its place.
const void* LoadDataRaw(const std::string& name, const TypeInfo& type, bool reportMissing = true);
template <class T>
const T* LoadData(const std::string& name) {
    return static_cast<const T*>(LoadDataRaw(name, T::StaticType()));
}
// Every data asset of the type in a folder below assets/data (recursively), by name order.
std::vector<const void*> LoadAllRaw(const std::string& folder, const TypeInfo& type);
template <class T>
std::vector<const T*> LoadAll(const std::string& folder) {
    std::vector<const T*> out;
    for (const void* p : LoadAllRaw(folder, T::StaticType())) out.push_back(static_cast<const T*>(p));
    return out;
}

// Builds a list of object nodes (a scene's "objects") into a scene; used by the scene loader.
std::vector<GameObject*> BuildObjects(const Json& objects, const std::string& file, int sceneHandle);
// A copy of a live object tree, built as BuildObjects builds the node WriteTree writes for it
// (the same objects, fields, references, reports and hooks, in the same order), without writing
// the tree first. Its root goes into the scene as a root; null when nothing could be built.
GameObject* CopyTree(const GameObject* source, const std::string& file, int sceneHandle);
// The JSON files below assets/<folder> by name (file name without the extension), for asset
// kinds that modules keep themselves (animators, timelines). Two files of one name: the first
// in path order wins, with a warning.
std::map<std::string, std::string> IndexFolder(const std::string& folder);
// False, with a clear error naming the file, when the file's "format" is bad or newer than kFormat.
bool CheckFormat(const Json& file, const std::string& fileName);
// Writes an object tree as one object node (every registered field of every component,
// children inline): a template file or a scene's object; loading it builds the same tree.
void WriteTree(const GameObject* root, Json& out, const WriteContext& ctx = {});
// Whether a file path named in data stays inside the assets folder: relative, no "..".
// Empty when it does, else why not.
std::string CheckDataPath(const std::string& path);
// Reads a JSON file; null with an error logged when it cannot be read or parsed.
std::shared_ptr<const Json> ReadJsonFile(const std::string& path);
// The parsed file as the loaders keep it (parsed on first use, then shared); null with why in
// `error` (nothing logged) when it cannot be read or parsed.
std::shared_ptr<const Json> CachedJsonFile(const std::string& path, std::string& error);

}  // namespace Assets
}  // namespace engine
