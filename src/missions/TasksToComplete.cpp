#include "missions/TasksToComplete.hpp"

SKY_DEFINE_COMPONENT(TasksToComplete) {
    r.Field("isTaskStartWithCutScene", &TasksToComplete::isTaskStartWithCutScene);
    r.Field("doInstantiatePublic", &TasksToComplete::doInstantiatePublic);
}
