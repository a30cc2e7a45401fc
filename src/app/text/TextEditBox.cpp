/*
 * Shows the style of the text being edited as a column of controls and writes changes back to the
 * editing session. A user's change goes through Edit, which writes to the session and asks for a
 * redraw. In the other direction, functions registered in pulls_ copy session values into the
 * controls, and Edit ignores the signals this causes. FollowSession ties the box to the current
 * session and runs the pulls again; without a session the box is hidden.
 */
#include "app/text/TextEditBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdint>

#include "app/color/ColorSwatchButton.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/ValueSlider.h"
#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/text/TextEditViewModel.h"
#include "shell/tools/TextEditSession.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {

using panel::FollowKey;
using panel::KeyedText;
using panel::SetPixelSize;

namespace {

// The colour array is ordered red, green, blue, alpha, while the number has alpha on top: {255,
// 128, 0, 64} becomes 0x40FF8000. The casts come before the shifts because a byte would be
// promoted to signed int, where a large alpha shifted by 24 does not fit.
uint32_t ToArgb(Rgba c) {
    return static_cast<uint32_t>(c[3]) << 24 | static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 |
           c[2];
}

// The inverse of ToArgb. Each cast keeps only the lowest byte after the shift, so 0x40FF8000 gives
// {255, 128, 0, 64} again.
Rgba FromArgb(uint32_t argb) {
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

// The tip may be null, which leaves the label without a tooltip.
QLabel* RowLabel(QWidget* parent, const char* key, const char* tip) {
    auto* label = new QLabel(parent);
    label->setFixedWidth(56);
    SetPixelSize(label, 10);
    FollowKey(label, key);
    if (tip) FollowKey(label, tip, KeyedText::ToolTip);
    return label;
}

// An enumeration's combo box: its members' names in the interface's language
// (the texts of "Ui.<group>.<member>") as items, the value as data.
void FillNames(QComboBox* box, const char* group, const std::vector<const char*>& names) {
    // A name's place in the list is its value, and callers cast the chosen index straight to the
    // enumeration. The names must therefore stand in the order of the enumerators, with no gaps.
    // The items start without text, which the language callback fills in.
    for (size_t i = 0; i < names.size(); ++i) box->addItem(QString(), static_cast<int>(i));
    const std::string prefix = std::string("Ui.") + group + ".";
    // The callback owns its copy of the list, but the entries are still pointers, so the names
    // should be string literals. For the group "TextAlignments", item 0 reads the key
    // "Ui.TextAlignments.Left".
    Binding::FollowLanguage(box, [box, prefix, names] {
        for (size_t i = 0; i < names.size(); ++i)
            box->setItemText(static_cast<int>(i), panel::Tr((prefix + names[i]).c_str()));
    });
}

}  // namespace

// The common path for changes made in the controls. It drops a change that arrives while a pull is
// running, because that value came from the session; without this check a refresh would write
// every control back. With no session there is nothing to write. The redraw comes after the write
// so that it shows the new value.
template <typename Write>
void TextEditBox::Edit(Write&& write) {
    if (pulls_.pulling()) return;
    Binding::Guarded(names_, [&] {
        const std::shared_ptr<TextEditSession> session = textEdit_.Session();
        if (!session) return;
        write(*session);
        textEdit_.RedrawTextEdit();
    });
}

// Makes and labels the box but connects nothing; the caller connects activated with the cast for
// its own enumeration.
QComboBox* TextEditBox::AddCombo(QWidget* section, const char* name, const char* label, const char* tip,
                                 const char* group, const std::vector<const char*>& items) {
    QComboBox* box = panel::MakeCombo(section, name, 22);
    FillNames(box, group, items);
    panel::LabelledRow(section, RowLabel(section, label, tip), box);
    return box;
}

// Ties a slider to one session value in both directions. The getter and setter are plain function
// pointers, so the lambdas passed in cannot capture anything. The name becomes the object name, by
// which slider() finds it.
ValueSlider* TextEditBox::AddOptionSlider(QWidget* parent, const char* name, const char* key, double minimum,
                                          double maximum, const char* format, const char* tip,
                                          float (*get)(const TextEditSession&), void (*set)(TextEditSession&, float)) {
    ValueSlider* slider = panel::AddSlider(parent, panel::Tr(key), minimum, maximum, QStringLiteral(" px"));
    slider->setObjectName(QString::fromLatin1(name));
    slider->setFormat(QString::fromLatin1(format));
    // The label text is translated once when the slider is made, so the key is kept for
    // translating it again when the language changes.
    labels_.emplace_back(slider, key);
    if (tip) FollowKey(slider, tip, KeyedText::ToolTip);
    connect(slider, &ValueSlider::valueChanged, this, [this, set](double value) {
        Edit([&](TextEditSession& session) { set(session, static_cast<float>(value)); });
    });
    // setValue may fire valueChanged, which ends in Edit and is ignored there while the pull runs.
    pulls_.add([this, slider, get] {
        if (const std::shared_ptr<TextEditSession> session = textEdit_.Session()) slider->setValue(get(*session));
    });
    sliders_.push_back(slider);
    return slider;
}

// Builds the controls and registers their pulls from top to bottom, then subscribes to changes,
// and last calls FollowSession, which fills everything in. The three references are used by later
// callbacks, so their objects must outlive the box.
TextEditBox::TextEditBox(TextEditViewModel& textEdit, ToolSettingsViewModel& settings, IBindingSource& names,
                         QWidget* parent)
    : QFrame(parent), textEdit_(textEdit), settings_(settings), names_(names) {
    setObjectName(QStringLiteral("TextEditBox"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(this);
    SetPixelSize(title, 11, true);
    FollowKey(title, "Ui.Text");
    auto* layerStyle = new QPushButton(this);
    layerStyle->setObjectName(QStringLiteral("TextEditLayerStyle"));
    layerStyle->setFlat(true);
    SetPixelSize(layerStyle, 10);
    FollowKey(layerStyle, "Ui.LayerStyle_2");
    Binding::BindCommand(layerStyle, names_, "OpenLayerStyleDialogCommand");
    header->addWidget(title, 1);
    header->addWidget(layerStyle);
    layout->addLayout(header);

    font_ = panel::MakeCombo(this, "TextEditFont", 22);
    FollowKey(font_, "Ui.Accessible.TextFontFamily", KeyedText::AccessibleName);
    FollowKey(font_, "Ui.FontFamily", KeyedText::ToolTip);
    panel::LabelledRow(this, RowLabel(this, "Ui.Font_2", nullptr), font_);
    // activated fires only when the user picks an item, not when a pull sets the index. The family
    // is taken from the item's text, so the items must be the family names themselves.
    connect(font_, &QComboBox::activated, this, [this](int index) {
        const std::string family = font_->itemText(index).toStdString();
        Edit([&](TextEditSession& session) { session.SetFont(family); });
    });
    pulls_.add([this] {
        // Hidden without an edit: the list waits for the next one.
        const std::shared_ptr<TextEditSession> session = textEdit_.Session();
        if (!session) return;
        // Made again only when the installed families or the edit's own
        // fonts changed: a desktop has thousands of families, and the box
        // refreshes after each key typed.
        const std::vector<std::string>& installed = settings_.TextFontOptions();
        std::vector<std::string> own = textEdit_.TextFontOptions({});
        // fontsMade_ forces the first build, even if both lists are empty and so equal to the
        // stored ones.
        if (!fontsMade_ || own != ownFonts_ || installed != installedFonts_) {
            installedFonts_ = installed;
            ownFonts_ = std::move(own);
            fontItems_.clear();
            for (const std::string& family : textEdit_.TextFontOptions(installedFonts_))
                fontItems_ << QString::fromStdString(family);
            fontsMade_ = true;
        }
        panel::SetComboItems(font_, fontItems_);
        // The index is -1 when the family is not in the list, and the combo box then shows no
        // choice instead of a wrong one.
        const int chosen =
            static_cast<int>(fontItems_.indexOf(QString::fromStdString(textEdit_.FontFamilyShown(session->Font()))));
        if (font_->currentIndex() != chosen) font_->setCurrentIndex(chosen);
    });

    // The combo's index is cast to TextScript further down, so this list follows that
    // enumeration's order.
    script_ = AddCombo(this, "TextEditScript", "Ui.Script", nullptr, "TextScripts",
                       {"Auto", "Latin", "Cyrillic", "Greek", "Arabic", "Hebrew", "Devanagari", "Thai", "Cjk"});
    FollowKey(script_, "Ui.Accessible.TextWritingSystem", KeyedText::AccessibleName);
    FollowKey(script_, "Ui.WritingSystemUsedToPickFallbackGlyphs", KeyedText::ToolTip);

    // Plain text: the warning names the fonts a file asked for.
    warning_ = new QLabel(this);
    warning_->setObjectName(QStringLiteral("TextFontFallbackWarning"));
    warning_->setTextFormat(Qt::PlainText);
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: #D97706;"));
    SetPixelSize(warning_, 10);
    layout->addWidget(warning_);

    auto* style = new QWidget(this);
    auto* grid = new QGridLayout(style);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(3);
    grid->addWidget(RowLabel(style, "Ui.Style", "Ui.BoldAndItalicFaceIndependentOfTheFontFamily"), 0, 0);
    auto toggle = [&](const char* name, const char* key, const char* tip, int column) {
        auto* button = new QToolButton(style);
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        FollowKey(button, key);
        FollowKey(button, tip, KeyedText::ToolTip);
        grid->addWidget(button, 0, column);
        return button;
    };
    bold_ = toggle("TextEditBold", "Ui.B", "Ui.Bold", 1);
    italic_ = toggle("TextEditItalic", "Ui.I", "Ui.Italic", 2);
    QFont face = bold_->font();
    face.setBold(true);
    bold_->setFont(face);
    face = italic_->font();
    face.setItalic(true);
    italic_->setFont(face);
    // Unlike activated, toggled also fires when a pull calls setChecked. Here the check in Edit is
    // what keeps a refresh from writing to the session.
    connect(bold_, &QToolButton::toggled, this,
            [this](bool on) { Edit([on](TextEditSession& session) { session.SetIsBold(on); }); });
    connect(italic_, &QToolButton::toggled, this,
            [this](bool on) { Edit([on](TextEditSession& session) { session.SetIsItalic(on); }); });
    layout->addWidget(style);
    // The size sits in the style row, beside B and I.
    auto* sizeCell = new QWidget(style);
    sizeCell->setLayout(new QVBoxLayout);
    sizeCell->layout()->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(sizeCell, 0, 3);
    // Only the size column stretches, so the slider takes the width that the label and the two
    // buttons leave.
    grid->setColumnStretch(3, 1);
    // The logarithmic scale gives small sizes more of the slider's travel; on a linear scale from
    // 1 to 512 the common sizes would crowd at one end.
    AddOptionSlider(
        sizeCell, "Size", "Ui.Size", 1, 512, "0", nullptr, [](const TextEditSession& s) { return s.Size(); },
        TextEditViewModel::ApplyTextSize)
        ->setLogarithmic(true);

    layout_ = AddCombo(this, "TextEditLayout", "Ui.Layout", "Ui.PointLetsTextGrowFreelyParagraphWrapsItInsideAFi",
                       "TextLayoutKinds", {"Point", "Paragraph"});
    alignment_ = AddCombo(this, "TextEditAlignment", "Ui.Align", "Ui.HorizontalAlignmentInsideTheParagraphBox",
                          "TextAlignments", {"Left", "Center", "Right", "Justify"});
    orientation_ = AddCombo(this, "TextEditOrientation", "Ui.Direction", "Ui.HorizontalOrVerticalTextFlow",
                            "TextOrientations", {"Horizontal", "Vertical"});
    connect(script_, &QComboBox::activated, this,
            [this](int i) { Edit([i](TextEditSession& session) { session.SetScript(static_cast<TextScript>(i)); }); });
    connect(layout_, &QComboBox::activated, this, [this](int i) {
        Edit([i](TextEditSession& session) { session.SetLayoutKind(static_cast<TextLayoutKind>(i)); });
        pulls_.pullAll();  // the box rows come and go with the layout
    });
    connect(alignment_, &QComboBox::activated, this, [this](int i) {
        Edit([i](TextEditSession& session) { session.SetAlignment(static_cast<TextAlignment>(i)); });
    });
    connect(orientation_, &QComboBox::activated, this, [this](int i) {
        Edit([i](TextEditSession& session) { session.SetOrientation(static_cast<TextOrientation>(i)); });
    });

    // Makes a swatch that holds no colour here but asks the session for it through the getter.
    // Without a session it reads 0, which is fully transparent. A picked colour goes through Edit
    // like other changes, and the pull only tells the button to read again.
    auto colour = [&](const char* name, const char* label, const char* tip, Rgba (*get)(const TextEditSession&),
                      void (*set)(TextEditSession&, Rgba)) {
        auto* button = new ColorSwatchButton(
            [this, get] {
                const std::shared_ptr<TextEditSession> session = textEdit_.Session();
                return session ? ToArgb(get(*session)) : 0u;
            },
            [this, set](uint32_t argb) { Edit([&](TextEditSession& session) { set(session, FromArgb(argb)); }); },
            this);
        button->setObjectName(QString::fromLatin1(name));
        panel::LabelledRow(this, RowLabel(this, label, tip), button);
        pulls_.add([button] { button->refresh(); });
        return button;
    };
    fill_ = colour(
        "TextEditFill", "Ui.Fill", "Ui.GlyphFillColour", [](const TextEditSession& s) { return s.Color(); },
        [](TextEditSession& s, Rgba c) { s.SetColor(c); });
    outline_ = colour(
        "TextEditOutline", "Ui.Outline", "Ui.GlyphOutlineColourPairedWithTheOutlineWidthSlide",
        [](const TextEditSession& s) { return s.StrokeColor(); },
        [](TextEditSession& s, Rgba c) { s.SetStrokeColor(c); });

    AddOptionSlider(
        this, "Outline", "Ui.Outline", 0, 64, "0.0", "Ui.OutlineWidthInDocumentPixels0DrawsNoOutline",
        [](const TextEditSession& s) { return s.StrokeWidth(); },
        [](TextEditSession& s, float v) { s.SetStrokeWidth(v); });
    // Both rows are kept in paragraphRows_, so that the last pull can hide them for point text.
    for (ValueSlider* box :
         {AddOptionSlider(
              this, "Box width", "Ui.BoxWidth", 0, 8192, "0", "Ui.ParagraphWrappingWidth0SizesTheBoxToTheText",
              [](const TextEditSession&s) { return s.BoxWidth(); },
              [](TextEditSession&s, float v) { s.SetBoxWidth(v); }),
          AddOptionSlider(
              this, "Box height", "Ui.BoxHeight", 0, 8192, "0", "Ui.ParagraphBoxHeight0SizesTheBoxToTheText",
              [](const TextEditSession&s) { return s.BoxHeight(); },
              [](TextEditSession&s, float v) { s.SetBoxHeight(v); })}) {
        box->setLogarithmic(true);
        // The range starts at 0, which has a meaning of its own here, but a logarithm has no value
        // at 0. The scale therefore needs a positive lower end, given as 10.
        box->setLogarithmicMinimum(10);
        paragraphRows_.push_back(box);
    }
    AddOptionSlider(
        this, "Line spacing", "Ui.LineSpacing", 0, 200, "0.0", "Ui.ExtraSpaceAddedBetweenLinesOnTopOfTheFontSNatura",
        [](const TextEditSession& s) { return s.Leading(); }, [](TextEditSession& s, float v) { s.SetLeading(v); });
    AddOptionSlider(
        this, "Letter spacing", "Ui.LetterSpacing", -20, 100, "0.0",
        "Ui.ExtraSpaceAddedBetweenCharactersNegativeTightens", [](const TextEditSession& s) { return s.Tracking(); },
        [](TextEditSession& s, float v) { s.SetTracking(v); });

    // These buttons run named commands through names_ and do not pass through Edit.
    auto button = [&](const char* name, const char* key, const char* command) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedHeight(24);
        SetPixelSize(b, 10);
        FollowKey(b, key);
        Binding::BindCommand(b, names_, command);
        return b;
    };
    layout->addWidget(
        button("ApplyTextStyleToSelection", "Ui.ApplyStyleToSelection", "ApplyTextStyleToSelectionCommand"));
    auto* actions = new QHBoxLayout;
    actions->addWidget(button("AcceptTextEdit", "Ui.Accept", "AcceptTextEditCommand"));
    actions->addWidget(button("CancelTextEdit", "Ui.Cancel", "CancelTextEditCommand"));
    layout->addLayout(actions);

    // Decides whether the box is seen at all. When the session ends, the controls keep their last
    // values behind the hidden box until another session is pulled.
    pulls_.add([this] {
        const std::shared_ptr<TextEditSession> session = textEdit_.Session();
        setVisible(session != nullptr);
        if (!session) return;
        script_->setCurrentIndex(static_cast<int>(session->Script()));
        layout_->setCurrentIndex(static_cast<int>(session->LayoutKind()));
        alignment_->setCurrentIndex(static_cast<int>(session->Alignment()));
        orientation_->setCurrentIndex(static_cast<int>(session->Orientation()));
        bold_->setChecked(session->IsBold());
        italic_->setChecked(session->IsItalic());
        warning_->setText(QString::fromStdString(session->Warning()));
        // A warning of nothing but spaces counts as none, so that no empty line is left in the
        // layout.
        warning_->setVisible(!IsNullOrWhiteSpace(session->Warning()));
        for (QWidget* row : paragraphRows_) row->setVisible(session->LayoutKind() == TextLayoutKind::Paragraph);
    });
    // Covers only the slider labels, which were set as finished text; the other texts were bound
    // to their keys when made.
    language_ = ScopedSubscription(I18nService::Instance().LanguageChanged, [this] {
        for (const auto& [slider, key] : labels_) slider->setLabel(panel::Tr(key));
    });
    namesChanged_ = ScopedSubscription(names_.BindingChanged(), [this](std::string_view name) {
        // The session object itself was replaced, begun or ended, so the subscription must move
        // and not only the values.
        if (name == "ActiveTextEdit") FollowSession();
        // The families a document's fonts give (on a switch of document).
        if (name == "TextFontOptions") pulls_.pullAll();
    });
    // The first call fills the controls, or hides the box if no edit is open. It has to come after
    // the last pull is registered.
    FollowSession();
}

// Moves the subscription only when the session is a different object, but pulls in every case, so
// it can be called again without harm. The raw pointer followed_ is only compared here; the
// session is reached through textEdit_.
void TextEditBox::FollowSession() {
    const std::shared_ptr<TextEditSession> session = textEdit_.Session();
    if (session.get() != followed_) {
        followed_ = session.get();
        // Ends the old subscription first, so that a former session no longer refreshes the box,
        // also when there is no new one.
        sessionChanged_.Reset();
        // Selection and caret moves change no field.
        if (session)
            sessionChanged_ = ScopedSubscription(session->PropertyChanged, [this](std::string_view name) {
                // Text is skipped as well, since no control here shows the typed text itself. Any
                // other property that changes still refreshes the whole box.
                if (name != "SelectionAnchor" && name != "CaretIndex" && name != "SelectionStart" &&
                    name != "SelectionLength" && name != "PreferredCaretAxis" && name != "Text")
                    pulls_.pullAll();
            });
    }
    pulls_.pullAll();
}

// Compares the object name given at creation, such as "Box width", not the translated label, so
// the lookup works in every language. It returns null when no slider has that name.
ValueSlider* TextEditBox::slider(const QString& label) const {
    for (ValueSlider* s : sliders_)
        if (s->objectName() == label) return s;
    return nullptr;
}

}  // namespace zamo
