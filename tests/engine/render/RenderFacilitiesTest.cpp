/*
 * Checks a set of small rendering services, each on its own: noise, texture decoding and filling,
 * sprites, quality and fog settings, volume blending and the immediate-mode GUI. The image tests
 * build their input in memory with Encode and hand it to Texture2D, so they need no picture files.
 * Quality levels, fog settings and the GUI item list are global state; the tests check that a
 * runtime reset restores the first two and that a new frame empties the last.
 */
#include "RenderFixture.hpp"

#include "engine/Reflect.hpp"
#include "engine/render/GUI.hpp"
#include "engine/render/PerlinNoise.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/render/Volume.hpp"
#include "engine/Json.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cmath>

using namespace engine;

namespace {

// Takes tightly packed RGBA rows, top row first, and returns the bytes of an encoded file. The
// JPEG branch loses the alpha channel and, at quality 95, a little colour accuracy.
std::vector<uint8_t> Encode(bool png, int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    // The writer takes a plain C callback, so the lambda captures nothing and reaches the output
    // through ctx. It appends because the data can arrive in several pieces.
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (png)
        stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4);
    else
        stbi_write_jpg_to_func(sink, &out, w, h, 4, rgba.data(), 95);
    return out;
}

// A painter that draws through the immediate-mode hook.
class NameTag final : public Component {
    SKY_COMPONENT(NameTag, Component)
public:
    std::string text = "Tony";
    void OnGUI() { GUI::Label(Rect(10, 20, 100, 30), text); }
};
// OnGUI overrides nothing in Component; registering it under its name makes it reachable as a
// hook.
SKY_DEFINE_COMPONENT(NameTag) { r.Method("OnGUI", &NameTag::OnGUI); }

}  // namespace

TEST_F(RenderTest, PerlinNoiseStaysInRangeRepeatsAndVariesSmoothly) {
    // Started at the opposite ends of the range, so the first sample replaces both.
    float lo = 1, hi = 0;
    double sum = 0;
    int n = 0;
    // The uneven steps land at varying places inside the lattice cells, on both sides of zero, for
    // about fifteen thousand samples.
    for (float y = -20.f; y < 20.f; y += 0.37f)
        for (float x = -20.f; x < 20.f; x += 0.29f) {
            float v = Mathf::PerlinNoise(x, y);
            ASSERT_GE(v, 0.f);
            ASSERT_LE(v, 1.f);
            EXPECT_EQ(v, Mathf::PerlinNoise(x, y));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            ++n;
            // Smooth: a tiny step moves the value a little.
            ASSERT_LT(std::fabs(Mathf::PerlinNoise(x + 0.01f, y) - v), 0.05f);
        }
    EXPECT_GT(hi - lo, 0.5f) << "the noise is not flat";
    EXPECT_NEAR(sum / n, 0.5, 0.05);
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3, 7), 0.5f) << "lattice points sit in the middle";
    // Floats this large have no fractional part (neighbours near 1e9 are 64 apart), so only the
    // range is checked.
    float big = Mathf::PerlinNoise(1e9f, -3.5e8f);
    EXPECT_TRUE(big >= 0.f && big <= 1.f);
    // NaN must give the middle value and not spread into the result.
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(NAN, 1), 0.5f);
}

