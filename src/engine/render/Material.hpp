#pragma once
// Surface settings of a renderer: colour, main texture and named properties.
// A front end reads them when drawing; game code animates them.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/render/SharedAssets.hpp"

#include <map>
#include <memory>
#include <string>

namespace engine {

class Material {
    SKY_RECORD(Material)
public:
    std::string name;
    std::string shader = "Standard";
    Color color = Color::white();
    std::string mainTexture;  // texture name; empty for none
    Vector2 mainTextureOffset{0, 0};
    Vector2 mainTextureScale{1, 1};
    int renderQueue = 2000;
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    std::map<std::string, Vector4> vectors;

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    // Named properties. "_Color", "_MainTex_ST" style names are plain keys here,
    // except "_Color", which is the main colour.
    bool HasProperty(const std::string& property) const;
    float GetFloat(const std::string& property) const;  // 0 when unset
    void SetFloat(const std::string& property, float value);
    Color GetColor(const std::string& property) const;  // white when unset
    void SetColor(const std::string& property, const Color& value);
    Vector4 GetVector(const std::string& property) const;  // zero when unset
    void SetVector(const std::string& property, const Vector4& value);
    int GetInt(const std::string& property) const { return static_cast<int>(GetFloat(property)); }
    void SetInt(const std::string& property, int value) { SetFloat(property, static_cast<float>(value)); }
    // Texture offset and scale by property; "_MainTex" (or empty) is the main texture.
    Vector2 GetTextureOffset(const std::string& property) const;
    void SetTextureOffset(const std::string& property, const Vector2& value);
    Vector2 GetTextureScale(const std::string& property) const;
    void SetTextureScale(const std::string& property, const Vector2& value);
};

using Materials = SharedAssets<Material>;

template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static constexpr FieldKind kKind = FieldKind::Asset;
    static void Read(std::shared_ptr<Material>& out, const Json& j, LoadContext& ctx) { ReadSharedAsset(out, j, ctx); }
    static void Write(const std::shared_ptr<Material>& v, Json& out, const WriteContext& ctx) {
        WriteSharedAsset(v, out, ctx);
    }
    static bool Copy(std::shared_ptr<Material>& out, const std::shared_ptr<Material>& in) {
        return CopySharedAsset(out, in);
    }
};

}  // namespace engine
