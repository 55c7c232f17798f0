#pragma once
// A throw-away assets folder for tests that write their own templates and scenes.
#include "EngineTestSupport.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TempAssets {
public:
    TempAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skyline-assets-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // Writes assets/<relative> and points the asset index at this folder, parsed afresh.
    void Write(const std::string& relative, const std::string& text) {
        auto p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        engine::Assets::SetRoot(root_.string());
        engine::Assets::Rescan();
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Engine tests over their own asset files, reading what the log said.
class SceneFileTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Log::SetSink([this](bool, std::string_view m) { said.emplace_back(m); });
    }
    void TearDown() override {
        engine::Log::SetSink(nullptr);
        EngineTest::TearDown();
    }
    // Whether one message names all of these parts.
    bool Said(std::initializer_list<std::string_view> parts) const {
        for (auto& m : said) {
            bool all = true;
            for (auto p : parts) all = all && m.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::string AllSaid() const {
        std::string s;
        for (auto& m : said) s += m + "\n";
        return s;
    }
    TempAssets files;
    std::vector<std::string> said;
};
