#pragma once
// OpenGL textures by name for materials, sprites, raw images and immediate-mode textures: a PNG
// or JPEG file assets/textures/**/<name>.png|.jpg, decoded once, or a picture made in code
// (TextureLibrary), which wins over a file and is uploaded again when its version moves. A name
// that cannot be loaded is logged once and gives 0, and the caller draws plain colour.
#include <cstdint>
#include <map>
#include <string>

namespace engine {
class Texture2D;
}

namespace engine::window {

class TextureCache {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // The GL texture of the name; 0 when it has none.
    unsigned Get(const std::string& name);
    // Frees every texture (the GL context must still be current).
    void Clear();

private:
    void Index();
    bool indexed_ = false;
    std::map<std::string, std::string> files_;  // name -> path
    std::map<std::string, unsigned> textures_;  // 0 for a name that failed
    struct Made {
        const void* picture = nullptr;
        uint64_t version = 0;
        unsigned texture = 0;
    };
    std::map<std::string, Made> made_;  // pictures of the texture library
    static unsigned Upload(const engine::Texture2D& picture, unsigned reuse);
};

}  // namespace engine::window
