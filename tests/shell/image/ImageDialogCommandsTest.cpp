/*
 * Drives the image commands of a view model against scripted dialogs and checks what reaches the
 * document. A test stores a lambda in the dialog host, executes a command, and the lambda then
 * plays the user inside that call by reading the preview, setting values and confirming or
 * cancelling. Afterwards the test compares the status message, the pixels or mode, and the history
 * length with values taken just before the command. Because the dialog is answered within Execute,
 * the results can be read on the next line, but the answer must be stored before the command runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Json.h"
#include "engine/Engine.h"
#include "shell/documents/ScriptedFileHost.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/image/ImageViewModel.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// The fixture holds one view model and one dialog host for the length of a test. The host is
// registered as a raw pointer, so it has to stay alive for as long as the view model may call it.
class ImageDialogCommandsTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        vm_ = MakeViewModel();
        vm_->Context().SetApplicationDialogHost(&dialogs_);
    }
    // Runs before the members are destroyed, so the view model no longer points at the host when
    // teardown of the fixture begins.
    void TearDown() override { vm_->Context().SetApplicationDialogHost(nullptr); }

    // A document whose bottom layer is transparent but for an opaque
    // rectangle (x0, y0)–(x1, y1), ends exclusive, of the colour.
    std::shared_ptr<EngineService> DocumentWithBlock(uint32_t w, uint32_t h, int x0, int y0, int x1, int y1,
                                                     std::array<uint8_t, 4> colour = {200, 40, 10, 255}) {
        // The pixels are written straight into the document and not through a command, which is
        // why the layer has to be marked as changed and the composite refreshed by hand before a
        // command reads them.
        auto engine = OpenDocument(*vm_, w, h);
        Document& document = MutableEngine(engine).MutableDocument();
        Layer& bottom = *document.Layers.front();
        // Zero in every byte gives alpha 0 as well as black, so whatever the block does not cover
        // is fully transparent. An empty rectangle such as (0, 0)–(0, 0) skips the loops below and
        // leaves the whole layer transparent.
        std::fill(bottom.Pixels.begin(), bottom.Pixels.end(), uint8_t{0});
        // Pixels are four bytes each, row after row. With w = 20, the pixel at (3, 4) starts at
        // byte (4 * 20 + 3) * 4 = 332. The rectangle must lie inside the canvas, since nothing
        // here clips it.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                std::copy(colour.begin(), colour.end(), bottom.Pixels.begin() + (static_cast<size_t>(y) * w + x) * 4);
        document.MarkLayerPixelsChanged(bottom);
        engine->RefreshComposite();
        return engine;
    }
    // Needs at least one history entry, because the index is the length minus one.
    static std::string LastHistory(const EngineService& engine) {
        return engine.HistoryDescription(engine.HistoryLen() - 1);
    }
    ImageViewModel& Image() { return vm_->Features().ImageFeature(); }

    // Declared before vm_ so that it is destroyed after it: members go in reverse order.
    test::ScriptedApplicationDialogs dialogs_;
    std::unique_ptr<MainViewModel> vm_;
};

TEST_F(ImageDialogCommandsTest, WithoutADocumentOrAHostEachCommandSaysWhy) {
    // The lambdas capture nothing and so convert to plain function pointers, which lets the table
    // name a command before looking it up in the view model. A null NoHost marks a command that is
    // not expected to complain about a missing dialog host.
    const struct {
        ICommand& (*Command)(ImageViewModel&);
        CommandParameter Parameter;
        const char* NoDocument;
        const char* NoHost;
    } cases[] = {
        {[](ImageViewModel& m) -> ICommand& { return m.OpenTrimDialogCommand(); },
         {},
         "No open document",
         "Trim needs a dialog host in this environment"},
        {[](ImageViewModel& m) -> ICommand& { return m.OpenApplyImageDialogCommand(); },
         {},
         "No open document",
         "Apply Image needs a dialog host in this environment"},
        {[](ImageViewModel& m) -> ICommand& { return m.OpenCalculationsDialogCommand(); },
         {},
         "No open document",
         "Calculations needs a dialog host in this environment"},
        {[](ImageViewModel& m) -> ICommand& { return m.OpenVariablesDialogCommand(); },
         {},
         "No open document",
         "Variables needs a dialog host in this environment"},
        {[](ImageViewModel& m) -> ICommand& { return m.ApplyImageModeCommand(); }, std::string("rgb"),
         "No open document", nullptr},
        {[](ImageViewModel& m) -> ICommand& { return m.ApplyImageModeCommand(); }, std::string("indexed"),
         "No open document", "Reduce Colors needs a dialog host in this environment"},
        {[](ImageViewModel& m) -> ICommand& { return m.ApplyImageModeCommand(); }, std::string("bitmap"),
         "No open document", "Threshold needs a dialog host in this environment"},
        {[](ImageViewModel& m) -> ICommand& { return m.DuplicateDocumentCommand(); }, {}, "No open document", nullptr},
        {[](ImageViewModel& m) -> ICommand& { return m.ApplySimpleImageFilterCommand(); }, std::string("invert"),
         "No open document", nullptr},
    };
    for (const auto& c : cases) {
        // Cleared for every case, because all of them expect the same text here and a message left
        // by the previous case would otherwise pass for this one.
        vm_->SetStatusMessage("");
        c.Command(Image()).Execute(c.Parameter);
        EXPECT_EQ(vm_->StatusMessage(), c.NoDocument);
    }
    OpenDocument(*vm_, 8, 8);
    // Now there is a document but no host, so the second check is the one that answers. The status
    // is not cleared in this loop: the expected texts all differ, so a stale message would fail
    // the comparison.
    vm_->Context().SetApplicationDialogHost(nullptr);
    for (const auto& c : cases) {
        if (!c.NoHost) continue;
        c.Command(Image()).Execute(c.Parameter);
        EXPECT_EQ(vm_->StatusMessage(), c.NoHost);
    }
}

TEST_F(ImageDialogCommandsTest, TrimPreviewsAndTrimsToTheContent) {
    // The block covers x 3 to 8 and y 4 to 6, so the tight box is 9 - 3 = 6 wide and 7 - 4 = 3
    // high, at (3, 4).
    auto engine = DocumentWithBlock(20, 10, 3, 4, 9, 7);
    const int32_t entries = engine->HistoryLen();
    dialogs_.TrimAnswer = [&](TrimDialogViewModel& model) {
        EXPECT_EQ(model.PreviewText(), "Would trim to 6\u00D73 at (3, 4)") << "asked on the first showing";
        // True trims by the colour of the top-left pixel, false by transparency. Pixel (0, 0) lies
        // outside the block and is transparent, so both modes find the same box.
        model.ChooseMode(true);
        // The transparent composite is one colour with the block apart.
        EXPECT_EQ(model.PreviewText(), "Would trim to 6\u00D73 at (3, 4)");
        // Back to transparency before confirming, so the trim below is made in that mode.
        model.ChooseMode(false);
        model.Confirm();
    };
    Image().OpenTrimDialogCommand().Execute({});
    // Proves that the dialog was shown. Without it the expectations inside the lambda could be
    // skipped unnoticed.
    ASSERT_NE(dialogs_.Trim, nullptr);
    EXPECT_EQ(engine->CanvasWidth(), 6u);
    EXPECT_EQ(engine->CanvasHeight(), 3u);
    EXPECT_EQ(vm_->StatusMessage(), "Trimmed to 6\u00D73");
    EXPECT_EQ(engine->HistoryLen(), entries + 1);

    // A canceled trim changes nothing.
    dialogs_.TrimAnswer = [](TrimDialogViewModel& model) { model.Cancel(); };
    Image().OpenTrimDialogCommand().Execute({});
    EXPECT_EQ(engine->CanvasWidth(), 6u);
    EXPECT_EQ(engine->HistoryLen(), entries + 1);
}

TEST_F(ImageDialogCommandsTest, TrimSaysWhenThereIsNothingToTrim) {
    // The first two cases use an empty rectangle, hence a fully transparent canvas: by
    // transparency there is no content, by top-left colour everything matches. In the third the
    // block fills the 12 by 6 canvas, so the box equals the canvas, and the preview and the status
    // word this differently.
    const struct {
        int X0, Y0, X1, Y1;
        bool TopLeft;
        const char* Preview;
        const char* Status;
    } cases[] = {
        {0, 0, 0, 0, false, "No content to trim", "No content to trim"},
        {0, 0, 0, 0, true, "Nothing to trim \u2014 the whole canvas matches the top-left pixel",
         "Nothing to trim \u2014 the whole canvas matches the top-left pixel"},
        {0, 0, 12, 6, false, "Already tight \u2014 nothing to trim", "Nothing to trim"},
    };
    for (const auto& c : cases) {
        auto engine = DocumentWithBlock(12, 6, c.X0, c.Y0, c.X1, c.Y1);
        const int32_t entries = engine->HistoryLen();
        // The lambda refers to the case and is therefore replaced in each pass before the command
        // runs.
        dialogs_.TrimAnswer = [&](TrimDialogViewModel& model) {
            if (c.TopLeft) model.ChooseMode(true);
            EXPECT_EQ(model.PreviewText(), c.Preview);
            model.Confirm();
        };
        Image().OpenTrimDialogCommand().Execute({});
        EXPECT_EQ(vm_->StatusMessage(), c.Status);
        EXPECT_EQ(engine->CanvasWidth(), 12u);
        EXPECT_EQ(engine->HistoryLen(), entries);
    }
}

TEST_F(ImageDialogCommandsTest, ModesConvertThenDeclareAndRgbOnlyDeclares) {
    auto engine = DocumentWithBlock(4, 4, 0, 0, 4, 4);
    Image().ApplyImageModeCommand().Execute(std::string("rgb"));
    EXPECT_EQ(vm_->StatusMessage(), "Document is already RGB (straight RGBA)");

    const int32_t entries = engine->HistoryLen();
    // Emptied so that the search below finds a notification raised by this command and not one
    // from opening the document.
    changed_.clear();
    Image().ApplyImageModeCommand().Execute(std::string("grayscale"));
    // A reference to the live document, so the later checks read the mode as it stands after each
    // command.
    const Document& document = engine->Engine().GetDocument();
    EXPECT_EQ(document.ColorMode, ColorMode::Grayscale);
    // Grey means equal red, green and blue. The block started as 200, 40, 10, so equal channels
    // can only come from the conversion.
    const uint8_t* pixel = document.Layers.front()->Pixels.data();
    EXPECT_EQ(pixel[0], pixel[1]);
    EXPECT_EQ(pixel[1], pixel[2]);
    EXPECT_EQ(engine->HistoryLen(), entries + 1);
    EXPECT_EQ(vm_->StatusMessage(), "Applied: Grayscale");
    EXPECT_NE(std::find(changed_.begin(), changed_.end(), "IsImageModeGrayscale"), changed_.end());

    Image().ApplyImageModeCommand().Execute(std::string("rgb"));
    EXPECT_EQ(document.ColorMode, ColorMode::Rgb);
    EXPECT_EQ(engine->HistoryLen(), entries + 1) << "declaring RGB touches no pixels";
    EXPECT_EQ(vm_->StatusMessage(), "Declared mode is RGB (pixels remain straight RGBA)");

    Image().ApplyImageModeCommand().Execute(std::string("no_such_filter"));
    EXPECT_EQ(vm_->StatusMessage(), "Unknown filter: no_such_filter");

    // A locked layer keeps its pixels and the declared mode.
    engine->SetLayerLocked(engine->ActiveLayerId(), true);
    // Counted after the lock, so whatever locking may add to the history does not disturb the
    // comparison.
    const int32_t locked = engine->HistoryLen();
    Image().ApplyImageModeCommand().Execute(std::string("cmyk"));
    EXPECT_EQ(document.ColorMode, ColorMode::Rgb);
    EXPECT_EQ(engine->HistoryLen(), locked);
    EXPECT_EQ(vm_->StatusMessage(), "Cannot apply filter: Active layer is locked.");
}

// Grayscale converts the whole document, not the active layer: every layer
// as one history entry that one undo takes back, mode and all; a locked layer
// anywhere stops it before anything changes.
TEST_F(ImageDialogCommandsTest, GrayscaleConvertsEveryLayerAsOneEntryAndALockedLayerStopsIt) {
    // Collects the messages the command shows. It is a local that dies before the view model does,
    // so the pointer is cleared again at the end of the test.
    test::ScriptedFileHost host;
    vm_->Context().SetFileCommandHost(&host);
    auto engine = DocumentWithBlock(4, 4, 0, 0, 4, 4, {220, 20, 30, 255});
    const uint64_t red = engine->ActiveLayerId();
    const uint64_t blue = engine->AddLayer("Blue");
    Document& document = MutableEngine(engine).MutableDocument();
    Layer& blueLayer = *document.GetLayerByIdMut(blue);
    for (size_t i = 0; i < blueLayer.Pixels.size(); i += 4)
        std::copy_n(std::array<uint8_t, 4>{10, 40, 230, 255}.begin(), 4, blueLayer.Pixels.begin() + i);
    document.MarkLayerPixelsChanged(blueLayer);
    // Looks the layer up by id on every call and returns a copy of its first pixel, so no pointer
    // into pixel storage is kept across the conversion, undo or redo. One pixel is enough because
    // both layers are filled with a single colour.
    auto pixel = [&](uint64_t id) {
        const uint8_t* p = document.GetLayerById(id)->Pixels.data();
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    const auto redBefore = pixel(red), blueBefore = pixel(blue);

    // The lower layer locked while the upper one is active: nothing changes.
    engine->SetLayerLocked(red, true);
    const int32_t entries = engine->HistoryLen();
    Image().ApplyImageModeCommand().Execute(std::string("grayscale"));
    EXPECT_EQ(vm_->StatusMessage(), "Cannot convert the mode: layer \"Background\" is locked.");
    // The refusal is reported twice, in the status line and as a message to the user, and both
    // name the locked layer even though it is not the active one.
    EXPECT_EQ(host.Messages,
              (std::vector<std::string>{"Layer Locked: The layer \"Background\" is locked and cannot be converted.\n"
                                        "Please unlock it before changing the mode."}));
    EXPECT_EQ(document.ColorMode, ColorMode::Rgb);
    EXPECT_EQ(engine->HistoryLen(), entries);
    EXPECT_EQ(pixel(red), redBefore);
    EXPECT_EQ(pixel(blue), blueBefore);

    engine->SetLayerLocked(red, false);
    const int32_t unlocked = engine->HistoryLen();
    Image().ApplyImageModeCommand().Execute(std::string("grayscale"));
    EXPECT_EQ(vm_->StatusMessage(), "Applied: Grayscale");
    EXPECT_EQ(document.ColorMode, ColorMode::Grayscale);
    EXPECT_EQ(engine->HistoryLen(), unlocked + 1);
    // Each layer's own grey (the luminance of red and of blue).
    EXPECT_EQ(pixel(red), (std::array<uint8_t, 4>{81, 81, 81, 255}));
    EXPECT_EQ(pixel(blue), (std::array<uint8_t, 4>{53, 53, 53, 255}));

    // A single undo must bring back both layers and the mode, which would not happen if the layers
    // were recorded as separate entries.
    engine->Undo();
    EXPECT_EQ(pixel(red), redBefore);
    EXPECT_EQ(pixel(blue), blueBefore);
    EXPECT_EQ(document.ColorMode, ColorMode::Rgb);
    engine->Redo();
    EXPECT_EQ(pixel(blue), (std::array<uint8_t, 4>{53, 53, 53, 255}));
    EXPECT_EQ(document.ColorMode, ColorMode::Grayscale);
    vm_->Context().SetFileCommandHost(nullptr);
}

// Indexed and Bitmap ask for the palette size or the threshold first: the
// mode is declared only when their dialog confirms, with its values applied.
TEST_F(ImageDialogCommandsTest, IndexedAndBitmapDeclareTheModeOnlyWhenTheirDialogConfirms) {
    // Schema is the filter whose dialog must open for the mode, Value goes into its first
    // parameter, and Flag is the property whose change must be announced.
    const struct {
        const char* Mode;
        const char* Schema;
        double Value;
        ColorMode Declared;
        const char* Status;
        const char* Flag;
    } cases[] = {
        {"indexed", "reduce_colors", 2, ColorMode::Indexed, "Applied: Indexed Color", "IsImageModeIndexed"},
        {"bitmap", "threshold", 100, ColorMode::Bitmap, "Applied: Bitmap", "IsImageModeBitmap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        // Six colours, so that both a two-colour palette and a threshold change them.
        auto engine = DocumentWithBlock(6, 4, 0, 0, 6, 4);
        Layer& ramp = *MutableEngine(engine).MutableDocument().Layers.front();
        // The factors keep every channel within a byte: red runs from 0 to 225, green from 250
        // down to 50, and blue reaches 5 * 20 + 3 * 10 = 130.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ramp.SetPixel(x, y, Rgba{uint8_t(x * 45), uint8_t(250 - x * 40), uint8_t(x * 20 + y * 10), 255});
        ramp.MarkContentChanged();
        engine->RefreshComposite();
        const Document& document = engine->Engine().GetDocument();
        // A copy of the bytes, used twice: to show that cancelling leaves the layer alone, and as
        // the input for the comparison engine further down.
        const std::vector<uint8_t> original = document.Layers.front()->Pixels.Bytes();
        const int32_t entries = engine->HistoryLen();

        changed_.clear();
        // Cancelled first, while the document is still RGB, so that the confirmed run starts from
        // the same pixels and the same history length.
        dialogs_.AdjustmentsAnswer = [](AdjustmentsDialogModel& model) { model.Cancel(); };
        Image().ApplyImageModeCommand().Execute(std::string(c.Mode));
        ASSERT_NE(dialogs_.Adjustments, nullptr);
        EXPECT_EQ(dialogs_.Adjustments->Schema().FilterId, c.Schema);
        EXPECT_EQ(document.ColorMode, ColorMode::Rgb) << "a cancelled dialog declares nothing";
        EXPECT_EQ(document.Layers.front()->Pixels.Bytes(), original);
        EXPECT_EQ(engine->HistoryLen(), entries);
        // The notification is expected even though the mode stays as it was.
        EXPECT_NE(std::find(changed_.begin(), changed_.end(), c.Flag), changed_.end())
            << "the mode shown returns to the document's";

        dialogs_.AdjustmentsAnswer = [&](AdjustmentsDialogModel& model) {
            // Index 0 is the same parameter whose key the comparison below takes from the front of
            // the schema's list.
            model.SetValue(0, c.Value);
            model.Apply();
        };
        Image().ApplyImageModeCommand().Execute(std::string(c.Mode));
        EXPECT_EQ(document.ColorMode, c.Declared);
        EXPECT_EQ(vm_->StatusMessage(), c.Status);
        EXPECT_EQ(engine->HistoryLen(), entries + 1) << "the adjustment is one entry";
        // A second engine of the same size gets the original bytes and runs the filter directly
        // with the same value. Byte equality then shows that the dialog passed its value on
        // unchanged, without spelling out the filter's result here.
        EngineService copy(*vm_->UiDispatcher, 6, 4);
        Layer& layer = *MutableEngine(copy).MutableDocument().ActiveLayerRef();
        std::copy(original.begin(), original.end(), layer.Pixels.begin());
        layer.MarkContentChanged();
        // Builds an object with one number, such as 2 for the indexed case. The cast to int
        // matters for the text: std::to_string on the double would write 2.000000.
        const JsonValue parameters = ParseJson(std::string("{\"") + dialogs_.Adjustments->Schema().Params.front().Key +
                                               "\":" + std::to_string(static_cast<int>(c.Value)) + "}");
        MutableEngine(copy).Filters().ApplyFilter(c.Schema, &parameters);
        EXPECT_EQ(document.Layers.front()->Pixels.Bytes(), layer.Pixels.Bytes())
            << "the dialog's value, not the default";
    }
}

TEST_F(ImageDialogCommandsTest, OneClickAdjustmentsRecordOneEntryEach) {
    // A dull ramp, so that each automatic adjustment has range to stretch.
    auto engine = OpenDocument(*vm_, 8, 2);
    Document& document = MutableEngine(engine).MutableDocument();
    Layer& layer = *document.Layers.front();
    // Red runs from 100 to 128, green from 90 to 104, and blue stays at 120, so the colours fill a
    // small part of the byte range.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y) layer.SetPixel(x, y, Rgba{uint8_t(100 + 4 * x), uint8_t(90 + 2 * x), 120, 255});
    document.MarkLayerPixelsChanged(layer);
    for (const char* id : {"invert", "auto_tone", "auto_contrast", "auto_color"}) {
        // Taken anew in each pass, because the adjustments run one after another on the same layer
        // and each starts from the result of the one before.
        const std::vector<uint8_t> before = layer.Pixels.Bytes();
        const int32_t entries = engine->HistoryLen();
        Image().ApplySimpleImageFilterCommand().Execute(std::string(id));
        EXPECT_EQ(vm_->StatusMessage(), std::string("Applied: ") + id);
        EXPECT_NE(layer.Pixels.Bytes(), before) << id;
        EXPECT_EQ(engine->HistoryLen(), entries + 1) << id;
    }
    const int32_t entries = engine->HistoryLen();
    // An empty filter id must leave the history as it is.
    Image().ApplySimpleImageFilterCommand().Execute(std::string());
    EXPECT_EQ(engine->HistoryLen(), entries);
}

TEST_F(ImageDialogCommandsTest, DuplicateOpensAnUntitledCopyInANewTab) {
    auto engine = DocumentWithBlock(6, 5, 1, 1, 3, 3);
    Image().DuplicateDocumentCommand().Execute({});
    // Asserted, not just expected, since the checks below make sense only with a second tab open.
    ASSERT_EQ(vm_->Tabs().OpenDocuments().size(), 2u);
    const auto copy = vm_->ActiveEngine();
    // The new tab has become the active one, so the active engine must differ from the one that
    // was duplicated.
    ASSERT_NE(copy, engine);
    EXPECT_EQ(copy->CanvasWidth(), 6u);
    EXPECT_EQ(copy->Engine().GetDocument().Layers.front()->Pixels,
              engine->Engine().GetDocument().Layers.front()->Pixels);
    // No path, so the copy is not tied to a file. The new tab is the last in the list.
    EXPECT_FALSE(vm_->Tabs().OpenDocuments().back()->FilePath());
    EXPECT_EQ(vm_->StatusMessage(), "Document duplicated");
}

TEST_F(ImageDialogCommandsTest, CalculationsAndApplyImageHandTheChoicesToTheEngine) {
    // The red block fills the two left columns and the two right ones stay transparent. Red is
    // therefore 255 at x = 0 and 0 at x = 3, the two mask entries checked below.
    auto engine = DocumentWithBlock(4, 4, 0, 0, 2, 4, {255, 0, 0, 255});
    const int32_t entries = engine->HistoryLen();
    // The result target is left at its default here, which the status text shows to be the
    // selection.
    dialogs_.CalculationsAnswer = [](ChannelOperationsViewModel& model) {
        model.SetSource1Channel(CalculationChannel::Red);
        model.SetSource2Channel(CalculationChannel::Red);
        model.SetSelectedBlendMode(BlendMode::Normal);
        model.Confirm();
    };
    Image().OpenCalculationsDialogCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Calculations applied to Selection");
    const std::vector<uint8_t>* mask = engine->GetSelectionMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ((*mask)[0], 255) << "red where the block is";
    EXPECT_EQ((*mask)[3], 0);

    dialogs_.CalculationsAnswer = [](ChannelOperationsViewModel& model) {
        model.SetResultTarget(CalculationResultTarget::NewChannel);
        model.Confirm();
    };
    Image().OpenCalculationsDialogCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Calculations produced no changes");

    // Held by value, not by reference, so it keeps the state before Apply Image for the
    // comparison.
    const auto before = engine->Engine().GetDocument().Layers.front()->Pixels;
    const int32_t beforeApply = engine->HistoryLen();
    dialogs_.ApplyImageAnswer = [](ApplyImageDialogViewModel& model) {
        model.SetSelectedBlendMode(BlendMode::Normal);
        // Inverting makes a normal blend visible, as the result then differs from the pixels
        // already there.
        model.SetInvert(true);
        // Calculations left a selection that excludes the right of the canvas, so it is switched
        // off here.
        model.SetUseSelection(false);
        model.Confirm();
    };
    Image().OpenApplyImageDialogCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Apply Image completed");
    EXPECT_NE(engine->Engine().GetDocument().Layers.front()->Pixels, before);
    EXPECT_EQ(engine->HistoryLen(), beforeApply + 1);

    dialogs_.ApplyImageAnswer = [](ApplyImageDialogViewModel& model) { model.Cancel(); };
    Image().OpenApplyImageDialogCommand().Execute({});
    EXPECT_EQ(engine->HistoryLen(), beforeApply + 1) << "Cancel records nothing";
    // The Calculations runs may or may not have added entries; this asks merely that they removed
    // none.
    EXPECT_GE(beforeApply, entries);
}

TEST_F(ImageDialogCommandsTest, WithoutRasterLayersNoDialogIsShown) {
    auto engine = OpenDocument(*vm_, 4, 4);
    // The sole layer becomes a vector layer, so neither command has a raster source to offer. The
    // null pointers at the end show that both stopped before asking the host for a dialog.
    MutableEngine(engine).MutableDocument().Layers.front()->Type = LayerType::Vector;
    Image().OpenCalculationsDialogCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "No raster layers available for Calculations");
    Image().OpenApplyImageDialogCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "No raster layers available for Apply Image");
    EXPECT_EQ(dialogs_.Calculations, nullptr);
    EXPECT_EQ(dialogs_.ApplyImage, nullptr);
}

TEST_F(ImageDialogCommandsTest, VariablesAreOneUndoableEntryAndAnUneditedOkChangesNothing) {
    auto engine = OpenDocument(*vm_, 4, 4);
    MutableEngine(engine).MutableDocument().Variables = {{"Title", "Sky"}};
    // Reset after the direct write, so that the flag, if set later, was set by the command.
    MutableEngine(engine).MutableDocument().Modified = false;
    const int32_t entries = engine->HistoryLen();
    // Confirms without an edit. The status still reports the count, but neither the modified flag
    // nor the history may move.
    dialogs_.VariablesAnswer = [](VariablesDialogViewModel& model) { model.Confirm(); };
    Image().OpenVariablesDialogCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Variables updated (1 defined)");
    EXPECT_FALSE(engine->Engine().GetDocument().Modified);
    EXPECT_EQ(engine->HistoryLen(), entries);

    dialogs_.VariablesAnswer = [](VariablesDialogViewModel& model) {
        model.SetKeyInput("Author");
        model.SetValueInput("Ada");
        // Moves the two input fields into the dialog's list, so it has to come after them and
        // before Confirm.
        model.AddVariable();
        model.Confirm();
    };
    Image().OpenVariablesDialogCommand().Execute({});
    // The new variable joins the existing one and does not replace it, hence the count of 2 in the
    // status.
    const DocumentVariables edited = {{"Title", "Sky"}, {"Author", "Ada"}};
    EXPECT_EQ(engine->Engine().GetDocument().Variables, edited);
    EXPECT_TRUE(engine->Engine().GetDocument().Modified);
    EXPECT_EQ(engine->HistoryLen(), entries + 1);
    EXPECT_EQ(LastHistory(*engine), "Variables");
    EXPECT_EQ(vm_->StatusMessage(), "Variables updated (2 defined)");
    engine->Undo();
    EXPECT_EQ(engine->Engine().GetDocument().Variables, (DocumentVariables{{"Title", "Sky"}}));
    engine->Redo();
    EXPECT_EQ(engine->Engine().GetDocument().Variables, edited);

    // The removal is made in the dialog and then cancelled, so it must not reach the document.
    dialogs_.VariablesAnswer = [](VariablesDialogViewModel& model) {
        model.RemoveVariable("Title");
        model.Cancel();
    };
    Image().OpenVariablesDialogCommand().Execute({});
    EXPECT_EQ(engine->Engine().GetDocument().Variables, edited) << "Cancel keeps the document's variables";
}

}  // namespace
}  // namespace zamo
