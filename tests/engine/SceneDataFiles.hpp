#pragma once
// A throw-away assets folder for tests that write their own templates and scenes.
#include "engine/Assets.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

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
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};
