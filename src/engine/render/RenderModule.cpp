#include "engine/render/RenderModule.hpp"

#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/Time.hpp"
#include "engine/TypeInfo.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/render/FrameRate.hpp"
#include "engine/render/GUI.hpp"
#include "engine/render/LODGroup.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/render/Volume.hpp"

namespace engine::RenderModule {
namespace {

class RenderSystem final : public System {
public:
    RenderSystem() {
        Runtime::Get().AddSystem(this);
        WakeOnAdd(ParticleSystem::StaticType(), SystemPhase::AfterUpdate);
        WakeOnAdd(TrailRenderer::StaticType(), SystemPhase::AfterLateUpdate);
        WakeOnAdd(LODGroup::StaticType(), SystemPhase::AfterLateUpdate);
    }
    // After the camera brain, so level of detail sees this frame's camera.
    int Order() const override { return 50; }

    // Drawing touched since the last clear wakes this (see GuiTouched).
    void OnFrameStart() override {
        GUI::Clear();
        Sleep(SystemPhase::FrameStart);
    }

    // Each hook sleeps while no component it walks exists; adding one wakes it.
    void OnAfterUpdate() override {
        if (ParticleSystem::StaticType().instances.empty()) {
            Sleep(SystemPhase::AfterUpdate);
            return;
        }
        float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
        auto& list = ParticleSystem::StaticType().instances;
        // Indexed: collision hooks may add systems while we walk.
        for (size_t i = 0; i < list.size(); ++i) {
            auto* ps = static_cast<ParticleSystem*>(list[i]);
            if (!ps || ps->IsDestroying() || !ps->isActiveAndEnabled()) continue;
            ps->Simulate(ps->main.useUnscaledTime ? unscaled : scaled);
        }
    }

    void OnAfterLateUpdate() override {
        if (!guiTypesKnown_) FindGuiTypes();
        if (TrailRenderer::StaticType().instances.empty() && LODGroup::StaticType().instances.empty() &&
            std::all_of(guiTypes_.begin(), guiTypes_.end(), [](TypeInfo* t) { return t->instances.empty(); })) {
            Sleep(SystemPhase::AfterLateUpdate);
            return;
        }
        auto& trails = TrailRenderer::StaticType().instances;
        for (size_t i = 0; i < trails.size(); ++i) {
            auto* t = static_cast<TrailRenderer*>(trails[i]);
            if (t && !t->IsDestroying() && t->isActiveAndEnabled()) t->Step();
        }
        Camera* cam = Camera::main();
        auto& groups = LODGroup::StaticType().instances;
        for (size_t i = 0; i < groups.size(); ++i) {
            auto* g = static_cast<LODGroup*>(groups[i]);
            if (!g || g->IsDestroying() || !g->isActiveAndEnabled()) continue;
            if (cam)
                g->UpdateLOD(cam->transform()->position(), cam->fieldOfView);
            else
                g->UpdateWithoutCamera();
        }
        CallOnGUI();
    }

    void OnReset() override {
        GUI::Clear();
        RenderSettings::Reset();
        QualitySettings::Reset();
        Materials::Clear();
        VolumeProfiles::Clear();
        Application::targetFrameRate = -1;
        Application::screenRefreshRate = 60;
    }

private:
    // Component types that register "OnGUI" draw once a frame, in creation order.
    // Types register at start-up, so the list is made once.
    void FindGuiTypes() {
        guiTypesKnown_ = true;
        for (TypeInfo* t : TypeRegistry::All())
            if (t->isComponent && t->FindMethod("OnGUI")) {
                guiTypes_.push_back(t);
                WakeOnAdd(*t, SystemPhase::AfterLateUpdate);
            }
    }
    void CallOnGUI() {
        for (TypeInfo* t : guiTypes_) {
            auto& list = t->instances;
            for (size_t i = 0; i < list.size(); ++i) {
                Component* c = list[i];
                // Derived types share the list; call each component once, through its own type.
                if (!c || c->IsDestroying() || !c->isActiveAndEnabled() || &c->GetType() != t) continue;
                c->CallMethod("OnGUI");
            }
        }
    }

    bool guiTypesKnown_ = false;
    std::vector<TypeInfo*> guiTypes_;
};

RenderSystem& TheSystem() {
    static RenderSystem s;
    return s;
}

// Registered at start-up, so a reset reaches module state set before any component exists.
[[maybe_unused]] RenderSystem& registered = TheSystem();

}  // namespace

void Ensure() { TheSystem(); }
void GuiTouched() { TheSystem().Wake(SystemPhase::FrameStart); }

}  // namespace engine::RenderModule
