/*
 * Drives the brush dynamics settings through the main view model and checks where each edit ends
 * up. Selecting a card loads its sections into the dynamics properties; an edit converts the
 * slider value, stores a new section in BrushCardExtras and passes it to the engine's brush tip.
 * The tests therefore look at three places: the property, the extras and EngineTip(). They also
 * cover sections that are absent or switched off, the begin, cancel and accept steps of a dialog
 * session, and opening the dialog through a host.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "shell/brush/BrushCardItem.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/engine/EngineServiceTestAccess.h"

namespace zamo::test {
namespace {

// A card whose parameters carry the given sections.
std::shared_ptr<BrushCardItem> Card(const std::string& name, BrushCardParameters parameters) {
    // The parameters are taken by value and moved into a const record, so a test can use the same
    // local record for several cards without linking them.
    return std::make_shared<BrushCardItem>(BrushStyle::Round, name, name, "", 1.0f, 1.0f,
                                           std::make_shared<const BrushCardParameters>(std::move(parameters)));
}

// Works on its own copy and returns it as a shared const object. Later edits cannot change it in
// place, so cards built from one section stay independent.
template <typename T>
std::shared_ptr<const T> On(T section) {
    section.Enabled = true;
    return std::make_shared<const T>(std::move(section));
}

// A dialog host that finishes at once. The name and delete questions answer false, and Shown
// counts how often the dynamics dialog was requested.
class DialogsThatCount final : public IBrushDialogHost {
public:
    int Shown = 0;
    Task<bool> AskBrushName(std::shared_ptr<BrushNameDialogModel>) override { co_return false; }
    Task<bool> ConfirmDeleteBrush(std::string) override { co_return false; }
    Task<> ShowBrushDynamics(BrushDynamicsViewModel&) override {
        ++Shown;
        co_return;
    }
};

class BrushDynamicsSessionTest : public FileCommandsTest {
protected:
    // The base class goes first because the view model and engine services used below come from
    // it. The document must be in the tabs before the active document change is announced, so that
    // the brush settings have an engine to reach.
    void SetUp() override {
        FileCommandsTest::SetUp();
        i18n_.Initialize("en");
        auto service = engines_.OpenEmpty(8, 8);
        tab_ = std::make_shared<DocumentViewModel>(service, std::nullopt);
        vm_->Tabs().AddOpenDocument(tab_);
        vm_->Tabs().OnActiveDocumentChanged();
    }
    // The brush the engine paints with now.
    const BrushTip& EngineTip() const { return MutableEngine(tab_->Engine()).Painting().GetBrushTip(); }
    // value() throws for an empty result and std::get for one that is not a bool, so a misspelt
    // property name fails the test and cannot pass as false.
    bool Flag(std::string_view name) const { return std::get<bool>(vm_->ReadComputedProperty(name).value()); }

    std::shared_ptr<DocumentViewModel> tab_;
};

TEST_F(BrushDynamicsSessionTest, WithoutACardEditsOnlyMoveTheirProperty) {
    vm_->Features().BrushFeature().SelectBrushStyle(BrushStyle::Round);
    // A copy, not a reference: EngineTip() refers to the engine's live tip, which would follow the
    // edits and make the comparison below meaningless.
    const BrushTip before = EngineTip();
    vm_->Features().BrushDynamicsFeature().SetTextureEnabled(true);
    vm_->Features().BrushDynamicsFeature().SetTextureScale(300);
    vm_->Features().BrushDynamicsFeature().SetScatteringCount(7);
    EXPECT_TRUE(vm_->Features().BrushDynamicsFeature().TextureEnabled());
    EXPECT_EQ(vm_->Features().BrushDynamicsFeature().TextureScale(), 300);
    // Compares the shared pointers, so even an equal but newly made texture section would be
    // noticed.
    EXPECT_EQ(EngineTip().Texture, before.Texture);
    EXPECT_FALSE(Flag("HasTextureSection"));
    EXPECT_TRUE(Flag("IsTextureMissing"));
    EXPECT_EQ(vm_->Features().BrushFeature().BrushCardExtras(), nullptr);
}

TEST_F(BrushDynamicsSessionTest, SwitchingASectionOnCreatesItAndLaterEditsFillIt) {
    // An empty parameter record leaves the optional sections null, which the "Missing" flags
    // report.
    vm_->Features().BrushFeature().SelectBrushCard(Card("Plain", {}));
    EXPECT_FALSE(vm_->Features().BrushDynamicsFeature().ShapeDynamicsEnabled());
    EXPECT_TRUE(Flag("IsShapeDynamicsMissing"));
    vm_->Features().BrushDynamicsFeature().SetShapeSizeJitter(40);  // a missing section ignores edits
    EXPECT_EQ(vm_->Features().BrushFeature().BrushCardExtras()->ShapeDynamics, nullptr);
    vm_->Features().BrushDynamicsFeature().SetShapeDynamicsEnabled(true);
    ASSERT_NE(vm_->Features().BrushFeature().BrushCardExtras()->ShapeDynamics, nullptr);
    EXPECT_TRUE(Flag("HasShapeDynamicsSection"));
    EXPECT_FALSE(Flag("IsShapeDynamicsMissing"));
    // Created with its defaults: the slider's 40 % arrives with the next edit.
    EXPECT_EQ(vm_->Features().BrushFeature().BrushCardExtras()->ShapeDynamics->SizeDynamic.Jitter, 0.0f);
    ASSERT_NE(EngineTip().ShapeDynamics, nullptr);
    EXPECT_TRUE(EngineTip().ShapeDynamics->Enabled);
    // An edit writes the whole section from its properties. The size jitter of 40 set earlier
    // therefore arrives now as 0.4, together with the angle jitter, 10 to 0.1.
    vm_->Features().BrushDynamicsFeature().SetShapeAngleJitter(10);
    EXPECT_FLOAT_EQ(vm_->Features().BrushFeature().BrushCardExtras()->ShapeDynamics->SizeDynamic.Jitter, 0.4f);
    EXPECT_FLOAT_EQ(EngineTip().ShapeDynamics->AngleDynamic.Jitter, 0.1f);
}

TEST_F(BrushDynamicsSessionTest, SwitchedOffSectionsKeepTheirValues) {
    BrushCardParameters p;
    BrushTexture texture;
    texture.Scale = 2.5f;
    p.Texture = On(texture);
    // The values are given in member order, so the second one, 0.2, is the Load checked after the
    // mixer is switched on again.
    p.Mixer = std::make_shared<const BrushMixerSettings>(BrushMixerSettings{0.1f, 0.2f, 0.3f, 0.4f, true});
    vm_->Features().BrushFeature().SelectBrushCard(Card("Textured", p));
    // The card stores a factor and the property shows percent: 2.5 becomes 250.
    EXPECT_EQ(vm_->Features().BrushDynamicsFeature().TextureScale(), 250);
    EXPECT_TRUE(vm_->Features().BrushDynamicsFeature().MixerEnabled());
    vm_->Features().BrushDynamicsFeature().SetTextureEnabled(false);
    ASSERT_NE(vm_->Features().BrushFeature().BrushCardExtras()->Texture, nullptr);
    EXPECT_FALSE(vm_->Features().BrushFeature().BrushCardExtras()->Texture->Enabled);
    // A section that exists but is switched off is neither present nor missing, so both flags are
    // false.
    EXPECT_FALSE(Flag("HasTextureSection"));
    EXPECT_FALSE(Flag("IsTextureMissing"));
    vm_->Features().BrushDynamicsFeature().SetTextureEnabled(true);
    EXPECT_FLOAT_EQ(vm_->Features().BrushFeature().BrushCardExtras()->Texture->Scale, 2.5f);
    vm_->Features().BrushDynamicsFeature().SetMixerEnabled(false);
    // The mixer is handled differently from the texture: switched off, it leaves the extras
    // completely. Its values have to be remembered elsewhere to come back with the next switch-on.
    EXPECT_EQ(vm_->Features().BrushFeature().BrushCardExtras()->Mixer, nullptr);
    vm_->Features().BrushDynamicsFeature().SetMixerEnabled(true);
    ASSERT_NE(vm_->Features().BrushFeature().BrushCardExtras()->Mixer, nullptr);
    EXPECT_FLOAT_EQ(vm_->Features().BrushFeature().BrushCardExtras()->Mixer->Load, 0.2f);
    // Another card in between drops the kept mixer.
    vm_->Features().BrushDynamicsFeature().SetMixerEnabled(false);
    // Selecting a card has to discard the remembered mixer. Below, "Textured again" has its mixer
    // switched off and "Bare" is selected next; switching on must then give default settings, not
    // the 0.1 to 0.4 of the earlier card.
    vm_->Features().BrushFeature().SelectBrushCard(Card("Other", {}));
    vm_->Features().BrushFeature().SelectBrushCard(Card("Textured again", p));
    vm_->Features().BrushDynamicsFeature().SetMixerEnabled(false);
    vm_->Features().BrushFeature().SelectBrushCard(Card("Bare", {}));
    vm_->Features().BrushDynamicsFeature().SetMixerEnabled(true);
    ASSERT_NE(vm_->Features().BrushFeature().BrushCardExtras()->Mixer, nullptr);
    EXPECT_EQ(*vm_->Features().BrushFeature().BrushCardExtras()->Mixer, BrushMixerSettings{});
}

TEST_F(BrushDynamicsSessionTest, ValuesAreConvertedAndClampedOnTheWayIn) {
    BrushCardParameters p;
    BrushScattering scattering;
    // A count of 0 in a card is raised to 1 when it is loaded, before any edit.
    scattering.Count = 0;
    p.Scattering = On(scattering);
    p.Texture = On(BrushTexture{});
    DualBrushSettings dual;
    dual.Mode = BrushMaskMode::Overlay;
    p.DualBrush = On(dual);
    p.Pose = On(BrushPose{});
    vm_->Features().BrushFeature().SelectBrushCard(Card("All", p));
    EXPECT_EQ(vm_->Features().BrushDynamicsFeature().ScatteringCount(), 1);
    EXPECT_EQ(vm_->Features().BrushDynamicsFeature().DualBrushModeIndex(), 3);
    // Fetches the extras anew on each call, since a pointer kept from before an edit could show
    // the older record.
    const auto extras = [&] { return vm_->Features().BrushFeature().BrushCardExtras(); };
    struct CountCase {
        double Value;
        int32_t Count;
    };
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The result is held within 1
    // to 16. The value 1e12 does not fit an int32_t, so the limit has to be applied before the
    // conversion.
    for (const CountCase c : {CountCase{2.5, 2}, {3.5, 4}, {0, 1}, {40, 16}, {1e12, 16}}) {
        vm_->Features().BrushDynamicsFeature().SetScatteringCount(c.Value);
        EXPECT_EQ(extras()->Scattering->Count, c.Count) << c.Value;
    }
    // Scatter may exceed 100 %: its upper limit is a factor of 10, so 1500 % is cut to 1000 %.
    vm_->Features().BrushDynamicsFeature().SetScatteringScatter(1500);
    EXPECT_FLOAT_EQ(extras()->Scattering->ScatterDynamic.Jitter, 10.0f);
    // 0.5 % would be a factor of 0.005 and is raised to the smallest scale, 0.01. The upper end
    // stops at 10.
    vm_->Features().BrushDynamicsFeature().SetTextureScale(0.5);
    EXPECT_FLOAT_EQ(extras()->Texture->Scale, 0.01f);
    vm_->Features().BrushDynamicsFeature().SetTextureScale(5000);
    EXPECT_FLOAT_EQ(extras()->Texture->Scale, 10.0f);
    // Brightness is signed, so its lower limit is -1 and not 0.
    vm_->Features().BrushDynamicsFeature().SetTextureBrightness(-250);
    EXPECT_FLOAT_EQ(extras()->Texture->Brightness, -1.0f);
    // An index outside the list goes to the nearest end and does not wrap: 25 gives the last mode,
    // -3 the first.
    vm_->Features().BrushDynamicsFeature().SetDualBrushModeIndex(25);
    EXPECT_EQ(extras()->DualBrush->Mode, BrushMaskMode::Height);
    vm_->Features().BrushDynamicsFeature().SetDualBrushModeIndex(-3);
    EXPECT_EQ(extras()->DualBrush->Mode, BrushMaskMode::Multiply);
    vm_->Features().BrushDynamicsFeature().SetPoseTiltX(120);
    // Rotation is clamped as well, so -10 becomes 0 and not 350.
    vm_->Features().BrushDynamicsFeature().SetPoseRotation(-10);
    vm_->Features().BrushDynamicsFeature().SetPosePressure(150);
    EXPECT_FLOAT_EQ(extras()->Pose->TiltX, 90.0f);
    EXPECT_FLOAT_EQ(extras()->Pose->Rotation, 0.0f);
    EXPECT_FLOAT_EQ(extras()->Pose->Pressure, 1.0f);
    EXPECT_FLOAT_EQ(BrushDynamicsViewModel::PercentToUnit(250), 1.0f);
    EXPECT_FLOAT_EQ(BrushDynamicsViewModel::PercentToScatterUnit(-5), 0.0f);
}

TEST_F(BrushDynamicsSessionTest, CancelReturnsToTheCardTheSessionLastKnew) {
    BrushCardParameters a;
    BrushTransfer transfer;
    transfer.OpacityDynamic.Jitter = 0.2f;
    a.Transfer = On(transfer);
    BrushCardParameters b = a;
    BrushTransfer other = transfer;
    other.OpacityDynamic.Jitter = 0.6f;
    // On() makes a new object, so b gets 0.6 while a, from which it was copied, keeps 0.2.
    b.Transfer = On(other);
    vm_->Features().BrushFeature().SelectBrushCard(Card("A", a));
    // Cancel without an edit sends nothing.
    vm_->Features().BrushDynamicsFeature().BeginDynamicsDialogSession();
    EXPECT_TRUE(vm_->Features().BrushDynamicsFeature().IsDynamicsDialogSessionOpen());
    const auto shown = vm_->Features().BrushFeature().BrushCardExtras();
    vm_->Features().BrushDynamicsFeature().CancelDynamicsDialogSession();
    // Pointer equality shows that the record was not even rebuilt with the same values.
    EXPECT_EQ(vm_->Features().BrushFeature().BrushCardExtras(), shown);
    EXPECT_FALSE(vm_->Features().BrushDynamicsFeature().IsDynamicsDialogSessionOpen());
    // An edit, then Cancel: the section's values come back, in the properties and the engine.
    vm_->Features().BrushDynamicsFeature().BeginDynamicsDialogSession();
    vm_->Features().BrushDynamicsFeature().SetTransferOpacityJitter(90);
    EXPECT_FLOAT_EQ(EngineTip().Transfer->OpacityDynamic.Jitter, 0.9f);
    vm_->Features().BrushDynamicsFeature().CancelDynamicsDialogSession();
    // The property is a double computed from the float 0.2f, which is slightly more than 0.2. A
    // plain 20 would differ by more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(vm_->Features().BrushDynamicsFeature().TransferOpacityJitter(), static_cast<double>(0.2f) * 100);
    EXPECT_FLOAT_EQ(EngineTip().Transfer->OpacityDynamic.Jitter, 0.2f);
    vm_->Features().BrushDynamicsFeature().CancelDynamicsDialogSession();  // a second Cancel does nothing
    // Card B chosen while the dialog is open: Cancel returns to B, not to A.
    vm_->Features().BrushDynamicsFeature().BeginDynamicsDialogSession();
    // Choosing a card during a session moves the point that Cancel returns to. The edit to 0.1 is
    // therefore undone to B's 0.6, not to A's 0.2.
    vm_->Features().BrushFeature().SelectBrushCard(Card("B", b));
    vm_->Features().BrushDynamicsFeature().SetTransferOpacityJitter(10);
    vm_->Features().BrushDynamicsFeature().CancelDynamicsDialogSession();
    EXPECT_FLOAT_EQ(vm_->Features().BrushFeature().BrushCardExtras()->Transfer->OpacityDynamic.Jitter, 0.6f);
    // Accept keeps the edits.
    vm_->Features().BrushDynamicsFeature().BeginDynamicsDialogSession();
    vm_->Features().BrushDynamicsFeature().SetTransferOpacityJitter(30);
    vm_->Features().BrushDynamicsFeature().AcceptDynamicsDialogSession();
    // Accept has closed the session, so this Cancel finds nothing to restore and the 0.3 stays.
    vm_->Features().BrushDynamicsFeature().CancelDynamicsDialogSession();
    EXPECT_FLOAT_EQ(vm_->Features().BrushFeature().BrushCardExtras()->Transfer->OpacityDynamic.Jitter, 0.3f);
}

TEST_F(BrushDynamicsSessionTest, ModeNamesFollowTheLanguageAndTheDialogNeedsAHost) {
    EXPECT_EQ(vm_->Features().BrushDynamicsFeature().DualBrushModeNames().at(4), "Color Dodge");
    int notified = 0;
    // Declared after the counter it captures by reference, so it is destroyed first and cannot
    // call into a dead variable.
    ScopedSubscription names(vm_->PropertyChanged, [&](std::string_view name) {
        if (name == "DualBrushModeNames") ++notified;
    });
    vm_->Features().BrushFeature().SelectBrushCard(Card("Any", {}));
    // Loading a card already raises the notification. Taking the count here lets the later check
    // see just those caused by the language change.
    const int afterLoad = notified;
    EXPECT_GE(afterLoad, 1);
    i18n_.Initialize("de");
    EXPECT_GT(notified, afterLoad);
    EXPECT_NE(vm_->Features().BrushDynamicsFeature().DualBrushModeNames().at(4), "Color Dodge");

    ICommand* open = vm_->FindCommand("OpenBrushDynamicsCommand");
    ASSERT_NE(open, nullptr);
    // No host is set yet, so the command must report this in the status line. The expected text is
    // looked up in the language now active, German.
    open->Execute({});
    EXPECT_EQ(vm_->StatusMessage(), i18n_.GetString("Code.Status.BrushDynamicsNeedsADialogHostInThisEnvironment"));
    DialogsThatCount dialogs;
    vm_->Features().Brushes().SetDialogHost(&dialogs);
    open->Execute({});
    // The command may reach the host on a later turn of the UI loop, so the loop is run until the
    // count changes.
    ui_.RunUntil([&] { return dialogs.Shown == 1; });
    EXPECT_EQ(dialogs.Shown, 1);
    // The host is held by pointer and lives on this test's stack, while the view model belongs to
    // the fixture and outlives it. The pointer must be cleared before the function returns.
    vm_->Features().Brushes().SetDialogHost(nullptr);
}

}  // namespace
}  // namespace zamo::test
