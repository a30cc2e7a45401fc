/*
 * Shows the brush library as a searchable palette, either a grid of small buttons or a stacked
 * list of rows, above the compact brush settings. Edits in the panel go to the view models through
 * Guarded, and the property notices that come back drive the redrawing. refreshCards drops the
 * widgets of cards that have left the library and lays out the filtered ones. buttons_ keeps a
 * card's button and, once needed, its row, so filtering and relayout reuse them. Handlers hold
 * cards weakly, because a widget can briefly outlive its card.
 */
#include "app/brush/BrushesPanel.h"

#include <algorithm>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/brush/BrushSettingsSection.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/SvgIcon.h"
#include "core/Errors.h"
#include "shell/brush/BrushCardTexts.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

QString Text(const std::string& key) { return QString::fromStdString(I18nService::Instance().GetString(key)); }

// The label of a catalogue category; an unknown one is shown as it is.
QString CategoryLabel(const std::string& name) {
    // The keys are the names stored as item data and passed to the filter; only the label shown is
    // translated.
    static const std::map<std::string, std::string, std::less<>> keys{
        {"All", "Ui.BrushCategoryAll"},         {"Basic", "Ui.BrushCategoryBasic"},
        {"Sketch", "Ui.BrushCategorySketch"},   {"Ink", "Ui.BrushCategoryInk"},
        {"Paint", "Ui.BrushCategoryPaint"},     {"Nature", "Ui.BrushCategoryNature"},
        {"Texture", "Ui.BrushCategoryTexture"}, {"Effect", "Ui.BrushCategoryEffect"},
        {"Mixer", "Ui.BrushCategoryMixer"},     {"Custom", "Ui.BrushCategoryCustom"}};
    const auto found = keys.find(name);
    return found == keys.end() ? QString::fromStdString(name) : Text(found->second);
}

// The previews are straight-alpha RGBA.
QPixmap ToPixmap(const BrushPreviewImagePtr& image) {
    // A missing or empty image gives a null pixmap, which clears the label or icon it is set on.
    // Callers test for it before scaling.
    if (!image || image->Width <= 0 || image->Height <= 0) return {};
    // This QImage only wraps the buffer, with 4 bytes a pixel: a 40 x 16 preview has a stride of
    // 160 and needs 2560 bytes in Rgba. The copy below gives Qt its own pixels, so the pixmap does
    // not depend on the image staying alive.
    const QImage view(image->Rgba.data(), image->Width, image->Height, image->Width * 4, QImage::Format_RGBA8888);
    return QPixmap::fromImage(view.copy());
}

}  // namespace

