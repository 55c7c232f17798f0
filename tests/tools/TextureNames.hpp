#pragma once
// Which texture names the game's data uses: string values of the keys below, in every JSON file
// under the assets folder.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace picturegen {

inline bool IsTextureKey(const std::string& key) {
    auto ends = [&](const std::string& e) {
        return key.size() >= e.size() && key.compare(key.size() - e.size(), e.size(), e) == 0;
    };
    return key == "sprite" || key == "mainTexture" || key == "weaponIcon" || key == "Icon" || ends("Sprite") ||
           ends("Texture");
}

inline void CollectTextureNames(const nlohmann::json& j, std::set<std::string>& names) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.value().is_string() && IsTextureKey(it.key())) {
                std::string v = it.value().get<std::string>();
                if (!v.empty() && v[0] != '@') names.insert(v);  // "@id" is a reference, not a name
            }
            CollectTextureNames(it.value(), names);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) CollectTextureNames(e, names);
    }
}

// Every texture name in the JSON files under `assets` (files that do not parse are named on `log`).
inline std::set<std::string> TextureNamesIn(const std::filesystem::path& assets, std::ostream& log) {
    std::set<std::string> names;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(assets))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f);
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) {
            log << "skipped (not JSON): " << f << "\n";
            continue;
        }
        CollectTextureNames(j, names);
    }
    return names;
}

}  // namespace picturegen
