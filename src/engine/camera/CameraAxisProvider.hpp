#pragma once
// Where orbit rigs read their look axes. Game code (the input hub) installs its own reader;
// until then, and after a runtime reset, the named input axes are read.
#include <functional>
#include <string>

namespace engine {

class CameraAxisProvider {
public:
    using Fn = std::function<float(const std::string& axisName)>;
    static void Set(Fn provider);
    // Back to reading engine::Input axes.
    static void Clear();
    static bool IsInstalled();
    static float GetAxis(const std::string& axisName);
};

}  // namespace engine
