/*
 * Writes messages to the engine log behind a gate built from two flags on the singleton instance.
 * The Log, LogWarning and LogError overloads pass the gate first, then hand the message on at
 * their own level, with the context object if one was given. The toast call skips the gate.
 */
#include "core/base/AmbrelDebugExtensions.hpp"

#include "engine/Log.hpp"

SKY_DEFINE_COMPONENT(AmbrelDebugExtensions) {
    using A = AmbrelDebugExtensions;
    // Registers what the singleton base has to reflect, alongside the two flags below.
    Singleton<A>::ReflectSingleton(r);
    r.Field("onlyDebugInEditorMode", &A::onlyDebugInEditorMode);
    r.Field("debugEnabled", &A::debugEnabled);
}

bool AmbrelDebugExtensions::OnlyDebugInEditorMode_Static() {
    AmbrelDebugExtensions* self = Instance();
    // True without an instance, which keeps unforced messages silent until one exists.
    return self ? self->onlyDebugInEditorMode : true;
}

bool AmbrelDebugExtensions::DebugEnabled_Static() {
    AmbrelDebugExtensions* self = Instance();
    return self ? self->debugEnabled : true;
}

// With both flags true this gives true && !true, so false; unforced messages need debugEnabled
// true and onlyDebugInEditorMode false.
bool AmbrelDebugExtensions::LoggingOn() { return DebugEnabled_Static() && !OnlyDebugInEditorMode_Static(); }

// Forced messages never read the flags.
#define AMBREL_GATE \
    if (!showForcefully && !LoggingOn()) return

// The gate macro returns from the function it stands in and reads `showForcefully` by name, so
// each overload must keep that parameter name.
void AmbrelDebugExtensions::Log(std::string_view message, bool showForcefully) {
    AMBREL_GATE;
    engine::Log::Info(message);
}
void AmbrelDebugExtensions::LogWarning(std::string_view message, bool showForcefully) {
    AMBREL_GATE;
    engine::Log::Warning(message);
}
void AmbrelDebugExtensions::LogError(std::string_view message, bool showForcefully) {
    AMBREL_GATE;
    engine::Log::Error(message);
}
// The context must be a GameObject or, below, a Component; a pointer to an unrelated type would
// convert to bool and select the overload without context.
void AmbrelDebugExtensions::Log(std::string_view message, const engine::GameObject* context, bool showForcefully) {
    AMBREL_GATE;
    engine::Log::Info(context, message);
}
void AmbrelDebugExtensions::LogWarning(std::string_view message, const engine::GameObject* context,
                                       bool showForcefully) {
    AMBREL_GATE;
    engine::Log::Warning(context, message);
}
void AmbrelDebugExtensions::LogError(std::string_view message, const engine::GameObject* context,
                                     bool showForcefully) {
    AMBREL_GATE;
    engine::Log::Error(context, message);
}
void AmbrelDebugExtensions::Log(std::string_view message, const engine::Component* context, bool showForcefully) {
    AMBREL_GATE;
    engine::Log::Info(context, message);
}
void AmbrelDebugExtensions::LogWarning(std::string_view message, const engine::Component* context,
                                       bool showForcefully) {
    AMBREL_GATE;
    engine::Log::Warning(context, message);
}
void AmbrelDebugExtensions::LogError(std::string_view message, const engine::Component* context,
                                     bool showForcefully) {
    AMBREL_GATE;
    engine::Log::Error(context, message);
}

#undef AMBREL_GATE

void AmbrelDebugExtensions::ShowAndroidToastMessage(std::string_view message) {
    std::string line = "Toast: ";
    line += message;
    engine::Log::Info(line);
}
