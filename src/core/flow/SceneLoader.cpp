#include "core/flow/SceneLoader.hpp"

#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

SKY_DEFINE_COMPONENT(SceneLoader) {
    using S = SceneLoader;
    r.Field("sceneName_s", &S::sceneName_s);
    r.Field("loadingBar_I", &S::loadingBar_I);
    r.Field("loadingValue_T", &S::loadingValue_T);
    r.Field("executeInStart", &S::executeInStart);
    r.Field("autoLoadNextSceneOnComplete", &S::autoLoadNextSceneOnComplete);
    r.Field("waitTimeToLoad", &S::waitTimeToLoad);
    r.Field("continueControl", &S::continueControl);
    r.Method("LoadScene", static_cast<void (S::*)()>(&S::LoadScene));
    r.Method("LoadSceneByName", static_cast<void (S::*)(const std::string&)>(&S::LoadScene));
    r.Method("TapToContinue", &S::TapToContinue);
}

void SceneLoader::OnEnable() { sceneLoaderEnabledTime = 0.f; }

void SceneLoader::Start() {
    if (executeInStart) LoadScene();
}

void SceneLoader::Update() { sceneLoaderEnabledTime += engine::Time::deltaTime(); }

void SceneLoader::TapToContinue() { autoLoadNextSceneOnComplete = true; }

void SceneLoader::LoadScene(const std::string& sceneName) {
    sceneName_s = sceneName;
    LoadScene();
}

void SceneLoader::LoadScene() {
    if (loading.IsRunning()) return;
    loading = StartCoroutine(LoadingRoutine(engine::LoadSceneMode::Single, "LOADING...     ", false));
}

void SceneLoader::LoadScene(const std::string& sceneName, engine::LoadSceneMode mode) {
    sceneName_s = sceneName;
    if (loading.IsRunning()) return;
    loading = StartCoroutine(LoadingRoutine(mode, "LOADING Assets...     ", true));
}

engine::Routine SceneLoader::LoadingRoutine(engine::LoadSceneMode mode, const char* label, bool hideWhenDone) {
    co_await engine::NextFrame();
    engine::AsyncOperationPtr op = engine::SceneManager::LoadSceneAsync(sceneName_s, mode);
    if (!op) {
        engine::Log::Error(this, "the scene loader has no scene named " + sceneName_s);
        co_return;
    }
    op->allowSceneActivation = false;
    while (!op->isDone) {
        const float share = waitTimeToLoad > 0.f ? sceneLoaderEnabledTime / waitTimeToLoad : 1.f;
        // The text stops at its last value below 100 while the bar fills to the end.
        if (sceneLoaderEnabledTime > waitTimeToLoad)
            sceneLoaderEnabledTime = waitTimeToLoad;
        else if (engine::Text* text = loadingValue_T.get())
            text->text = label + std::to_string(static_cast<int>(share * 100.f)) + "%";
        if (engine::Image* bar = loadingBar_I.get()) bar->SetFillAmount(share);
        const bool ready = op->progress >= 0.9f && waitTimeToLoad <= sceneLoaderEnabledTime;
        // A continue control shown before the tap can act would read as a dead button.
        engine::GameObject* control = continueControl.get();
        if (control && control->activeSelf() != ready) {
            control->SetActive(ready);
            if (ready) engine::Report::Note("loading ready", {{"scene", sceneName_s}, {"loader", std::string(gameObject()->name)}});
        }
        if (ready && autoLoadNextSceneOnComplete) op->allowSceneActivation = true;
        co_await engine::NextFrame();
    }
    // A single load ends this routine with its scene; an additive one leaves the loader behind.
    if (hideWhenDone) gameObject()->SetActive(false);
}
