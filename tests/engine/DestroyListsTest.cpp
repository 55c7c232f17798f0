// What is destroyed leaves every per-type list it was in: its own type's and each base's.
#include "EngineTestSupport.hpp"

#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"

#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The types form two branches under one base: a ListLeaf belongs in the lists of ListLeaf, ListMid
// and ListBase, while a ListOther belongs in its own and ListBase's.
class ListBase : public Component {
    SKY_COMPONENT(ListBase, Component)
};
SKY_DEFINE_COMPONENT(ListBase) {}
class ListMid : public ListBase {
    SKY_COMPONENT(ListMid, ListBase)
};
SKY_DEFINE_COMPONENT(ListMid) {}
class ListLeaf : public ListMid {
    SKY_COMPONENT(ListLeaf, ListMid)
};
SKY_DEFINE_COMPONENT(ListLeaf) {}
class ListOther : public ListBase {
    SKY_COMPONENT(ListOther, ListBase)
};
SKY_DEFINE_COMPONENT(ListOther) {}

Component* Add(GameObject* go, char kind) {
    switch (kind) {
        case 'B': return go->AddComponent<ListBase>();
        case 'M': return go->AddComponent<ListMid>();
        case 'L': return go->AddComponent<ListLeaf>();
        default: return go->AddComponent<ListOther>();
    }
}

}  // namespace

class DestroyListsTest : public EngineTest {};

TEST_F(DestroyListsTest, EveryListOfAGoneComponentDropsIt) {
    struct Case {
        std::vector<const char*> objects;  // each object's components, by kind: B, M, L, O
        std::string destroyObjects;       // '1' destroys the object whole
        std::string destroyFirst;         // '1' destroys the object's first component alone
    };
    // In the second case five components are made. Destroying the middle object takes an M and an
    // L, and the outer objects lose their first L and their B. One L remains, so the base, mid and
    // leaf lists hold one entry each and the other list none.
    const Case cases[] = {
        {{"L", "L", "M"}, "100", "000"},
        {{"LL", "ML", "B"}, "010", "101"},
        {{"LMB", "O", "OL"}, "001", "110"},
        {{"L", "M", "B", "O"}, "0000", "1111"},
        {{"LLLL", "MMMM", "OOOO"}, "111", "000"},
        {{"MLO", "LOM", "OML"}, "000", "111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destroyObjects + "/" + c.destroyFirst);
        std::map<const TypeInfo*, size_t> live;
        // Walks from the component's own type up through its bases and stops before Component,
        // changing the expected count of each list it should be in.
        auto count = [&live](const Component* comp, int by) {
            for (const TypeInfo* t = &comp->GetType(); t && t != &Component::StaticType(); t = t->base)
                live[t] += static_cast<size_t>(by);
        };
        std::vector<GameObject*> made;
        std::vector<std::vector<Component*>> parts;
        for (const char* kinds : c.objects) {
            GameObject* go = GameObject::Create("Holder");
            made.push_back(go);
            parts.emplace_back();
            for (const char* k = kinds; *k; ++k) {
                parts.back().push_back(Add(go, *k));
                count(parts.back().back(), 1);
            }
        }
        Frames(1);
        for (size_t i = 0; i < made.size(); ++i) {
            if (c.destroyObjects[i] == '1') {
                // The expected counts are lowered before Destroy, while the components' types can
                // still be read.
                for (Component* comp : parts[i]) count(comp, -1);
                Destroy(made[i]);
            } else if (c.destroyFirst[i] == '1') {
                count(parts[i][0], -1);
                Destroy(parts[i][0]);
            }
        }
        // Destruction takes effect at the end of the frame, so the lists are compared only after
        // one has run.
        Frames(1);
        for (const TypeInfo* t : {&ListBase::StaticType(), &ListMid::StaticType(), &ListLeaf::StaticType(),
                                  &ListOther::StaticType()}) {
            EXPECT_EQ(t->instances.size(), live[t]) << t->name;
            EXPECT_EQ(t->liveInstances, live[t]) << t->name;
        }
        // The per-type lists are shared by all cases while the expected counts start afresh, so
        // survivors must go before the next case.
        for (size_t i = 0; i < made.size(); ++i)
            if (c.destroyObjects[i] != '1') Destroy(made[i]);
        Frames(1);
    }
}
