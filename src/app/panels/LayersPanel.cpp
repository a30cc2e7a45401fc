/*
 * Draws the layer list with its search box, kind filters, blend and lock controls and command
 * buttons, and turns clicks and drags on it into view model calls. Changes come back the other
 * way: a row redraws the parts named by its property notifications, while the panel rebuilds or
 * resynchronises on its own two subscriptions. The position of a widget in rows_ is the layer's
 * index in the view model, and hit tests, drags and selection rest on that. Work that may rebuild
 * the rows is mostly deferred to a later turn of the event loop, so that the widget handling the
 * event outlives it.
 */
#include "app/panels/LayersPanel.h"

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/BlendModeItems.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/SvgIcon.h"
#include "app/widgets/ThemeLookup.h"
#include "app/widgets/ValueSlider.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/menus/MenuModel.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/mvvm/ICommand.h"
#include "shell/panels/LayerPropertiesViewModel.h"
#include "shell/panels/LayerStyleEffectRowViewModel.h"

namespace zamo {
namespace {

using panel::FollowKey;

// Side of a picture cell in pixels. The mask switch's width and the group disclosure's height
// repeat this 26 as literals, so a new value has to be carried over to them to keep the row lined
// up.
constexpr int CellSide = 26;

// Runs a command another feature owns (the row menu's rasterise and
// placed-graphic entries).
void RunNamed(IBindingSource& names, std::string_view command) {
    // A name that nothing answers to is passed over in silence: the click then does nothing.
    if (ICommand* found = names.FindCommand(command)) found->Execute({});
}
using panel::KeyedText;
using panel::Tr;

QString Text(const std::string& s) { return QString::fromStdString(s); }

// A menu entry's label as it reads: an "&" in it (Bevel & Emboss) is shown,
// not taken for a mnemonic marker.
QString MenuLabel(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The base for the panel's small checkable buttons. They refuse keyboard focus, so a click on one
// leaves the focus where it was. The 18 x 18 size is a default that several callers override, and
// the checked state and glyph are for the caller to set.
QToolButton* Toggle(const QString& text, const char* tipKey, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    FollowKey(button, tipKey, KeyedText::ToolTip);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(18, 18);
    return button;
}

// A switch drawn as an eye: filled while on.
void ShowSwitch(QToolButton* toggle, bool on) {
    // setChecked emits toggled but not clicked, and the switches shown through here are connected
    // to clicked. Showing a state from the view model therefore does not write it back.
    toggle->setChecked(on);
    toggle->setText(on ? QStringLiteral("\u25C9") : QStringLiteral("\u25CB"));
}

// An empty source is allowed: the group folder starts without one and gets its picture when
// update() first handles IsExpanded.
SvgIcon* Icon(const QString& source, int size, const char* name, QWidget* parent) {
    auto* icon = new SvgIcon(parent);
    icon->setObjectName(QString::fromLatin1(name));
    icon->setSource(source);
    icon->setFixedSize(size, size);
    return icon;
}

// A 26 x 26 picture cell: a checkerboard behind the layer's or mask's pixels.
QLabel* PictureCell(const char* name, QWidget* parent) {
    auto* cell = new QLabel(parent);
    cell->setObjectName(QString::fromLatin1(name));
    cell->setFixedSize(CellSide, CellSide);
    cell->setAlignment(Qt::AlignCenter);
    return cell;
}

// The picture fitted into the cell with its own proportions and framed
// tightly: what the cell has to spare around a wide or tall picture stays
// transparent, so the row's colour shows there and not inside the frame.
QPixmap FramedPictureOf(const PresentationBitmap& bitmap, const QColor& frame, int frameWidth) {
    // This image borrows the bitmap's pixels without copying them, so the bitmap has to live until
    // the drawing below is done. The stride is passed on because a row of pixels may take more
    // bytes than its width needs.
    QImage image(bitmap.Pixels.data(), static_cast<int>(bitmap.Width), static_cast<int>(bitmap.Height),
                 static_cast<qsizetype>(bitmap.Stride()), QImage::Format_RGBA8888);
    // With a 1 pixel frame the room is 26 - 2 = 24. A 200 x 100 picture then scales to 24 x 12 and
    // sits at left 1, top 7, and its frame covers 26 x 14 from (0, 6), leaving the strips above
    // and below transparent. A 2 pixel frame leaves 22, so the picture shrinks a little instead of
    // the frame running out of the cell.
    const int room = CellSide - 2 * frameWidth;
    const QImage scaled = image.scaled(room, room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap cell(CellSide, CellSide);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    const int left = (CellSide - scaled.width()) / 2, top = (CellSide - scaled.height()) / 2;
    // The frame first; the opaque checkerboard then covers all but its rim.
    painter.fillRect(left - frameWidth, top - frameWidth, scaled.width() + 2 * frameWidth,
                     scaled.height() + 2 * frameWidth, frame);
    // Transparent pixels over a 4 x 4 checkerboard.
    const int cellW = std::max(1, scaled.width() / 4), cellH = std::max(1, scaled.height() / 4);
    // The tiles rarely divide the picture evenly: a height of 22 gives tiles 5 high starting at 0,
    // 5, 10, 15 and 20, and the last would reach 25. The clip cuts it off at 22, where it would
    // otherwise paint over the frame.
    painter.setClipRect(left, top, scaled.width(), scaled.height());
    // Both tile sides are at least 1, and the loops depend on it: a picture 3 pixels high would
    // give 3 / 4 = 0, and y * 0 would stay below 3 for ever.
    for (int y = 0; y * cellH < scaled.height(); ++y)
        for (int x = 0; x * cellW < scaled.width(); ++x)
            painter.fillRect(left + x * cellW, top + y * cellH, cellW, cellH,
                             (x + y) % 2 ? QColor(0x9a, 0x9a, 0x9a) : QColor(0x6a, 0x6a, 0x6a));
    painter.drawImage(left, top, scaled);
    return cell;
}

// A 24 x 24 outline filled with the ink: the lock toggles' pictures.
QIcon PathIcon(const char* pathData, const QColor& ink) {
    // The path goes into a single-quoted attribute as it stands, so it must hold no single quote
    // or markup. With the even-odd rule an outline inside another cuts a hole, which is how the
    // padlock gets the opening in its shackle.
    QSvgRenderer picture(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path fill-rule="
                                    "'evenodd' fill='") +
                         ink.name().toLatin1() + "' d='" + pathData + "'/></svg>");
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The 24 unit picture fills the 48 pixel pixmap, two pixels a unit, which leaves detail to
    // spare when the toggles show it at 12 x 12.
    picture.render(&painter);
    return QIcon(pixmap);
}

// The parent is also the context of the connection, so run may capture it: the connection ends
// when the parent does. run is called directly from the click, and a command that has to wait must
// defer itself.
QToolButton* CommandButton(const char* key, const char* text, const char* name, QWidget* parent,
                           std::function<void()> run) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromUtf8(text));
    FollowKey(button, key, KeyedText::ToolTip);
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, parent, std::move(run));
    return button;
}

}  // namespace

// ---- One row ----

