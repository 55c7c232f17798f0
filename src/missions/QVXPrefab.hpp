#pragma once
// The base of a marker template: what the system moves (its own rectangle), fades (its canvas
// group) and what designers may reach by name. Each element instantiates its templates once.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class RectTransform;
class Transform;
}  // namespace engine

struct CustomTransform {
    SKY_RECORD(CustomTransform)
public:
    std::string name;
    engine::Ref<engine::Transform> transform;
};

class QVXPrefab : public engine::Component {
    SKY_COMPONENT(QVXPrefab, engine::Component)
public:
    std::vector<CustomTransform> CustomTransforms;
    engine::Ref<engine::RectTransform> PrefabRect;
    engine::Ref<engine::CanvasGroup> PrefabCanvasGroup;

    void OnEnable() override;
    virtual void ChangeIconColor(const engine::Color& color) { (void)color; }
    engine::Transform* GetCustomTransform(const std::string& name) const;

protected:
    // The radar, indicator and minimap markers fade: they take their canvas group, or add one
    // that neither blocks pointer input nor takes it.
    void TakeCanvasGroup();
};
