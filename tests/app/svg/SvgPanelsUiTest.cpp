// The SVG mode's Objects, Source and Resources panels in the running
// window: clicks on a row's label, eye and lock change the open edit's
// scene, the rename row renames, the source editor applies typed markup and
// refuses bad markup keeping it, and the resources panel renames and
// deletes; the Transform and SVG Filters dialogs edit the selected object;
// accepting writes the result into the layer's SVG.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

#include "app/MenuDialogTestSupport.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/panels/PanelTestSupport.h"
#include "app/svg/SvgFilterView.h"
#include "app/svg/SvgObjectsPanel.h"
#include "app/svg/SvgSourcePanel.h"
#include "app/svg/SvgTransformDialogView.h"
#include "app/widgets/ValueSlider.h"
#include "engine/Engine.h"
#include "engine/SvgExchange.h"
#include "shell/dock/DockViewModel.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgFilterInspectorViewModel.h"
#include "shell/svg/SvgGeometryInspectorViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"
#include "shell/svg/SvgResourceListViewModel.h"
#include "shell/svg/SvgSourceViewModel.h"
#include "svg/SvgScene.h"
#include "svg/SvgSceneSupport.h"

namespace zamo {
namespace {

// The card is filled from "sun" while nothing refers to "spare", so one gradient is in use and the
// other is free to delete. The ids are what the tests look nodes up by; the labels are what the
// rows and messages show.
const char* Markup =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
    "<defs><linearGradient id=\"sun\"><stop offset=\"0\" stop-color=\"#ff8800\"/></linearGradient>"
    "<linearGradient id=\"spare\"><stop offset=\"0\" stop-color=\"#0000ff\"/></linearGradient></defs>"
    "<rect id=\"card\" label=\"Card\" x=\"10\" y=\"10\" width=\"40\" height=\"20\" fill=\"url(#sun)\"/>"
    "<circle id=\"dot\" label=\"Dot\" cx=\"70\" cy=\"70\" r=\"10\" fill=\"#00aa00\"/></svg>";

// Starts each test with the markup opened from a file as a document and its SVG edit already
// running. Derived fixtures change the markup by overriding Scene().
class SvgPanelsUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
        ASSERT_TRUE(folder_.isValid());
        const std::string path = folder_.filePath(QStringLiteral("panels.svg")).toStdString();
        // SetUp runs on the finished object, so the virtual call reaches a derived fixture's
        // Scene(); in a constructor it would not.
        std::ofstream(path, std::ios::binary) << Scene();
        // The start-up splash holds back every key while it shows.
        hadNoSplash_ = qEnvironmentVariableIsSet("ZAMO_NO_SPLASH");
        // Has to be set before the runtime starts. Whether the variable existed was noted just
        // before, so that TearDown removes it only if this fixture brought it in.
        qputenv("ZAMO_NO_SPLASH", "1");
        runtime_ = test::StartShownRuntime();
        Task<bool> open = vm().Features().FilesFeature().OpenDocumentAsync(path);
        // Opening runs on through the event loop, so the result is read only once the task has
        // completed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.IsCompleted(); }, 20000));
        ASSERT_TRUE(open.Result()) << vm().StatusMessage();
        // Found by the engine's address and kept for the whole test, so the stored layer can still
        // be read after the edit has ended.
        tab_ = vm().Tabs().FindDocumentForEngine(vm().ActiveEngine().get());
        ASSERT_TRUE(tab_);
        vm().FindCommand("EnterSvgEditCommand")->Execute({});
        QCoreApplication::processEvents();
        // The tests start from an open edit; stopping here keeps them from using a session that
        // does not exist.
        ASSERT_TRUE(vm().Features().SvgEditFeature().IsSvgEditMode()) << vm().StatusMessage();
    }
    void TearDown() override {
        runtime_.reset();
        if (!hadNoSplash_) qunsetenv("ZAMO_NO_SPLASH");
    }
    // The file the layer opens from.
    virtual std::string Scene() const { return Markup; }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    // Dereferences the active session, so it may be called only while an edit is open. After
    // accepting, the tests read the result with LayerSvg() instead.
    SvgEditSession& Session() { return *vm().Features().SvgEditFeature().ActiveSvgSession(); }
    QWidget& Window() { return *runtime_->Window(); }
    // Looks only below the main window, and finds hidden widgets too, so visibility is a separate
    // check. A miss is recorded as a failure but null is still returned, because a fatal assertion
    // cannot be used in a function that returns a value.
    template <typename T>
    T* Find(const char* name) {
        T* found = Window().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Brings a dock panel forward, so its view is built and shown.
    void ShowPanel(const char* id) {
        vm().Features().DockFeature().DockFactory()->ActivatePanel(id);
        // Lets the posted work of building and laying out the view finish before a test looks for
        // widgets in it.
        QCoreApplication::processEvents();
    }
    // Walks the whole scene and returns null when no node has the id. An edit may put a new scene
    // in place, so the tests look a node up again after each change instead of holding on to the
    // pointer.
    const svg::SvgSceneNode* NodeBySvgId(const char* id) {
        const svg::SvgSceneNode* found = nullptr;
        Session().Scene()->Visit([&](const svg::SvgSceneNode& node) {
            if (node.SvgId == id) found = &node;
        });
        return found;
    }
    // A click on a part of the row of that name in the objects list.
    void ClickRowPart(const std::string& name, SvgObjectRowDelegate::Part part) {
        // Finds the row by its exact current name, asks the delegate where the part is drawn and
        // clicks its centre. A renamed object must be given by its new name. Failures in here end
        // this helper but not the calling test.
        auto* list = Find<QListView>("SvgObjectTree");
        ASSERT_TRUE(list && list->isVisible());
        const SvgObjectRowSource& rows = vm().Features().SvgObjectTreeFeature().SvgObjects();
        for (int i = 0; i < rows.Count(); ++i) {
            if (rows.At(i).Name != name) continue;
            // The position in the row source doubles as the model row, so the two must keep the
            // same order. visualRect answers in viewport coordinates, which is why the click goes
            // to the viewport and not to the list.
            const QRect rect = list->visualRect(list->model()->index(i, 0));
            // Takes the list's own font, since the place of a part can depend on the measured
            // text; another font could put the click beside it.
            const QRect target = SvgObjectRowDelegate::PartRect(rows.At(i), rect, part, QFontMetrics(list->font()));
            // An empty rectangle has no meaningful centre, and the click would land on something
            // else.
            ASSERT_FALSE(target.isEmpty());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, target.center());
            QCoreApplication::processEvents();
            return;
        }
        FAIL() << "no row " << name;
    }
    // Reads the document and not the session, so it shows an edit only after it was accepted. The
    // markup is the first shape of the first layer; a shape without a scene gives an empty string,
    // and another kind of layer throws.
    std::string LayerSvg() {
        const auto& layer = tab_->Engine()->Engine().GetDocument().Layers.at(0);
        return std::get<SvgShape>(std::get<VectorData>(layer->Data).Shapes.at(0)).Scene.value_or("");
    }