BrushesPanel::BrushesPanel(IBindingSource& viewModel, BrushViewModel& brush, ToolSettingsViewModel& settings,
                           QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), brush_(brush) {
    setObjectName(QStringLiteral("BrushesRoot"));
    BrushCardsViewModel& brushes = brush_.Cards();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // There is no sideways scrolling: the content takes the width of the viewport, and the grid
    // adapts its number of columns instead.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    scroll->setWidget(content);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(4);
    search_ = new QLineEdit(content);
    search_->setObjectName(QStringLiteral("BrushSearch"));
    search_->setFixedHeight(26);
    filters->addWidget(search_, 1);
    category_ = new QComboBox(content);
    category_->setObjectName(QStringLiteral("BrushCategory"));
    category_->setFixedHeight(26);
    category_->setMinimumWidth(96);
    // The items start without text, which relabel() supplies; the data keeps the name that the
    // filter takes, whatever the language.
    for (const std::string& name : BrushCardsViewModel::BrushCategoryOptions())
        category_->addItem(QString(), QString::fromStdString(name));
    filters->addWidget(category_);
    column->addLayout(filters);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        Binding::Guarded(viewModel_, [&] { brush_.Cards().SetBrushSearchText(text.toStdString()); });
    });
    // Connected after the items are in, so the automatic selection of the first one does not set a
    // filter. The handler does not touch the cards itself; they are rebuilt on the
    // "FilteredBrushCards" notice.
    connect(category_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        const std::string name = category_->itemData(index).toString().toStdString();
        Binding::Guarded(viewModel_, [&] { brush_.Cards().SetBrushCategoryFilter(name); });
    });

    auto* layoutRow = new QHBoxLayout;
    layoutRow->setSpacing(4);
    layoutLabel_ = new QLabel(content);
    layoutLabel_->setObjectName(QStringLiteral("BrushLayoutLabel"));
    panel::SetPixelSize(layoutLabel_, 11);
    layoutRow->addWidget(layoutLabel_, 1);
    layoutToggle_ = new QPushButton(content);
    layoutToggle_->setObjectName(QStringLiteral("BrushLayoutToggle"));
    layoutToggle_->setCheckable(true);
    panel::SetPixelSize(layoutToggle_, 11);
    layoutRow->addWidget(layoutToggle_);
    column->addLayout(layoutRow);
    // This only stores the choice. The switch on screen happens in applyLayout(), when the
    // "BrushStackedLayout" notice comes back, so a change made elsewhere takes the same path.
    connect(layoutToggle_, &QPushButton::toggled, this,
            [this](bool stacked) { Binding::Guarded(viewModel_, [&] { brush_.SetBrushStackedLayout(stacked); }); });

    save_ = new QPushButton(content);
    save_->setObjectName(QStringLiteral("SaveCustomBrush"));
    column->addWidget(save_);
    Binding::BindCommand(save_, viewModel_, "SaveCurrentBrushAsCommand");

    brushPreview_ = new QLabel(content);
    brushPreview_->setObjectName(QStringLiteral("SelectedBrushPreview"));
    brushPreview_->setFixedHeight(50);
    brushPreview_->setAlignment(Qt::AlignCenter);
    column->addWidget(brushPreview_);
    panel::FollowKey(brushPreview_, "Ui.ClickToOpenBrushDynamicsEditor", panel::KeyedText::ToolTip);

    auto* dynamics = new QPushButton(content);
    dynamics->setObjectName(QStringLiteral("EditDynamicsButton"));
    dynamics->setIcon(ThemedIcon(QStringLiteral(":/Assets/Icons/vector_gear.svg")));
    dynamics->setIconSize(QSize(12, 12));
    panel::SetPixelSize(dynamics, 11);
    panel::FollowKey(dynamics, "Ui.EditDynamicsCurves");
    Binding::BindCommand(dynamics, viewModel_, "OpenBrushDynamicsCommand");
    column->addWidget(dynamics);

    // The grid and the list below it both stay in the column, and applyLayout() shows one of them.
    // Switching therefore moves no widget from one parent to another.
    palette_ = new QWidget(content);
    palette_->setObjectName(QStringLiteral("BrushPaletteHost"));
    grid_ = new QGridLayout(palette_);
    grid_->setContentsMargins(0, 2, 0, 2);
    grid_->setSpacing(4);
    column->addWidget(palette_);

    stacked_ = new QWidget(content);
    stacked_->setObjectName(QStringLiteral("BrushStackedHost"));
    rows_ = new QVBoxLayout(stacked_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
    column->addWidget(stacked_);

    settings_ = new BrushSettingsSection(viewModel_, brush_, settings, content);
    settings_->setContentsMargins(0, 6, 0, 0);
    column->addWidget(settings_);
    column->addStretch(1);

    // Brings the panel to the present state, since the subscriptions below report only later
    // changes. refreshCards() uses grid_ and rows_, so both have to exist by now.
    relabel();
    refreshCards();
    applyLayout();
    changed_ = ScopedSubscription(brush_.PropertyChanged, [this](std::string_view name) {
        // Not forced: layoutCards() returns early if the number of columns is the one already laid
        // out.
        if (name == "BrushColumns") layoutCards(false);
        if (name == "BrushStackedLayout") applyLayout();
    });
    cardsChanged_ = ScopedSubscription(brushes.PropertyChanged, [this](std::string_view name) {
        if (name == "FilteredBrushCards") refreshCards();
        if (name == "SelectedBrushPreview") showSelectedPreview();
    });
    language_ = ScopedSubscription(I18nService::Instance().LanguageChanged, [this] { relabel(); });
}

