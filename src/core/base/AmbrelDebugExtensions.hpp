#pragma once
// Gated logging: a message is written when forced, or when `debugEnabled` is on and
// `onlyDebugInEditorMode` is off. With the defaults only forced messages are written.
#include "core/base/Singleton.hpp"

#include <string_view>

class AmbrelDebugExtensions : public Singleton<AmbrelDebugExtensions> {
    SKY_COMPONENT(AmbrelDebugExtensions, Singleton<AmbrelDebugExtensions>)
public:
    bool onlyDebugInEditorMode = true;
    bool debugEnabled = true;

    // The flags of the current instance; without one, the defaults above.
    static bool OnlyDebugInEditorMode_Static();
    static bool DebugEnabled_Static();
    // Whether an unforced message is written now.
    static bool LoggingOn();

    static void Log(std::string_view message, bool showForcefully = false);
    static void LogWarning(std::string_view message, bool showForcefully = false);
    static void LogError(std::string_view message, bool showForcefully = false);
    static void Log(std::string_view message, const engine::GameObject* context, bool showForcefully = false);
    static void LogWarning(std::string_view message, const engine::GameObject* context, bool showForcefully = false);
    static void LogError(std::string_view message, const engine::GameObject* context, bool showForcefully = false);
    static void Log(std::string_view message, const engine::Component* context, bool showForcefully = false);
    static void LogWarning(std::string_view message, const engine::Component* context, bool showForcefully = false);
    static void LogError(std::string_view message, const engine::Component* context, bool showForcefully = false);

    // No phone toast on this platform: the message goes to the information log, ungated.
    static void ShowAndroidToastMessage(std::string_view message);
};
