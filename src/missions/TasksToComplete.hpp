#pragma once
// One task of a mission level. The task's run (counters, cut-scene, teleport, events) comes
// with the missions; for now it holds the settings the core reads.
#include "engine/Reflect.hpp"

class TasksToComplete : public engine::Component {
    SKY_COMPONENT(TasksToComplete, engine::Component)
public:
    // The task opens with a cut-scene (the fighting music is not paused then).
    bool isTaskStartWithCutScene = false;
    // The city is populated during the task.
    bool doInstantiatePublic = true;
};