LayerRowWidget::LayerRowWidget(LayersPanel& panel, std::shared_ptr<LayerItemViewModel> row, QWidget* parent)
    : QWidget(parent), panel_(panel), row_(std::move(row)) {
    setObjectName(QStringLiteral("LayerRow"));
    // A plain QWidget subclass paints no style sheet background without this attribute.
    // setSelected colours the row through such a background and finds it by the object name set
    // above.
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QHBoxLayout(this);
    // The indentation is read here and nowhere later, so a row widget shows the depth its layer
    // had when the widget was made.
    outer->setContentsMargins(2 + row_->DepthMargin(), 1, 2, 1);
    outer->setSpacing(0);
    colorStrip_ = new QFrame(this);
    colorStrip_->setObjectName(QStringLiteral("LayerColorStrip"));
    colorStrip_->setFixedWidth(3);
    // The strip lets the mouse through, so that a press on it counts as a press on the row.
    colorStrip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(colorStrip_);
    outer->addSpacing(3);
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    outer->addLayout(stack, 1);
    auto* line = new QHBoxLayout;
    line->setSpacing(2);
    stack->addLayout(line);

    disclosure_ = Toggle(QString(), "Ui.ExpandOrCollapseGroup", "GroupDisclosure", this);
    disclosure_->setFixedSize(18, 26);
    disclosure_->setVisible(row_->IsGroup());
    // This one listens to toggled, which also fires when code changes the state. That is why
    // update() blocks the button's signals while it shows IsExpanded; without the block, showing
    // the state would set the expansion again.
    connect(disclosure_, &QToolButton::toggled, this,
            [this](bool on) { panel_.viewModel().SetLayerGroupExpansion(*row_, on); });
    eye_ = Toggle(QString(), "Ui.ToggleVisibilityAltClickIsolatesThisLayer", "LayerEyeToggle", this);
    connect(eye_, &QToolButton::clicked, this, [this](bool on) { row_->SetVisible(on); });
    eye_->installEventFilter(this);
    lock_ = Toggle(QString(), "Ui.ToggleLock", "LayerLockToggle", this);
    connect(lock_, &QToolButton::clicked, this, [this](bool on) { row_->SetLocked(on); });
    thumbnail_ = PictureCell("LayerThumbnailBorder", this);
    FollowKey(thumbnail_, "Ui.LayerThumbnailAltClickZoomsToLayerBounds", KeyedText::ToolTip);
    // The filter sees the press before the label does. Unless it consumes the press, the label
    // lets it through to the row, which then selects the layer.
    thumbnail_->installEventFilter(this);
    thumbnail_->setVisible(row_->Pictures().IsRegularThumbnailVisible());
    folder_ = Icon(QString(), 22, "LayerGroupFolder", this);
    folder_->setForeground(ThemeLookup::Instance().color("accent", QColor(0x4a, 0x9e, 0xff)));
    folder_->setVisible(row_->IsGroup());

    // The mask's picture with its switch under it.
    mask_ = new QWidget(this);
    mask_->setObjectName(QStringLiteral("LayerMaskCell"));
    FollowKey(mask_, "Ui.LayerMask", KeyedText::ToolTip);
    auto* maskColumn = new QVBoxLayout(mask_);
    maskColumn->setContentsMargins(0, 0, 0, 0);
    maskColumn->setSpacing(1);
    maskThumbnail_ = PictureCell("LayerMaskThumbnail", mask_);
    maskThumbnail_->installEventFilter(this);
    maskToggle_ = Toggle(QString(), "Ui.EnableOrDisableThisLayerMask", "LayerMaskEnabledToggle", mask_);
    maskToggle_->setFixedSize(26, 14);
    // Connected to clicked, so that the setChecked in update() does not come back here as a
    // request to switch the mask.
    connect(maskToggle_, &QToolButton::clicked, this, [this](bool on) { row_->Pictures().SetMaskEnabled(on); });
    maskColumn->addWidget(maskThumbnail_);
    maskColumn->addWidget(maskToggle_);
    link_ = Icon(QStringLiteral("/Assets/Icons/chain.svg"), 12, "LayerLinkMark", this);
    link_->setForeground(ThemeLookup::Instance().color("accent", QColor(0x4a, 0x9e, 0xff)));
    link_->setAttribute(Qt::WA_TransparentForMouseEvents);
    FollowKey(link_, "Ui.LinkedLayersMoveTogether", KeyedText::ToolTip);

    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("LayerName"));
    name_->setTextFormat(Qt::PlainText);  // names come from the document
    rename_ = new QLineEdit(this);
    rename_->setObjectName(QStringLiteral("LayerRenameEditor"));
    rename_->hide();
    rename_->installEventFilter(this);
    // Return is one of three ways out of the editor. Escape and the loss of focus come through
    // eventFilter, and all three end in finishRename.
    connect(rename_, &QLineEdit::returnPressed, this, [this] { finishRename(true); });

    notes_ = Icon(QStringLiteral("/Assets/Icons/warning.svg"), 12, "LayerImportNotesBadge", this);
    notes_->setForeground(ThemeLookup::Instance().color("danger", QColor(0xe0, 0x5a, 0x4f)));
    effects_ = Icon(QStringLiteral("/Assets/Icons/layer-style.svg"), 12, "LayerEffectsBadge", this);
    effects_->setForeground(ThemeLookup::Instance().color("accent", QColor(0x4a, 0x9e, 0xff)));
    FollowKey(effects_, "Ui.LayerEffects", KeyedText::ToolTip);
    typeIcon_ = Icon(Text(row_->TypeIconSource()), 12, "LayerTypeIcon", this);
    typeIcon_->setForeground(ThemeLookup::Instance().color("accent_green", QColor(0x4c, 0xb8, 0x7a)));
    typeIcon_->setToolTip(Text(row_->TypeBadge()));
    typeIcon_->setVisible(row_->HasTypeIcon());

    line->addWidget(disclosure_);
    line->addWidget(eye_);
    line->addWidget(lock_);
    line->addWidget(thumbnail_);
    line->addWidget(folder_);
    line->addWidget(mask_);
    line->addWidget(link_);
    line->addSpacing(4);
    line->addWidget(name_, 1);
    line->addWidget(rename_, 1);
    line->addWidget(notes_);
    line->addWidget(effects_);
    line->addWidget(typeIcon_);

    // The layer's effects, each with its switch, under a disclosure.
    effectsBlock_ = new QWidget(this);
    effectsBlock_->setObjectName(QStringLiteral("LayerEffectsBlock"));
    auto* block = new QVBoxLayout(effectsBlock_);
    block->setContentsMargins(26, 2, 0, 0);
    block->setSpacing(0);
    effectsDisclosure_ = new QToolButton(effectsBlock_);
    effectsDisclosure_->setObjectName(QStringLiteral("LayerEffectsDisclosure"));
    effectsDisclosure_->setAutoRaise(true);
    effectsDisclosure_->setFocusPolicy(Qt::NoFocus);
    FollowKey(effectsDisclosure_, "Ui.ShowOrHideThisLayerSEffects", KeyedText::ToolTip);
    connect(effectsDisclosure_, &QToolButton::clicked, this, [this] { row_->Effects().ToggleEffectsExpanded(); });
    effectList_ = new QWidget(effectsBlock_);
    auto* effectRows = new QVBoxLayout(effectList_);
    effectRows->setContentsMargins(12, 0, 0, 0);
    effectRows->setSpacing(1);
    block->addWidget(effectsDisclosure_, 0, Qt::AlignLeft);
    block->addWidget(effectList_);
    stack->addWidget(effectsBlock_);
    // The glyph before the word, as the group disclosure shows it.
    Binding::FollowLanguage(effectsDisclosure_, [this] { update("IsEffectsExpanded"); });

    // The first fill runs through the same function as later changes. A property added to update()
    // belongs in this list too, or the row would not show it until it first changed.
    for (std::string_view p : {"Name", "Visible", "Locked", "IsExpanded", "IsRowVisible", "Thumbnail", "IsActive",
                               "MaskThumbnail", "HasMask", "MaskEnabled", "IsMaskEdited", "IsLinked", "ImportNotes",
                               "HasEffects", "ColorLabel", "HasEffectRows", "IsEffectsExpanded"})
        update(p);
    // Subscribed once the row's widgets exist and are filled, since update() uses them without
    // checking. The subscription is a member because its callback holds this widget's address and
    // must not outlast it.
    subscription_ = ScopedSubscription(row_->PropertyChanged, [this](std::string_view name) { update(name); });
}

