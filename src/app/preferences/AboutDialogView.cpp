/*
 * Builds the whole About dialog in the constructor, top to bottom: header, description, fact grid
 * and OK button. Version, build and fact values are read from the view model once and stay fixed,
 * while the description and the fact labels are bound to translated text. The view shares
 * ownership of the view model, and the OK button asks that model to close instead of closing the
 * widget itself.
 */
#include "app/preferences/AboutDialogView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/preferences/AboutDialogViewModel.h"

namespace zamo {
namespace {

// Shared by every text that shows a model value, so these labels get their size, weight and colour
// in one place. The token selects the colour, and the text goes through PlainLabel.
QLabel* Text(QWidget* parent, const std::string& text, double size, const char* token, bool semiBold = false) {
    auto* label = dialog::PlainLabel(parent, Binding::ToQt(text));
    panel::SetPixelSize(label, size, semiBold);
    panel::SetTextColor(label, token, "#9aa0a6");
    return label;
}

}  // namespace

AboutDialogView::~AboutDialogView() = default;

AboutDialogView::AboutDialogView(std::shared_ptr<AboutDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // Must come before the first use of the model, which is dereferenced just below. The test
    // reads the member because the parameter has been moved from.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("AboutDialogView"));
    const AboutDialogViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 24);
    root->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 16);
    logo_ = new QLabel(this);
    logo_->setObjectName(QStringLiteral("AppLogoImage"));
    logo_->setFixedSize(68, 68);
    logo_->setAlignment(Qt::AlignCenter);
    // A missing icon leaves the frame empty; nothing else depends on it.
    const QIcon icon(QStringLiteral(":/Assets/zamo-icon.svg"));
    // The 56 pixel image is centred in the 68 pixel label, which leaves a border of 6 on each
    // side.
    if (!icon.isNull()) logo_->setPixmap(icon.pixmap(56, 56));
    header->addWidget(logo_);
    header->addSpacing(16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = Text(this, model.AppTitle(), 20, "text_primary", true);
    title->setObjectName(QStringLiteral("AboutAppTitle"));
    titles->addWidget(title);
    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(8);
    auto* version = Text(this, "v" + model.Version(), 13, "text_secondary", true);
    version->setObjectName(QStringLiteral("AboutVersion"));
    auto* build = Text(this, model.BuildLabel(), 11, "accent");
    build->setObjectName(QStringLiteral("AboutBuildLabel"));
    versionRow->addWidget(version);
    versionRow->addWidget(build);
    versionRow->addStretch();
    titles->addLayout(versionRow);
    header->addLayout(titles, 1);
    root->addLayout(header);

    auto* description = Text(this, std::string(), 12, "text_secondary");
    description->setObjectName(QStringLiteral("AboutDescription"));
    // The translation is looked up inside the callback, so each run takes the text of the current
    // language. The callback holds its own shared pointer, so the view model lives at least as
    // long as the callback does, even if the view has already released its member.
    Binding::FollowLanguage(description, [description, about = viewModel_] {
        description->setText(Binding::ToQt(I18n::Text(about->Description())));
    });
    description->setWordWrap(true);
    description->setContentsMargins(0, 0, 0, 16);
    root->addWidget(description);

    auto* facts = new QGridLayout;
    facts->setContentsMargins(14, 12, 14, 12);
    // The label column is at least 140 wide, so the values line up; the value column takes the
    // rest and wraps long texts.
    facts->setColumnMinimumWidth(0, 140);
    facts->setColumnStretch(1, 1);
    // Each entry joins a translation key, a value copied from the model and the object name by
    // which the value label can be found. The order here is the order on screen, and a new fact
    // needs only a new entry.
    const struct {
        const char* Key;
        std::string Value;
        const char* Name;
    } rows[] = {
        {"Ui.PlatformHost", model.PlatformHost(), "AboutPlatformHost"},
        {"Ui.OperatingSystem", model.OperatingSystem(), "AboutOperatingSystem"},
        {"Ui.RuntimeToolchain", model.FrameworkDescription(), "AboutRuntime"},
        {"Ui.SIMDAcceleration", model.SimdAcceleration(), "AboutSimd"},
        {"Ui.GraphicsEngine", model.GraphicsEngine(), "AboutGraphicsEngine"},
    };
    int row = 0;
    for (const auto& fact : rows) {
        // Starts empty because FollowKey supplies the text from the key.
        auto* label = Text(this, "", 11.5, "text_secondary");
        panel::FollowKey(label, fact.Key);
        auto* value = Text(this, fact.Value, 11.5, "text_primary");
        value->setObjectName(QString::fromLatin1(fact.Name));
        value->setWordWrap(true);
        facts->addWidget(label, row, 0);
        facts->addWidget(value, row, 1);
        ++row;
    }
    root->addLayout(facts);
    // Takes the spare height, so the button row stays at the bottom when the dialog grows.
    root->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = dialog::KeyedButton(this, "OkButton", "Ui.OK", 90);
    // As the default button it also answers Enter.
    ok_->setDefault(true);
    // With the view as context object, the connection ends with the view, so the lambda cannot run
    // on a destroyed one.
    connect(ok_, &QPushButton::clicked, this, [this] { viewModel_->Close(); });
    buttons->addWidget(ok_);
    root->addLayout(buttons);
    SetInitialFocus(ok_);
}

}  // namespace zamo
