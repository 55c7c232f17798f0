/*
 * Registers the light's settings and enum names with reflection, and adds a SetEnabled method that
 * takes a loosely typed value.
 */
#include "engine/render/Light.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(Light) {
    RegisterEnum<LightType>({{"Spot", LightType::Spot},
                             {"Directional", LightType::Directional},
                             {"Point", LightType::Point},
                             {"Area", LightType::Area}});
    RegisterEnum<LightShadows>({{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});
    r.Field("type", &Light::type);
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity);
    r.Field("range", &Light::range);
    r.Field("spotAngle", &Light::spotAngle);
    r.Field("shadows", &Light::shadows);
    r.Field("shadowStrength", &Light::shadowStrength);
    r.Field("bounceIntensity", &Light::bounceIntensity);
    r.Field("cullingMask", &Light::cullingMask);
    // The argument arrives as a Value, so it is converted first; one that gives no bool is ignored
    // and the light keeps its enabled state.
    r.MethodFn("SetEnabled", [](Light& self, const Value& v) {
        if (auto b = ValueToBool(v)) self.SetEnabled(*b);
    });
}

}  // namespace engine