// Redraws the part of the row that the named property shows, reading the value afresh from the
// view model. A name that matches no branch changes nothing, so the view model may announce more
// than the row displays.
void LayerRowWidget::update(std::string_view property) {
    if (property == "Name") {
        name_->setText(Text(row_->Name()));
    } else if (property == "Visible") {
        ShowSwitch(eye_, row_->Visible());
        // A hidden layer's eye is dimmed.
        eye_->setStyleSheet(row_->Visible() ? QString() : QStringLiteral("color: rgba(200,200,200,90);"));
    } else if (property == "Locked") {
        lock_->setChecked(row_->Locked());
        lock_->setText(row_->Locked() ? QStringLiteral("\u25A3") : QStringLiteral("\u25A1"));
    } else if (property == "IsExpanded") {
        // The toggled signal of this button sets the group's expansion, so it is held back while
        // the state is only being shown.
        const QSignalBlocker block(disclosure_);
        disclosure_->setChecked(row_->Disclosure().IsExpanded());
        disclosure_->setText(
            row_->IsGroup() ? (row_->Disclosure().IsExpanded() ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8"))
                            : QString());
        if (row_->IsGroup()) folder_->setSource(Text(row_->Disclosure().FolderIconSource()));
    } else if (property == "IsRowVisible") {
        // A row folded away or filtered out is hidden but keeps its place in the panel's list, so
        // indexes still match the view model. The code that finds a row by position skips hidden
        // ones for this reason.
        setVisible(row_->IsRowVisible());
    } else if (property == "Thumbnail" || property == "IsActive") {
        // The frame colour depends on whether the vector layer is being edited, so the picture is
        // drawn again on a change of the active layer as well as on new pixels.
        updateThumbnail();
        // Through the widget's own style sheet: the theme's sheet sets the
        // labels' font when the window is polished and would drop a bold
        // set with setFont. Set only when it changes: each set restyles the
        // label, and the thumbnail changes with every key typed into a text.
        const QString sheet = row_->IsActive() ? QStringLiteral("font-weight: bold;") : QString();
        if (name_->styleSheet() != sheet) name_->setStyleSheet(sheet);
    } else if (property == "MaskThumbnail" || property == "HasMask") {
        mask_->setVisible(row_->Pictures().IsMaskVisible());
        updateMaskThumbnail();
    } else if (property == "MaskEnabled") {
        ShowSwitch(maskToggle_, row_->Pictures().MaskEnabled());
        // A switched-off mask shows dimmed, as a hidden layer's eye does.
        maskThumbnail_->setEnabled(row_->Pictures().MaskEnabled());
    } else if (property == "IsMaskEdited") {
        updateMaskThumbnail();
    } else if (property == "IsLinked") {
        link_->setVisible(row_->Marks().IsLinked());
    } else if (property == "ImportNotes") {
        notes_->setVisible(row_->Marks().HasImportNotes());
        notes_->setToolTip(Text(row_->Marks().ImportNotesTooltip()));
    } else if (property == "HasEffects") {
        effects_->setVisible(row_->HasEffects());
    } else if (property == "ColorLabel") {
        // The colour is set even while the strip is hidden, and is ready when a label appears. It
        // is written with its alpha in front, as #AARRGGBB, because the default form of name()
        // would drop the alpha.
        colorStrip_->setVisible(row_->HasColorLabel());
        colorStrip_->setStyleSheet(
            QStringLiteral("background: %1;").arg(QColor::fromRgba(row_->ColorLabelBrush()).name(QColor::HexArgb)));
    } else if (property == "HasEffectRows") {
        rebuildEffectRows();
    } else if (property == "IsEffectsExpanded") {
        effectList_->setVisible(row_->Effects().IsEffectsExpanded());
        // The glyph and the translated word form one text, so both are written together. A
        // language change comes through here as well, by way of the follower set in the
        // constructor.
        effectsDisclosure_->setText(
            (row_->Effects().IsEffectsExpanded() ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ")) +
            Tr("Ui.Effects"));
    }
}

void LayerRowWidget::rebuildEffectRows() {
    effectsBlock_->setVisible(row_->Effects().HasEffectRows());
    // Every refresh of the document lists the effects anew: the same kinds
    // keep their widgets and only follow the switches.
    std::vector<std::string> kinds;
    for (const auto& effect : row_->Effects().EffectRows()) kinds.push_back(effect->Kind());
    // The comparison covers the order too: the same two kinds swapped count as a change and are
    // rebuilt. effectToggles_ runs parallel to effectKinds_, so when the lists are equal the index
    // i below names the same effect in both. A layer without effects matches the empty list of a
    // new row and builds nothing.
    if (kinds == effectKinds_) {
        for (size_t i = 0; i < kinds.size(); ++i)
            ShowSwitch(effectToggles_[i], row_->Effects().EffectRows()[i]->IsEnabled());
        return;
    }
    effectKinds_ = std::move(kinds);
    auto* rows = static_cast<QVBoxLayout*>(effectList_->layout());
    // Later: a switch of these rows may be what refreshed them.
    while (QLayoutItem* item = rows->takeAt(0)) {
        // Hidden at once because deletion waits for the event loop, and the old rows would show
        // beside the new ones until then.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt hands the layout item over to the caller. Deleting it does not delete the widget,
        // which goes by its own deleteLater.
        delete item;
    }
    // The old buttons are on their way out, so their pointers must go before the new ones are
    // added, or the indexes would no longer match effectKinds_.
    effectToggles_.clear();
    for (const auto& effect : row_->Effects().EffectRows()) {
        auto* line = new QWidget(effectList_);
        auto* cells = new QHBoxLayout(line);
        cells->setContentsMargins(0, 1, 0, 0);
        cells->setSpacing(4);
        auto* toggle = Toggle(QString(), "Ui.EnableOrDisableThisEffect", "LayerEffectEyeToggle", line);
        toggle->setFixedSize(16, 16);
        ShowSwitch(toggle, effect->IsEnabled());
        connect(toggle, &QToolButton::clicked, this, [effect, toggle](bool on) {
            effect->SetIsEnabled(on);
            // The state is read back instead of trusting the click, so a change the view model did
            // not take shows as it really is. The button is still alive here even if the call
            // above rebuilt the effect rows, because those are deleted later.
            ShowSwitch(toggle, effect->IsEnabled());
        });
        auto* label = new QLabel(line);
        label->setObjectName(QStringLiteral("LayerEffectLabel"));
        label->setTextFormat(Qt::PlainText);
        Binding::FollowLanguage(
            label, [label, kind = effect->Kind()] { label->setText(Text(LocalizedLayerEffectLabel(kind))); });
        cells->addWidget(toggle);
        cells->addWidget(label, 1);
        rows->addWidget(line);
        effectToggles_.push_back(toggle);
    }
}

void LayerRowWidget::updateThumbnail() {
    if (row_->IsGroup()) return;  // a group shows its folder
    const auto& bitmap = row_->Pictures().Thumbnail();
    // The vector layer being edited is marked.
    const QColor frame = row_->IsVectorActive() ? QColor(0xEF, 0x40, 0xA9) : QColor(0x55, 0x55, 0x55);
    // A missing bitmap, or one with a zero side, clears the cell. Scaling such a picture would
    // have nothing to work on, and keeping the old pixmap would show pixels that are no longer the
    // layer's.
    thumbnail_->setPixmap(bitmap && bitmap->Width && bitmap->Height ? FramedPictureOf(*bitmap, frame, 1) : QPixmap());
}

void LayerRowWidget::updateMaskThumbnail() {
    const auto& bitmap = row_->Pictures().MaskThumbnail();
    // The picture the brush paints is framed, in white to stand out on the
    // chosen row's colour.
    const bool edited = row_->Pictures().IsMaskEdited();
    // The edited mask gets the thicker frame as well as the white one. The picture inside shrinks
    // from 24 to 22 pixels to make room, so the cell keeps its size and the row does not shift.
    const QColor frame = edited ? QColor(Qt::white) : QColor(0x55, 0x55, 0x55);
    maskThumbnail_->setPixmap(
        bitmap && bitmap->Width && bitmap->Height ? FramedPictureOf(*bitmap, frame, edited ? 2 : 1) : QPixmap());
}

void LayerRowWidget::setSelected(bool selected) {
    // syncSelection calls this for each row on each change of selection. The early return leaves
    // the rows whose state stays the same without a costly restyle.
    if (selected == selected_) return;
    selected_ = selected;
    // The selector names the row itself. A bare background rule would pass down to the labels and
    // buttons in the row.
    setStyleSheet(selected ? QStringLiteral("#LayerRow { background: palette(highlight); }") : QString());
}

void LayerRowWidget::mousePressEvent(QMouseEvent* event) { panel_.rowPressed(*this, *event); }
void LayerRowWidget::mouseMoveEvent(QMouseEvent* event) { panel_.rowMoved(*event); }
void LayerRowWidget::mouseReleaseEvent(QMouseEvent* event) { panel_.rowReleased(*event); }

void LayerRowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier) return;
    // The label takes the stretch of the line, so its rectangle reaches past a short name: a
    // double click on the empty space to the right of the name renames too. The label is a direct
    // child of the row, so both positions are in the row's coordinates.
    if (name_->geometry().contains(event->position().toPoint()))
        beginRename();
    else
        panel_.rowDoubleClicked(*this);
}

void LayerRowWidget::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = panel_.contextMenuFor(row_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once, and the menu deletes itself when it closes. The commands picked from
    // it still run, because they are queued to the panel and not to the menu or this row.
    menu->popup(event->globalPos());
}

