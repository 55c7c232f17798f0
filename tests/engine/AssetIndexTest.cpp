// The data folder's index: every .json file by its name, the first of two same-named files (in
// the order paths compare, folder by folder) kept and the other named in a warning.
#include "SceneDataFiles.hpp"

#include <algorithm>
#include <map>

namespace fs = std::filesystem;

namespace {

// The index as the filesystem library's own path objects give it.
std::map<std::string, std::string> ByPaths(const fs::path& dir) {
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::map<std::string, std::string> out;
    for (auto& p : files) out.emplace(p.stem().string(), p.string());
    return out;
}

class AssetIndexTest : public SceneFileTest {};

TEST_F(AssetIndexTest, NamesAndTheFirstOfTwinsAreThoseThePathOrderGives) {
    const char* paths[] = {
        "templates/Car.json",
        "templates/cars/Car.json",      // a twin one folder down
        "templates/cars-old/Car.json",  // '-' sorts before '/' as a byte, after it by folders
        "templates/cars.json",          // a file beside the folder of that name
        "templates/cars-old/Wheel.json",
        "templates/cars/Wheel.json",    // first by folders, second by bytes
        "templates/a/b/Deep.json",
        "templates/ab/Deep.json",
        "templates/Two.parts.json",
        "templates/Dots..json",
        "templates/.json",              // a name that is only a dot: no extension
        "templates/Upper.JSON",         // not ours
        "templates/NoExtension",
        "templates/\xc3\xa9t\xc3\xa9.json",  // bytes above 127 sort after ASCII
        "templates/zz/Car.json",
    };
    for (const char* f : paths) files.Write(f, "{}");
    fs::create_directories(files.Root() / "templates/Folder.json");  // a folder so named is no file

    const auto index = engine::Assets::IndexFolder("templates");
    EXPECT_EQ(index, ByPaths(files.Root() / "templates"));
    EXPECT_EQ(index.count(""), 0u);
    ASSERT_EQ(index.count("Car"), 1u);
    EXPECT_EQ(index.at("Car"), (files.Root() / "templates/Car.json").string());
    EXPECT_EQ(index.at("Wheel"), (files.Root() / "templates/cars/Wheel.json").string());
    EXPECT_EQ(index.at("Deep"), (files.Root() / "templates/a/b/Deep.json").string());
    EXPECT_EQ(index.at("Dots."), (files.Root() / "templates/Dots..json").string());
    EXPECT_EQ(index.count("Folder"), 0u);
    EXPECT_TRUE(Said({"two files in templates are named Car"})) << AllSaid();
}

}  // namespace
