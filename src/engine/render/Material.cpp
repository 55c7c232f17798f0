/*
 * Keeps a material's main colour and main texture placement in dedicated fields and other
 * properties in maps by name. The accessors first check whether a name is an alias of a main field
 * and only then turn to the maps. Reads of unset names return defaults without adding entries.
 */
#include "engine/render/Material.hpp"

namespace engine {

SKY_DEFINE_RECORD(Material) {
    r.Field("shader", &Material::shader);
    r.Field("color", &Material::color);
    r.Field("mainTexture", &Material::mainTexture);
    r.Field("mainTextureOffset", &Material::mainTextureOffset);
    r.Field("mainTextureScale", &Material::mainTextureScale);
    r.Field("renderQueue", &Material::renderQueue);
    r.Field("floats", &Material::floats);
    r.Field("colors", &Material::colors);
    r.Field("vectors", &Material::vectors);
}

namespace {
bool IsMainColor(const std::string& p) { return p == "_Color" || p == "_BaseColor"; }
bool IsMainTexture(const std::string& p) { return p.empty() || p == "_MainTex" || p == "_BaseMap"; }
}  // namespace

// The main names count as present even when never set, and so does the empty name, which stands
// for the main texture.
bool Material::HasProperty(const std::string& p) const {
    return IsMainColor(p) || IsMainTexture(p) || floats.count(p) || colors.count(p) || vectors.count(p);
}

float Material::GetFloat(const std::string& p) const {
    auto it = floats.find(p);
    return it == floats.end() ? 0.f : it->second;
}
void Material::SetFloat(const std::string& p, float value) { floats[p] = value; }

Color Material::GetColor(const std::string& p) const {
    if (IsMainColor(p)) return color;
    auto it = colors.find(p);
    return it == colors.end() ? Color::white() : it->second;
}
void Material::SetColor(const std::string& p, const Color& value) {
    if (IsMainColor(p))
        color = value;
    else
        colors[p] = value;
}

Vector4 Material::GetVector(const std::string& p) const {
    auto it = vectors.find(p);
    return it == vectors.end() ? Vector4(0) : it->second;
}
void Material::SetVector(const std::string& p, const Vector4& value) { vectors[p] = value; }

Vector2 Material::GetTextureOffset(const std::string& p) const {
    if (IsMainTexture(p)) return mainTextureOffset;
    // Scale sits in x and y, offset in z and w, under the property name plus "_ST"; an unset entry
    // reads as scale 1, offset 0.
    Vector4 st = vectors.count(p + "_ST") ? vectors.at(p + "_ST") : Vector4(1, 1, 0, 0);
    return {st.z, st.w};
}
void Material::SetTextureOffset(const std::string& p, const Vector2& value) {
    if (IsMainTexture(p)) {
        mainTextureOffset = value;
        return;
    }
    // Creates the entry with neutral scale only if it is absent, so an earlier scale survives.
    // Setting offset (0.5, 0) for "_Detail" on a new material stores (1, 1, 0.5, 0) under
    // "_Detail_ST".
    Vector4& st = vectors.try_emplace(p + "_ST", Vector4(1, 1, 0, 0)).first->second;
    st.z = value.x;
    st.w = value.y;
}
Vector2 Material::GetTextureScale(const std::string& p) const {
    if (IsMainTexture(p)) return mainTextureScale;
    Vector4 st = vectors.count(p + "_ST") ? vectors.at(p + "_ST") : Vector4(1, 1, 0, 0);
    return {st.x, st.y};
}
void Material::SetTextureScale(const std::string& p, const Vector2& value) {
    if (IsMainTexture(p)) {
        mainTextureScale = value;
        return;
    }
    Vector4& st = vectors.try_emplace(p + "_ST", Vector4(1, 1, 0, 0)).first->second;
    st.x = value.x;
    st.y = value.y;
}

}  // namespace engine