bool LayerRowWidget::eventFilter(QObject* watched, QEvent* event) {
    // Alt+click on the eye isolates the layer instead of toggling it; on the
    // thumbnail it fits the canvas to the layer instead of choosing it.
    if ((watched == eye_ || watched == thumbnail_) && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::AltModifier)) {
            // The deferred call holds its own reference to the layer's view model, as this row
            // widget may be gone when it runs. The panel is the timer's context, so the call is
            // dropped if the panel goes first.
            auto row = row_;
            auto& vm = panel_.viewModel();
            // After this event: the solo may rebuild the rows.
            QTimer::singleShot(0, &panel_, [row, &vm, solo = watched == eye_] {
                // Checked when the call runs and not at the press, since the layer may have lost
                // its engine counterpart in between.
                if (!row->HasEngineReference()) return;
                if (solo)
                    vm.Solo().ToggleLayerSolo(*row);
                else
                    vm.BoundsZoom().ZoomToLayerBounds(*row);
            });
            // The press ends here: the row does not see it, so an Alt click leaves the selection
            // alone and arms no drag.
            return true;
        }
    }
    // A plain press on the eye begins a sweep over the eyes, which follows
    // the moves and the release from then on; the button never sees them.
    if (watched == eye_) {
        // The cast is made before the event type is known, but the pointer is read only in the
        // mouse cases below, where it is valid.
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            // Qt delivers the second press of a quick pair as a double click and not as a press.
            // It has to begin a sweep as well, or every other one of several fast clicks on an eye
            // would be lost.
            case QEvent::MouseButtonDblClick:
                if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier) break;
                panel_.eyePressed(*this);
                return true;
            case QEvent::MouseMove:
                if (!(mouse->buttons() & Qt::LeftButton)) break;
                return true;
            case QEvent::MouseButtonRelease:
                if (mouse->button() != Qt::LeftButton) break;
                return true;
            default: break;
        }
    }
    // A click on the mask's picture has the brush paint the mask, one on the
    // layer's picture its pixels; the row is chosen as by any click.
    if ((watched == maskThumbnail_ || watched == thumbnail_) && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Alt and a click on the mask's picture show the mask alone on the
        // canvas, or the image again.
        if (watched == maskThumbnail_ && mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::AltModifier) {
            auto row = row_;
            auto& vm = panel_.viewModel();
            // The modifier test asks for Alt alone, unlike the isolate and zoom test above, which
            // accepts Alt together with other keys.
            QTimer::singleShot(0, &panel_, [row, &vm] {
                if (row->HasEngineReference()) vm.Masks().ShowMaskAloneOf(row->Id());
            });
        }
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier) {
            auto row = row_;
            auto& vm = panel_.viewModel();
            // The press is not consumed, so it travels on to the row and selects the layer first.
            // This call runs after that, on a layer that is already chosen. The flag tells the two
            // pictures apart: true for the mask's, false for the layer's own pixels.
            QTimer::singleShot(0, &panel_, [row, &vm, mask = watched == maskThumbnail_] {
                if (row->HasEngineReference()) vm.Masks().EditMaskOf(row->Id(), mask);
            });
        }
    }
    if (watched == rename_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        finishRename(false);
        // Consumed, so that the Escape which drops the new name does nothing else in the editor or
        // the widgets around it.
        return true;
    }
    // Clicking elsewhere keeps the typed name. The visibility test leaves out the loss of focus
    // that hiding the editor causes by itself at the end of a rename.
    if (watched == rename_ && event->type() == QEvent::FocusOut && rename_->isVisible()) finishRename(true);
    return QWidget::eventFilter(watched, event);
}

// Swaps the name label for the editor, filled with the current name and fully selected so that
// typing replaces it. The focus comes last because a hidden widget cannot take it.
void LayerRowWidget::beginRename() {
    rename_->setText(Text(row_->Name()));
    name_->hide();
    rename_->show();
    rename_->selectAll();
    rename_->setFocus();
}

void LayerRowWidget::finishRename(bool commit) {
    // Guards against finishing twice. Return or Escape hides the editor, which costs it the focus,
    // and the focus event that follows must not commit after Escape or rename a second time after
    // Return.
    if (!rename_->isVisible()) return;
    // Taken before anything changes on screen. Spaces at the ends are cut, so "  Sky " becomes
    // "Sky", and an entry of nothing but spaces reaches the view model as an empty string.
    const std::string name = rename_->text().trimmed().toStdString();
    rename_->hide();
    name_->show();
    if (commit) panel_.viewModel().RenameLayer(*row_, name);
}

// ---- The panel ----

