/*
 * Checks that the colour range dialog keeps its hex field, channels and previewed selection in
 * step, and that the selection ends up right however the dialog closes. The preview writes
 * straight into the document's selection mask, so the tests read that mask and compare it with one
 * computed directly by the engine service. Cancelling or closing the window must bring the earlier
 * selection back, while Apply keeps the new one. The hex parser is tested without a dialog, and
 * the last test covers a document with no layer to sample.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "shell/filters/ColorRangeDialogViewModel.h"
#include "shell/filters/FilterDialogFixture.h"

namespace zamo {
namespace {

class ColorRangeDialogViewModelTest : public test::FilterDialogFixture {
protected:
    std::optional<std::vector<uint8_t>> Selection() const {
        const std::vector<uint8_t>* mask = service_->GetSelectionMask();
        // The mask is copied, so a value taken earlier doesn't follow later changes. A null mask
        // becomes nullopt, which keeps "no selection" apart from a mask of zeros.
        return mask ? std::optional(*mask) : std::nullopt;
    }
    std::vector<uint8_t> RangeOf(uint8_t r, uint8_t g, uint8_t b, uint8_t fuzziness) const {
        // 40 and 30 are the size of the fixture's document and must change together with it.
        return EngineService::ColorRangeMask(*service_->Engine().GetDocument().ActiveLayerRef(), r, g, b, fuzziness, 40,
                                             30);
    }
};

TEST(ColorRangeHexGrammar, AcceptsWhatTheFieldAcceptsAndNothingElse) {
    struct Case {
        const char* Text;
        bool Ok;
        uint8_t R = 0, G = 0, B = 0;
    };
    // Three digits are doubled: 1a3 becomes 11 AA 33, or 17, 170, 51. In "# a12 3" the six
    // characters after the hash count as the pairs " a", "12" and " 3", giving 10, 18, 3. A sign
    // is refused even where it makes up the six characters.
    for (const Case& c : {Case{" #1a3 ", true, 17, 170, 51}, Case{"##abcdef", true, 171, 205, 239},
                          Case{"AABBCC", true, 170, 187, 204}, Case{"# a12 3", true, 10, 18, 3}, Case{"#12345", false},
                          Case{"#12345G", false}, Case{"", false}, Case{"#+1a2b3", false}, Case{"#1234567", false}}) {
        // Starting at 9 shows that a refused text sets the channels to zero, the defaults in Case,
        // and doesn't just leave them alone.
        uint8_t r = 9, g = 9, b = 9;
        EXPECT_EQ(ColorRangeDialogViewModel::TryParseHex(c.Text, r, g, b), c.Ok) << c.Text;
        EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.R, c.G, c.B})) << c.Text;
    }
    EXPECT_EQ(ColorRangeDialogViewModel::FormatHex(10, 171, 255), "#0AABFF");
    EXPECT_EQ(ColorRangeDialogViewModel::NormalizeHex(" 1a3 "), "#1A3");
}

TEST_F(ColorRangeDialogViewModelTest, TheFieldAndTheChannelsFollowEachOther) {
    ColorRangeDialogViewModel model(service_, 240, 100, 20);
    EXPECT_EQ(model.Hex(), "#F06414");
    // 32 is the fuzziness the model has before a test sets one.
    EXPECT_EQ(Selection(), RangeOf(240, 100, 20, 32)) << "the preview starts with the dialog";
    model.SetHex(" #1a3 ");
    EXPECT_EQ((std::vector<int>{model.Red(), model.Green(), model.Blue()}), (std::vector<int>{17, 170, 51}));
    EXPECT_EQ(model.Hex(), "#11AA33");
    EXPECT_EQ(Selection(), RangeOf(17, 170, 51, 32));

    for (const char* bad : {"#12345G", "#12345", ""}) {
        model.SetHex(bad);
        EXPECT_EQ(model.ValidationMessage(), "Use a color like #RRGGBB.") << bad;
        EXPECT_TRUE(model.HasValidationMessage());
        EXPECT_EQ(model.Hex(), "#11AA33") << "the stored text stays";
        EXPECT_EQ(model.Red(), 17);
    }
    model.SetRed(170);
    model.SetGreen(187);
    model.SetBlue(204);
    EXPECT_EQ(model.Hex(), "#AABBCC");
    std::vector<std::string> changed;
    const ScopedSubscription listen(model.PropertyChanged, [&](std::string_view name) { changed.emplace_back(name); });
    // Cleared behind the dialog's back: if the entry below computed the range again, a mask would
    // reappear.
    Mutable().Selection().ClearSelection();
    model.SetHex("#aabbcc");
    EXPECT_EQ(model.Hex(), "#AABBCC");
    EXPECT_FALSE(model.HasValidationMessage());
    EXPECT_EQ(Selection(), std::nullopt) << "the same colour computes nothing";
    model.SetFuzziness(0);
    EXPECT_EQ(Selection(), RangeOf(170, 187, 204, 0));
    model.Cancel();
}

TEST_F(ColorRangeDialogViewModelTest, EveryCloseButOkPutsTheEarlierSelectionBack) {
    std::vector<uint8_t> earlier(40 * 30, 0);
    // The first 200 pixels are the top five rows of 40.
    std::fill(earlier.begin(), earlier.begin() + 200, uint8_t{255});
    Mutable().Selection().SetSelectionMask(earlier);
    {
        ColorRangeDialogViewModel model(service_, 240, 100, 20);
        model.SetFuzziness(90);
        model.SetIsPreviewEnabled(false);
        EXPECT_EQ(Selection(), earlier) << "preview off";
        model.SetIsPreviewEnabled(true);
        EXPECT_EQ(Selection(), RangeOf(240, 100, 20, 90));
        model.CloseForHost();  // the window closed without a button
        EXPECT_EQ(Selection(), earlier);
    }
    Mutable().Selection().ClearSelection();
    {
        ColorRangeDialogViewModel model(service_, 240, 100, 20);
        model.SetGreen(10);
        model.Cancel();
        EXPECT_EQ(Selection(), std::nullopt) << "no selection before, none after";
    }
    ColorRangeDialogViewModel model(service_, 240, 100, 20);
    // With the preview off its mask is gone again, so the selection checked at the end can only
    // come from Apply.
    model.SetIsPreviewEnabled(false);
    int closes = 0;
    model.RequestClose.Subscribe([&closes] { ++closes; });
    model.Apply();
    // A host close that follows Apply must neither restore the earlier selection nor raise a
    // second close.
    model.CloseForHost();
    EXPECT_EQ(Selection(), RangeOf(240, 100, 20, 32)) << "OK selects also with the preview off";
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(service_->HistoryLen(), entries_);
}

TEST(ColorRangeWithoutPixels, OkStaysOpenAndSaysWhy) {
    ManualUiDispatcher ui;
    auto service = std::make_shared<EngineService>(ui, 8, 8);
    // With its layer deleted the document has no active layer, so there is nothing to take a range
    // from.
    MutableEngine(service).LayerList().DeleteLayer(MutableEngine(service).LayerList().ActiveLayerId());
    ColorRangeDialogViewModel model(service, 1, 2, 3);
    int closes = 0;
    model.RequestClose.Subscribe([&closes] { ++closes; });
    model.Apply();
    EXPECT_EQ(model.ValidationMessage(), "No layer pixels are available to sample.");
    EXPECT_EQ(closes, 0);
    model.SetFuzziness(3);
    EXPECT_TRUE(model.HasValidationMessage()) << "only a valid hex entry clears it";
}

}  // namespace
}  // namespace zamo
