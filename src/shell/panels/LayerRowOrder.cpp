#include "shell/panels/LayerRowOrder.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace zamo {
namespace {

// The layers of one level, top first, with whether each moves.
using Level = std::vector<std::pair<uint64_t, bool>>;

void Arrange(Level& level, LayerArrangeStep step) {
    const auto moves = [](const auto& entry) { return entry.second; };
    switch (step) {
        case LayerArrangeStep::Forward:
            for (size_t i = 1; i < level.size(); ++i)
                if (level[i].second && !level[i - 1].second) std::swap(level[i], level[i - 1]);
            break;
        case LayerArrangeStep::Backward:
            for (size_t i = level.size(); i-- > 1;)
                if (level[i - 1].second && !level[i].second) std::swap(level[i], level[i - 1]);
            break;
        case LayerArrangeStep::ToFront: std::stable_partition(level.begin(), level.end(), moves); break;
        case LayerArrangeStep::ToBack:
            std::stable_partition(level.begin(), level.end(), [&](const auto& entry) { return !moves(entry); });
            break;
    }
}

}  // namespace

std::vector<uint64_t> ArrangedRowOrder(std::span<const LayerInfo> topFirst, std::span<const uint64_t> chosen,
                                       LayerArrangeStep step) {
    const std::unordered_set<uint64_t> picked(chosen.begin(), chosen.end());
    // Each group's layers by id; the top level under no id. A parent the
    // rows do not show leaves its layer on the top level.
    Level top;
    std::unordered_map<uint64_t, Level> inside;
    inside.reserve(topFirst.size());
    for (const LayerInfo& info : topFirst) {
        const bool nested = info.ParentId && inside.contains(*info.ParentId);
        (nested ? inside[*info.ParentId] : top).emplace_back(info.Id, false);
        inside.try_emplace(info.Id);
    }
    // Walks the levels from the top, depth first, marking and moving the
    // layers of each level before writing it out.
    struct Frame {
        Level* Layers;
        size_t Next;
        bool InsideChosen;
    };
    std::vector<uint64_t> order;
    order.reserve(topFirst.size());
    std::vector<Frame> stack;
    const auto enter = [&](Level& level, bool insideChosen) {
        for (auto& [id, moves] : level) moves = !insideChosen && picked.contains(id);
        Arrange(level, step);
        stack.push_back({&level, 0, insideChosen});
    };
    enter(top, false);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.Next == frame.Layers->size()) {
            stack.pop_back();
            continue;
        }
        const uint64_t id = (*frame.Layers)[frame.Next++].first;
        const bool insideChosen = frame.InsideChosen || picked.contains(id);
        order.push_back(id);
        enter(inside[id], insideChosen);
    }
    return order;
}

}  // namespace zamo
