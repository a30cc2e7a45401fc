/*
 * Turns a fixed table of filter sections into a scrolling column of buttons, and puts two lists
 * above it that are filled at run time. A click goes through a command binding to the view model
 * with a filter id, so no filter work happens here. The constructor creates the list sections, the
 * catalogue and the footer first and registers the property followers last, because the rebuild
 * methods write into those widgets. When the followed list properties change, the matching list is
 * emptied and filled afresh. The footer lies outside the scroll area and ties its check box to a
 * view model flag in both directions.
 */
#include "app/filters/FiltersPanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/SvgIcon.h"
#include "app/widgets/ThemeLookup.h"
#include "shell/filters/RecentFilterItem.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/plugins/PluginMenuHost.h"

namespace zamo {

namespace {

// These names must match the view model's commands, as the bindings pass them on as plain text.
// The table below picks one for each entry, while the border dialog button and the plugin rows use
// them directly.
constexpr char ApplyFilter[] = "ApplyFilterCommand";
constexpr char OpenDistort[] = "OpenDistortFilterDialogCommand";
constexpr char OpenBorder[] = "OpenBorderFilterDialogCommand";

// One button of the catalogue. Exactly one of Key and Literal is set in each row: the constructor
// tests Key first and uses Literal when Key is null, so a row with neither would hand a null text
// to the button. FilterId does double duty as the command's parameter and as the end of the
// button's object name.
struct Entry {
    const char* Key;  // none: the literal label
    const char* Literal;
    const char* FilterId;
    const char* Command;
};

// A titled group of entries. The constructor also compares TitleKey with "Ui.Borders" to decide
// where the border dialog button goes, so renaming that key in the table alone would drop the
// button.
struct Section {
    const char* TitleKey;
    int TopMargin;
    std::vector<Entry> Entries;
};

// The table is built on the first call and then lives until the program ends, so the reference
// returned here stays valid. The order of sections and rows is the order on screen.
const std::vector<Section>& Sections() {
    static const std::vector<Section> sections = {
        {"Ui.Blur",
         2,
         {{"Ui.BoxBlur", nullptr, "box_blur", ApplyFilter},
          {"Ui.GaussianBlur", nullptr, "gaussian_blur", ApplyFilter},
          {"Ui.MotionBlur", nullptr, "motion_blur", ApplyFilter},
          {"Ui.MedianFilter", nullptr, "median_filter", ApplyFilter},
          {"Ui.GammaAwareBoxBlur", nullptr, "box_blur_gamma", ApplyFilter},
          {"Ui.GammaAwareGaussianBlur", nullptr, "gaussian_blur_gamma", ApplyFilter}}},
        {"Ui.Sharpen",
         4,
         {{"Ui.UnsharpMask", nullptr, "unsharp_mask", ApplyFilter},
          {"Ui.Sharpen", nullptr, "sharpen", ApplyFilter},
          {"Ui.FindEdges", nullptr, "find_edges", ApplyFilter}}},
        {"Ui.Stylize",
         4,
         {{"Ui.OilPaint", nullptr, "oil_paint", ApplyFilter}, {"Ui.Vignette", nullptr, "vignette", ApplyFilter}}},
        {"Ui.Distort",
         4,
         {{"Ui.MeltDikeyDamlama", nullptr, "melt", OpenDistort}, {"Ui.Shear", nullptr, "shear", OpenDistort}}},
        {"Ui.Borders",
         4,
         {{"Ui.SolidBorder", nullptr, "border", OpenBorder},
          {"Ui.TwoColorFrame", nullptr, "frame", OpenBorder},
          // The one entry whose label is the same in every language.
          {nullptr, "3D Bevel / Button", "bevel_border", OpenBorder},
          {"Ui.DropShadow", nullptr, "shadow_border", OpenBorder},
          {"Ui.VignetteBorder", nullptr, "vignette_border", OpenBorder},
          {"Ui.DashedBorder", nullptr, "dashed_border", OpenBorder},
          {"Ui.RoundCorners", nullptr, "round_corners", OpenBorder},
          {"Ui.ErodeBorder", nullptr, "erode_border", OpenBorder},
          {"Ui.FadeBorder", nullptr, "fade_border", OpenBorder},
          {"Ui.IrregularBorder", nullptr, "irregular_border", OpenBorder},
          {"Ui.MetallicChrome", nullptr, "metallic_border", OpenBorder},
          {"Ui.BaroqueGoldLeafFrame", nullptr, "gold_frame", OpenBorder},
          {"Ui.WoodGrainTimberFrame", nullptr, "wood_frame", OpenBorder},
          {"Ui.CarraraMarbleBorder", nullptr, "marble_border", OpenBorder},
          {"Ui.NeonGlowBorder", nullptr, "neon_border", OpenBorder},
          {"Ui.FloralVineBorder", nullptr, "floral_border", OpenBorder},
          {"Ui.NatureBugsMotif", nullptr, "nature_motif_border", OpenBorder},
          {"Ui.ArtDecoGeometric", nullptr, "art_deco_border", OpenBorder},
          {"Ui.GreekKeyMeander", nullptr, "greek_key_border", OpenBorder},
          {"Ui.CelticKnotwork", nullptr, "celtic_border", OpenBorder},
          {"Ui.CheckerboardTile", nullptr, "checker_border", OpenBorder},
          {"Ui.PolkaDot", nullptr, "polka_dot_border", OpenBorder},
          {"Ui.HalftonePopArt", nullptr, "halftone_border", OpenBorder},
          {"Ui.TuxedoPinstripe", nullptr, "pinstripe_border", OpenBorder},
          {"Ui.35mmFilmstrip", nullptr, "filmstrip_border", OpenBorder},
          {"Ui.LeatherStitch", nullptr, "stitch_border", OpenBorder},
          {"Ui.DottedPearl", nullptr, "pearl_border", OpenBorder},
          {"Ui.AntiqueLace", nullptr, "lace_border", OpenBorder},
          {"Ui.OrnateCornerFrame", nullptr, "ornate_corner_frame", OpenBorder},
          {"Ui.ScallopedWave", nullptr, "wave_border", OpenBorder}}},
    };
    return sections;
}

// A section's title with the chevron before it: accent-coloured for the
// lists, plain for the fixed sections. It takes no input.
QWidget* Header(QWidget* parent, const char* key, bool accent, int topMargin) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("FiltersHeader"));
    header->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, topMargin, 0, 2);
    row->setSpacing(3);
    auto* chevron = new SvgIcon(header);
    chevron->setSource(QStringLiteral("/Assets/Icons/chevron-down.svg"));
    chevron->setFixedSize(8, 8);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    auto* title = new QLabel(header);
    panel::FollowKey(title, key);
    title->setProperty("class", accent ? "filters-accent-header" : "filters-header");
    // The label's own font is copied and changed, which keeps its family and sets just the size
    // and weight.
    QFont font = title->font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    if (accent) {
        title->setForegroundRole(QPalette::Highlight);
        chevron->setForegroundRole(QPalette::Highlight);
        chevron->setForeground(title->palette().color(QPalette::Highlight));
    }
    row->addWidget(title, 0, Qt::AlignVCenter);
    // The stretch takes up the spare width, so chevron and title stay together at the left edge.
    row->addStretch(1);
    return header;
}