TEST_F(RenderTest, TexturesDecodePngAndJpegAndRefuseGarbage) {
    // 2 x 2 PNG, top row red and green, bottom row blue and half-transparent white.
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    auto png = Encode(true, 2, 2, rgba);
    Texture2D tex;
    tex.name = "icon";
    ASSERT_TRUE(tex.LoadImage(png)) << tex.error();
    EXPECT_EQ(tex.width(), 2);
    EXPECT_EQ(tex.height(), 2);
    // The file stores its top row first while GetPixel counts rows from the bottom, so the third
    // pixel in the data, blue, is at (0, 0) and the first, red, at (0, 1).
    EXPECT_EQ(tex.GetPixel(0, 0), Color(0, 0, 1, 1)) << "pixel 0,0 is the lower left";
    EXPECT_EQ(tex.GetPixel(1, 1), Color(0, 1, 0, 1));
    EXPECT_EQ(tex.GetPixel(0, 1), Color(1, 0, 0, 1));
    EXPECT_NEAR(tex.GetPixel(1, 0).a, 128 / 255.f, 1e-6f);
    EXPECT_EQ(tex.GetPixel(-5, 99), tex.GetPixel(0, 1)) << "clamped to the edge";

    std::vector<uint8_t> orange(8 * 8 * 4);
    // One flat colour, so that JPEG compression has no edges to blur.
    for (size_t i = 0; i < orange.size(); i += 4) orange[i] = 255, orange[i + 1] = 128, orange[i + 2] = 0, orange[i + 3] = 255;
    Texture2D photo;
    ASSERT_TRUE(photo.LoadImage(Encode(false, 8, 8, orange))) << photo.error();
    EXPECT_EQ(photo.width(), 8);
    Color c = photo.GetPixel(4, 4);
    // JPEG is lossy; 0.03 allows an error of about 7 steps out of 255.
    EXPECT_NEAR(c.r, 1.f, 0.03f);
    EXPECT_NEAR(c.g, 0.5f, 0.03f);
    EXPECT_NEAR(c.b, 0.f, 0.03f);

    // Garbage and a cut-off file: refused, the old picture stays.
    std::vector<uint8_t> garbage = {'<', 'h', 't', 'm', 'l', '>', 0, 1, 2, 3};
    EXPECT_FALSE(tex.LoadImage(garbage));
    EXPECT_FALSE(tex.error().empty());
    // The first half still begins with the PNG signature, so recognising the file type is not
    // enough to refuse it.
    std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    EXPECT_FALSE(tex.LoadImage(cut));
    EXPECT_FALSE(tex.LoadImage(nullptr, 0));
    EXPECT_EQ(tex.width(), 2);
    EXPECT_EQ(tex.GetPixel(0, 0), Color(0, 0, 1, 1));

    // The texture is moved into shared ownership here, so photo must not be read after this line.
    auto shared = std::make_shared<Texture2D>(std::move(photo));
    auto sprite = Sprite::Create(shared, Rect(0, 0, 8, 4), {0.5f, 0.5f}, 4);
    ASSERT_TRUE(sprite);
    // The pivot goes in as a fraction of the rectangle and comes back in pixels: 0.5 * 8 = 4 and
    // 0.5 * 4 = 2. At 4 pixels per unit the 8 x 4 rectangle measures 2 x 1 units.
    EXPECT_EQ(sprite->pivot(), Vector2(4, 2));
    EXPECT_EQ(sprite->worldSize(), Vector2(2, 1));
    // This rectangle would reach 4 + 8 = 12 in an 8-pixel texture, so no sprite is made.
    EXPECT_FALSE(Sprite::Create(shared, Rect(4, 4, 8, 8), {0, 0}));
    EXPECT_FALSE(Sprite::Create(nullptr, Rect(0, 0, 1, 1), {0, 0}));
}

TEST_F(RenderTest, FilledRectanglesHoldTheBytesOfPixelsSetOneByOne) {
    // Rounding at the halves, out-of-range and NaN channels, and rectangles past every edge.
    const Color colours[] = {{0.5f / 255.f, 1.5f / 255.f, 254.5f / 255.f, 1.f},
                             {-1.f, 2.f, std::nanf(""), 0.3f},
                             {0.2f, 0.4f, 0.6f, 0.8f}};
    // Each row is x0, y0, x1, y1 with the upper ends excluded. On the 6 x 5 texture {-5, -5, 2, 9}
    // covers columns 0 and 1 in full, and {4, 4, 2, 2} is reversed and covers nothing.
    const int rects[][4] = {{1, 1, 4, 3}, {-5, -5, 2, 9}, {3, 0, 99, 2}, {4, 4, 2, 2}, {0, 0, 6, 5}};
    for (const Color& c : colours)
        for (const auto& r : rects) {
            Texture2D filled(6, 5), set(6, 5);
            filled.FillRect(r[0], r[1], r[2], r[3], c);
            for (int y = r[1]; y < r[3]; ++y)
                for (int x = r[0]; x < r[2]; ++x) set.SetPixel(x, y, c);
            // Raw bytes are compared, so FillRect must round and clamp each channel exactly as
            // SetPixel does.
            EXPECT_EQ(filled.GetRawTextureData(), set.GetRawTextureData()) << r[0] << "," << r[1] << " " << r[2] << "," << r[3];
        }
}

TEST_F(RenderTest, QualityLevelsApplyTheirSettingsAndResetRestoresThem) {
    EXPECT_EQ(QualitySettings::count(), 6);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
    QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(QualitySettings::names()[0], "Very Low");
    EXPECT_EQ(QualitySettings::shadows, ShadowQuality::Disable);
    EXPECT_EQ(QualitySettings::globalTextureMipmapLimit, 1);
    QualitySettings::vSyncCount = 0;  // a single value may be changed
    QualitySettings::SetQualityLevel(3);
    EXPECT_EQ(QualitySettings::shadows, ShadowQuality::All);
    EXPECT_EQ(QualitySettings::vSyncCount, 1) << "a level change applies the level's values";
    // Only levels 0 to 5 exist, so 42 ends at 5 and leaves a warning in the log.
    QualitySettings::SetQualityLevel(42);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5) << "clamped and reported";
    EXPECT_GT(Log::WarningCount(), 0);

    QualityLevel only;
    only.name = "Phone";
    only.shadows = ShadowQuality::HardOnly;
    // Replacing the table also applies a level from it: the shadows change below without a call to
    // SetQualityLevel.
    QualitySettings::SetLevels({only});
    EXPECT_EQ(QualitySettings::count(), 1);
    EXPECT_EQ(QualitySettings::shadows, ShadowQuality::HardOnly);

    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogStartDistance = 10;
    RenderSettings::fogEndDistance = 30;
    // Linear fog grows with the distance between start and end: (20 - 10) / (30 - 10) = 0.5.
    EXPECT_FLOAT_EQ(RenderSettings::FogFactor(20), 0.5f);
    Runtime::Get().Reset();
    EXPECT_EQ(QualitySettings::count(), 6);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
    EXPECT_FALSE(RenderSettings::fog);
    EXPECT_FLOAT_EQ(RenderSettings::FogFactor(20), 0.f);
}

