#pragma once
// Progress of work that completes over frames (scene and asset loads, web requests).
#include <functional>
#include <memory>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    float progress = 0.f;
    bool isDone = false;
    // Scene loads stop at 0.9 until this is true.
    bool allowSceneActivation = true;
    std::function<void(AsyncOperation&)> completed;

    void Complete() {
        progress = 1.f;
        isDone = true;
        if (completed) {
            auto cb = std::move(completed);
            cb(*this);
        }
    }
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