LayersPanel::LayersPanel(LayersViewModel& layers, IBindingSource& names, QWidget* parent)
    : QWidget(parent), viewModel_(layers), names_(names) {
    setObjectName(QStringLiteral("LayersPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* filters = new QHBoxLayout;
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("LayerSearchBox"));
    FollowKey(search_, "Ui.SearchLayers", KeyedText::Placeholder);
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!syncing_) viewModel_.Filter().SetLayerSearchText(text.toStdString());
    });
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("LayerKindFilter"));
    FollowKey(kind_, "Ui.Kind", KeyedText::ToolTip);
    // The position in this table is the filter's numeric value, here and in the button table
    // below. A new kind has to go into the same place in both tables and in LayerKindFilter.
    static constexpr const char* kKindKeys[] = {"Ui.All",   "Ui.Pixel", "Ui.Adjustment", "Ui.Type",
                                                "Ui.Shape", "Ui.Group", "Ui.Mask"};
    for (const char* key : kKindKeys) kind_->addItem(Tr(key));
    Binding::FollowLanguage(kind_, [this] {
        // The items are renamed in place and not refilled: clearing the list would move the
        // current index and send a filter change to the view model.
        for (int i = 0; i < kind_->count(); ++i) kind_->setItemText(i, Tr(kKindKeys[i]));
    });
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box reports -1 when it has no current item, which is no filter value, hence the
        // lower bound.
        if (!syncing_ && index >= 0) viewModel_.Filter().SetLayerKindFilter(static_cast<LayerKindFilter>(index));
    });
    filters->addWidget(search_, 1);
    filters->addWidget(kind_);
    layout->addLayout(filters);

    // One button a kind beside the box; the active kind's button stays down.
    struct KindButton {
        const char* name;
        const char* icon;
        const char* tipKey;
    };
    static constexpr KindButton kKindButtons[] = {
        {"LayerKindAll", nullptr, "Ui.ShowAllLayerKinds"},
        {"LayerKindPixel", ":/Assets/Icons/brush.svg", "Ui.ShowPixelLayers"},
        {"LayerKindAdjustment", ":/Assets/Icons/adjustment.svg", "Ui.ShowAdjustmentLayers"},
        {"LayerKindType", ":/Assets/Icons/text.svg", "Ui.ShowTypeLayers"},
        {"LayerKindShape", ":/Assets/Icons/vector_rect.svg", "Ui.ShowShapeLayers"},
        {"LayerKindGroup", ":/Assets/Icons/folder-closed.svg", "Ui.ShowGroups"},
        {"LayerKindMask", ":/Assets/Icons/quick-mask.svg", "Ui.ShowMasks"},
    };
    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(1);
    for (size_t i = 0; i < std::size(kKindButtons); ++i) {
        const KindButton& kind = kKindButtons[i];
        auto* button = Toggle(QString(), kind.tipKey, kind.name, this);
        if (kind.icon) {
            button->setFixedSize(26, 22);
            button->setIcon(ThemedIcon(QString::fromLatin1(kind.icon)));
            button->setIconSize(QSize(16, 16));
        } else {
            // As wide as its word, which some languages make longer than
            // the icons ("Tümü", "Todas").
            button->setFixedHeight(22);
            button->setMinimumWidth(26);
            button->setMaximumWidth(QWIDGETSIZE_MAX);
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            FollowKey(button, "Ui.All");
        }
        // The loop index becomes the filter value, so the order of the buttons carries meaning and
        // is not just a matter of looks.
        const auto filter = static_cast<LayerKindFilter>(i);
        connect(button, &QToolButton::clicked, this,
                [this, filter] { viewModel_.Filter().SetLayerKindFilter(filter); });
        kindButtons_.push_back(button);
        kinds->addWidget(button);
    }
    kinds->addStretch(1);
    layout->addLayout(kinds);

    auto* properties = new QHBoxLayout;
    blend_ = new QComboBox(this);
    blend_->setObjectName(QStringLiteral("LayerBlendMode"));
    // Every mode, Pass Through among them for groups (a painted layer that
    // is given it takes Normal).
    FillBlendModes(blend_, LayerPropertiesViewModel::BlendModeOptions());
    // activated fires when the user picks an entry, not when code sets the index. The value comes
    // from the item's data because the position in the list need not be the number of the blend
    // mode.
    connect(blend_, &QComboBox::activated, this, [this](int index) {
        viewModel_.Properties().SetSelectedLayerBlendMode(static_cast<BlendMode>(blend_->itemData(index).toInt()));
    });
    // Plain functions rather than member-function pointers, as in the row menu (GCC 12).
    using Setter = void (*)(LayersViewModel&, double);
    // Builds one of the two percentage sliders. The setter is a lambda without captures, which
    // converts to a plain function pointer and is copied into the connection. The label is kept as
    // a bare pointer for later language changes, so it must be a string literal or live as long as
    // the slider.
    auto percentSlider = [this](const char* name, const char* label, Setter set) {
        auto* slider = new ValueSlider(this);
        slider->setObjectName(QString::fromLatin1(name));
        slider->setRange(0, 100);
        Binding::FollowLanguage(slider, [slider, label] { slider->setLabel(Tr(label)); });
        slider->setUnit(QStringLiteral("%"));
        connect(slider, &ValueSlider::valueChanged, this, [this, set](double v) { set(viewModel_, v); });
        return slider;
    };
    opacity_ = percentSlider("LayerOpacitySlider", "Ui.Opacity",
                             [](LayersViewModel& vm, double v) { vm.Properties().SetSelectedLayerOpacityPercent(v); });
    fill_ = percentSlider("LayerFillSlider", "Ui.Fill",
                          [](LayersViewModel& vm, double v) { vm.Properties().SetSelectedLayerFillPercent(v); });
    // The blend mode on its own row: the two sliders need the width for
    // their label and value in every language.
    auto* blendRow = new QHBoxLayout;
    blendRow->setSpacing(1);
    blendRow->addWidget(blend_, 1);
    blendRow->addSpacing(3);
    // The selected layer's lock as a whole and its three aspects.
    using LockSetter = void (*)(LayersViewModel&, bool);
    // Makes one lock button and adds it to the blend row, so the order of the calls below is the
    // order on screen. The helper itself captures by reference and serves only inside the
    // constructor; the lambdas it leaves behind copy what they need.
    auto lockToggle = [&](const char* name, const char* tipKey, const char* pathData, LockSetter set) {
        auto* toggle = Toggle(QString(), tipKey, name, this);
        toggle->setFixedSize(20, 20);
        // In the theme's icon ink, also after a theme switch.
        auto ink = [toggle, pathData] { toggle->setIcon(PathIcon(pathData, ThemeLookup::Instance().iconInk())); };
        ink();
        // The toggle is the context, so the connection to the shared theme object ends with the
        // toggle and does not call into a deleted button.
        connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, toggle, ink);
        toggle->setIconSize(QSize(12, 12));
        // Connected to clicked, so that syncProperties can set the checked state on a change of
        // layer without locking or unlocking that layer.
        connect(toggle, &QToolButton::clicked, this, [this, set](bool on) { set(viewModel_, on); });
        blendRow->addWidget(toggle);
        return toggle;
    };
    lockAll_ = lockToggle("LockAll", "Ui.LockAllAspectsOfTheSelectedLayer",
                          "M7 10 V7 A5 5 0 0 1 17 7 V10 H19 V21 H5 V10 Z M9 10 H15 V7 A3 3 0 0 0 9 7 Z",
                          [](LayersViewModel& vm, bool on) { vm.Locks().SetSelectedLayerLocked(on); });
    lockTransparency_ =
        lockToggle("LockTransparency", "Ui.ProtectOpaquePixelsClearPixelsStayEditable",
                   "M3 3 H9 V9 H3 Z M15 3 H21 V9 H15 Z M9 9 H15 V15 H9 Z M3 15 H9 V21 H3 Z M15 15 H21 V21 H15 Z",
                   [](LayersViewModel& vm, bool on) { vm.Locks().SetSelectedLayerLockTransparency(on); });
    lockPaint_ = lockToggle("LockPaint", "Ui.ProtectPixelsDisablePainting",
                            "M4 21 C6 21 7.5 19 7.5 17 L15 9 L17.5 11.5 L10 19 C9 21 6.5 22 4 21 Z M16 8 L18.5 5.5 "
                            "L20.5 7.5 L18 10 Z",
                            [](LayersViewModel& vm, bool on) { vm.Locks().SetSelectedLayerLockPaint(on); });
    lockPosition_ = lockToggle("LockPosition", "Ui.LockPositionDisableMoving",
                               "M12 2 L15 5 H13 V11 H19 V9 L22 12 L19 15 V13 H13 V19 H15 L12 22 L9 19 H11 V13 H5 V15 "
                               "L2 12 L5 9 V11 H11 V5 H9 Z",
                               [](LayersViewModel& vm, bool on) { vm.Locks().SetSelectedLayerLockPosition(on); });
    layout->addLayout(blendRow);
    properties->addWidget(opacity_, 1);
    properties->addWidget(fill_, 1);
    layout->addLayout(properties);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("LayersList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    container_ = new QWidget(scroll_);
    container_->setObjectName(QStringLiteral("LayersHost"));
    rowsLayout_ = new QVBoxLayout(container_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // The stretch stays behind the rows and takes up the spare height, which keeps a short list at
    // the top of the panel.
    rowsLayout_->addStretch(1);
    scroll_->setWidget(container_);
    empty_ = new QLabel(container_);
    FollowKey(empty_, "Ui.NoLayersMatchThisFilter");
    empty_->setObjectName(QStringLiteral("NoLayersMatchThisFilter"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->hide();
    // The note holds place 0 of the layout, hidden or not, so the row at index i sits at layout
    // position i + 1. rebuildRows counts on this.
    rowsLayout_->insertWidget(0, empty_);
    // The line is a child of the container but in no layout: updateDropIndicator places it by
    // hand, in the same coordinates as the rows' own y.
    dropIndicator_ = new QFrame(container_);
    dropIndicator_->setObjectName(QStringLiteral("DropIndicator"));
    dropIndicator_->setFixedHeight(2);
    dropIndicator_->setStyleSheet(QStringLiteral("background: palette(highlight);"));
    dropIndicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dropIndicator_->hide();
    layout->addWidget(scroll_, 1);

    auto* commands = new QHBoxLayout;
    commands->setSpacing(1);
    LayersViewModel& vm = viewModel_;
    commands->addWidget(CommandButton("Ui.NewRasterLayer", "+", "NewLayerButton", this, [&vm] { vm.AddLayer(); }));
    // Commands other features own run by name.
    auto named = [this](const char* command) {
        // Calling named gives the button a closure that looks its command up at the click, so the
        // command need not exist yet when the panel is built. The closure keeps the bare pointer,
        // which asks for a string literal.
        return [this, command] { Binding::Guarded(names_, [this, command] { RunNamed(names_, command); }); };
    };
    auto iconButton = [](QToolButton* button, const char* icon) {
        button->setIcon(ThemedIcon(QString::fromLatin1(icon)));
        button->setIconSize(QSize(14, 14));
        button->setText(QString());
        return button;
    };
    commands->addWidget(
        iconButton(CommandButton("Ui.NewVectorLayer", "", "NewVectorLayerButton", this, named("AddVectorLayerCommand")),
                   ":/Assets/Icons/vector_rect.svg"));
    commands->addWidget(
        iconButton(CommandButton("Ui.NewTextLayer", "", "NewTextLayerButton", this, named("AddTextLayerCommand")),
                   ":/Assets/Icons/text.svg"));
    commands->addWidget(CommandButton("Ui.NewGroup", "\u25A6", "NewGroupButton", this, [&vm] { vm.NewGroup(); }));
    commands->addWidget(
        CommandButton("Ui.AddLayerMask", "\u25D0", "AddLayerMaskButton", this, [&vm] { vm.Masks().AddLayerMask(); }));
    commands->addWidget(NewAdjustmentLayerButton());
    commands->addWidget(CommandButton("Ui.ToggleVisibility", "\u25C9", "ToggleVisibilityButton", this,
                                      [&vm] { vm.ToggleSelectedLayerVisible(); }));
    commands->addWidget(
        CommandButton("Ui.LayerStyle", "fx", "LayerStyleButton", this, named("OpenLayerStyleModalCommand")));
    commands->addWidget(
        CommandButton("Ui.DuplicateLayer", "\u25EB", "DuplicateLayerButton", this, [&vm] { vm.DuplicateLayer(); }));
    commands->addWidget(
        CommandButton("Ui.MoveLayerUp", "\u2191", "MoveLayerUpButton", this, [&vm] { vm.MoveLayerUp(); }));
    commands->addWidget(
        CommandButton("Ui.MoveLayerDown", "\u2193", "MoveLayerDownButton", this, [&vm] { vm.MoveLayerDown(); }));
    commands->addWidget(CommandButton("Ui.MergeDown", "\u2913", "MergeDownButton", this, [&vm] { vm.MergeDown(); }));
    commands->addWidget(CommandButton("Ui.ToggleLayerEffects", "\u2606", "ToggleLayerEffectsButton", this,
                                      named("ToggleSelectedLayerEffectsCommand")));
    commands->addWidget(
        CommandButton("Ui.MergeLayers", "\u2A01", "MergeLayersButton", this, [&vm] { vm.MergeSelectedLayers(); }));
    commands->addWidget(
        CommandButton("Ui.FlattenImage", "\u25A4", "FlattenImageButton", this, [&vm] { vm.FlattenImage(); }));
    commands->addStretch(1);
    commands->addWidget(
        CommandButton("Ui.DeleteLayer", "\u2715", "DeleteLayerButton", this, [&vm] { vm.DeleteLayer(); }));
    layout->addLayout(commands);

    resetSubscription_ = ScopedSubscription(viewModel_.LayersReset, [this] { rebuildRows(); });
    // The order of the tests matters. SelectedLayerIndex and SelectedLayerIds also start with
    // "SelectedLayer", and tested later they would refresh the sliders and locks while the
    // highlighted rows stayed as they were. A name such as SelectedLayerOpacityPercent falls
    // through to the last branch.
    propertySubscription_ = ScopedSubscription(names_.BindingChanged(), [this](std::string_view name) {
        if (name == "SelectedLayerIndex" || name == "SelectedLayerIds")
            syncSelection();
        else if (name == "IsLayerFilterEmpty")
            syncFilterState();
        else if (name.starts_with("SelectedLayer"))
            syncProperties();
    });
    // Last, because it fills and synchronises controls made throughout the constructor.
    rebuildRows();
}

void LayersPanel::rebuildRows() {
    // A drag points at a row widget that may be about to go, and its geometry is about to change,
    // so a rebuild cancels it.
    endDrag();
    // A row the view model kept (the same layers in another order) keeps its
    // widget and only takes its new place.
    std::unordered_map<const LayerItemViewModel*, LayerRowWidget*> kept;
    // The rows are keyed by the address of their view model. Each widget holds a shared reference
    // to its own, so no new view model can turn up at the same address while the old widget
    // exists. Going from A, B, C to C, A, D reuses the widgets of C and A, makes one for D and
    // leaves B in the map.
    for (auto& row : rows_) {
        if (!row) continue;
        rowsLayout_->removeWidget(row);
        kept.emplace(row->row().get(), row);
    }
    rows_.clear();
    bool made = false;
    int position = 1;  // after the empty-filter note
    for (const auto& row : viewModel_.Layers()) {
        LayerRowWidget* widget = nullptr;
        if (auto it = kept.find(row.get()); it != kept.end()) {
            widget = it->second;
            kept.erase(it);
        } else {
            widget = new LayerRowWidget(*this, row, container_);
            made = true;
        }
        rowsLayout_->insertWidget(position++, widget);
        // Filled in the order of the view model's layers, hidden ones included. This is what lets
        // a position in rows_ be passed to the view model as a layer index.
        rows_.emplace_back(widget);
    }
    // Old rows may be the ones whose event started this: they go later.
    for (const auto& [item, widget] : kept) {
        widget->hide();
        widget->deleteLater();
    }
    // Counts the passes that made or dropped a widget. A mere change of order leaves the number
    // alone.
    if (made || !kept.empty()) ++rebuilds_;
    syncSelection();
    syncFilterState();
    syncProperties();
}

void LayersPanel::syncSelection() {
    const std::unordered_set<uint64_t> ids(viewModel_.SelectedLayerIds().begin(), viewModel_.SelectedLayerIds().end());
    // A row is matched by the layer's id and not by its index, so several selected layers and a
    // changed order are handled alike.
    for (auto& row : rows_)
        if (row) row->setSelected(ids.contains(row->row()->Id()));
}

void LayersPanel::syncFilterState() {
    empty_->setVisible(viewModel_.Filter().IsLayerFilterEmpty());
    // Without the blockers, showing the filter would emit the change signals and send it back to
    // the view model as if the user had set it.
    const QSignalBlocker blockSearch(search_);
    const QSignalBlocker blockKind(kind_);
    // Written only when it differs, since setText moves the cursor to the end. Someone typing in
    // the middle of the word would otherwise be thrown out of place by the echo of their own key.
    if (search_->text().toStdString() != viewModel_.Filter().LayerSearchText())
        search_->setText(Text(viewModel_.Filter().LayerSearchText()));
    const int active = static_cast<int>(viewModel_.Filter().SelectedLayerKindFilter());
    kind_->setCurrentIndex(active);
    for (size_t i = 0; i < kindButtons_.size(); ++i) kindButtons_[i]->setChecked(static_cast<int>(i) == active);
}

void LayersPanel::syncProperties() {
    // Without a selected layer the controls still take the values the view model reports, but are
    // disabled.
    const bool any = viewModel_.SelectedLayer() != nullptr;
    opacity_->setValue(viewModel_.Properties().SelectedLayerOpacityPercent());
    fill_->setValue(viewModel_.Properties().SelectedLayerFillPercent());
    const QSignalBlocker block(blend_);
    // findData gives -1 for a mode that is not in the list, and the box then shows no entry
    // instead of a wrong one.
    blend_->setCurrentIndex(blend_->findData(static_cast<int>(viewModel_.Properties().SelectedLayerBlendMode())));
    const std::pair<QToolButton*, bool> locks[] = {
        {lockAll_, viewModel_.Locks().SelectedLayerLocked()},
        {lockTransparency_, viewModel_.Locks().SelectedLayerLockTransparency()},
        {lockPaint_, viewModel_.Locks().SelectedLayerLockPaint()},
        {lockPosition_, viewModel_.Locks().SelectedLayerLockPosition()}};
    for (const auto& [toggle, on] : locks) {
        toggle->setChecked(on);
        toggle->setEnabled(any);
    }
    for (QWidget* w : {static_cast<QWidget*>(opacity_), static_cast<QWidget*>(fill_), static_cast<QWidget*>(blend_)})
        w->setEnabled(any);
}

int LayersPanel::indexOf(const LayerRowWidget* row) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] == row) return static_cast<int>(i);
    // Also the answer for a row that a rebuild has dropped but not deleted yet. Such a widget can
    // still deliver an event, so callers test for a negative index before using it.
    return -1;
}