// The panel's buttons take no focus: a filter runs with every entry that
// applies one disabled, and a focused entry would pass the focus on to the
// next enabled control (a distort entry), scrolling the catalogue to it and
// taking the keys from the canvas.
QPushButton* PanelButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Makes the left-aligned button used for every row. The emphasised form has a raised frame and
// semi-bold text and serves the recent filters, the plugin filters and the border dialog; the flat
// form serves the catalogue entries. Text, object name and command are left to the caller.
QPushButton* EntryButton(QWidget* parent, bool emphasised) {
    QPushButton* button = PanelButton(parent);
    button->setFlat(!emphasised);
    button->setProperty("class", emphasised ? "filters-item" : "filters-entry");
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 2px 12px; font-size: 10px;%1 }")
                              .arg(emphasised ? QStringLiteral(" font-weight: 600;") : QString()));
    // Rows stretch to the column's width but keep their natural height, so a tall panel does not
    // pull them apart.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// The footer's two buttons, 22 high across their half of the row.
QPushButton* FooterButton(QWidget* parent, const char* name, const char* key) {
    QPushButton* button = PanelButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    panel::FollowKey(button, key);
    button->setFixedHeight(22);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// Empties a layout so that it can be filled again. The widgets go through deleteLater because a
// rebuild may be set off by a click on one of these very buttons, and destroying a button while it
// is still sending its signal would crash. takeAt hands the layout item over to the caller, so it
// is deleted here at once. Nested layouts are not descended into; the two item lists hold nothing
// but buttons.
void Clear(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

}  // namespace

// The view model is kept by reference, not owned, and the callbacks registered here use it later,
// so it has to outlive the panel.
FiltersPanel::FiltersPanel(IBindingSource& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel) {
    setObjectName(QStringLiteral("FiltersPanel"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("FiltersCatalogue"));
    // The content widget follows the width of the viewport, which is why the horizontal scroll bar
    // can be switched off below.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(2);

    // Builds one of the two run-time sections: a header with an empty item layout under it, all in
    // one widget so that header and rows can be hidden together. The layout is returned through
    // items, which refers to the member the rebuild method fills. The section starts as a child of
    // the panel and becomes a child of the scrolled content when it is added to the column.
    auto list = [this, column](const char* name, const char* key, QVBoxLayout*& items) {
        auto* section = new QWidget(this);
        section->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(section);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        layout->addWidget(Header(section, key, true, 2));
        items = new QVBoxLayout;
        items->setSpacing(2);
        layout->addLayout(items);
        column->addWidget(section);
        return section;
    };
    // Both sections are added before the loop over the table, which places them above the fixed
    // catalogue.
    recent_ = list("RecentFiltersSection", "Ui.Recent", recentItems_);
    plugins_ = list("PluginFiltersSection", "Ui.Plugins", pluginItems_);

    for (const Section& section : Sections()) {
        column->addWidget(Header(content, section.TitleKey, false, section.TopMargin));
        // The comparison goes through string_view because two const char pointers would be
        // compared by address, not by text. The button stands ahead of the border entries and
        // passes the id "border", the same command and parameter as the "Ui.SolidBorder" row.
        if (std::string_view(section.TitleKey) == "Ui.Borders") {
            QPushButton* dialog = EntryButton(content, true);
            dialog->setObjectName(QStringLiteral("FilterEntry_BorderDialog"));
            panel::FollowKey(dialog, "Ui.BorderDialog");
            dialog->setIcon(ThemedIcon(QStringLiteral(":/Assets/Icons/vector_gear.svg")));
            dialog->setIconSize(QSize(10, 10));
            Binding::BindCommand(dialog, viewModel_, OpenBorder, CommandParameter(std::string("border")));
            column->addWidget(dialog);
        }
        for (const Entry& entry : section.Entries) {
            QPushButton* button = EntryButton(content, false);
            // The id makes the object name unique, for example "FilterEntry_box_blur".
            button->setObjectName(QStringLiteral("FilterEntry_") + QString::fromLatin1(entry.FilterId));
            if (entry.Key)
                panel::FollowKey(button, entry.Key);
            else
                button->setText(QString::fromUtf8(entry.Literal));
            Binding::BindCommand(button, viewModel_, entry.Command, CommandParameter(std::string(entry.FilterId)));
            column->addWidget(button);
        }
    }
    // Spare height collects below the last entry instead of being spread between the rows.
    column->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll);
    root->addWidget(BuildFooter());

    // The property serves as the trigger, and the rebuild reads the list itself.
    Binding::Follow(this, viewModel_, "RecentFilters", [this] { RebuildRecent(); });
    Binding::Follow(this, viewModel_, "PluginFilters", [this] { RebuildPlugins(); });
}

QWidget* FiltersPanel::BuildFooter() {
    // Preview: whether a filter's dialog previews on the layer when it opens;
    // Apply: the most recent filter again; Reset: no recent filters, preview on.
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("FiltersFooter"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(4);
    preview_ = new QCheckBox(footer);
    preview_->setObjectName(QStringLiteral("FiltersPreviewCheck"));
    panel::FollowKey(preview_, "Ui.Preview");
    panel::SetPixelSize(preview_, 10);
    column->addWidget(preview_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    apply_ = FooterButton(footer, "FiltersApplyButton", "Ui.Apply");
    reset_ = FooterButton(footer, "FiltersResetButton", "Ui.Reset");
    // Equal stretch factors give both buttons half of the row. The layout's own spacing is 0, so
    // the 4 pixels added between them are the whole gap.
    buttons->addWidget(apply_, 1);
    buttons->addSpacing(4);
    buttons->addWidget(reset_, 1);
    column->addLayout(buttons);
    // The colours are written into style sheets as text, so a theme change does not reach them by
    // itself; the lambda runs once now and again on every themeChanged. It needs apply_ and reset_
    // to exist already. The id selector keeps the background on the frame and off its children.
    // With footer as the connection's context, the connection ends when the footer is destroyed.
    auto paint = [this, footer] {
        const ThemeLookup& theme = ThemeLookup::Instance();
        footer->setStyleSheet(QStringLiteral("#FiltersFooter { background: %1; }")
                                  .arg(theme.color("bg_panel", QColor(0x2b, 0x2d, 0x30)).name()));
        apply_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #FFFFFF; padding: 0px; }")
                                  .arg(theme.color("accent", QColor(0x4a, 0x9e, 0xff)).name()));
        reset_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 0px; }")
                                  .arg(theme.color("border_low", QColor(0x39, 0x3b, 0x40)).name(),
                                       theme.color("text_primary", QColor(0xe0, 0xe0, 0xe0)).name()));
    };
    paint();
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, footer, paint);

    // Model to check box. Without the blocker, setChecked would emit toggled and the handler below
    // would write the value straight back.
    Binding::Follow(preview_, viewModel_, "FilterDialogPreview", [this] {
        const QSignalBlocker block(preview_);
        preview_->setChecked(Binding::ReadFlag(viewModel_, "FilterDialogPreview", true));
    });
    // Check box to model. If the write is reported back to the follower above, the box already has
    // that state and nothing further happens.
    connect(preview_, &QCheckBox::toggled, this, [this](bool on) {
        Binding::Guarded(viewModel_, [&] { Binding::WriteFlag(viewModel_, "FilterDialogPreview", on); });
    });
    // The parameter is left empty, so the command itself has to find out which filter is the
    // latest.
    Binding::BindCommand(apply_, viewModel_, "ApplyRecentFilterCommand", {}, "HasRecentFilters");
    Binding::BindCommand(reset_, viewModel_, "ResetFilterPanelCommand");
    return footer;
}

