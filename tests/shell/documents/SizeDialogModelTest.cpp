#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/Engine.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/SizeDialogModel.h"
#include "shell/engine/EngineServiceTestAccess.h"

namespace zamo {
namespace {

using Kind = SizeDialogModel::Kind;

TEST(SizeDialogModelTest, TheLockDerivesTheOtherFieldRoundingHalvesToEven) {
    struct Case {
        uint32_t W, H;
        bool EditWidth;
        const char* Typed;
        std::optional<std::string> Derived;
    };
    const Case cases[] = {
        {800, 600, true, "1000", "750"},
        {800, 600, true, "1001", "751"},
        {3, 2, false, "5", "8"},
        {3, 2, false, "3", "4"},
        {1, 1000, true, "1", "1000"},
        {1, 1000, true, "0", std::nullopt},
        {800, 600, true, "12+", std::nullopt},
        {800, 0, true, "50", "50"},
    };
    for (const Case& c : cases) {
        SizeDialogModel model(Kind::ImageSize, c.W, c.H);
        EXPECT_EQ(model.OnSizeEdited(c.EditWidth, c.Typed), c.Derived) << c.W << "x" << c.H << " " << c.Typed;
    }
    SizeDialogModel canvas(Kind::CanvasSize, 800, 600);
    EXPECT_FALSE(canvas.LockAspectRatio);
    EXPECT_EQ(canvas.OnSizeEdited(true, "1000"), std::nullopt);
}

// A relative size typed one character at a time with the lock on is read
// against the image's size at every keystroke, and OK gives what the field
// says.
TEST(SizeDialogModelTest, ARelativeSizeTypedKeyByKeyIsReadAgainstTheImagesSize) {
    struct Case {
        bool EditWidth;
        const char* Typed;
        const char* Derived;
        uint32_t Width, Height;
    } cases[] = {
        {true, "%50", "150", 400, 150},
        {false, "+100", "1067", 1067, 400},
        {true, "/2", "150", 400, 150},
    };
    for (const Case& c : cases) {
        SizeDialogModel model(Kind::ImageSize, 800, 300);
        std::optional<std::string> derived;
        for (size_t n = 1; n <= std::strlen(c.Typed); ++n)
            if (auto d = model.OnSizeEdited(c.EditWidth, std::string(c.Typed, n))) derived = d;
        EXPECT_EQ(derived, c.Derived) << c.Typed;
        ASSERT_TRUE(c.EditWidth ? model.Confirm(c.Typed, *derived) : model.Confirm(*derived, c.Typed)) << c.Typed;
        EXPECT_EQ(model.Width(), c.Width) << c.Typed;
        EXPECT_EQ(model.Height(), c.Height) << c.Typed;
    }
}

// A percentage reads as it is usually written, the sign after the number,
// as well as with the sign first; a sign after anything but a plain number
// is still refused.
TEST(SizeDialogModelTest, APercentageIsReadWithTheSignAfterTheNumberToo) {
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"50%", 400},           {" 150 % ", 1200},    {"12.5%", 100},         {"%50", 400},
        {"%50%", std::nullopt}, {"%", std::nullopt},  {"50%%", std::nullopt}, {"+10%", std::nullopt},
        {"50%2", std::nullopt}, {"0%", std::nullopt},
    };
    for (const auto& [typed, pixels] : cases) EXPECT_EQ(SizeDialogModel::Evaluate(typed, 800), pixels) << typed;
}

TEST(SizeDialogModelTest, ConfirmAcceptsOnlyPixelCountsAndKeepsTheAnchor) {
    SizeDialogModel model(Kind::CanvasSize, 800, 600);
    EXPECT_EQ(model.AnchorRow(), 1);
    EXPECT_EQ(model.AnchorColumn(), 1);
    model.SelectAnchor(0, 2);
    // Expressions work on the last accepted values: 800 and 600.
    EXPECT_TRUE(model.Confirm("%50", "-100"));
    EXPECT_EQ(model.Width(), 400u);
    EXPECT_EQ(model.Height(), 500u);
    for (const char* bad : {"", "0", "-400", "12+", "4294967296"}) EXPECT_FALSE(model.Confirm(bad, "10")) << bad;
    EXPECT_TRUE(model.Confirm(" 1024 ", "4294967295"));
    EXPECT_EQ(model.Width(), 1024u);
    EXPECT_EQ(model.Height(), 4294967295u);
    EXPECT_EQ(model.AnchorRow(), 0);
    EXPECT_EQ(model.AnchorColumn(), 2);
}

using SizeCommandTest = test::FileCommandsTest;

