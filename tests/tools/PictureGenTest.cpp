// The placeholder pictures: every texture the data names is a picture on disk, and the shipped
// pictures are exactly what the generator draws (the same bytes every run).
#include "../../tools/picturegen/TextureNames.hpp"
#include "engine/render/Texture2D.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// An unreadable file gives an empty vector. Callers check that the file exists first, so a missing
// picture is reported as missing and not as a failed decode.
std::vector<uint8_t> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PictureGenTest, EveryTextureTheDataNamesIsAPictureThatDecodes) {
    const fs::path assets = SKYLINE_ASSETS_DIR;
    std::ostringstream log;
    std::set<std::string> names = picturegen::TextureNamesIn(assets, log);
    // The log gets a line for each JSON file that does not parse. It must stay empty, since names
    // in a skipped file would go unchecked.
    EXPECT_EQ(log.str(), "");
    // The names the weapon wheel and the loading screens show must be among them.
    for (const char* must : {"icon_machine_gun", "icon_bat", "icon_knuckles", "icon_rocket_launcher", "loading_city",
                             "loading_docks", "wanted_stars", "wanted_stars_empty", "reticle"})
        EXPECT_TRUE(names.count(must)) << must << " is not named by the data any more";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path file = assets / "textures" / (name + ".png");
        // Stops at the first missing picture, as there is nothing to decode.
        ASSERT_TRUE(fs::exists(file)) << "run skyline_picturegen assets after naming a new texture";
        engine::Texture2D texture;
        EXPECT_TRUE(texture.LoadImage(Bytes(file))) << texture.error();
        EXPECT_GT(texture.width(), 0);
    }
}

// "sprite" matches as a whole key, while "punchSprite" and "CrosshairTexture" match by their
// endings. The "@" references and the empty string are dropped, and "name" is no texture key.
TEST(PictureGenTest, KeysThatNameTexturesAndReferencesThatDoNot) {
    auto data = nlohmann::json::parse(R"({
        "components": [{"type": "Image", "sprite": "a"}, {"type": "Image", "sprite": "@ref"}],
        "row": {"weaponIcon": "b", "punchSprite": "c", "CrosshairTexture": "d", "name": "not_a_texture",
                "aimImage": "@aim", "sprite": ""}})");
    std::set<std::string> names;
    picturegen::CollectTextureNames(data, names);
    EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c", "d"}));
}

TEST(PictureGenTest, ShippedPicturesAreWhatTheGeneratorDraws) {
    const fs::path assets = SKYLINE_ASSETS_DIR;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("picturegen-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, which would otherwise mix
    // with the new output.
    fs::remove_all(dir);
    fs::create_directories(dir / "assets" / "data");
    // Only the JSON sources are copied, not the textures, so the pictures compared below come from
    // this run of the generator.
    fs::copy(assets / "data", dir / "assets" / "data", fs::copy_options::recursive);
    fs::copy(assets / "scenes", dir / "assets" / "scenes", fs::copy_options::recursive);
    fs::copy(assets / "templates", dir / "assets" / "templates", fs::copy_options::recursive);
    const std::string cmd = std::string(SKYLINE_PICTUREGEN) + " " + (dir / "assets").string() + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    // On failure the test ends here and the folder is kept, with the generator's messages in
    // out.txt.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int compared = 0;
    // Goes through the drawn pictures, not the shipped ones, so a shipped picture the generator
    // does not draw is left alone.
    for (const auto& e : fs::directory_iterator(dir / "assets" / "textures")) {
        SCOPED_TRACE(e.path().filename().string());
        const fs::path shipped = assets / "textures" / e.path().filename();
        ASSERT_TRUE(fs::exists(shipped));
        EXPECT_TRUE(Bytes(shipped) == Bytes(e.path())) << "run skyline_picturegen assets: the pictures changed";
        ++compared;
    }
    // Without a minimum, a run that drew next to nothing would pass.
    EXPECT_GT(compared, 30);
    fs::remove_all(dir);
}

}  // namespace
