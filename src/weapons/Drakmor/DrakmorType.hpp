#pragma once
// The missile launcher's classes live in namespace Drakmor and go by "Drakmor.<Class>" in data,
// so their names never meet the game's own (a plain `WeaponBase` exists beside them).
#include "engine/Reflect.hpp"

#define DRAKMOR_DEFINE_COMPONENT(Type)                                                               \
    static void SKY_DETAIL_CAT(SkyReflect_Drakmor_, Type)(::engine::Reflector<Type> & r);            \
    ::engine::TypeInfo& Type::StaticType() {                                                        \
        static ::engine::TypeInfo& t =                                                              \
            ::engine::MakeComponentType<Type>("Drakmor." #Type, &SKY_DETAIL_CAT(SkyReflect_Drakmor_, Type)); \
        return t;                                                                                   \
    }                                                                                               \
    static ::engine::AutoRegister SKY_DETAIL_CAT(skyRegister_Drakmor_, Type)(&Type::StaticType);    \
    static void SKY_DETAIL_CAT(SkyReflect_Drakmor_, Type)([[maybe_unused]] ::engine::Reflector<Type> & r)