int LayersPanel::containerY(const QMouseEvent& event) const {
    return container_->mapFromGlobal(event.globalPosition().toPoint()).y();
}

void LayersPanel::rowPressed(LayerRowWidget& row, QMouseEvent& event) {
    // Disarmed first, so that a press with another button, or one with Ctrl or Shift, cannot leave
    // an earlier press waiting to become a drag.
    pendingDrag_ = nullptr;
    if (event.button() != Qt::LeftButton) return;
    const int index = indexOf(&row);
    if (index < 0) return;
    // Ctrl is tested before Shift, so with both held the row is toggled and the range is not
    // extended.
    if (event.modifiers() & Qt::ControlModifier) {
        viewModel_.ToggleLayerInSelection(index);
        return;
    }
    if (event.modifiers() & Qt::ShiftModifier) {
        viewModel_.ExtendLayerSelectionTo(index);
        return;
    }
    viewModel_.SelectLayerRow(index);
    // Armed after the selection: if selecting were to rebuild the rows, endDrag would clear this
    // again. The press only prepares a drag, and rowMoved decides whether it becomes one.
    pendingDrag_ = &row;
    pressPoint_ = container_->mapFromGlobal(event.globalPosition().toPoint());
}

void LayersPanel::eyePressed(LayerRowWidget& row) {
    const int index = indexOf(&row);
    if (index >= 0) eyeSweep_.Begin(index);
}

void LayersPanel::eyeDragged(QPoint global) {
    // Moves that arrive while no sweep is under way change nothing.
    if (!viewModel_.VisibilityDrag().IsVisibilityDragActive()) return;
    // The row whose eye the pointer is over: within its height, and across
    // no further from the eye than the eye is wide.
    for (size_t i = 0; i < rows_.size(); ++i) {
        LayerRowWidget* row = rows_[i];
        if (!row || !row->isVisible()) continue;
        const QRect band(row->mapToGlobal(QPoint(0, 0)), row->size());
        const QRect eye(row->eye()->mapToGlobal(QPoint(0, 0)), row->eye()->size());
        // QRect's bottom is the last row of pixels inside, so both ends count as inside. A row 28
        // high at 100 covers 100 to 127, and the next begins at 128 without an overlap.
        if (global.y() < band.top() || global.y() > band.bottom()) continue;
        // With the eye 18 wide and its left edge at 0, the centre is 8, so x from -10 to 26 counts
        // as over it. Further out the search ends, because no other row shares this height.
        if (std::abs(global.x() - eye.center().x()) > eye.width()) return;
        // A move within the same eye passes the same index again, and a fast move may skip rows:
        // the row under the pointer is what gets reported, not the ones between.
        viewModel_.VisibilityDrag().ContinueVisibilityDrag(static_cast<int32_t>(i));
        return;
    }
}

QToolButton* LayersPanel::NewAdjustmentLayerButton() {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("NewAdjustmentLayerButton"));
    button->setIcon(ThemedIcon(QStringLiteral(":/Assets/Icons/adjustment.svg")));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    FollowKey(button, "Ui.NewAdjustmentLayer", KeyedText::ToolTip);
    // One entry a kind, as Layer > New Adjustment Layer has them, made as
    // the menu opens so that they read in the language of the moment.
    auto* kinds = new QMenu(button);
    kinds->setObjectName(QStringLiteral("NewAdjustmentLayerMenu"));
    connect(kinds, &QMenu::aboutToShow, this, [this, kinds] {
        // The entries of the last opening go first, or the list would grow by a full set each time
        // the menu opens.
        kinds->clear();
        for (const MenuEntry& entry : MainMenus::NewAdjustmentLayerItems()) {
            QAction* action = kinds->addAction(MenuLabel(Tr(entry.HeaderKey.c_str())));
            action->setObjectName(QStringLiteral("NewAdjustmentLayer:%1").arg(QString::fromStdString(entry.Parameter)));
            // The command and its parameter are copied into the closure, as the entry they come
            // from is out of reach once the loop is over. The call is queued, so it runs after the
            // menu has dealt with the click.
            connect(
                action, &QAction::triggered, this,
                [this, command = entry.Command, kind = entry.Parameter] {
                    Binding::Guarded(names_, [&] {
                        if (ICommand* found = names_.FindCommand(command)) found->Execute(CommandParameter(kind));
                    });
                },
                Qt::QueuedConnection);
        }
    });
    button->setMenu(kinds);
    return button;
}

