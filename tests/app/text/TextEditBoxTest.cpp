// The properties panel's text box on the real window: shown while a text is
// typed on the canvas, each field writes through to the edit and its layer,
// and the accepted edit is one history entry holding every change.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <span>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/panels/PanelTestSupport.h"
#include "app/panels/PropertiesPanel.h"
#include "app/text/TextEditBox.h"
#include "app/tools/QuickOptionsToolbar.h"
#include "app/widgets/ValueSlider.h"
#include "engine/Engine.h"
#include "shell/main/EditorLanguage.h"
#include "shell/main/MainViewModel.h"
#include "shell/text/TextEditViewModel.h"
#include "shell/theme/ThemeManager.h"
#include "shell/tools/TextEditSession.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"
#include "text/TextRenderer.h"

namespace zamo {
namespace {

class TextEditBoxTest : public test::KeyedRuntimeCanvasTest {
protected:
    void SetUp() override {
        test::KeyedRuntimeCanvasTest::SetUp();
        if (IsSkipped()) return;
        vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
        QCoreApplication::processEvents();
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    void BeginAt(float x, float y) {
        FocusCanvas();
        const QPoint p = OnScreen(x, y);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, p);
        Settle();
    }
    TextEditBox* Box() {
        auto* panel = runtime->Window()->findChild<PropertiesPanel*>();
        return panel ? panel->textEditBox() : nullptr;
    }
    std::shared_ptr<TextEditSession> Session() { return vm().ActiveTextEdit(); }
    // Characters from..to selected and given the font through the box's
    // button.
    void ApplyFontTo(int32_t from, int32_t to, const std::string& font) {
        const int32_t old = Session()->SelectionAnchor, oldCaret = Session()->CaretIndex;
        Session()->SelectionAnchor = from;
        Session()->CaretIndex = to;
        Session()->PublishSelectionChanges(old, oldCaret);
        Session()->SetFont(font);
        Box()->findChild<QPushButton*>(QStringLiteral("ApplyTextStyleToSelection"))->click();
    }
    const TextData& LayerText() {
        return std::get<TextData>(engine().Engine().GetDocument().GetLayerById(Session()->LayerId())->Data);
    }
    static void Choose(QComboBox* box, const QString& item) {
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        Settle();
    }
};

TEST_F(TextEditBoxTest, EachFieldWritesThroughToTheLayerAndTheAcceptIsOneEntry) {
    BeginAt(10, 30);
    ASSERT_NE(Session(), nullptr);
    TextEditBox* box = Box();
    ASSERT_NE(box, nullptr) << "the edit brings the properties panel forward";
    EXPECT_TRUE(box->isVisibleTo(box->parentWidget()));
    QTest::keyClicks(canvas, "abcdefghij");
    Settle();
    const int history = engine().HistoryLen();

    // Point layout hides the paragraph box's size rows; Paragraph shows them.
    EXPECT_FALSE(box->slider("Box width")->isVisibleTo(box));
    Choose(box->layoutBox(), QStringLiteral("Paragraph"));
    EXPECT_EQ(LayerText().LayoutKind, TextLayoutKind::Paragraph);
    EXPECT_TRUE(box->slider("Box width")->isVisibleTo(box));
    EXPECT_TRUE(box->slider("Box height")->isVisibleTo(box));
    test::TypeInto(box->slider("Box width"), QStringLiteral("9000"));
    EXPECT_EQ(LayerText().BoxWidth, 8192) << "kept within the row's range";
    Choose(box->layoutBox(), QStringLiteral("Point"));
    EXPECT_FALSE(box->slider("Box height")->isVisibleTo(box));

    // B and I are two views of one face.
    box->boldButton()->click();
    box->italicButton()->click();
    Settle();
    EXPECT_EQ(LayerText().FontStyle, TextFontStyle::BoldItalic);
    box->boldButton()->click();
    Settle();
    EXPECT_EQ(LayerText().FontStyle, TextFontStyle::Italic);

    struct Row {
        const char* label;
        const char* typed;
        float TextData::*field;
        float expected;
    };
    for (const Row& r :
         {Row{"Size", "40", &TextData::Size, 40}, Row{"Outline", "3", &TextData::StrokeWidth, 3},
          Row{"Line spacing", "12", &TextData::Leading, 12}, Row{"Letter spacing", "-30", &TextData::Tracking, -20}}) {
        SCOPED_TRACE(r.label);
        test::TypeInto(box->slider(r.label), QString::fromLatin1(r.typed));
        Settle();
        EXPECT_EQ(LayerText().*r.field, r.expected);
    }
    Choose(box->alignmentBox(), QStringLiteral("Center"));
    Choose(box->scriptBox(), QStringLiteral("Greek"));
    EXPECT_EQ(LayerText().Alignment, TextAlignment::Center);
    EXPECT_EQ(LayerText().Script, TextScript::Greek);
    EXPECT_EQ(engine().HistoryLen(), history) << "nothing is recorded before the accept";

    box->findChild<QPushButton*>(QStringLiteral("AcceptTextEdit"))->click();
    Settle();
    EXPECT_EQ(Session(), nullptr);
    EXPECT_FALSE(box->isVisibleTo(box->parentWidget())) << "the box goes with the edit";
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    const Layer& layer = *engine().Engine().GetDocument().Layers.back();
    const TextData& data = std::get<TextData>(layer.Data);
    EXPECT_EQ(data.Text, "abcdefghij");
    EXPECT_EQ(data.Size, 40);
    EXPECT_EQ(data.FontStyle, TextFontStyle::Italic);
    EXPECT_EQ(data.Tracking, -20);
    const std::shared_ptr<Layer> fresh = text::TextRenderer().CreateTextLayer(data);
    ASSERT_EQ(layer.Width, fresh->Width);
    ASSERT_EQ(layer.Height, fresh->Height);
    const std::span<const uint8_t> shown = layer.Pixels, rendered = fresh->Pixels;
    EXPECT_TRUE(std::ranges::equal(shown, rendered)) << "the layer holds what the renderer draws for its data";
}

TEST_F(TextEditBoxTest, MissingFontsAreListedAndAStyleGoesOverTheSelectionOnly) {
    BeginAt(10, 30);
    ASSERT_NE(Session(), nullptr);
    TextEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(canvas, "abcdefghij");
    Settle();
    EXPECT_FALSE(box->warningLine()->isVisibleTo(box)) << "an installed font warns of nothing";

    // Characters 3 to 7 in a font that is not installed, then the whole text.
    ApplyFontTo(3, 7, "Ghost");
    Session()->SetFont("NoSuchFont");
    vm().Features().TextEditFeature().RedrawTextEdit();
    Settle();
    const std::vector<TextStyleRun>& runs = LayerText().StyleRuns;
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Start, 3);
    EXPECT_EQ(runs[0].Length, 4);
    const std::string substitute = text::TextRenderer().Fonts().ResolveFontFamily("NoSuchFont").ResolvedName;
    EXPECT_EQ(box->warningLine()->text().toStdString(), "Missing: NoSuchFont, Ghost. Using: " + substitute + ".");
    EXPECT_TRUE(box->warningLine()->isVisibleTo(box));
    // Both missing names are offered, the text's own one shown chosen.
    EXPECT_GE(box->fontBox()->findText(QStringLiteral("Ghost")), 0);
    EXPECT_EQ(box->fontBox()->currentText(), QStringLiteral("NoSuchFont"));

