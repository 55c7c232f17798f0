/*
 * Keeps one list of strings that the event sink and the journal behaviour append to as they are
 * called, so a test can check the order of clip events and state hooks together. The list lives
 * for the whole process, and the fixture empties it in SetUp. The registrations bind event names
 * and data fields to these types.
 */
#include "AnimationTestSupport.hpp"

using namespace engine;

namespace animtest {

std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

void EventSink::Record(const std::string& method, const Value& arg) {
    Journal().push_back(HasValue(arg) ? method + ":" + ValueDescription(arg) : method);
}

void JournalBehaviour::OnStateEnter(Animator&, const AnimatorStateInfo& s, int layer) {
    // Restarts on each entry, so the count covers only the latest stay in the state.
    updates = 0;
    Journal().push_back("enter " + label + " " + std::string(s.name));
}
void JournalBehaviour::OnStateUpdate(Animator&, const AnimatorStateInfo& s, int layer) {
    updates++;
    lastNormalizedTime = s.normalizedTime;
    Journal().push_back("update " + label);
}
void JournalBehaviour::OnStateExit(Animator&, const AnimatorStateInfo& s, int layer) {
    Journal().push_back("exit " + label + " " + std::string(s.name));
}

void BounceBehaviour::OnStateEnter(Animator& a, const AnimatorStateInfo&, int layer) { a.Play(target, layer); }

SKY_DEFINE_COMPONENT(EventSink) {
    for (const char* m : {"Step", "Check4Hit", "A", "B", "C", "UpperTick", "Tick", "Done"}) {
        std::string name = m;
        // The handler captures its own copy of the name, since it runs long after the loop has
        // ended.
        r.MethodFn(m, [name](EventSink& s, const Value& v) { s.Record(name, v); });
    }
}

SKY_DEFINE_BEHAVIOUR(JournalBehaviour) { r.Field("label", &JournalBehaviour::label); }
SKY_DEFINE_BEHAVIOUR(BounceBehaviour) { r.Field("target", &BounceBehaviour::target); }

}  // namespace animtest
