#include "missions/TaskCompletionCallBack_LC.hpp"

#include "engine/Report.hpp"
#include "missions/LevelController.hpp"

SKY_DEFINE_COMPONENT(TaskCompletionCallBack_LC) {
    r.Method("CallBackFunction", &TaskCompletionCallBack_LC::CallBackFunction);
    r.Method("CallBackFunctionWithDelay", &TaskCompletionCallBack_LC::CallBackFunctionWithDelay);
}

void TaskCompletionCallBack_LC::CallBackFunction() {
    // No level running, or the hook's task is over (its object hidden): the report is dropped, so
    // a late event of a finished task never counts for the next one.
    if (!gameObject()->activeInHierarchy()) return;
    LevelController* level = LevelController::Instance();
    if (!level) return;
    engine::Report::Note("sub-task reached", {{"hook", gameObject()->name}});
    level->SubTaskCompleted();
}

void TaskCompletionCallBack_LC::CallBackFunctionWithDelay(float seconds) { Invoke("CallBackFunction", seconds); }