void LayersPanel::rowDoubleClicked(LayerRowWidget& row) {
    const int index = indexOf(&row);
    if (index < 0) return;
    // What opens acts on the chosen row, which the press before normally chose.
    if (viewModel_.SelectedLayerIndex() != index) viewModel_.SelectLayerRow(index);
    // Deferred: what opens may rebuild the rows, one of which sent this event.
    const std::shared_ptr<LayerItemViewModel> item = row.row();
    QTimer::singleShot(0, this, [this, item] {
        // The shared pointer keeps the view model alive, but not the layer behind it, which may be
        // gone by the time this runs.
        if (!item->HasEngineReference()) return;
        Binding::Guarded(names_, [&] {
            // The adjustment is tested before the kind, so a layer with one opens its settings
            // whatever its kind. Of the rest, a text layer goes to the Text tool, and the others
            // open the layer style dialog.
            if (item->HasAdjustment()) {
                // An adjustment layer's own settings, as Layer > Edit Adjustment.
                RunNamed(names_, "EditAdjustmentLayerCommand");
            } else if (item->Kind() != LayerType::Text) {
                RunNamed(names_, "OpenLayerStyleDialogCommand");
            } else if (ICommand* select = names_.FindCommand("SelectToolCommand")) {
                // Choosing a text layer with the Text tool opens it for typing.
                select->Execute(CommandParameter(std::string("Text")));
            }
        });
    });
}

void LayersPanel::rowMoved(QMouseEvent& event) {
    // Most moves end here: nothing was pressed on a row, or the press was one that arms no drag.
    if (!dragActive_ && !pendingDrag_) return;
    const QPoint p = container_->mapFromGlobal(event.globalPosition().toPoint());
    if (!dragActive_) {
        // The press stays a click while both distances are below the threshold. Reaching it on one
        // axis alone is enough, so a straight move down starts a drag just as a slanted one does.
        if (std::abs(p.x() - pressPoint_.x()) < DragThreshold && std::abs(p.y() - pressPoint_.y()) < DragThreshold)
            return;
        // The armed row becomes the source exactly once per press. From here on the threshold no
        // longer counts, and moving back to the starting point does not undo the drag.
        dragSource_ = pendingDrag_;
        pendingDrag_ = nullptr;
        dragActive_ = true;
    }
    updateDropIndicator(p.y());
}

void LayersPanel::rowReleased(QMouseEvent& event) {
    const bool wasDragging = dragActive_ && dragSource_;
    // Source and index are taken before endDrag, which clears the pointer they come from. After a
    // plain click the index stays -1, and the release ends below with no move.
    const int source = wasDragging ? indexOf(dragSource_) : -1;
    const QPoint p = container_->mapFromGlobal(event.globalPosition().toPoint());
    endDrag();
    if (source < 0) return;
    // A release outside the list moves nothing.
    if (!scroll_->viewport()->rect().contains(scroll_->viewport()->mapFromGlobal(event.globalPosition().toPoint())))
        return;
    // The middle of a group wins over the gap between rows, by the same test as the indicator
    // uses, so the drop does what the line, or its absence, announced.
    const int group = intoGroupTargetAt(p.y(), source);
    // Deferred: the move rebuilds the rows, one of which sent this event.
    QTimer::singleShot(0, this, [this, source, group, y = p.y()] {
        if (group >= 0) {
            viewModel_.TryMoveLayerIntoGroup(source, group);
        } else {
            viewModel_.TryMoveLayerToDropBoundary(source, viewModel_.SnapDropBoundary(source, rawBoundaryAt(y)));
        }
    });
}

// Returns the drag to rest whichever stage it was in. It may be called with no drag going on, as
// each rebuild does.
void LayersPanel::endDrag() {
    dragActive_ = false;
    dragSource_ = nullptr;
    pendingDrag_ = nullptr;
    if (dropIndicator_) dropIndicator_->hide();
}

int LayersPanel::rawBoundaryAt(int y) const {
    // A boundary is the gap before the row of that number, and the number of rows stands for the
    // gap after the last. With three rows 28 high at 0, 28 and 56, a y of 10 gives 0, 20 gives 1
    // as it is past the first middle at 14, and 75 gives 3.
    int boundary = static_cast<int>(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto& row = rows_[i];
        if (!row || !row->isVisible()) continue;
        // Hidden rows are skipped but still counted. With rows 1 and 2 folded away under row 0, a
        // drop just below the middle of row 0 gives 3, after the hidden ones and not among them.
        if (y < row->y() + row->height() / 2) return static_cast<int>(i);
    }
    return boundary;
}

int LayersPanel::intoGroupTargetAt(int y, int sourceIndex) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto& row = rows_[i];
        if (!row || !row->isVisible() || !row->row()->IsGroup()) continue;
        // The outer quarters of a group's row are left to the gaps above and below it, so that a
        // layer can still be dropped beside a group. In a row 28 high the quarter is 7, and
        // offsets 7 to 20 mean into the group.
        const int band = row->height() / 4;
        if (y >= row->y() + band && y < row->y() + row->height() - band &&
            viewModel_.CanMoveLayerIntoGroup(sourceIndex, static_cast<int>(i)))
            return static_cast<int>(i);
    }
    // A group that may not take the source ends up here too, and the drop is then treated as one
    // between rows.
    return -1;
}

void LayersPanel::updateDropIndicator(int y) {
    const int source = indexOf(dragSource_);
    // The source may have left the list since the drag began, and without its index no target can
    // be judged.
    if (source < 0) return;
    if (intoGroupTargetAt(y, source) >= 0) {
        // Dropping into a group lands in no gap, so there is no line to show.
        dropIndicator_->hide();
        return;
    }
    // Snapped by the same call as on release, so the line marks where the layer would go and not
    // merely the gap nearest to the pointer.
    const int boundary = viewModel_.SnapDropBoundary(source, rawBoundaryAt(y));
    // The top of the first shown row at or after the gap, else the bottom of the last.
    int top = 0;
    bool found = false;
    for (size_t i = static_cast<size_t>(boundary); i < rows_.size() && !found; ++i)
        if (rows_[i] && rows_[i]->isVisible()) {
            top = rows_[i]->y();
            found = true;
        }
    // Reached with found still false when no shown row follows the gap. The test of found stands
    // before the decrement, so a hit in the first loop skips this one. With rows 28 high at 0, 28
    // and 56, boundary 3 gives the bottom of the last row, 84.
    for (size_t i = rows_.size(); !found && i-- > 0;)
        if (rows_[i] && rows_[i]->isVisible()) {
            top = rows_[i]->y() + rows_[i]->height();
            found = true;
        }
    // The 2 pixel line straddles the gap: a top of 28 puts it on 27 and 28. At the very top it
    // would begin at -1 and lose half its height, so it is held at 0.
    dropIndicator_->setGeometry(0, std::max(0, top - 1), container_->width(), 2);
    // Rows made after the indicator lie above it among the container's children and would cover
    // it.
    dropIndicator_->raise();
    dropIndicator_->show();
}