TEST_F(SizeCommandTest, CanvasAndImageSizeChangeTheActiveDocumentWithHistoryAndRefuseHugeSizes) {
    vm_->Features().FilesFeature().OpenCanvasSizeDialog();
    EXPECT_EQ(vm_->StatusMessage(), "No open document");
    auto service = engines_.OpenEmpty(8, 4);
    vm_->Features().FilesFeature().OpenImageSizeDialog();
    EXPECT_EQ(vm_->StatusMessage(), "Image Size needs a dialog host in this environment");
    vm_->Context().SetFileCommandHost(&host_);
    Document& doc = MutableEngine(service).MutableDocument();
    doc.Layers.front()->Pixels.assign(doc.Layers.front()->Pixels.size(), 200);

    host_.SizeAnswers.push_back([](SizeDialogModel& m) {
        m.SelectAnchor(0, 0);
        return m.Confirm("10", "6");
    });
    vm_->Features().FilesFeature().OpenCanvasSizeDialog();
    EXPECT_EQ(vm_->StatusMessage(), "Canvas resized to 10\u00d76");
    EXPECT_EQ(doc.Width, 10);
    EXPECT_EQ(doc.Height, 6);
    // Anchored top left: the old pixels stay there, the new area is empty.
    EXPECT_EQ(doc.Layers.front()->Pixels[3], 200);
    EXPECT_EQ(doc.Layers.front()->Pixels[(5 * 10 + 9) * 4 + 3], 0);
    EXPECT_TRUE(doc.History.CanUndo());

    host_.SizeAnswers.push_back([](SizeDialogModel& m) { return m.Confirm("20", "12"); });
    vm_->Features().FilesFeature().OpenImageSizeDialog();
    EXPECT_EQ(vm_->StatusMessage(), "Image resized to 20\u00d712");
    EXPECT_EQ(doc.Width, 20);

    host_.SizeAnswers.push_back([](SizeDialogModel& m) { return m.Confirm("100000", "100000"); });
    vm_->Features().FilesFeature().OpenImageSizeDialog();
    EXPECT_EQ(vm_->StatusMessage(), "The size 100000\u00d7100000 is too large for a document");
    EXPECT_EQ(doc.Width, 20);

    host_.SizeAnswers.push_back([](SizeDialogModel& m) { return !m.Confirm("5", "5") && false; });
    vm_->Features().FilesFeature().OpenCanvasSizeDialog();  // cancelled
    EXPECT_EQ(doc.Width, 20);
}

// The dialogs changed the document past the engine's geometry, which
// carries the selection and the quick mask with the content: after Canvas
// Size the selection was gone, and a quick mask was left at the old canvas,
// no longer drawn and no longer fitting it. Both now move, resample and come
// back with undo.
TEST_F(SizeCommandTest, TheSelectionAndTheQuickMaskFollowTheCanvasAndImageSize) {
    auto service = engines_.OpenEmpty(8, 4);
    vm_->Context().SetFileCommandHost(&host_);
    std::vector<uint8_t> corner(8 * 4, 0);
    corner[0] = 255;
    service->SetSelectionMask(corner);

    // Anchored bottom right, the selected pixel moves by the growth.
    host_.SizeAnswers.push_back([](SizeDialogModel& m) {
        m.SelectAnchor(2, 2);
        return m.Confirm("10", "6");
    });
    vm_->Features().FilesFeature().OpenCanvasSizeDialog();
    ASSERT_EQ(service->CanvasWidth(), 10u);
    ASSERT_NE(service->GetSelectionMask(), nullptr);
    ASSERT_EQ(service->GetSelectionMask()->size(), 60u);
    EXPECT_EQ((*service->GetSelectionMask())[2 * 10 + 2], 255);
    EXPECT_EQ(std::count(service->GetSelectionMask()->begin(), service->GetSelectionMask()->end(), 255), 1);
    service->Undo();
    ASSERT_NE(service->GetSelectionMask(), nullptr);
    EXPECT_EQ(*service->GetSelectionMask(), corner);

    // The quick mask is resampled with the image and stays on.
    service->EnterQuickMask();
    host_.SizeAnswers.push_back([](SizeDialogModel& m) { return m.Confirm("16", "8"); });
    vm_->Features().FilesFeature().OpenImageSizeDialog();
    ASSERT_EQ(service->CanvasWidth(), 16u);
    EXPECT_TRUE(service->QuickMaskActive());
    const auto& quick = MutableEngine(service).Selection().QuickMaskPixels();
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->size(), 16u * 8u);
    EXPECT_GT((*quick)[0], 0);
}

}  // namespace
}  // namespace zamo
