// libFuzzer over the scene loader and the physics: each input is the text of one file, loaded
// both as a template and as a scene inside a scratch copy of the shipped assets (made for the
// input and removed after it), and stepped with the world for a few frames.
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DSKYLINE_FUZZER=ON -DSKYLINE_SANITIZE="address;undefined" -DSKYLINE_BENCH=OFF
//   cmake --build build/fuzz --target scene_fuzzer
//   build/fuzz/tests/scene_fuzzer -max_total_time=600 -timeout=10 corpus/ assets/templates assets/scenes
#include "fuzz/SceneFuzz.hpp"

#include <cstring>

namespace {

struct Setup {
    scenefuzz::Entry asTemplate{"FuzzInput", false, "templates/FuzzInput.json", {}};
    scenefuzz::Entry asScene{"FuzzInput", true, "scenes/FuzzInput.json", {}};
    std::vector<std::string> templates;
    Setup() {
        engine::Log::SetQuiet(true);
        engine::Assets::SetObjectCap(5000);
        for (auto& e : scenefuzz::Corpus(SKYLINE_ASSETS_DIR))
            if (!e.scene) templates.push_back(e.name);
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// Deeper than this the tree is not parsed for our own mutations (its dump would recurse as deep).
bool Shallow(const std::string& text) {
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            if (++depth > 200) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Half the time libFuzzer's own byte changes; else one of the harness's changes to the parsed
// tree (numbers scaled far up or down or made negative, wrong types, references, templates).
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    scenefuzz::Rng rng(seed);
    if (rng.Below(2)) return LLVMFuzzerMutate(data, size, maxSize);
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!Shallow(text)) return LLVMFuzzerMutate(data, size, maxSize);
    engine::Json tree = engine::Json::parse(text, nullptr, false, true);
    if (tree.is_discarded()) return LLVMFuzzerMutate(data, size, maxSize);
    scenefuzz::Mutate(tree, rng, TheSetup().templates);
    text = scenefuzz::Text(tree, rng);
    if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& setup = TheSetup();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string unplaced;
    {
        scenefuzz::ScratchAssets assets;
        for (auto* e : {&setup.asTemplate, &setup.asScene}) {
            auto outcome = scenefuzz::LoadOnce(assets.path(), *e, text);
            if (!outcome.unplaced.empty()) {
                unplaced = outcome.unplaced.front();
                break;
            }
        }
    }
    // A report that does not say where it is counts as a finding too (the copy is gone first).
    if (!unplaced.empty()) {
        fprintf(stderr, "a report without its place: %s\n", unplaced.c_str());
        abort();
    }
    return 0;
}