// The picture is stretched to 150 x 32 without keeping its proportions. A null pixmap is passed on
// unscaled, which empties the label.
void BrushesPanel::showSelectedPreview() {
    const QPixmap picture = ToPixmap(brush_.Cards().SelectedBrushPreview());
    brushPreview_->setPixmap(picture.isNull() ? picture : picture.scaled(150, 32));
}

// Rewrites the texts in place, so the search text and the chosen category survive a change of
// language. The cards are not handled here: each button and row follows the language by itself.
void BrushesPanel::relabel() {
    search_->setPlaceholderText(Text("Ui.SearchBrushes"));
    for (int i = 0; i < category_->count(); ++i)
        category_->setItemText(i, CategoryLabel(category_->itemData(i).toString().toStdString()));
    save_->setText(Text("Ui.SaveCurrentAsBrush"));
    layoutLabel_->setText(Text("Ui.Layout"));
    layoutToggle_->setText(Text(layoutToggle_->isChecked() ? "Ui.Stacked" : "Ui.Grid"));
}

void BrushesPanel::applyLayout() {
    const bool stacked = brush_.BrushStackedLayout();
    if (layoutToggle_->isChecked() != stacked) {
        // The toggle is only catching up with the stored value here. Without the blocker,
        // setChecked would emit toggled and send that value back as an edit.
        const QSignalBlocker quiet(layoutToggle_);
        layoutToggle_->setChecked(stacked);
    }
    layoutToggle_->setText(Text(stacked ? "Ui.Stacked" : "Ui.Grid"));
    // Rows are not maintained while the grid is showing, so they are brought up to date before
    // their host becomes visible.
    if (stacked) layoutRows();
    palette_->setVisible(!stacked);
    stacked_->setVisible(stacked);
}

// Serves the grid button and the stacked row alike. The weak pointer makes a click do nothing if
// the card has gone while its widget still awaits deletion.
void BrushesPanel::connectCard(QAbstractButton* button, const std::shared_ptr<BrushCardViewModel>& card) {
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    std::weak_ptr<BrushCardViewModel> weak = card;
    connect(button, &QAbstractButton::clicked, this, [this, weak] {
        if (auto c = weak.lock()) Binding::Guarded(viewModel_, [&] { c->SelectCommand().Execute({}); });
    });
    connect(button, &QWidget::customContextMenuRequested, this, [this, button](const QPoint& at) {
        std::unique_ptr<QMenu> menu = cardMenu(button);
        if (!menu) return;
        // popup() returns at once, so a menu still owned by the unique_ptr would be destroyed as
        // it opened. Ownership passes to Qt, which deletes the menu when it closes.
        QMenu* shown = menu.release();
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->popup(button->mapToGlobal(at));
    });
}

