// The game's own pictures: every texture the data names is one the game draws (or a picture file),
// drawn the same every run, and the library hands it out by name.
#include "TextureNames.hpp"
#include "core/scene/GamePictures.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Sprites.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Share of pixels that are not fully clear.
double Covered(const engine::Texture2D& t) {
    const auto& px = t.GetRawTextureData();
    size_t covered = 0;
    for (size_t i = 3; i < px.size(); i += 4) covered += px[i] > 0;
    return px.empty() ? 0.0 : double(covered) / double(px.size() / 4);
}

TEST(GamePicturesTest, EveryTextureTheDataNamesIsAPicture) {
    const fs::path assets = SKYLINE_ASSETS_DIR;
    std::ostringstream log;
    std::set<std::string> names = picturegen::TextureNamesIn(assets, log);
    EXPECT_EQ(log.str(), "");
    // The names the weapon wheel, the loading screens, the HUD and the radar show must be among them.
    for (const char* must : {"icon_machine_gun", "icon_bat", "icon_knuckles", "icon_rocket_launcher", "loading_city",
                             "loading_docks", "wanted_stars", "wanted_stars_empty", "reticle", "QvxRadarDisc", "QvxDot",
                             "TankTrack"})
        EXPECT_TRUE(names.count(must)) << must << " is not named by the data any more";
    GamePictures::Install();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path file = assets / "textures" / (name + ".png");
        if (GamePictures::Draws(name)) {
            std::shared_ptr<const engine::Texture2D> t = engine::TextureLibrary::Find(name);
            ASSERT_TRUE(t);
            EXPECT_GT(t->width(), 0);
            EXPECT_GT(Covered(*t), 0.02) << "a blank picture";
        } else {
            ASSERT_TRUE(fs::exists(file)) << "the data names a texture nobody draws: add it to GamePictures";
            engine::Texture2D texture;
            EXPECT_TRUE(texture.LoadImage(Bytes(file))) << texture.error();
        }
    }
}

TEST(GamePicturesTest, KeysThatNameTexturesAndReferencesThatDoNot) {
    auto data = nlohmann::json::parse(R"({
        "components": [{"type": "Image", "sprite": "a"}, {"type": "Image", "sprite": "@ref"}],
        "row": {"weaponIcon": "b", "punchSprite": "c", "CrosshairTexture": "d", "name": "not_a_texture",
                "aimImage": "@aim", "sprite": ""}})");
    std::set<std::string> names;
    picturegen::CollectTextureNames(data, names);
    EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c", "d"}));
}

TEST(GamePicturesTest, PicturesAreTheSameEveryRunAndTellWeaponsApart) {
    for (const char* name : {"icon_bat", "loading_docks", "wanted_stars", "locked", "QvxCompassStrip", "TankTrack"}) {
        SCOPED_TRACE(name);
        auto a = GamePictures::Draw(name), b = GamePictures::Draw(name);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->GetRawTextureData() == b->GetRawTextureData());
    }
    EXPECT_FALSE(GamePictures::Draw("icon_bat")->GetRawTextureData() ==
                 GamePictures::Draw("icon_machine_gun")->GetRawTextureData());
    EXPECT_FALSE(GamePictures::Draw("wanted_stars")->GetRawTextureData() ==
                 GamePictures::Draw("wanted_stars_empty")->GetRawTextureData());
    // Not ours: left to the files (and to the pictures others register).
    for (const char* other : {"CityMap_1_2", "icon_", "sky", "loading_"}) EXPECT_FALSE(GamePictures::Draw(other)) << other;
}

// The radar's pictures are measured before they are drawn (the HUD sizes itself by them at start,
// the picture itself comes with the first frame that shows it): the sizes must be the drawn ones.
TEST(GamePicturesTest, TheRadarIsMeasuredBeforeItIsDrawnAndMeasuresAsDrawn) {
    GamePictures::Install();
    for (const char* name : {"QvxRadarDisc", "QvxDot", "QvxCompassStrip"}) {
        SCOPED_TRACE(name);
        engine::Vector2 size{-1, -1};
        ASSERT_TRUE(engine::Sprites::Size(name, size));
        auto drawn = GamePictures::Draw(name);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(size, engine::Vector2(drawn->width(), drawn->height()));
        auto shown = engine::TextureLibrary::Find(name);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->GetRawTextureData() == drawn->GetRawTextureData());
        ASSERT_TRUE(engine::Sprites::Size(name, size));
        EXPECT_EQ(size, engine::Vector2(drawn->width(), drawn->height()));
    }
    engine::TextureLibrary::SetMaker(nullptr);
}

// The library draws a maker's picture once, on the first look, keeps it ahead of the maker, and asks
// the maker only once about a name it does not draw.
TEST(GamePicturesTest, TheLibraryDrawsOnTheFirstLookAndOnlyOnce) {
    int asked = 0;
    engine::TextureLibrary::SetMaker([&](const std::string& name) -> std::shared_ptr<engine::Texture2D> {
        ++asked;
        return name == "drawn" ? std::make_shared<engine::Texture2D>(4, 2) : nullptr;
    });
    auto first = engine::TextureLibrary::Find("drawn");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "drawn");
    EXPECT_EQ(engine::TextureLibrary::Find("drawn"), first);
    EXPECT_FALSE(engine::TextureLibrary::Find("file_only"));
    EXPECT_FALSE(engine::TextureLibrary::Find("file_only"));
    EXPECT_EQ(asked, 2);
    // A registered picture (a downloaded ad, the level's map) comes before the maker's.
    auto ad = std::make_shared<engine::Texture2D>(8, 8);
    engine::TextureLibrary::Register("ad", ad);
    EXPECT_EQ(engine::TextureLibrary::Find("ad"), ad);
    EXPECT_EQ(asked, 2);
    engine::TextureLibrary::SetMaker(nullptr);
    engine::TextureLibrary::Remove("ad");
    engine::TextureLibrary::Remove("drawn");
}

}  // namespace
