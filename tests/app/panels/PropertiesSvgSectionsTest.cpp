// The properties panel's SVG sections in the running window: with an SVG
// layer in edit mode and one object selected, each field writes through to
// the edit session's scene (or to the edit mode's paint members) and shows
// what the scene holds afterwards.
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include "app/AppTestEnvironment.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/panels/PanelTestSupport.h"
#include "app/panels/PropertiesPanel.h"
#include "app/widgets/ValueSlider.h"
#include "engine/SvgEditSession.h"
#include "shell/dock/DockViewModel.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgGradientInspectorViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgMarkerInspectorViewModel.h"
#include "shell/svg/SvgObjectPaintViewModel.h"
#include "shell/svg/SvgPatternInspectorViewModel.h"
#include "svg/SvgScene.h"

namespace zamo {
namespace {

// Fixture that starts the whole application, opens the SVG document and enters edit mode, so each
// test begins at selecting an object. The helpers find widgets by object name and nodes by SVG id
// on each call, and those that act on the window process events afterwards, so the panel has
// caught up before the next check.
class PropertiesSvgSectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip returns from SetUp with nothing built. TearDown still runs then, and its resets
        // do nothing on empty members.
        if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
        // Typed keys go to the panel's fields, not to a splash screen.
        noSplash_.emplace();
        runtime_ = test::StartShownRuntime();
        runtime_->Window()->activateWindow();
        QApplication::setActiveWindow(runtime_->Window());
        MainViewModel& vm = runtime_->ViewModel();
        Task<bool> open = vm.Features().FilesFeature().OpenDocumentAsync(std::string(ZAMO_TEST_DATA_DIR) +
                                                                         "/shell/svg-inspector.svg");
        // qWaitFor keeps the event loop running while it polls, so work posted to this thread can
        // finish. The set-up fails after 20 seconds instead of hanging, and the result is read
        // only once the task has completed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.IsCompleted(); }, 20000));
        ASSERT_TRUE(open.Result()) << vm.StatusMessage();
        // Execute gives no result back, so success is judged by the mode after the events have
        // run, with the status message as the explanation of a failure.
        vm.FindCommand("EnterSvgEditCommand")->Execute({});
        QCoreApplication::processEvents();
        ASSERT_TRUE(vm.Features().SvgEditFeature().IsSvgEditMode()) << vm.StatusMessage();
        // The panel is brought up in the dock before it is looked for, since the search below
        // needs it to exist as a child of the window.
        vm.Features().DockFeature().DockFactory()->ActivatePanel("Properties");
        QCoreApplication::processEvents();
        panel_ = runtime_->Window()->findChild<PropertiesPanel*>();
        ASSERT_NE(panel_, nullptr) << "the dock shows the properties panel";
    }
    // The runtime goes first, so the splash suppression covers its whole life. From here on panel_
    // points to a widget that went with the window and must not be used.
    void TearDown() override {
        runtime_.reset();
        noSplash_.reset();
    }
    MainViewModel& Vm() { return runtime_->ViewModel(); }
    // Dereferences the active session without a check, so it may be called only while edit mode is
    // on; the object paint test stops using it before it accepts the edit.
    SvgEditSession& Session() { return *Vm().Features().SvgEditFeature().ActiveSvgSession(); }
    // Walks the current scene and returns the node with this SVG id, or null if there is none; of
    // several with the same id the last one visited wins. The scene is held in a local so that the
    // walk and the lookup use the same one. Call it again after an edit rather than keep the
    // pointer.
    svg::SvgNodePtr Node(const char* svgId) {
        svg::SvgNodePtr found;
        const svg::SvgScenePtr scene = Session().Scene();
        scene->Visit([&](const svg::SvgSceneNode& node) {
            if (node.SvgId == svgId) found = scene->FindNode(node.NodeId);
        });
        return found;
    }
    // The reference cast throws if the node is not text and at() throws on a bad index, so a wrong
    // document ends the test instead of reading garbage. The returned run lives in the scene's
    // node: read it at once and fetch it again after an edit.
    const svg::SvgTextRun& Run(size_t index) {
        return (*dynamic_cast<const svg::SvgTextSceneNode&>(*Node("label")).Runs).at(index);
    }
    // Selects the objects as a canvas pick does; the edit mode reloads its
    // paint and the inspector after it.
    void Select(std::initializer_list<const char*> svgIds) {
        // Every id must exist in the document, because the node is dereferenced unchecked. An
        // empty list is allowed and clears the selection.
        std::vector<Guid> ids;
        for (const char* id : svgIds) ids.push_back(Node(id)->NodeId);
        Session().SetSelectedObjects(ids);
        Vm().Features().SvgEditFeature().ObjectPaint().ReloadSvgObjectPaint();
        QCoreApplication::processEvents();
    }
    // Searches the panel at any depth for a child with this name that is also a T. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value, so a missing field is
    // reported and the caller still receives null.
    template <typename T>
    T* Field(const char* name) {
        T* field = panel_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    // isVisibleTo asks whether the widget would show if the panel did, so only hiding between the
    // widget and the panel counts, not the state of the dock or window. A name that is not found
    // also fails the test, so a false result stands for a hidden widget, not a missing one.
    bool Shown(const char* name) {
        QWidget* widget = Field<QWidget>(name);
        return widget && widget->isVisibleTo(panel_);
    }
    // click() does nothing on a disabled button, so the state is asserted first; otherwise the
    // failure would only surface in a later check. A failed ASSERT leaves this helper, not the
    // calling test.
    void Click(const char* name) {
        auto* button = Field<QPushButton>(name);
        ASSERT_TRUE(button && button->isVisibleTo(panel_) && button->isEnabled()) << name;
        button->click();
        QCoreApplication::processEvents();
    }
    // Picks an entry by its exact text, as a user would. setCurrentIndex alone does not emit
    // activated, the signal Qt keeps for user choices, so it is emitted by hand for handlers that
    // listen to it.
    void Choose(const char* name, const QString& text) {
        auto* combo = Field<QComboBox>(name);
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << name << ": " << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        QCoreApplication::processEvents();
    }
    // Takes the slider itself and not a name, because the rows of the gradient stops repeat the
    // same object names.
    void Type(ValueSlider* slider, const QString& text) {
        ASSERT_NE(slider, nullptr);
        test::TypeInto(slider, text);
        QCoreApplication::processEvents();
    }
    static QStringList Items(QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    }

    std::unique_ptr<ApplicationRuntime> runtime_;
    // Owned by the window, hence valid only as long as runtime_ is.
    PropertiesPanel* panel_ = nullptr;
    std::optional<test::NoSplash> noSplash_;
};

TEST_F(PropertiesSvgSectionsTest, TheTextRunSectionEditsTheShownRunOnly) {
    // An object that is not text comes first, so the section's later appearance is due to the new
    // selection.
    Select({"box"});
    EXPECT_FALSE(Shown("SvgTextSection"));
    Select({"label"});
    ASSERT_TRUE(Shown("SvgTextSection"));
    auto* run = Field<QComboBox>("SvgTextRunSelect");
    ASSERT_NE(run, nullptr);
    // The second run has 17 code units: its first 16 and an ellipsis.
    EXPECT_EQ(Items(run), (QStringList{QStringLiteral("1: Hello"), QStringLiteral("2:  wonderful world\u2026")}));
    EXPECT_EQ(Field<QComboBox>("SvgTextRunWeight")->currentText(), QStringLiteral("normal"));

    // Showing the other run edits nothing; its own weight shows.
    const int32_t revision = Session().Revision();
    // The text is taken from the list because the entry is a shortened form of the run.
    Choose("SvgTextRunSelect", run->itemText(1));
    EXPECT_EQ(Session().Revision(), revision);
    EXPECT_EQ(Field<QComboBox>("SvgTextRunWeight")->currentText(), QStringLiteral("bold"));

    Choose("SvgTextRunWeight", QStringLiteral("300"));
    EXPECT_EQ(Run(1).FontWeight, "300");
    // The first run stores no weight of its own, although the field showed "normal" for it: that
    // text is a fallback. An edit of the second run must leave this optional empty.
    EXPECT_FALSE(Run(0).FontWeight.has_value());
    Type(Field<ValueSlider>("SvgTextRunSize"), QStringLiteral("24"));
    EXPECT_EQ(Run(1).FontSize, 24.0f);
    EXPECT_FALSE(Run(0).FontSize.has_value());
    auto* font = Field<QComboBox>("SvgTextRunFont");
    // Guards the index below: with an empty list, count() - 1 would be -1. The family is taken
    // from the list itself, since the fonts offered can differ between machines.
    ASSERT_GT(font->count(), 0);
    const QString family = font->itemText(font->count() - 1);
    Choose("SvgTextRunFont", family);
    EXPECT_EQ(Run(1).FontFamily, family.toStdString());
    EXPECT_EQ(font->currentText(), family);

    // The anchor belongs to the whole text node and not to a run, so it is read from the node.
    Choose("SvgTextAnchor", QStringLiteral("middle"));
    EXPECT_EQ(dynamic_cast<const svg::SvgTextSceneNode&>(*Node("label")).TextAnchor, svg::SvgTextAnchor::Middle);
    EXPECT_EQ(Session().HistoryLabel(), "Set text anchor");

    // Two objects: no text section, no pattern or marker section.
    Select({"label", "box"});
    EXPECT_FALSE(Shown("SvgTextSection"));
    EXPECT_FALSE(Shown("SvgPatternSection"));
    EXPECT_FALSE(Shown("SvgMarkerSection"));
}

TEST_F(PropertiesSvgSectionsTest, ThePatternSectionAssignsAndEditsTheTileOfTheChosenSlot) {
    Select({"box"});
    ASSERT_TRUE(Shown("SvgPatternSection"));
    // The list offers the document's patterns even while the object uses none; the tile fields
    // need a pattern in the chosen slot.
    EXPECT_EQ(Items(Field<QComboBox>("SvgPatternList")), QStringList{QStringLiteral("dots")});
    EXPECT_FALSE(Shown("SvgPatternTileFields"));

    // Nothing has been chosen yet, so this uses the initial slot, the fill, and the only entry of
    // the list.
    Click("SvgPatternAssign");
    EXPECT_EQ(Vm().StatusMessage(), "Assigned pattern 'dots' to the fill");
    EXPECT_EQ(Node("box")->Style.Fill.Kind, svg::SvgPaintKind::Pattern);
    ASSERT_TRUE(Shown("SvgPatternTileFields"));
    auto* width = Field<ValueSlider>("SvgPatternTileWidth");
    EXPECT_DOUBLE_EQ(width->value(), 10);
    Type(width, QStringLiteral("20"));
    EXPECT_EQ(Vm().StatusMessage(), "Set pattern width to 20");
    // Read back from the scene by the reload after the edit.
    EXPECT_FLOAT_EQ(Vm().Features().SvgInspectorFeature().Pattern().SvgPatternTileWidth(), 20);
    // The same slider object is read before and after the edit, so the reload has to update the
    // existing control.
    EXPECT_DOUBLE_EQ(width->value(), 20);

    // The outline has no pattern: its slot shows no tile.
    Choose("SvgPatternRole", QStringLiteral("Stroke"));
    EXPECT_FALSE(Shown("SvgPatternTileFields"));

    auto* list = Field<QComboBox>("SvgPatternList");
    // The id of the new pattern is not fixed here, so the test keeps the old names and recognises
    // the new one by its absence from them.
    const QStringList before = Items(list);
    Click("SvgPatternMake");
    // rfind with position 0 can only match at the start, so this tests for the prefix and leaves
    // the generated id open.
    EXPECT_EQ(Vm().StatusMessage().rfind("Created pattern '", 0), 0u) << Vm().StatusMessage();
    // The new pattern is listed and chosen.
    EXPECT_EQ(list->count(), before.size() + 1);
    EXPECT_FALSE(before.contains(list->currentText())) << list->currentText().toStdString();
    EXPECT_EQ(list->currentText().toStdString(),
              Vm().Features().SvgInspectorFeature().Pattern().SvgSelectedPatternId());
}

TEST_F(PropertiesSvgSectionsTest, TheMarkerSectionAssignsAndEditsTheSlotsMarker) {
    Select({"wire"});
    ASSERT_TRUE(Shown("SvgMarkerSection"));
    // The fields and the hint take turns: without a marker in the slot the hint stands in for the
    // fields.
    EXPECT_FALSE(Shown("SvgMarkerFields"));
    EXPECT_TRUE(Shown("SvgMarkerHint"));
    Choose("SvgMarkerSlot", QStringLiteral("End"));
    Click("SvgMarkerAssign");
    // Taken before the checks, so there is a picture of the panel even when one of them fails.
    test::SaveScreenshot(panel_->propertiesScroll()->widget(), QStringLiteral("properties-svg-marker"));
    EXPECT_EQ(Vm().StatusMessage(), "Assigned marker 'arrow' to the end slot");
    EXPECT_TRUE(Node("wire")->MarkerEndId.has_value());
    ASSERT_TRUE(Shown("SvgMarkerFields"));
    EXPECT_DOUBLE_EQ(Field<ValueSlider>("SvgMarkerWidth")->value(), 6);

    // A size of 2.5 is reachable: the size sliders snap to tenths.
    Type(Field<ValueSlider>("SvgMarkerWidth"), QStringLiteral("2.5"));
    EXPECT_EQ(Vm().StatusMessage(), "Set marker width to 2.5");
    EXPECT_FLOAT_EQ(Vm().Features().SvgInspectorFeature().Marker().SvgMarkerWidth(), 2.5f);
    Type(Field<ValueSlider>("SvgMarkerRefX"), QStringLiteral("3"));
    EXPECT_EQ(Vm().StatusMessage(), "Set marker ref x to 3");

    // The angle row follows the orientation: hidden at first, shown for a fixed angle, and hidden
    // again on Auto.
    EXPECT_FALSE(Shown("SvgMarkerAngleRow"));
    Choose("SvgMarkerOrientation", QStringLiteral("Fixed angle"));
    EXPECT_EQ(Vm().StatusMessage(), "Set marker orientation to Fixed angle");
    ASSERT_TRUE(Shown("SvgMarkerAngleRow"));
    Type(Field<ValueSlider>("SvgMarkerAngle"), QStringLiteral("45"));
    EXPECT_EQ(Vm().StatusMessage(), "Set marker angle to 45\u00B0");
    Choose("SvgMarkerOrientation", QStringLiteral("Auto"));
    EXPECT_FALSE(Shown("SvgMarkerAngleRow"));
    // The marker sets no markerUnits: it scales with the stroke until unchecked.
    auto* scales = Field<QCheckBox>("SvgMarkerScaleWithStroke");
    EXPECT_TRUE(scales->isChecked());
    // click() toggles the box and emits clicked as a user's click does; setChecked would not emit
    // clicked.
    scales->click();
    EXPECT_EQ(Vm().StatusMessage(), "Set marker stroke scaling off");
    EXPECT_FALSE(Vm().Features().SvgInspectorFeature().Marker().SvgMarkerScaleWithStroke());
    EXPECT_FALSE(scales->isChecked());

    // Another slot without a marker hides the fields and edits nothing.
    const int32_t revision = Session().Revision();
    Choose("SvgMarkerSlot", QStringLiteral("Start"));
    EXPECT_FALSE(Shown("SvgMarkerFields"));
    EXPECT_EQ(Session().Revision(), revision);
}

TEST_F(PropertiesSvgSectionsTest, TheObjectPaintSectionWritesThePaintMembersAndExplainsWhenItCannot) {
    // In edit mode the shape paint group gives way to its explanation.
    ASSERT_TRUE(Shown("ShapePaintExplanation"));
    EXPECT_EQ(Field<QLabel>("ShapePaintExplanation")->text(),
              QStringLiteral("This object renders from its SVG tree; edit its paint in the Object Paint section."));
    EXPECT_FALSE(Shown("ShapePaintGroup"));

    Select({});
    ASSERT_TRUE(Shown("SvgObjectPaintSection"));
    EXPECT_TRUE(Shown("SvgObjectPaintExplanation"));
    EXPECT_EQ(Field<QLabel>("SvgObjectPaintExplanation")->text(),
              QStringLiteral("Select a single SVG object to edit its fill and outline."));
    // Without a selection the section stays on screen and only its editors are disabled, which
    // leaves room for the explanation.
    EXPECT_FALSE(Field<QWidget>("SvgObjectPaintEditors")->isEnabled());

    // Both explanations and the list captions follow the language.
    test::ScopedLanguage language("de");
    // No events are processed between the language switch and these checks, so the captions must
    // change during the switch itself and not through a posted update.
    EXPECT_EQ(Field<QLabel>("SvgObjectPaintExplanation")->text(),
              QStringLiteral("Wählen Sie ein einzelnes SVG-Objekt aus, um Füllung und Kontur zu bearbeiten."));
    EXPECT_EQ(Field<QLabel>("ShapePaintExplanation")->text(),
              QStringLiteral("Dieses Objekt wird aus seinem SVG-Baum gezeichnet; bearbeiten Sie seine Farbe im "
                             "Abschnitt Objektfarbe."));
    EXPECT_EQ(Field<QComboBox>("SvgObjectLineJoinIndex")->itemText(0), QStringLiteral("Gehrung"));
    language.Switch("en");
    EXPECT_EQ(Field<QComboBox>("SvgObjectLineJoinIndex")->itemText(0), QStringLiteral("Miter"));

    Select({"box"});
    EXPECT_FALSE(Shown("SvgObjectPaintExplanation"));
    ASSERT_TRUE(Field<QWidget>("SvgObjectPaintEditors")->isEnabled());
    // The checks that follow read the edit mode's paint members through this reference, not the
    // node in the scene.
    SvgObjectPaintViewModel& edit = Vm().Features().SvgEditFeature().ObjectPaint();
    EXPECT_TRUE(Field<QCheckBox>("SvgObjectFill")->isChecked());
    EXPECT_FALSE(Field<QCheckBox>("SvgObjectStroke")->isChecked());
    Field<QCheckBox>("SvgObjectStroke")->click();
    EXPECT_TRUE(edit.SvgObjectStroke());
    Type(Field<ValueSlider>("SvgObjectStrokeWidth"), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(edit.SvgObjectStrokeWidth(), 3);
    Type(Field<ValueSlider>("SvgObjectFillOpacityPercent"), QStringLiteral("40"));
    EXPECT_DOUBLE_EQ(edit.SvgObjectFillOpacityPercent(), 40);
    Choose("SvgObjectLineJoinIndex", QStringLiteral("Bevel"));
    // The member holds the position in the list, counted from 0: Miter is 0 and Bevel is 2.
    // Reordering the entries would change what a stored index means.
    EXPECT_EQ(edit.SvgObjectLineJoinIndex(), 2);
    Choose("SvgObjectDashPresetIndex", QStringLiteral("Dotted"));
    EXPECT_EQ(edit.SvgObjectDashPresetIndex(), 2);
    auto* dashes = Field<QLineEdit>("SvgObjectDashArrayText");
    // Cleared first, because typed keys are inserted into whatever text the field already holds.
    dashes->clear();
    QTest::keyClicks(dashes, QStringLiteral("3 2"));
    // No Enter is sent and the focus does not move, so the member has to follow each keystroke. It
    // therefore also passes through unfinished text such as "3" on the way to "3 2".
    EXPECT_EQ(edit.SvgObjectDashArrayText(), "3 2");
    Field<QCheckBox>("SvgObjectEvenOddFill")->click();
    EXPECT_TRUE(edit.SvgObjectEvenOddFill());

    // Leaving the mode hides the section, the gradient with it.
    Vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    ASSERT_FALSE(Vm().Features().SvgEditFeature().IsSvgEditMode());
    // The sections are hidden, not destroyed: Shown would fail on a name it cannot find.
    EXPECT_FALSE(Shown("SvgObjectPaintSection"));
    EXPECT_FALSE(Shown("ShapePaintExplanation"));
    EXPECT_TRUE(Shown("ShapePaintGroup"));
}

TEST_F(PropertiesSvgSectionsTest, TheGradientSectionEditsItsStopsInPlace) {
    Select({"box"});
    ASSERT_TRUE(Shown("SvgGradientSection"));
    EXPECT_FALSE(Shown("SvgGradientStopList"));
    // The type can be chosen only once the slot has a gradient; creating one below enables the
    // list and hides the create button.
    EXPECT_FALSE(Field<QComboBox>("SvgGradientTypeIndex")->isEnabled());
    Click("CreateSvgGradient");
    EXPECT_EQ(Vm().StatusMessage(), "Gradient applied to the selection");
    EXPECT_EQ(Node("box")->Style.Fill.Kind, svg::SvgPaintKind::LinearGradient);
    ASSERT_TRUE(Shown("SvgGradientStopList"));
    test::SaveScreenshot(panel_->propertiesScroll()->widget(), QStringLiteral("properties-svg-gradient"));
    EXPECT_FALSE(Shown("CreateSvgGradient"));
    EXPECT_TRUE(Field<QComboBox>("SvgGradientTypeIndex")->isEnabled());

    QWidget* stops = Field<QWidget>("SvgGradientStops");
    // Looks the rows up anew on each call, since adding and removing stops changes them. The rows
    // come in child order, which the test takes as the order of the stops, and the direct-children
    // option keeps nested widgets out.
    const auto rows = [stops] {
        return stops->findChildren<QWidget*>(QStringLiteral("SvgGradientStopRow"), Qt::FindDirectChildrenOnly);
    };
    ASSERT_EQ(rows().size(), 2);
    // The ends of the list are fixed: the first row cannot move up and the last cannot move down.
    EXPECT_FALSE(rows()[0]->findChild<QPushButton*>("SvgGradientStopMoveUp")->isEnabled());
    EXPECT_TRUE(rows()[0]->findChild<QPushButton*>("SvgGradientStopMoveDown")->isEnabled());
    EXPECT_FALSE(rows()[1]->findChild<QPushButton*>("SvgGradientStopMoveDown")->isEnabled());

    // Editing a row keeps its controls: a slider being dragged stays alive
    // through every tick and the stop ends where the drag let go.
    QPointer<ValueSlider> offset = rows()[0]->findChild<ValueSlider*>("SvgGradientStopOffset");
    ASSERT_TRUE(offset);
    // The stepper's width is left out, so the drag stays on the track. Tick 50 ends at 50/125, or
    // 40 %, of it: on a track of 200 pixels that is x = 80. Multiplying before dividing matters,
    // as 200 / 125 would be cut to 1 and the drag would end at 50.
    const int track = offset->width() - ValueSlider::StepperWidth, middle = offset->height() / 2;
    QTest::mousePress(offset, Qt::LeftButton, {}, QPoint(0, middle));
    for (int tick = 1; tick <= 50; ++tick) {
        ASSERT_TRUE(offset) << tick;
        QTest::mouseMove(offset, QPoint(tick * track / 125, middle));
        // Widgets given to deleteLater are normally deleted only once control is back in the event
        // loop. Sending these events now makes a replaced row vanish at once, so the QPointer
        // turns null on the tick that replaced it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_TRUE(offset);
    QTest::mouseRelease(offset, Qt::LeftButton, {}, QPoint(50 * track / 125, middle));
    ASSERT_TRUE(offset);
    // The slider is compared with the row as it is found now, so a rebuilt row that left the old
    // slider alive elsewhere would fail too.
    EXPECT_TRUE(rows()[0]->isAncestorOf(offset));
    // A loose bound, because the exact value depends on the laid-out width; the next check ties
    // the slider to the stored stop.
    EXPECT_GT(offset->value(), 20);
    EXPECT_NEAR(Vm().Features().SvgInspectorFeature().Gradient().SvgGradientStops().at(0).OffsetPercent,
                offset->value(), 0.5);
    QPointer<ValueSlider> opacity = rows()[1]->findChild<ValueSlider*>("SvgGradientStopOpacity");
    for (int value = 90; value >= 50; value -= 10) {
        ASSERT_TRUE(opacity);
        Type(opacity, QString::number(value));
    }
    ASSERT_TRUE(opacity);
    const SvgGradientInspectorViewModel& inspector = Vm().Features().SvgInspectorFeature().Gradient();
    // 50 % is alpha 127.5, rounded half to even; the row reads it back.
    EXPECT_EQ(inspector.SvgGradientStops().at(1).Color[3], 128);
    // The alpha is stored as a whole byte: 128 of 255 is about 50.2 %, so reading it back needs
    // the tolerance.
    EXPECT_NEAR(inspector.SvgGradientStops().at(1).OpacityPercent, 50, 0.5);
    EXPECT_NEAR(opacity->value(), 50, 0.5);

    Click("AddSvgGradientStop");
    ASSERT_EQ(rows().size(), 3);
    EXPECT_EQ(inspector.SvgGradientStops().size(), 3u);
    // Removing down to one stop; the last one stays.
    rows()[0]->findChild<QPushButton*>("SvgGradientStopRemove")->click();
    QCoreApplication::processEvents();
    rows()[0]->findChild<QPushButton*>("SvgGradientStopRemove")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(rows().size(), 1);
    // A disabled button would ignore the click and leave no message, so the last row's button has
    // to stay enabled, and the refusal shows in the status line.
    rows()[0]->findChild<QPushButton*>("SvgGradientStopRemove")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Vm().StatusMessage(), "A gradient needs at least one stop");
    EXPECT_EQ(rows().size(), 1);

    // The outline has no gradient: Apply Gradient offers one.
    Choose("SvgGradientSlotIndex", QStringLiteral("Stroke"));
    EXPECT_TRUE(Shown("CreateSvgGradient"));
    EXPECT_FALSE(Shown("SvgGradientStopList"));
}

// The slot and orientation lists are the panel's own words: they read in the
// interface's language, also after a switch, and a chosen entry still picks
// its slot.
TEST_F(PropertiesSvgSectionsTest, TheSlotAndOrientationListsReadInTheInterfacesLanguage) {
    Select({"wire"});
    test::ScopedLanguage language("de");
    QCoreApplication::processEvents();
    // Each list is compared as a whole and in order, because an entry's position decides which
    // slot or orientation it picks.
    const struct {
        const char* Combo;
        QStringList German;
    } lists[] = {
        {"SvgPatternRole", {QStringLiteral("F\u00FCllen"), QStringLiteral("Kontur")}},
        {"SvgMarkerSlot", {QStringLiteral("Anfang"), QStringLiteral("Mitte"), QStringLiteral("Ende")}},
        {"SvgMarkerOrientation",
         {QStringLiteral("Automatisch"), QStringLiteral("Automatisch, Anfang umgekehrt"),
          QStringLiteral("Fester Winkel")}},
    };
    for (const auto& list : lists) {
        auto* combo = Field<QComboBox>(list.Combo);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(Items(combo), list.German) << list.Combo;
    }
    // The slot is chosen by its German text, yet the marker must land on the end and leave the
    // start empty, so the choice cannot depend on the English words.
    Choose("SvgMarkerSlot", QStringLiteral("Ende"));
    Click("SvgMarkerAssign");
    EXPECT_TRUE(Node("wire")->MarkerEndId.has_value());
    EXPECT_FALSE(Node("wire")->MarkerStartId.has_value());

    language.Switch("fr");
    QCoreApplication::processEvents();
    // The expected word comes from the translation service, which keeps the French wording out of
    // the test.
    EXPECT_EQ(Items(Field<QComboBox>("SvgPatternRole")).at(1),
              QString::fromStdString(I18nService::Instance().Translate("Stroke")));
    // If the service gave back the English word, the check above would still hold; this one makes
    // sure the text really changed.
    EXPECT_NE(Items(Field<QComboBox>("SvgPatternRole")).at(1), QStringLiteral("Stroke"));
}

}  // namespace
}  // namespace zamo