// Returns the card's button, making it on first request. The map is keyed by the card's raw
// address, so refreshCards() has to drop the entries of departed cards before asking for buttons;
// a new card at a reused address would otherwise get the old button.
QToolButton* BrushesPanel::buttonFor(const std::shared_ptr<BrushCardViewModel>& card) {
    auto found = buttons_.find(card.get());
    if (found != buttons_.end()) return found->second.Button;
    auto* button = new QToolButton(palette_);
    button->setObjectName(QString::fromStdString(card->Id()));
    button->setFixedSize(46, 46);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(40, 16));
    QFont font = button->font();
    font.setPixelSize(10);
    button->setFont(font);
    // The object name keeps the English id; only the shown texts follow the
    // language. Escaped: custom cards carry names the user typed.
    const std::shared_ptr<BrushCardItem> item = card->Item();
    // The callback shares ownership of the item, so the texts can still be rebuilt if the card
    // goes before the button does.
    Binding::FollowLanguage(button, [button, item] {
        button->setText(Binding::ToQt(BrushCardTexts::Name(*item)));
        button->setToolTip(QStringLiteral("<p>%1</p><p>%2</p>")
                               .arg(Binding::ToQt(BrushCardTexts::Title(*item)).toHtmlEscaped(),
                                    Binding::ToQt(BrushCardTexts::Description(*item)).toHtmlEscaped()));
    });
    connectCard(button, card);
    std::weak_ptr<BrushCardViewModel> weak = card;
    const auto showPreview = [button, weak] {
        if (auto c = weak.lock()) button->setIcon(QIcon(ToPixmap(c->Preview())));
    };
    // Draws what is there already; the subscription below redraws when the preview changes. It is
    // stored in the same entry as the button, so the two are dropped together.
    showPreview();
    CardButton entry;
    entry.Button = button;
    entry.Changed = ScopedSubscription(card->PropertyChanged, [showPreview](std::string_view name) {
        if (name == "Preview") showPreview();
    });
    buttons_.emplace(card.get(), std::move(entry));
    return button;
}