    Choose(box->fontBox(), QStringLiteral("Inter"));
    EXPECT_EQ(LayerText().Font, "Inter");
    EXPECT_EQ(box->warningLine()->text().toStdString(), "Missing: Ghost. Using: Inter.");

    // A collapsed selection takes no style.
    Session()->SelectionAnchor = Session()->CaretIndex = 2;
    Session()->PublishSelectionChanges(3, 7);
    box->findChild<QPushButton*>(QStringLiteral("ApplyTextStyleToSelection"))->click();
    Settle();
    EXPECT_EQ(LayerText().StyleRuns.size(), 1u);
    box->findChild<QPushButton*>(QStringLiteral("CancelTextEdit"))->click();
    Settle();
    EXPECT_EQ(Session(), nullptr);
}

// A text read from a PSD file names its font by the PostScript name of the
// face ("Inter-Regular") and draws with that face: the name is not listed
// as missing, while a font that is really missing still is.
TEST_F(TextEditBoxTest, AFontNamedByItsFacesPostScriptNameIsNotMissing) {
    BeginAt(10, 30);
    ASSERT_NE(Session(), nullptr);
    TextEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(canvas, "abcdef");
    Settle();
    TextData inter;
    inter.Font = "Inter";
    const std::string postScript = text::TextRenderer().Fonts().PostScriptName(inter);
    ASSERT_NE(postScript, "Inter") << "the installed Inter has a PostScript name of its own";
    Session()->SetFont(postScript);
    vm().Features().TextEditFeature().RedrawTextEdit();
    Settle();
    EXPECT_EQ(LayerText().Font, postScript);
    EXPECT_FALSE(box->warningLine()->isVisibleTo(box)) << box->warningLine()->text().toStdString();
    // The font box shows the family, as the options bar does, with no row of
    // the face's name.
    auto* font = box->findChild<QComboBox*>(QStringLiteral("TextEditFont"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->currentText().toStdString(), "Inter");
    EXPECT_EQ(font->findText(QString::fromStdString(postScript)), -1);

    ApplyFontTo(1, 3, "Ghost");
    Session()->SetFont(postScript);
    vm().Features().TextEditFeature().RedrawTextEdit();
    Settle();
    EXPECT_EQ(box->warningLine()->text().toStdString(), "Missing: Ghost. Using: Inter.");
}

// The font box lists every family of the desktop: typing keeps its rows (no
// refill, the same model), while the edit's own font and a new set of
// families change them, the edit's font shown chosen.
TEST_F(TextEditBoxTest, TheFontBoxKeepsItsRowsWhileTheTextIsTyped) {
    BeginAt(10, 30);
    ASSERT_NE(Session(), nullptr);
    TextEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    QComboBox* fonts = box->fontBox();
    QTest::keyClicks(canvas, "ab");
    Settle();
    ASSERT_GT(fonts->count(), 1);
    QAbstractItemModel* model = fonts->model();
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QTest::keyClicks(canvas, "cdefgh");
    box->boldButton()->click();
    Settle();
    EXPECT_EQ(fonts->model(), model);
    EXPECT_EQ(reset.count() + removed.count() + inserted.count(), 0) << "typing leaves the rows alone";
    EXPECT_EQ(fonts->currentText().toStdString(), Session()->Font());

    Session()->SetFont("Ghost");
    Settle();
    EXPECT_GE(fonts->findText(QStringLiteral("Ghost")), 0);
    EXPECT_EQ(fonts->currentText(), QStringLiteral("Ghost"));

    ToolSettingsViewModel& settings = vm().Features().ToolSettingsFeature();
    settings.TextFontFamilies = [] { return std::vector<std::string>{"Inter", "alpha sans"}; };
    settings.RefreshTextFontOptions();
    Settle();
    QStringList rows;
    for (int i = 0; i < fonts->count(); ++i) rows << fonts->itemText(i);
    EXPECT_EQ(rows, (QStringList{"alpha sans", "Ghost", "Inter"}));
    EXPECT_EQ(fonts->currentText(), QStringLiteral("Ghost"));
}

// The font lists offer the families the document's text renderer draws in,
// so that a font picked from them is used, not warned of as missing and
// replaced ("Inter Black" and "Sans Serif", which other font lists name, are
// no family of the renderer's).
TEST_F(TextEditBoxTest, EveryOfferedFontIsOneTheTextIsDrawnIn) {
    BeginAt(10, 30);
    ASSERT_NE(Session(), nullptr);
    QTest::keyClicks(canvas, "abc");
    Settle();
    TextEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    auto* bar = runtime->Window()->findChild<QComboBox*>(QStringLiteral("OptionsBarTextFont"));
    ASSERT_NE(bar, nullptr);
    const text::FontRegistry& fonts = engine().GetTextRenderer().Fonts();
    for (QComboBox* list : {box->fontBox(), bar}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_GT(list->count(), 0);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_NE(fonts.FindFamily(list->itemText(i).toStdString()), nullptr) << list->itemText(i).toStdString();
    }
    const int last = box->fontBox()->count() - 1;
    Choose(box->fontBox(), box->fontBox()->itemText(last));
    EXPECT_EQ(LayerText().Font, box->fontBox()->itemText(last).toStdString());
    EXPECT_FALSE(box->warningLine()->isVisibleTo(box)) << box->warningLine()->text().toStdString();
}

// The options bar's Font sets the font of the text being edited, as the
// text box's Font does, or with a selection (as its Size) only the font of
// the selected characters; the accepted edit keeps both as one entry.
TEST_F(TextEditBoxTest, TheOptionsBarFontSetsTheEditedTextsFontOrItsSelections) {
    BeginAt(10, 30);
    ASSERT_NE(Session(), nullptr);
    auto* bar = runtime->Window()->findChild<QComboBox*>(QStringLiteral("OptionsBarTextFont"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisibleTo(runtime->Window()));
    QTest::keyClicks(canvas, "abcdef");
    Settle();
    const int history = engine().HistoryLen();
    const QString before = QString::fromStdString(LayerText().Font);
    QString other;
    for (int i = 0; i < bar->count() && other.isEmpty(); ++i)
        if (bar->itemText(i) != before) other = bar->itemText(i);
    ASSERT_FALSE(other.isEmpty()) << "a second family is installed";

    Choose(bar, other);
    EXPECT_EQ(LayerText().Font, other.toStdString());
    EXPECT_TRUE(LayerText().StyleRuns.empty());
    EXPECT_EQ(Box()->fontBox()->currentText(), other);

    // The last three characters selected on the canvas take the first
    // family back; the rest keeps the second.
    FocusCanvas();
    for (int i = 0; i < 3; ++i) QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
    Settle();
    ASSERT_TRUE(Session()->HasSelection());
    Choose(bar, before);
    auto fontsDrawn = [](const TextData& data) {
        std::string fonts;
        for (int32_t i = 0; i < static_cast<int32_t>(data.Text.size()); ++i) fonts += data.ResolveStyle(i).Font + "|";
        return fonts;
    };
    const std::string a = other.toStdString() + "|", b = before.toStdString() + "|";
    EXPECT_EQ(fontsDrawn(LayerText()), a + a + a + b + b + b);
    EXPECT_EQ(LayerText().Font, other.toStdString()) << "the text's own font stays";
    EXPECT_EQ(engine().HistoryLen(), history) << "nothing is recorded before the accept";

    Box()->findChild<QPushButton*>(QStringLiteral("AcceptTextEdit"))->click();
    Settle();
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    const auto& layers = engine().Engine().GetDocument().Layers;
    EXPECT_EQ(fontsDrawn(std::get<TextData>(layers.back()->Data)), a + a + a + b + b + b);
}

// The options bar's Size and the text box's are one path into the edit: the
// whole text without a selection, only the selected characters with one.
TEST_F(TextEditBoxTest, TheOptionsBarSizeSizesTheEditedTextOrItsSelection) {
    BeginAt(10, 30);
    ASSERT_NE(Session(), nullptr);
    auto* bar = runtime->Window()->findChild<QuickSlider*>(QStringLiteral("OptionsBarTextSize"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisibleTo(runtime->Window()));
    QTest::keyClicks(canvas, "abcdefghij");
    Settle();
    const int history = engine().HistoryLen();

    test::TypeInto(bar, QStringLiteral("60"));
    Settle();
    EXPECT_EQ(LayerText().Size, 60);
    EXPECT_TRUE(LayerText().StyleRuns.empty());

    // The last three characters selected on the canvas.
    FocusCanvas();
    for (int i = 0; i < 3; ++i) QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
    Settle();
    ASSERT_TRUE(Session()->HasSelection());
    auto selectionRun = [&](float size) {
        const std::vector<TextStyleRun>& runs = LayerText().StyleRuns;
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].Start, 7);
        EXPECT_EQ(runs[0].Length, 3);
        EXPECT_EQ(runs[0].Size, size);
        EXPECT_EQ(LayerText().Size, 60) << "the rest of the text keeps its size";
    };
    test::TypeInto(bar, QStringLiteral("20"));
    Settle();
    selectionRun(20);
    test::TypeInto(Box()->slider("Size"), QStringLiteral("24"));
    Settle();
    selectionRun(24);
    EXPECT_EQ(engine().HistoryLen(), history) << "nothing is recorded before the accept";

    Box()->findChild<QPushButton*>(QStringLiteral("AcceptTextEdit"))->click();
    Settle();
    EXPECT_EQ(engine().HistoryLen(), history + 1);
    const TextData& data = std::get<TextData>(engine().Engine().GetDocument().Layers.back()->Data);
    EXPECT_EQ(data.Size, 60);
    ASSERT_EQ(data.StyleRuns.size(), 1u);
    EXPECT_EQ(data.StyleRuns[0].Size, 24);
}

// A checked style toggle reads apart from an unchecked one beside it in
// every theme, light and dark: the theme's style tints it.
TEST_F(TextEditBoxTest, ACheckedStyleToggleStandsOutInEveryTheme) {
    BeginAt(10, 30);
    ASSERT_NE(Session(), nullptr);
    TextEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(canvas, "ab");
    box->boldButton()->click();
    Settle();
    ASSERT_TRUE(box->boldButton()->isChecked());
    ASSERT_FALSE(box->italicButton()->isChecked());
    EXPECT_EQ(LayerText().FontStyle, TextFontStyle::Bold);
    const ThemePreset& initial = ThemeManager::Current();
    // Left of the letter, inside the frame.
    const auto background = [](QToolButton* button) {
        return button->grab().toImage().pixelColor(3, button->height() / 2);
    };
    for (const ThemePreset* preset : ThemePresets::All()) {
        ThemeManager::Apply(*preset);
        Settle();
        const QColor on = background(box->boldButton()), off = background(box->italicButton());
        const int distance =
            std::abs(on.red() - off.red()) + std::abs(on.green() - off.green()) + std::abs(on.blue() - off.blue());
        EXPECT_GT(distance, 60) << preset->Key << ": " << on.name().toStdString() << " beside "
                                << off.name().toStdString();
        if (preset == &ThemePresets::ClassicLight || preset == &ThemePresets::StudioDark)
            test::SaveScreenshot(box, QString::fromStdString("text-style-toggles-" + std::string(preset->Key)));
    }
    ThemeManager::Apply(initial);
    Settle();
}

// The layout, alignment, direction and writing-system boxes name their
// choices in the interface's language, and a choice made in German still
// sets the member it names; the missing font is told of in German too, and
// the names a screen reader speaks follow the switch.
TEST_F(TextEditBoxTest, TheChoicesAndTheFontWarningSpeakTheInterfacesLanguage) {
    BeginAt(10, 30);
    ASSERT_NE(Session(), nullptr);
    TextEditBox* box = Box();
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(canvas, "ab");
    Settle();
    struct Row {
        QComboBox* combo;
        int index;
        const char *english, *german;
    };
    const Row rows[] = {{box->layoutBox(), 1, "Paragraph", "Absatz"},
                        {box->alignmentBox(), 3, "Justify", "Blocksatz"},
                        {box->orientationBox(), 1, "Vertical", "Vertikal"},
                        {box->scriptBox(), 2, "Cyrillic", "Kyrillisch"}};
    auto* typing = runtime->Window()->findChild<QWidget*>(QStringLiteral("EditorTextBox"));
    ASSERT_NE(typing, nullptr);
    // What a screen reader names the font and script boxes and the typing
    // box by.
    const auto spoken = [&] {
        return (QStringList{box->fontBox()->accessibleName(), box->scriptBox()->accessibleName(),
                            typing->accessibleName()})
            .join(QStringLiteral(" | "))
            .toStdString();
    };
    vm().Features().Language().SetCurrentLanguage("de");
    Settle();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.english);
        EXPECT_EQ(r.combo->itemText(r.index).toStdString(), r.german);
    }
    EXPECT_EQ(spoken(), "Schriftfamilie des Textes | Schriftsystem des Textes | Aktiver Texteditor auf der Leinwand");
    Choose(box->alignmentBox(), QStringLiteral("Blocksatz"));
    EXPECT_EQ(LayerText().Alignment, TextAlignment::Justify);
    Choose(box->fontBox(), QStringLiteral("Inter"));
    Session()->SetFont("Ghost");
    QTest::keyClicks(canvas, "c");  // the next draft tells of it
    Settle();
    EXPECT_EQ(box->warningLine()->text().toStdString(), "Fehlende Schriften: Ghost. Stattdessen: Inter.");
    vm().Features().Language().SetCurrentLanguage("en");
    Settle();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.english);
        EXPECT_EQ(r.combo->itemText(r.index).toStdString(), r.english);
    }
    EXPECT_EQ(box->alignmentBox()->currentText(), QStringLiteral("Justify"));
    EXPECT_EQ(spoken(), "Text font family | Text writing system | Active canvas text editor");
}

}  // namespace
}  // namespace zamo