QMenu* LayersPanel::contextMenuFor(const std::shared_ptr<LayerItemViewModel>& row) {
    // Chooses the menu's row unless it already is the current one, and tells whether it still
    // exists. The row is found by identity and not by a remembered index, which a reorder would
    // make wrong. Run again before a command, it brings the choice back to this row if it moved
    // elsewhere while the menu was open.
    auto select = [this, row] {
        const auto& rows = viewModel_.Layers();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == row) {
                if (viewModel_.SelectedLayerIndex() != static_cast<int32_t>(i))
                    viewModel_.SelectLayerRow(static_cast<int32_t>(i), true);
                return true;
            }
        return false;  // the row went away while the menu was open
    };
    // Chosen before the menu is filled, because an entry further down is enabled by a flag that
    // describes the selected layer.
    select();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("LayerContextMenu"));
    // A plain function rather than a member-function pointer: GCC 12 miscompiles the call through
    // a member pointer captured in this queued lambda (it reads a stale temporary).
    using Command = void (*)(LayersViewModel&, IBindingSource&);
    // Adds an entry for one of the view model's own operations. select and command are copied into
    // the connection, since the locals of this function are gone by the time an entry is clicked.
    auto add = [&](const char* key, const char* tag, Command command) {
        QAction* action = menu->addAction(MenuLabel(Tr(key)));
        action->setObjectName(QString::fromLatin1(tag));
        // Queued: the command may rebuild the rows (and the menu may close) under the click.
        connect(
            action, &QAction::triggered, this,
            [this, select, command] {
                if (select()) command(viewModel_, names_);
            },
            Qt::QueuedConnection);
    };
    // Another feature's command, by name, on the menu's row.
    auto addRun = [&](QMenu* into, const QString& text, const QString& name, const char* command,
                      CommandParameter parameter) {
        QAction* action = into->addAction(MenuLabel(text));
        action->setObjectName(name);
        connect(
            action, &QAction::triggered, this,
            [this, select, command, parameter] {
                if (!select()) return;
                Binding::Guarded(names_, [&] {
                    if (ICommand* found = names_.FindCommand(command)) found->Execute(parameter);
                });
            },
            Qt::QueuedConnection);
        // Returned so that the caller can disable the entry or give it a check mark.
        return action;
    };
    auto addNamed = [&](const char* key, const char* tag, const char* command) {
        return addRun(menu, Tr(key), QString::fromLatin1(tag), command, {});
    };
    addNamed("Ui.BlendingOptions_2", "BlendingOptions", "OpenLayerStyleModalCommand");
    addNamed("Ui.CopyLayerStyle", "CopyLayerStyle", "CopyLayerStyleCommand");
    addNamed("Ui.PasteLayerStyle", "PasteLayerStyle", "PasteLayerStyleCommand");
    addNamed("Ui.ClearLayerStyle", "ClearLayerStyle", "ClearLayerStyleCommand");
    addNamed("Ui.SelectPixels", "SelectPixels", "SelectPixelsFromSelectedLayerCommand");
    menu->addSeparator();
    add("Ui.DuplicateLayer", "DuplicateLayer", [](LayersViewModel& vm, IBindingSource&) { vm.DuplicateLayer(); });
    addNamed("Ui.CopyLayer", "CopyLayer", "CopyCommand");
    addNamed("Ui.CutLayer", "CutLayer", "CutCommand");
    addNamed("Ui.PasteAsNewLayer", "PasteLayer", "PasteCommand");
    addNamed("Ui.PasteAsRaster", "PasteRasterLayer", "PasteAsRasterCommand");
    add("Ui.DeleteLayer", "Delete", [](LayersViewModel& vm, IBindingSource&) { vm.DeleteLayer(); });
    // The row's mask: one to add, or the one it has to apply or delete.
    if (row->Pictures().HasMask()) {
        // Which of the two sets appears is settled as the menu is built. That is enough, because a
        // menu is made for each opening and not kept.
        add("Ui.ApplyLayerMask", "ApplyLayerMask",
            [](LayersViewModel& vm, IBindingSource&) { vm.Masks().ApplyLayerMask(); });
        add("Ui.DeleteLayerMask", "DeleteLayerMask",
            [](LayersViewModel& vm, IBindingSource&) { vm.Masks().DeleteLayerMask(); });
        add("Ui.EditLayerMask", "EditLayerMask",
            [](LayersViewModel& vm, IBindingSource&) { vm.Masks().EditLayerMask(); });
        add("Ui.ShowLayerMaskAlone", "ShowLayerMaskAlone",
            [](LayersViewModel& vm, IBindingSource&) { vm.Masks().ShowLayerMaskAlone(); });
    } else {
        add("Ui.AddLayerMask", "AddLayerMask", [](LayersViewModel& vm, IBindingSource&) { vm.Masks().AddLayerMask(); });
    }
    addNamed("Ui.GroupLayers", "GroupLayers", "GroupLayersCommand");
    if (row->IsGroup()) addNamed("Ui.UngroupLayers", "UngroupLayers", "UngroupLayersCommand");
    addNamed("Ui.RasterizeLayer", "RasterizeLayer", "RasterizeLayerCommand");
    // The source items need a placed graphic on the row the menu opened for.
    const bool placed = Binding::ReadFlag(names_, "SelectedLayerHasPlacedGraphic", false);
    addNamed("Ui.ExportContents", "ExportContents", "ExportPlacedGraphicContentsCommand")->setEnabled(placed);
    addNamed("Ui.ReplaceContents", "ReplaceContents", "ReplacePlacedGraphicContentsCommand")->setEnabled(placed);
    addNamed("Ui.EditContents", "EditContents", "EditPlacedGraphicContentsCommand")->setEnabled(placed);
    menu->addSeparator();
    add("Ui.MoveLayerUp", "MoveLayerUp", [](LayersViewModel& vm, IBindingSource&) { vm.MoveLayerUp(); });
    add("Ui.MoveLayerDown", "MoveLayerDown", [](LayersViewModel& vm, IBindingSource&) { vm.MoveLayerDown(); });
    add("Ui.BringToFront", "MoveLayerToTop", [](LayersViewModel& vm, IBindingSource&) { vm.MoveLayerToTop(); });
    add("Ui.SendToBack", "MoveLayerToBottom", [](LayersViewModel& vm, IBindingSource&) { vm.MoveLayerToBottom(); });
    menu->addSeparator();
    addNamed("Ui.EditSVGPath", "EditSvgPath", "EnterSvgEditCommand");
    addNamed("Ui.ClippingMask", "ClippingMask", "ToggleSelectedLayerClippingMaskCommand");
    // Bound to its command: it acts on the selection as the Layer menu's item does.
    QAction* lockTransparency = menu->addAction(Tr("Ui.LockTransparency"));
    lockTransparency->setObjectName(QStringLiteral("LayerCtxLockTransparency"));
    if (ICommand* toggle = names_.FindCommand("ToggleSelectedLayerLockTransparencyCommand")) {
        // Asked once, as the menu opens: the entry does not follow a change that happens while the
        // menu is showing.
        lockTransparency->setEnabled(toggle->CanExecute({}));
        connect(
            lockTransparency, &QAction::triggered, this,
            [this] {
                Binding::Guarded(names_, [this] { RunNamed(names_, "ToggleSelectedLayerLockTransparencyCommand"); });
            },
            Qt::QueuedConnection);
    }
    menu->addSeparator();
    // The colour labels, the row's own checked.
    QMenu* labels = menu->addMenu(MenuLabel(Tr("Ui.ColourLabel")));
    labels->setObjectName(QStringLiteral("ColorLabelSubmenu"));
    static constexpr std::pair<LayerColorLabel, const char*> kLabels[] = {
        {LayerColorLabel::None, "Ui.None"},
        {LayerColorLabel::Red, "Ui.ColorLabels.Red"},
        {LayerColorLabel::Orange, "Ui.ColorLabels.Orange"},
        {LayerColorLabel::Yellow, "Ui.ColorLabels.Yellow"},
        {LayerColorLabel::Green, "Ui.ColorLabels.Green"},
        {LayerColorLabel::Blue, "Ui.ColorLabels.Blue"},
        {LayerColorLabel::Violet, "Ui.ColorLabels.Violet"},
        {LayerColorLabel::Gray, "Ui.ColorLabels.Gray"}};
    for (size_t i = 0; i < std::size(kLabels); ++i) {
        const auto [label, key] = kLabels[i];
        // The number in the object name is the position in the table above, while the command is
        // given the label value itself. Moving a line in the table changes the entry's name but
        // not what it does.
        QAction* action = addRun(labels, Tr(key), QStringLiteral("ColorLabel:%1").arg(i), "SetLayerColorLabelCommand",
                                 CommandParameter(label));
        action->setCheckable(true);
        // The mark shows the label at the time of opening. Picking an entry closes the menu, so
        // nothing has to move the mark to the new choice.
        action->setChecked(row->ColorLabel() == label);
    }
    // One entry per effect kind opens the editor on that kind.
    QMenu* effects = menu->addMenu(MenuLabel(Tr("Ui.LayerEffects")));
    effects->setObjectName(QStringLiteral("LayerEffectKindsMenu"));
    // The kind's string serves three purposes here: the end of the translation key, the end of the
    // object name and the command's parameter. A new kind therefore needs a translation under
    // Ui.LayerEffectKinds with exactly the same spelling.
    for (const std::string& kind : LayerStyleViewModel::LayerEffectKinds())
        addRun(effects, Tr(("Ui.LayerEffectKinds." + kind).c_str()), "LayerEffectKind." + Text(kind),
               "OpenLayerStyleEffectCommand", CommandParameter(kind));
    menu->addSeparator();
    add("Ui.MergeDown", "MergeDown", [](LayersViewModel& vm, IBindingSource&) { vm.MergeDown(); });
    add("Ui.FlattenImage", "FlattenImage", [](LayersViewModel& vm, IBindingSource&) { vm.FlattenImage(); });
    // Returned without being shown. The panel is its parent and would delete it in the end, but
    // the caller is expected to have it go on closing, or one menu per right click would pile up.
    return menu;
}

QWidget* CreateLayersPanel(LayersViewModel& layers, IBindingSource& names, QWidget* parent) {
    return new LayersPanel(layers, names, parent);
}

}  // namespace zamo