// A row of the stacked list: the style's icon, the tip thumbnail, the stroke
// preview and the name (variations indented under a corner mark, pinned
// cards starred).
QPushButton* BrushesPanel::rowFor(const std::shared_ptr<BrushCardViewModel>& card) {
    // Makes sure the card has an entry, without which at() would throw. The row is then added to
    // that entry and reused on later calls.
    buttonFor(card);
    CardButton& entry = buttons_.at(card.get());
    if (entry.Row) return entry.Row;
    auto* row = new QPushButton(stacked_);
    row->setObjectName(QString::fromStdString(card->Id()) + QStringLiteral("Row"));
    row->setMinimumHeight(26);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(4, 2, 4, 2);
    cells->setSpacing(6);
    auto* icon = new SvgIcon(row);
    icon->setObjectName(QStringLiteral("BrushRowIcon"));
    icon->setFixedSize(16, 16);
    icon->setSource(QString::fromStdString(card->IconSource()));
    // The cells let the mouse through, so a click or a right click on a picture or on the name
    // reaches the row button beneath.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    cells->addWidget(icon, 0, Qt::AlignVCenter);
    auto* tip = new QLabel(row);
    tip->setObjectName(QStringLiteral("BrushRowTip"));
    tip->setFixedSize(18, 18);
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    cells->addWidget(tip, 0, Qt::AlignVCenter);
    auto* preview = new QLabel(row);
    preview->setObjectName(QStringLiteral("BrushRowPreview"));
    preview->setFixedSize(40, 16);
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    cells->addWidget(preview, 0, Qt::AlignVCenter);
    if (card->IsVariation()) cells->addSpacing(14);
    auto* name = new QLabel(row);
    name->setObjectName(QStringLiteral("BrushRowName"));
    // Card names can be typed by the user. Plain text shows them literally here, while the tooltip
    // is markup and has to escape them.
    name->setTextFormat(Qt::PlainText);
    panel::SetPixelSize(name, 10);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With the width ignored, a long name cannot force the row to be wider than the panel; the
    // label just takes the space that is left.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cells->addWidget(name, 1, Qt::AlignVCenter);
    connectCard(row, card);

    const std::shared_ptr<BrushCardItem> item = card->Item();
    std::weak_ptr<BrushCardViewModel> weak = card;
    const auto showName = [row, name, weak, item] {
        auto c = weak.lock();
        if (!c) return;
        QString text = Binding::ToQt(BrushCardTexts::Name(*item));
        // The star is put in front first and the corner mark after it, so the mark ends up
        // leftmost: a pinned variation named Ink reads "└ ★ Ink".
        if (c->IsPinned()) text.prepend(QStringLiteral("\u2605 "));
        if (c->IsVariation()) text.prepend(QStringLiteral("\u2514 "));
        name->setText(text);
        row->setToolTip(QStringLiteral("<p>%1</p><p>%2</p>")
                            .arg(Binding::ToQt(BrushCardTexts::Title(*item)).toHtmlEscaped(),
                                 Binding::ToQt(BrushCardTexts::Description(*item)).toHtmlEscaped()));
    };
    const auto showPictures = [tip, preview, weak] {
        auto c = weak.lock();
        if (!c) return;
        const QPixmap thumb = ToPixmap(c->TipThumbnail());
        // The proportions are kept inside the 18 x 18 box, so a 36 x 18 thumbnail becomes 18 x 9.
        // The stroke below is fitted into 40 x 16 in the same way.
        tip->setPixmap(thumb.isNull() ? thumb : thumb.scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        const QPixmap stroke = ToPixmap(c->Preview());
        preview->setPixmap(stroke.isNull() ? stroke
                                           : stroke.scaled(40, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    Binding::FollowLanguage(row, showName);
    showPictures();
    entry.Row = row;
    entry.RowChanged = ScopedSubscription(card->PropertyChanged, [showName, showPictures](std::string_view what) {
        if (what == "Preview" || what == "TipThumbnail") showPictures();
        if (what == "IsPinned" || what == "Item") showName();
    });
    return row;
}

// Takes out and hides the existing rows, then appends the filtered ones again. Appending in list
// order is what sorts them, and hiding first keeps a row that no longer passes the filter from
// staying on screen.
void BrushesPanel::layoutRows() {
    for (const auto& [card, entry] : buttons_) {
        if (!entry.Row) continue;
        rows_->removeWidget(entry.Row);
        entry.Row->hide();
    }
    shownRows_.clear();
    for (const auto& card : brush_.Cards().FilteredBrushCards()) {
        QPushButton* row = rowFor(card);
        rows_->addWidget(row);
        row->show();
        shownRows_.push_back(row);
    }
}

// Finds the card from either of its widgets and builds its menu, which the caller then owns. The
// search covers the whole library and not just the filtered cards; a widget whose card has gone
// gives null, and no menu opens.
std::unique_ptr<QMenu> BrushesPanel::cardMenu(QWidget* button) {
    std::shared_ptr<BrushCardViewModel> card;
    for (const auto& c : brush_.Cards().BrushCards()) {
        auto found = buttons_.find(c.get());
        if (found != buttons_.end() && (found->second.Button == button || found->second.Row == button)) card = c;
    }
    if (!card) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("BrushCardMenu"));
    std::weak_ptr<BrushCardViewModel> weak = card;
    // The enabled state is read once, as the menu is built. The command is captured by reference
    // and belongs to the card, so it may be touched only under the lock, which also keeps the card
    // alive until Execute returns, even if the command takes it off the list.
    const auto add = [&](const char* key, const char* name, ICommand& command) {
        QAction* action = menu->addAction(Text(key));
        action->setObjectName(QString::fromUtf8(name));
        action->setEnabled(command.CanExecute({}));
        connect(action, &QAction::triggered, this, [this, weak, &command] {
            // The card (and so the command) may have gone while the menu was open.
            if (auto c = weak.lock()) Binding::Guarded(viewModel_, [&] { command.Execute({}); });
        });
    };
    add(card->IsPinned() ? "Ui.UnpinFromTop" : "Ui.PinToTop", "PinCard", card->TogglePinCommand());
    menu->addSeparator();
    add("Ui.Rename", "RenameCard", card->RenameCommand());
    add("Ui.UpdateWithCurrentSettings", "UpdateCard", card->UpdateCommand());
    // Moving is a call on the card list and not a command of the card, so the enabled state comes
    // from IsCustom(). The offset is -1 for up and 1 for down.
    for (auto [key, name, offset] :
         {std::tuple{"Ui.MoveBrushUp", "MoveCardUp", -1}, std::tuple{"Ui.MoveBrushDown", "MoveCardDown", 1}}) {
        QAction* action = menu->addAction(Text(key));
        action->setObjectName(QString::fromUtf8(name));
        action->setEnabled(card->IsCustom());
        connect(action, &QAction::triggered, this, [this, weak, offset] {
            if (auto c = weak.lock())
                Binding::Guarded(viewModel_, [&] { brush_.Cards().MoveCustomBrush(c.get(), offset); });
        });
    }
    add("Ui.Delete", "DeleteCard", card->DeleteCommand());
    // Restoring concerns the library and not the clicked card, so it needs no weak pointer and is
    // offered in each card's menu.
    QAction* restore = menu->addAction(Text("Ui.RestoreDeletedBrush"));
    restore->setObjectName(QStringLiteral("RestoreDeletedBrush"));
    restore->setEnabled(brush_.Cards().CanRestoreDeletedBrush());
    connect(restore, &QAction::triggered, this,
            [this] { Binding::Guarded(viewModel_, [&] { brush_.Cards().RestoreDeletedBrush(); }); });
    return menu;
}

// Entries are checked against the whole library and not the filtered list, so a card hidden by a
// search keeps its widgets for when it returns.
void BrushesPanel::refreshCards() {
    const BrushCardsViewModel& brushes = brush_.Cards();
    for (auto it = buttons_.begin(); it != buttons_.end();) {
        const bool listed = std::any_of(brushes.BrushCards().begin(), brushes.BrushCards().end(),
                                        [&](const auto& c) { return c.get() == it->first; });
        if (listed) {
            ++it;
            continue;
        }
        grid_->removeWidget(it->second.Button);
        // Deletion is deferred because this can run inside a handler started from this very
        // button.
        it->second.Button->deleteLater();
        if (it->second.Row) {
            rows_->removeWidget(it->second.Row);
            it->second.Row->deleteLater();
        }
        it = buttons_.erase(it);
    }
    // Rebuilt after the purge, so no removed button is left in it when the grid is laid out.
    shown_.clear();
    for (const auto& card : brushes.FilteredBrushCards()) shown_.push_back(buttonFor(card));
    // Forced, because the cards may have changed while the number of columns has not.
    layoutCards(true);
    if (brush_.BrushStackedLayout()) layoutRows();
}

void BrushesPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The pictures are drawn when the cards are first seen, not while the
    // editor starts with the panel behind another tab.
    Binding::Guarded(viewModel_, [&] { brush_.Cards().StartCardPreviews(); });
}

void BrushesPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width of zero says nothing about the room available, so the last column count is kept.
    if (event->size().width() > 0) applyMeasuredWidth(event->size().width());
}

void BrushesPanel::applyMeasuredWidth(int width) {
    // The 8 equals the content's left and right margins of 4. A panel 200 wide passes on 192, and
    // one 5 wide passes 0 and not -3. If the column count changes, the "BrushColumns" notice leads
    // to layoutCards().
    Binding::Guarded(viewModel_, [&] { brush_.UpdateBrushColumns(std::max(0, width - 8)); });
}

void BrushesPanel::layoutCards(bool force) {
    // At least one column, as the count is used as a divisor below.
    const int columns = std::max(1, static_cast<int>(brush_.BrushColumns()));
    if (!force && columns == laidOutColumns_) return;
    // Goes through all the buttons and not just shown_, so those the filter has dropped are hidden
    // too.
    for (const auto& [card, entry] : buttons_) {
        grid_->removeWidget(entry.Button);
        entry.Button->hide();
    }
    for (size_t i = 0; i < shown_.size(); ++i) {
        // Fills the grid row by row: with 4 columns, index 9 lands in row 2, column 1, both
        // counted from 0.
        grid_->addWidget(shown_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        shown_[i]->show();
    }
    laidOutColumns_ = columns;
}

// The panel is made without a parent, so the caller has to place it in a widget or delete it. The
// three view models are kept by reference and must outlive it.
QWidget* CreateBrushesPanel(IBindingSource& viewModel, BrushViewModel& brush, ToolSettingsViewModel& settings) {
    return new BrushesPanel(viewModel, brush, settings);
}

}  // namespace zamo