// Replaces all rows instead of comparing old with new. Each item brings its own command name and
// parameter, so one row can apply a filter directly while the next opens a dialog.
void FiltersPanel::RebuildRecent() {
    Clear(recentItems_);
    const auto* items = viewModel_.FindProperty<std::vector<RecentFilterItem>>("RecentFilters");
    if (items)
        for (const RecentFilterItem& item : *items) {
            QPushButton* button = EntryButton(recent_, true);
            button->setObjectName(QStringLiteral("RecentFilter_") + Binding::ToQt(item.Id));
            button->setText(Binding::ToQt(item.DisplayName));
            Binding::BindCommand(button, viewModel_, item.CommandName, CommandParameter(item.CommandParameter));
            recentItems_->addWidget(button);
        }
    // A property that was not found gives a null pointer and counts as an empty list; the test for
    // null must come first. Hiding the section takes its header away too.
    recent_->setVisible(items && !items->empty());
}

// Works like RebuildRecent, but the rows come from PluginMenuHost and not from the view model's
// property. Every plugin row runs the apply command with its own id as parameter.
void FiltersPanel::RebuildPlugins() {
    Clear(pluginItems_);
    const std::vector<PluginMenuItem> items = PluginMenuHost::Items("PluginFilters");
    for (const PluginMenuItem& item : items) {
        QPushButton* button = EntryButton(plugins_, true);
        button->setObjectName(QStringLiteral("PluginFilter_") + Binding::ToQt(item.Id));
        button->setText(Binding::ToQt(item.Label));
        Binding::BindCommand(button, viewModel_, ApplyFilter, CommandParameter(item.Id));
        pluginItems_->addWidget(button);
    }
    plugins_->setVisible(!items.empty());
}

}  // namespace zamo
