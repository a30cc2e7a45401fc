/*
 * Checks how known losses in an SVG export are put to the user and who may agree to them. The
 * lines are joined into a detail text; a confirmation callback, if set, decides ahead of the
 * dialog host, and with neither available the export is refused with a status message.
 */
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/SvgExportLossCheck.h"

namespace zamo {
namespace {

class SvgExportLossTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
    }
    // Reads the result at once, without an event loop. This works because the scripted host hands
    // back tasks that are already completed.
    bool Confirm(std::vector<std::string> lines) {
        const Task<bool> asked =
            vm_->Features().FilesFeature().SvgExportLosses().ConfirmSvgExportLossesInteractiveAsync(std::move(lines));
        EXPECT_TRUE(asked.IsCompleted());
        return asked.Result();
    }
};

TEST_F(SvgExportLossTest, TheDetailShowsEightLinesAndCountsTheRest) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 12; ++i) lines.push_back("line " + std::to_string(i));
    // Twelve lines: eight are shown and 12 - 8 = 4 are counted in the last one.
    const std::string detail = SvgExportLossCheck::BuildSvgExportLossDetail(lines);
    EXPECT_TRUE(detail.starts_with("line 1\nline 2\n"));
    EXPECT_TRUE(detail.ends_with("line 8\n\u2026 and 4 more")) << detail;
    // Exactly eight lines fit, so no count is added.
    lines.resize(8);
    EXPECT_TRUE(SvgExportLossCheck::BuildSvgExportLossDetail(lines).ends_with("line 8"));
}

TEST_F(SvgExportLossTest, TheUserTheCallbackOrTheStatusDecides) {
    // With nothing to lose the answer is yes and the host is not asked.
    EXPECT_TRUE(Confirm({}));
    EXPECT_TRUE(host_.SvgLossLines.empty());

    // Taken from the front: the first question is refused, the second accepted.
    host_.SvgAnswers = {false, true};
    EXPECT_FALSE(Confirm({"Shape: filter \u2014 dropped"}));
    EXPECT_EQ(vm_->StatusMessage(), "SVG export cancelled");
    EXPECT_TRUE(Confirm({"a", "b"}));
    EXPECT_EQ(vm_->StatusMessage(), "Saving SVG with 2 known losses: a\nb");
    EXPECT_EQ(vm_->Features().FilesFeature().SvgExportLosses().SvgExportLossDetail, "a\nb");

    std::string asked;
    vm_->Features().FilesFeature().SvgExportLosses().SvgExportLossConfirmation = [&](const std::string& detail) {
        asked = detail;
        return false;
    };
    EXPECT_FALSE(Confirm({"c"}));
    EXPECT_EQ(asked, "c");
    EXPECT_FALSE(vm_->Features().FilesFeature().SvgExportLosses().ConfirmSvgExport("d"));
    // Cleared so that the next case is not answered by the callback, which also refers to a local
    // variable.
    vm_->Features().FilesFeature().SvgExportLosses().SvgExportLossConfirmation = nullptr;

    host_.DialogHost = false;
    // Nobody to ask: the content is not dropped without consent.
    EXPECT_FALSE(Confirm({"e"}));
    EXPECT_EQ(vm_->StatusMessage(), "SVG export would drop content and nobody can confirm it: e");
    // Still the two questions from the start: neither the callback nor the missing dialog host led
    // to another prompt.
    EXPECT_EQ(host_.SvgLossLines.size(), 2u);
}

}  // namespace
}  // namespace zamo
