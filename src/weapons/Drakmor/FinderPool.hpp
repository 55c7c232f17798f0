#pragma once
// The missile launcher's target finder: per tag, the objects that carry it, refreshed once a
// frame for the tags asked for since the last refresh.
#include "engine/Reflect.hpp"

#include <map>
#include <string>
#include <vector>

namespace Drakmor {

struct TargetCollector {
    std::vector<engine::Ref<engine::GameObject>> Targets;
    bool IsActive = false;
};

class FinderPool : public engine::Component {
    SKY_COMPONENT(FinderPool, engine::Component)
public:
    std::map<std::string, TargetCollector> TargetList;
    int TargetTypeCount = 0;

    // The collector of `tag`, made on the first request and filled at once; marked as wanted.
    TargetCollector& FindTargetTag(const std::string& tag);
    void ClearTarget();
    void Update() override;

private:
    static void Refresh(const std::string& tag, TargetCollector& collector);
};

}  // namespace Drakmor
