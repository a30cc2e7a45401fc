#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/panels/LayerRowOrder.h"

namespace zamo {
namespace {

// The rows, top first: group 1 holds 2, 3 and 4; group 7 holds 8.
//     1 [2 3 4]  5  6  7 [8]  9
std::vector<LayerInfo> Rows() {
    const std::pair<uint64_t, uint64_t> rows[] = {{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 0},
                                                  {6, 0}, {7, 0}, {8, 7}, {9, 0}};
    std::vector<LayerInfo> infos;
    for (const auto& [id, parent] : rows) {
        LayerInfo info;
        info.Id = id;
        if (parent) info.ParentId = parent;
        infos.push_back(info);
    }
    return infos;
}

struct Case {
    const char* Name;
    std::vector<uint64_t> Chosen;
    LayerArrangeStep Step;
    std::vector<uint64_t> Wanted;
};

// Each chosen layer moves among the layers of its own level, a group with
// its layers; the chosen keep their order among themselves, and one that
// cannot move holds back only those it stands in front of.
TEST(LayerRowOrderTest, ChosenLayersMoveWithinTheirLevelsAndKeepTheirOrder) {
    const Case cases[] = {
        {"apart, one forward", {5, 9}, LayerArrangeStep::Forward, {5, 1, 2, 3, 4, 6, 9, 7, 8}},
        {"side by side, forward together", {5, 6}, LayerArrangeStep::Forward, {5, 6, 1, 2, 3, 4, 7, 8, 9}},
        {"the top one stays, the other moves", {1, 6}, LayerArrangeStep::Forward, {1, 2, 3, 4, 6, 5, 7, 8, 9}},
        {"a group backward with its layers", {1, 6}, LayerArrangeStep::Backward, {5, 1, 2, 3, 4, 7, 8, 6, 9}},
        {"the bottom one stays", {6, 9}, LayerArrangeStep::Backward, {1, 2, 3, 4, 5, 7, 8, 6, 9}},
        {"to the front of each level", {3, 9}, LayerArrangeStep::ToFront, {9, 1, 3, 2, 4, 5, 6, 7, 8}},
        {"to the back of each level", {2, 5, 4}, LayerArrangeStep::ToBack, {1, 3, 2, 4, 6, 7, 8, 9, 5}},
        {"a layer inside a chosen group goes with it", {1, 3}, LayerArrangeStep::ToBack, {5, 6, 7, 8, 9, 1, 2, 3, 4}},
        {"already at the front", {1, 5}, LayerArrangeStep::ToFront, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    const std::vector<LayerInfo> rows = Rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ArrangedRowOrder(rows, c.Chosen, c.Step), c.Wanted);
    }
}

}  // namespace
}  // namespace zamo