    // Declared first and therefore destroyed last, so the opened file's folder outlives the
    // runtime and the tab.
    QTemporaryDir folder_;
    bool hadNoSplash_ = false;
    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<DocumentViewModel> tab_;
};

TEST_F(SvgPanelsUiTest, TheObjectsPanelListsTheSceneAndItsRowsSelectHideLockAndRename) {
    ShowPanel("SvgObjects");
    auto* list = Find<QListView>("SvgObjectTree");
    ASSERT_NE(list, nullptr);
    std::string labels;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        labels += list->model()->data(list->model()->index(i, 0), Qt::DisplayRole).toString().toStdString() + "\n";
    // The emptied defs group is an object of the scene too.
    EXPECT_EQ(labels,
              "group \xC2\xB7 defs\nrect \xC2\xB7 Card \xC2\xB7 40\xC3\x97"
              "20\ncircle \xC2\xB7 Dot \xC2\xB7 r 10\n");
    EXPECT_FALSE(Find<QLabel>("SvgObjectsEmptyNote")->isVisible());
    auto* renameRow = Find<QWidget>("SvgObjectRenameRow");
    EXPECT_FALSE(renameRow->isVisible()) << "nothing is selected yet";

    using Part = SvgObjectRowDelegate::Part;
    ClickRowPart("Card", Part::Label);
    ASSERT_EQ(Session().SelectedObjects().size(), 1u);
    // The selection holds node ids, which are separate from the ids in the markup, so the card is
    // looked up first.
    EXPECT_EQ(Session().SelectedObjects()[0], NodeBySvgId("card")->NodeId);
    EXPECT_EQ(vm().StatusMessage(), "Card selected");
    EXPECT_TRUE(renameRow->isVisible());
    auto* name = Find<QLineEdit>("SvgObjectNameField");
    EXPECT_EQ(name->text(), "Card");

    // Keyboard moves the list's row (the name box follows), not the scene's,
    // and does not nudge the selected card.
    const auto* card = dynamic_cast<const svg::SvgRectSceneNode*>(NodeBySvgId("card"));
    ASSERT_NE(card, nullptr);
    // The number is copied, not the node, so that it can be compared after the key press.
    const float cardX = card->X;
    list->setFocus();
    // Row 1 is the card, so one Down leads to row 2, the dot. The current row and the scene's
    // selection are separate: the name box shows the dot while the card stays selected.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(name->text(), "Dot");
    EXPECT_EQ(Session().SelectedObjects()[0], NodeBySvgId("card")->NodeId);
    EXPECT_EQ(dynamic_cast<const svg::SvgRectSceneNode*>(NodeBySvgId("card"))->X, cardX);
    // A nudge could change either the rectangle's own X or the node's transform, so both are
    // checked.
    EXPECT_TRUE(Session().Scene()->FindNode(NodeBySvgId("card")->NodeId)->Transform == svg::SvgMatrix::Identity());

    ClickRowPart("Dot", Part::Visibility);
    EXPECT_EQ(vm().StatusMessage(), "Dot hidden");
    EXPECT_FALSE(NodeBySvgId("dot")->Visible);
    ClickRowPart("Card", Part::Lock);
    EXPECT_EQ(vm().StatusMessage(), "Card locked");
    EXPECT_TRUE(NodeBySvgId("card")->Locked);

    // The rename row acts on the current row.
    ClickRowPart("Card", Part::Label);
    ClickRowPart("Card", Part::Label);
    ASSERT_EQ(Session().SelectedObjects().size(), 1u)
        << "the first click lets go of the card, the second takes it again";
    name->setFocus();
    // Without this the typed letters would be added to the old name, giving something like
    // CardBadge.
    name->selectAll();
    QTest::keyClicks(name, "Badge");
    auto* rename = Find<QPushButton>("SvgRenameSvgObjectCommandBindingSelectedSvgObjectRow");
    ASSERT_TRUE(rename->isEnabled());
    QTest::mouseClick(rename, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Renamed to Badge");
    EXPECT_EQ(NodeBySvgId("card")->Name, "Badge");
    // A lock does not stop a rename, and the rename does not release the lock.
    EXPECT_TRUE(NodeBySvgId("card")->Locked);

    QTest::mouseClick(Find<QPushButton>("SvgAcceptSvgEditAccept"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(vm().Features().SvgEditFeature().IsSvgEditMode());
    // With the edit closed there is no scene to list, so the model is empty although the panel
    // stays.
    EXPECT_EQ(list->model()->rowCount(), 0);
    // The layer's stored scene keeps the hidden dot and the locked, renamed card.
    const auto& layer = tab_->Engine()->Engine().GetDocument().Layers.at(0);
    const SvgShape& shape = std::get<SvgShape>(std::get<VectorData>(layer->Data).Shapes.at(0));
    std::optional<std::string_view> identity;
    if (shape.SceneIdentity) identity = *shape.SceneIdentity;
    // The scene is parsed from the markup together with the identity stored beside it, if there is
    // one. The identity is passed as a view, so the shape has to stay in place during the call.
    const svg::SvgSceneParseResult stored = svg::SvgSceneSupport::ParseShapeScene(shape.Scene.value_or(""), identity);
    ASSERT_TRUE(stored.Scene);
    // Visit says nothing about a node it does not meet, so the matches are counted; otherwise a
    // lost object would skip its checks unnoticed.
    int checked = 0;
    stored.Scene->Visit([&](const svg::SvgSceneNode& node) {
        if (node.SvgId == "dot") {
            EXPECT_FALSE(node.Visible);
            ++checked;
        }
        if (node.SvgId == "card") {
            EXPECT_EQ(node.Name, "Badge");
            EXPECT_TRUE(node.Locked);
            ++checked;
        }
    });
    EXPECT_EQ(checked, 2);
}

TEST_F(SvgPanelsUiTest, TheSourcePanelAppliesTypedMarkupAndKeepsBadMarkupForCorrection) {
    ShowPanel("SvgSource");
    auto* editor = Find<QPlainTextEdit>("SvgSourceText");
    ASSERT_TRUE(editor && editor->isVisible());
    // Kept as the starting text for the later edit, because the editor is overwritten with bad
    // markup in between.
    const QString shown = editor->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("id=\"card\"")));
    EXPECT_TRUE(editor->isReadOnly());
    auto* apply = Find<QPushButton>("SvgApplyApplySvgSource");
    EXPECT_FALSE(apply->isEnabled());
    QTest::mouseClick(Find<QPushButton>("SvgSourceEditToggle"), Qt::LeftButton);
    EXPECT_FALSE(editor->isReadOnly());
    ASSERT_TRUE(apply->isEnabled());

    // A typed "[" goes into the text, not to the draw-order key.
    editor->setFocus();
    // Puts the cursor at the end of the text, so the bracket must turn up as the last character.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, "[");
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->toPlainText().endsWith(QLatin1Char('[')));
    // The view model follows the typing at once, before anything is applied.
    EXPECT_EQ(vm().Features().SvgSourceFeature().SvgSourceText(), editor->toPlainText().toStdString());

    // Broken down to no geometry: refused, the text stays for correction.
    const int revision = Session().Revision();
    // This is well-formed XML, so the refusal comes from the group being empty and not from a
    // parse error.
    editor->setPlainText(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>"));
    QTest::mouseClick(apply, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<QLabel>("SvgSourceDiagnostics")->text(),
              "Source contains no drawable geometry; the object was left unchanged");
    EXPECT_EQ(editor->toPlainText(), "<svg xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>");
    // The revision counts changes to the scene, so an equal number shows that the refused markup
    // did not touch it.
    EXPECT_EQ(Session().Revision(), revision);

    // The circle moved in the text moves in the scene.
    QString moved = shown;
    // Starts from the text saved earlier, not from the refused markup still in the editor.
    moved.replace(QStringLiteral("cx=\"70\""), QStringLiteral("cx=\"30\""));
    // A replace that finds nothing changes nothing. This stops the test here if the source writes
    // the attribute in another form.
    ASSERT_NE(moved, shown);
    editor->setPlainText(moved);
    QTest::mouseClick(apply, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<QLabel>("SvgSourceDiagnostics")->text(), "Applied");
    const auto* dot = dynamic_cast<const svg::SvgCircleSceneNode*>(NodeBySvgId("dot"));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->CenterX, 30.0f);

    // Reset shows the session's markup again.
    editor->setPlainText(QStringLiteral("junk"));
    QTest::mouseClick(Find<QPushButton>("SvgResetResetSvgSource"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The junk was never applied, so the text must again equal what the session builds from its
    // scene, with the moved circle in it.
    EXPECT_EQ(editor->toPlainText().toStdString(), Session().BuildSvg());
    vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    EXPECT_NE(LayerSvg().find("cx=\"30\""), std::string::npos) << LayerSvg();

    // Outside the edit, Edit > Copy as SVG leaves its markup in the panel.
    ShowPanel("SvgSource");
    auto* copied = Find<QPlainTextEdit>("SvgCopiedSourceText");
    // The copied markup has a read-only text box of its own beside the editor, and the panel shows
    // one or the other.
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->isVisible()) << "nothing copied yet";
    SvgExchange::Install();
    QAction* copy = CommandAction(&Window(), "CopySvgToClipboardCommand");
    ASSERT_NE(copy, nullptr);
    // Triggering a disabled action does nothing, in which case the box would stay hidden and the
    // next check would fail.
    copy->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(copied->isVisible()) << vm().StatusMessage();
    EXPECT_TRUE(copied->isReadOnly());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(copied->toPlainText().toStdString(), vm().Features().ClipboardFeature().SvgClipboardText());
    EXPECT_TRUE(copied->toPlainText().contains(QStringLiteral("<svg")));
    // An SVG edit shows its own source instead.
    vm().FindCommand("EnterSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    ASSERT_TRUE(vm().Features().SvgEditFeature().IsSvgEditMode());
    ShowPanel("SvgSource");
    EXPECT_FALSE(copied->isVisible());
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(SvgPanelsUiTest, TheResourcesPanelListsGradientsAndRenamesFindsUsersAndDeletes) {
    ShowPanel("Resources");
    auto* list = Find<QListWidget>("SvgResourceList");
    ASSERT_TRUE(list && list->isVisible());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(Find<QLabel>("SvgResourceCount")->text(), "2");
    // The kind badges follow the interface's language.
    const auto badge = [&] {
        // Takes the row's second label, and fetches the row widget anew on each call, since the
        // list may rebuild its rows when the language changes.
        return list->itemWidget(list->item(0))->findChildren<QLabel*>().at(1)->text().toStdString();
    };
    EXPECT_EQ(badge(), "gradient");
    test::ScopedLanguage language("it");
    EXPECT_EQ(badge(), "sfumatura");
    language.Switch("en");
    // The rows stand in order of id. Renaming "sun" to "dawn" therefore moves it from row 1 to row
    // 0 and puts "spare" on row 1.
    list->setCurrentRow(1);  // "sun", after "spare"
    QCoreApplication::processEvents();
    // Must hold before the next line reads the id through it.
    ASSERT_TRUE(vm().Features().SvgResourceListFeature().SelectedSvgResource());
    EXPECT_EQ(vm().Features().SvgResourceListFeature().SelectedSvgResource()->Id, "sun");
    auto* newId = Find<QLineEdit>("SvgResourceNewId");
    newId->setFocus();
    // Nothing is selected or cleared first, so the id "dawn" in the message also shows that the
    // field started out empty.
    QTest::keyClicks(newId, "dawn");
    QTest::mouseClick(Find<QPushButton>("SvgResourceRename"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Renamed resource 'sun' to 'dawn'");
    // Renaming a resource rewrites the references to it; otherwise the card's fill would point to
    // an id that is gone.
    EXPECT_TRUE(NodeBySvgId("card")->Style.Fill.ResourceId == "dawn");
    QTest::mouseClick(Find<QPushButton>("SvgResourceFindUsers"), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto* users = Find<QListWidget>("SvgResourceUsers");
    ASSERT_EQ(users->count(), 1);
    EXPECT_EQ(users->item(0)->text(), "Rect #card");
    // The renamed gradient is still the selected one, and the card uses it, so the delete is
    // refused and names the user.
    QTest::mouseClick(Find<QPushButton>("SvgResourceDelete"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Cannot delete 'dawn' \xE2\x80\x94 used by 1 object: Rect #card");
    list->setCurrentRow(1);  // "spare", after "dawn"
    QTest::mouseClick(Find<QPushButton>("SvgResourceDelete"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Deleted unused resource 'spare'");
    EXPECT_EQ(list->count(), 1);
    vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    const std::string stored = LayerSvg();
    // Both changes have to reach the layer: the fill refers to the new id, and the deleted
    // gradient leaves no trace in the markup.
    EXPECT_NE(stored.find("url(#dawn)"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("spare"), std::string::npos) << stored;
}

// The Transform and SVG Filters dialogs over the selected object, opened by
// the commands the Edit menu runs; the rect's box is not a whole number, so
// the transform dialog shows it rounded.
class SvgSelectionDialogsUiTest : public SvgPanelsUiTest {
protected:
    // The numbers are chosen to differ from their two-decimal display: 10.004 shows as 10 and
    // 40.006 as 40.01, while the centre, 10.004 + 20.003 = 30.007, shows as 30.01.
    std::string Scene() const override {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
               "<rect id=\"card\" x=\"10.004\" y=\"10.003\" width=\"40.006\" height=\"20.003\" "
               "fill=\"#336699\"/><circle id=\"dot\" cx=\"70\" cy=\"70\" r=\"10\"/></svg>";
    }
    // As a click on the rect (at that point) selects it.
    void SelectCard(float x = 20, float y = 20) {
        ASSERT_TRUE(vm().Features().SvgEditFeature().SelectSvgObjectAt(x, y, 1, false));
        QCoreApplication::processEvents();
        ASSERT_EQ(Session().SelectedObjects(), std::vector<Guid>{NodeBySvgId("card")->NodeId});
    }
    // Runs the command and waits for the dialog. The result is null if it does not open, so each
    // caller asserts on it before use.
    SvgTransformDialogView* Open() {
        vm().FindCommand("OpenSvgTransformDialogCommand")->Execute({});
        return OpenDialogView<SvgTransformDialogView>("SvgTransformDialogView");
    }
    static QLineEdit* Box(SvgTransformDialogView* view, const char* name) {
        auto* box = view->findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_NE(box, nullptr) << name;
        return box;
    }
    // Selects the old text so that the keys replace it. Real key presses make the line edit report
    // a user's edit, which setting the text from code does not.
    static void Type(QLineEdit* box, const char* text) {
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Measures whatever is selected, so it speaks for the card only after SelectCard().
    svg::SvgBounds CardBounds() { return SvgEditViewModel::SvgSelectionBounds(Session()); }
};

TEST_F(SvgSelectionDialogsUiTest, TypedValuesMoveResizeAndTurnTheObjectAsOneEditThatAcceptKeeps) {
    SelectCard();
    SvgTransformDialogView* view = Open();
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    EXPECT_EQ(view->window()->windowTitle(), "Transform");
    EXPECT_EQ(Box(view, "XBox")->text(), "10");
    EXPECT_EQ(Box(view, "WBox")->text(), "40.01");
    EXPECT_EQ(Box(view, "PivotXBox")->text(), "30.01");
    // The aspect lock follows the width at once.
    Type(Box(view, "WBox"), "80");
    // The card is twice as wide as it is high, 40.006 to 20.003, so a width of 80 gives a height
    // of 40 before anything is applied.
    EXPECT_EQ(Box(view, "HBox")->text(), "40");
    Type(Box(view, "XBox"), "30");
    // Read after the typing and before the click, so the rise by one shows that the move and the
    // resize are applied as a single change.
    const int32_t revision = Session().Revision();
    QTest::mouseClick(view->findChild<QPushButton*>("ApplyButton"), Qt::LeftButton);
    EXPECT_TRUE(DialogGone("SvgTransformDialogView"));
    EXPECT_EQ(vm().StatusMessage(), "Transform applied");
    EXPECT_EQ(Session().Revision(), revision + 1);
    const svg::SvgBounds moved = CardBounds();
    EXPECT_NEAR(moved.MinX, 30, 1e-3);
    // The field shows 10, but the object keeps 10.003: a value nobody typed must not be written
    // back in its rounded form.
    EXPECT_NEAR(moved.MinY, 10.003, 1e-3) << "an untouched Y stays where it was";
    EXPECT_NEAR(moved.MaxX - moved.MinX, 80, 1e-3);
    EXPECT_NEAR(moved.MaxY - moved.MinY, 80 * 20.003 / 40.006, 1e-3);

    // A turn of 90 degrees about the box's centre swaps its sides.
    view = Open();
    ASSERT_NE(view, nullptr);
    Type(Box(view, "AngleBox"), "90");
    QTest::mouseClick(view->findChild<QPushButton*>("ApplyButton"), Qt::LeftButton);
    EXPECT_EQ(vm().StatusMessage(), "Transform applied");
    const svg::SvgBounds turned = CardBounds();
    // The box of 80 by 40 becomes 40 by 80. Its centre stays at x = 70, so it now runs from about
    // 50 to 90 across.
    EXPECT_NEAR(turned.MaxX - turned.MinX, moved.MaxY - moved.MinY, 1e-2);
    EXPECT_NEAR((turned.MinX + turned.MaxX) / 2, (moved.MinX + moved.MaxX) / 2, 1e-2);

    // Accepting writes the scene into the layer; opening it again shows the same box.
    vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    EXPECT_NE(LayerSvg().find("card"), std::string::npos) << LayerSvg();
    vm().FindCommand("EnterSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    ASSERT_TRUE(vm().Features().SvgEditFeature().IsSvgEditMode());
    // The turned card no longer covers 20,20, so it is picked at its centre, about 70,30, which is
    // also clear of the circle at 70,70.
    SelectCard((turned.MinX + turned.MaxX) / 2, (turned.MinY + turned.MaxY) / 2);
    const svg::SvgBounds stored = CardBounds();
    // The stored numbers are rounded.
    EXPECT_NEAR(stored.MinX, turned.MinX, 0.05);
    EXPECT_NEAR(stored.MaxY, turned.MaxY, 0.05);
}

TEST_F(SvgSelectionDialogsUiTest, ApplyWithoutEditsAndCancelLeaveTheSceneAlone) {
    SelectCard();
    // Holds the scene itself, so the comparisons below ask whether it is still the same object. A
    // new scene with equal content would fail them.
    const svg::SvgScenePtr before = Session().Scene();
    const int32_t revision = Session().Revision();
    // The shown box is rounded; applying it unchanged must not move the object.
    SvgTransformDialogView* view = Open();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->findChild<QPushButton*>("ApplyButton"), Qt::LeftButton);
    // Whether a field was edited decides, not a comparison of its text with the object: the shown
    // 10 differs from the real 10.004, and still nothing is moved.
    EXPECT_EQ(vm().StatusMessage(), "Nothing to transform");
    EXPECT_EQ(Session().Scene(), before);

    view = Open();
    ASSERT_NE(view, nullptr);
    // Changes both a number and the matrix, so that cancelling is shown to drop either kind of
    // input.
    Type(Box(view, "XBox"), "60");
    Type(Box(view, "MatrixBox"), "1 0 0 1 5 5");
    QTest::mouseClick(view->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    EXPECT_TRUE(DialogGone("SvgTransformDialogView"));
    EXPECT_EQ(Session().Scene(), before);
    // Covers the earlier apply without edits as well, since the revision was read before it.
    EXPECT_EQ(Session().Revision(), revision);

    // An unreadable matrix is reported and changes nothing.
    view = Open();
    ASSERT_NE(view, nullptr);
    Type(Box(view, "MatrixBox"), "Rotate(45)");
    QTest::mouseClick(view->findChild<QPushButton*>("ApplyButton"), Qt::LeftButton);
    EXPECT_EQ(vm().StatusMessage(), "Transform text not understood: Rotate(45)");
    EXPECT_EQ(Session().Scene(), before);
}

TEST_F(SvgSelectionDialogsUiTest, TheFiltersWindowAssignsAndTunesABlurThatAcceptWrites) {
    // Opened without a selection on purpose: the window still appears and shows its hint in place
    // of the filter controls.
    vm().FindCommand("OpenSvgFilterSurfaceCommand")->Execute({});
    SvgFilterView* view = OpenDialogView<SvgFilterView>("SvgFilterView");
    ASSERT_NE(view, nullptr) << vm().StatusMessage();
    EXPECT_EQ(view->window()->windowTitle(), "SVG Filters");
    EXPECT_EQ(vm().StatusMessage(), "SVG filter surface opened");
    auto* hint = view->findChild<QLabel*>("SvgFilterEmptyHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible()) << "nothing is selected yet";
    auto* assign = view->findChild<QPushButton*>("SvgAssignSvgFilterAssign");
    ASSERT_NE(assign, nullptr);
    EXPECT_FALSE(assign->isVisible());

    // The window follows the selection made while it is open.
    SelectCard();
    EXPECT_FALSE(hint->isVisible());
    ASSERT_TRUE(assign->isVisible());
    auto* kind = view->findChild<QComboBox*>("SvgFilterKindIndex");
    ASSERT_NE(kind, nullptr);
    // The window's fixed lists read in the interface's language as it changes.
    const auto entries = [view](const char* name) {
        QStringList texts;
        const auto* box = view->findChild<QComboBox*>(QLatin1String(name));
        for (int i = 0; box && i < box->count(); ++i) texts << box->itemText(i);
        return texts.join(QLatin1Char('|')).toStdString();
    };
    // English comes last because the status messages and the summary further down are compared in
    // English.
    const struct {
        const char* Language;
        const char* Kinds;
        const char* Presets;
    } languages[] = {
        {"de", "Weichzeichnen|Schlagschatten|Farbmatrix",
         "Graustufen|Sepia|Hohe Sättigung|Farbton um 90° drehen|Luminanz zu Alpha"},
        {"tr", "Bulanıklaştır|Gölge|Renk matrisi",
         "Gri Tonlama|Sepya|Yüksek doygunluk|Ton döndürme 90°|Parlaklıktan alfaya"},
        {"en", "Blur|Drop shadow|Color matrix", "Grayscale|Sepia|High saturation|Hue rotate 90°|Luminance to alpha"},
    };
    test::ScopedLanguage shown("en");
    for (const auto& language : languages) {
        shown.Switch(language.Language);
        EXPECT_EQ(entries("SvgFilterKindIndex"), language.Kinds);
        EXPECT_EQ(entries("SvgColorMatrixPresetIndex"), language.Presets);
    }
    // Index 0 is the blur, the first entry of the list checked above.
    kind->setCurrentIndex(0);
    QTest::mouseClick(assign, Qt::LeftButton);
    EXPECT_EQ(vm().StatusMessage(), "Assigned blur filter");
    // The parameters are the app's value sliders over their ranges.
    auto* radius = view->findChild<ValueSlider*>("SvgFilterBlurRadius");
    ASSERT_TRUE(radius && radius->isVisible());
    EXPECT_EQ(radius->minimum(), 0);
    EXPECT_EQ(radius->maximum(), 64);
    // Typing into the slider changes the filter already assigned, without a second click on the
    // assign button.
    test::TypeInto(radius, QStringLiteral("7"));
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().Features().SvgInspectorFeature().Filter().SvgFilterSummary(), "Gaussian blur, \xCF\x83 7");

    QTest::mouseClick(view->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    EXPECT_TRUE(DialogGone("SvgFilterView"));
    vm().FindCommand("AcceptSvgEditCommand")->Execute({});
    QCoreApplication::processEvents();
    const std::string stored = LayerSvg();
    EXPECT_NE(stored.find("feGaussianBlur"), std::string::npos) << stored;
    // The radius is written as the standard deviation unchanged, 7 for 7.
    EXPECT_NE(stored.find("stdDeviation=\"7\""), std::string::npos) << stored;
    // Only the selected object refers to the filter.
    const size_t use = stored.find("filter=\"url(#");
    ASSERT_NE(use, std::string::npos) << stored;
    EXPECT_EQ(stored.find("filter=\"url(#", use + 1), std::string::npos) << stored;
}

TEST_F(SvgPanelsUiTest, AListOfTenThousandRowsBuildsOnlyTheRowsItShows) {
    SvgObjectRowSource rows;
    // Takes a count and a function that makes the row for an index, so a row need not exist until
    // somebody asks for it. The rows counted below are the ones actually made.
    rows.ReplaceAll(10000, [](int32_t i) {
        SvgObjectRow row;
        row.Kind = "rect";
        row.Name = "Box " + std::to_string(i);
        row.HasScene = true;
        row.NodeId = Guid::NewGuid();
        return row;
    });
    QListView list;
    // Lets the view take the size of one row for all of them; without it the layout would ask for
    // the size of each row and so build all 10,000.
    list.setUniformItemSizes(true);
    list.resize(240, 220);
    // Reads from the row source instead of holding its own rows, so the source is declared first
    // and outlives the model.
    SvgObjectRowsModel model(rows);
    list.setModel(&model);
    // A view does not take ownership of its delegate, so the list is passed to it as its parent.
    list.setItemDelegate(new SvgObjectRowDelegate(vm(), &list));
    list.show();
    // Rows are built as they are painted, so the count would prove little before the window is
    // really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Jumps to the middle, where a list that builds rows in sequence would have made thousands of
    // them by then.
    list.scrollTo(model.index(5000, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 10000);
    EXPECT_LT(rows.MaterializedRowCount(), 50);
    // An index the list holds after the rows went is answered with nothing.
    const QModelIndex stale = model.index(9999, 0);
    rows.ReplaceAll(3, [](int32_t) { return SvgObjectRow(); });
    EXPECT_FALSE(model.data(stale, Qt::DisplayRole).isValid());
}

// The row under the rename box copies the selection: a duplicate beside it,
// linked clones, and a clone made unique again.
TEST_F(SvgPanelsUiTest, TheObjectsPanelDuplicatesClonesAndDetachesTheSelection) {
    ShowPanel("SvgObjects");
    auto* duplicate = Find<QPushButton>("SvgDuplicateSvgSelectionDuplicate");
    auto* clone = Find<QPushButton>("SvgCloneSvgSelectionClone");
    auto* unique = Find<QPushButton>("SvgMakeUniqueSvgSelectionMakeunique");
    ASSERT_TRUE(duplicate && clone && unique);
    EXPECT_FALSE(duplicate->isVisible()) << "nothing is selected";
    ClickRowPart("Card", SvgObjectRowDelegate::Part::Label);
    ASSERT_TRUE(duplicate->isVisible() && duplicate->isEnabled());
    // Counted before the click, so the check is for one added row whatever the scene starts with.
    const int32_t rows = vm().Features().SvgObjectTreeFeature().SvgObjects().Count();
    QTest::mouseClick(duplicate, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Object duplicated");
    EXPECT_EQ(vm().Features().SvgObjectTreeFeature().SvgObjects().Count(), rows + 1);
    EXPECT_EQ(Session().HistoryLabel(), "Duplicate selection");

    QTest::mouseClick(clone, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Object cloned \xC2\xB7 edits to the definition follow every instance");
    size_t uses = 0;
    // Each comparison adds 1 when the node is a use element. The markup starts with none, so two
    // after cloning means that the object cloned from has become an instance as well as its copy.
    Session().Scene()->Visit([&](const svg::SvgSceneNode& node) { uses += node.Kind() == svg::SvgElementKind::Use; });
    EXPECT_EQ(uses, 2u);
    QTest::mouseClick(unique, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Instance detached \xC2\xB7 it no longer follows the definition");
    uses = 0;
    Session().Scene()->Visit([&](const svg::SvgSceneNode& node) { uses += node.Kind() == svg::SvgElementKind::Use; });
    // Only one of the two instances is detached; the other goes on following the definition.
    EXPECT_EQ(uses, 1u);
}

// A polygon and a star: the inspector's shape rows rebuild them.
class SvgShapeRowsUiTest : public SvgPanelsUiTest {
protected:
    std::string Scene() const override {
        // The first polygon has 6 corners. The second has 10, going from outer tip to inner notch
        // in turn, which is what sets a star apart from a plain polygon here.
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
               "<polygon id=\"hex\" points=\"50,10 75,25 75,55 50,70 25,55 25,25\"/>"
               "<polygon id=\"star\" points=\"50,50 53,58 62,58 55,63 57,72 50,67 43,72 45,63 38,58 47,58\"/>"
               "</svg>";
    }
    void SelectOnly(const char* id) {
        // The selection is set on the session directly and not by a click, so the refresh command
        // is run to make the inspector take it up.
        Session().SetSelectedObjects({NodeBySvgId(id)->NodeId});
        vm().FindCommand("RefreshSvgInspectorCommand")->Execute({});
        QCoreApplication::processEvents();
    }
    // Casting to a reference throws if the object is no longer a polygon, so a rebuild that
    // changed its kind fails the test. The id must exist in the scene.
    size_t Points(const char* id) {
        return dynamic_cast<const svg::SvgPolySceneNode&>(*NodeBySvgId(id)).Points->size();
    }
};

TEST_F(SvgShapeRowsUiTest, PointCountAndStarRatioRowsRebuildTheSelectedPolygon) {
    ShowPanel("SvgInspector");
    SelectOnly("hex");
    auto* count = Find<QDoubleSpinBox>("SvgObjectPointCount");
    auto* ratio = Find<QDoubleSpinBox>("SvgObjectStarInnerRatio");
    ASSERT_TRUE(count && ratio);
    EXPECT_TRUE(count->isVisible());
    EXPECT_FALSE(ratio->isVisible()) << "a plain polygon has no star ratio";
    EXPECT_EQ(count->value(), 6);
    // Setting the value makes the spin box report a change, which rebuilds the polygon at once;
    // there is no apply step.
    count->setValue(8);
    QCoreApplication::processEvents();
    EXPECT_EQ(Points("hex"), 8u);
    EXPECT_EQ(Session().HistoryLabel(), "Set point count");

    SelectOnly("star");
    ASSERT_TRUE(ratio->isVisible());
    // The row counts corners, not tips, so a five-pointed star reads 10.
    EXPECT_EQ(count->value(), 10);
    ratio->setValue(0.2);
    QCoreApplication::processEvents();
    EXPECT_EQ(Session().HistoryLabel(), "Set star inner ratio");
    EXPECT_EQ(Points("star"), 10u);
    // Drawn as given, the star has its notches at about 5 from the centre and its tips at about
    // 12, a ratio near 0.4. The tolerance of 0.03 around 0.2 therefore cannot be met by a star
    // that was left as it was.
    EXPECT_NEAR(vm().Features().SvgInspectorFeature().Geometry().SvgObjectStarInnerRatio(), 0.2, 0.03);
}

}  // namespace
}  // namespace zamo
