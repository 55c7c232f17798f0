/*
 * Turns texture names into GL textures, doing the work when a name is first asked for. Get tries
 * the texture library first; other names go through the cached file results, then the index of the
 * textures folder, then decoding and Upload. The two kinds have separate maps because a library
 * picture can change and is compared at each Get, while a file's result, failure included, stands
 * until Clear. Get and Clear make GL calls and need the context current.
 */
#include "engine/window/TextureCache.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/render/Texture2D.hpp"

#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine::window {

TextureCache::~TextureCache() { Clear(); }

// The file index is kept, so a later Get loads again from the paths already known.
void TextureCache::Clear() {
    for (auto& [name, tex] : textures_)
        if (tex) {
            GLuint t = tex;
            glDeleteTextures(1, &t);
        }
    textures_.clear();
    for (auto& [name, m] : made_)
        if (m.texture) {
            GLuint t = m.texture;
            glDeleteTextures(1, &t);
        }
    made_.clear();
}

// With `reuse` the same GL name gets new contents, so ids handed out earlier keep working; 0 makes
// a new texture. The texture stays bound afterwards.
unsigned TextureCache::Upload(const Texture2D& picture, unsigned reuse) {
    GLuint tex = reuse;
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows come bottom first, which is where GL puts v = 0.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width(), picture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.GetRawTextureData().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return tex;
}

void TextureCache::Index() {
    // Set before the folder is looked at, so a missing folder is not searched again for each name.
    indexed_ = true;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path root = fs::path(Assets::Root()) / "textures";
    if (!fs::is_directory(root, ec)) return;
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") found.push_back(it->path());
    }
    // Directory order is unspecified and emplace keeps the first entry. Sorting makes duplicates
    // predictable: a/wood.png wins over b/wood.png.
    std::sort(found.begin(), found.end());
    for (const auto& p : found) files_.emplace(p.stem().string(), p.string());
}

unsigned TextureCache::Get(const std::string& name) {
    if (name.empty()) return 0;
    if (std::shared_ptr<const Texture2D> picture = TextureLibrary::Find(name)) {
        if (picture->width() <= 0 || picture->height() <= 0) return 0;  // a download that held no picture
        Made& m = made_[name];
        // The address is compared as well as the version, as another picture under this name could
        // have an equal version number.
        if (!m.texture || m.picture != picture.get() || m.version != picture->version()) {
            m.texture = Upload(*picture, m.texture);
            m.picture = picture.get();
            m.version = picture->version();
        }
        return m.texture;
    }
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    if (!indexed_) Index();
    unsigned made = 0;
    auto file = files_.find(name);
    if (file == files_.end()) {
        Log::WarningOnce("texture:" + name, "texture " + name + " not found under textures/; drawn as plain colour");
    } else {
        std::ifstream in(file->second, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Texture2D picture;
        if (bytes.empty() || !picture.LoadImage(bytes)) {
            Log::WarningOnce("texture:" + name, "texture " + name + " cannot be loaded (" +
                                                    (bytes.empty() ? std::string("empty or unreadable") : picture.error()) +
                                                    "); drawn as plain colour");
        } else {
            made = Upload(picture, 0);
        }
    }
    // A failure is stored as 0, which spares a broken file from being read at each draw.
    textures_[name] = made;
    return made;
}

}  // namespace engine::window