TEST_F(RenderTest, VolumeProfilesHoldEffectsByNameAndBlendByPriority) {
    LoadContext ctx;
    ctx.file = "test.json";
    auto base = std::make_shared<VolumeProfile>();
    // The profile is filled through reflection from JSON. The filter colour has three numbers
    // there, and its alpha is expected to become 1.
    ReadRecordFields(VolumeProfile::StaticType(), base.get(), Json::parse(R"({"components": [
        {"name": "ColorAdjustments", "floats": {"postExposure": 0, "saturation": 10}, "colors": {"colorFilter": [1, 0.5, 0.5]}},
        {"name": "Bloom", "active": false, "floats": {"intensity": 2}}]})"), ctx);
    VolumeProfiles::Add("City", base);

    auto* global = GameObject::Create("Global")->AddComponent<Volume>();
    global->SetSharedProfile(VolumeProfiles::Get("City"));
    VolumeEffect* adj = nullptr;
    ASSERT_TRUE(global->sharedProfile()->TryGet("ColorAdjustments", adj));
    EXPECT_EQ(adj->GetColor("colorFilter"), Color(1, 0.5f, 0.5f, 1));
    EXPECT_FALSE(global->sharedProfile()->TryGet("Vignette", adj));
    // adj still pointed at the effect found before; a failed lookup must set it to null, not leave
    // the old pointer.
    EXPECT_EQ(adj, nullptr);

    // A second volume with a higher priority pulls halfway toward its own value.
    auto* hit = GameObject::Create("Hit")->AddComponent<Volume>();
    hit->priority = 5;
    hit->weight = 0.5f;
    // The effect goes into this volume's own profile, so the shared City profile keeps its
    // postExposure of 0.
    hit->profile()->Add("ColorAdjustments").SetFloat("postExposure", 2.f);
    // City gives 0, then the second volume moves halfway to 2: 0 + (2 - 0) * 0.5 = 1. It sets no
    // saturation, so City's 10 passes through unchanged.
    EXPECT_FLOAT_EQ(Volume::BlendedFloat("ColorAdjustments", "postExposure", 0.f), 1.f);
    EXPECT_FLOAT_EQ(Volume::BlendedFloat("ColorAdjustments", "saturation", 0.f), 10.f);
    EXPECT_FLOAT_EQ(Volume::BlendedFloat("Bloom", "intensity", 0.f), 0.f) << "inactive effects count for nothing";
    base->Find("Bloom")->active = true;  // toggled on the shared profile, seen by its users
    EXPECT_FLOAT_EQ(Volume::BlendedFloat("Bloom", "intensity", 0.f), 2.f);
    hit->gameObject()->SetActive(false);
    // With its object inactive the second volume drops out of the blend, leaving City's 0.
    EXPECT_FLOAT_EQ(Volume::BlendedFloat("ColorAdjustments", "postExposure", 0.f), 0.f);
}

TEST_F(RenderTest, ImmediateModeItemsLastOneFrame) {
    auto* tag = GameObject::Create("Tag")->AddComponent<NameTag>();
    // The frame calls OnGUI, and the item it draws stays readable after the frame ends.
    Frames(1);
    ASSERT_EQ(GUI::ItemCount(), 1);
    EXPECT_EQ(GUI::Items()[0].text, "Tony");
    EXPECT_EQ(GUI::Items()[0].rect, Rect(10, 20, 100, 30));
    // color() returns a reference to the current tint, which the next item drawn picks up.
    GUI::color() = Color::red();
    GUI::DrawTexture(Rect(0, 0, 64, 64), "Crosshair");
    ASSERT_EQ(GUI::ItemCount(), 2);
    EXPECT_EQ(GUI::Items()[1].texture, "Crosshair");
    EXPECT_EQ(GUI::Items()[1].color, Color::red());
    // A disabled component no longer draws, so the count of 0 also shows that the crosshair, drawn
    // outside any hook, was dropped.
    tag->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(GUI::ItemCount(), 0) << "cleared when the next frame starts";
}
