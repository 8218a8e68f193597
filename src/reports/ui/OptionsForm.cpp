/*
 * Builds the report options dialog: three length-limited text fields, a logo preview with two logo
 * buttons, and OK and cancel buttons. The text fields hold their edits directly. For the logo,
 * logo_ is the INI file's value and chosenLogo_ is a pick made since the last load or save, where
 * an empty string means the program's own logo. LoadReportOptions fills both from the INI file and
 * drops the pick. SaveReportOptions installs a pick, writes the file and only then removes other
 * copies. done chooses between the two by the dialog's result, and ShowLogo repaints the preview
 * from the pick, else the stored logo.
 */
#include "reports/ui/OptionsForm.h"

#include "common/AppError.h"
#include "common/Paths.h"
#include "common/Prompts.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"
#include "reports/ReportLogo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The dialog's design size; the constructor only enlarges it if the layout needs more room.
constexpr int kWidth = 301;
constexpr int kHeight = 143;
// The logo's box of the layouts (144 × 18 units), shown one and a half times as large.
constexpr QSize kLogoPreview(216, 27);

// Caps the field at ReportOptionKeys::MaxLength characters and stores its help context as a
// dynamic property. The label and edit go into the form layout as one row.
QLineEdit* AddField(QFormLayout* form, const QString& label, const char* name, int helpContext) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(ReportOptionKeys::MaxLength);
    edit->setProperty("helpContext", helpContext);
    form->addRow(label, edit);
    return edit;
}
} // namespace

// An empty dataDir falls back to Paths::DataDir(), which is where the logo copies are installed
// and looked up.
TOptionsForm::TOptionsForm(Prompts& prompts, QString iniFile, QWidget* parent, QString dataDir)
    : QDialog(parent), prompts_(prompts), iniFile_(std::move(iniFile)),
      dataDir_(dataDir.isEmpty() ? Paths::DataDir() : std::move(dataDir)) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Jegyzokönyv-Egyéb információk"));
    setModal(true);
    SetHelpTopic(this, HelpTopic::ReportOptions);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    text1_ = AddField(form, QStringLiteral("1 szöveg:"), "Text1", HelpTopic::OptionsText1);
    text2_ = AddField(form, QStringLiteral("2 szöveg:"), "Text2", HelpTopic::OptionsText2);
    pruffer_ = AddField(form, QStringLiteral("Vizsgálat készíto:"), "pruffer", HelpTopic::OptionsPruffer);
    logoPreview_ = new QLabel;
    logoPreview_->setObjectName(QStringLiteral("LogoPreview"));
    logoPreview_->setFixedSize(kLogoPreview);
    form->addRow(QStringLiteral("Logó:"), logoPreview_);
    auto* logoButtons = new QHBoxLayout;
    auto* chooseLogo = new QPushButton(QStringLiteral("Logó..."));
    chooseLogo->setObjectName(QStringLiteral("LogoButton"));
    // Not auto-default, so Enter in a field reaches OK, the default button, rather than a logo
    // button.
    chooseLogo->setAutoDefault(false);
    connect(chooseLogo, &QPushButton::clicked, this, &TOptionsForm::ChooseLogo);
    auto* defaultLogo = new QPushButton(QStringLiteral("Alapértelmezett"));
    defaultLogo->setObjectName(QStringLiteral("DefaultLogoButton"));
    defaultLogo->setAutoDefault(false);
    connect(defaultLogo, &QPushButton::clicked, this, &TOptionsForm::DefaultLogo);
    logoButtons->addWidget(chooseLogo);
    logoButtons->addWidget(defaultLogo);
    logoButtons->addStretch(1);
    form->addRow(QString(), logoButtons);
    layout->addLayout(form);
    layout->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Kilépés"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setProperty("helpContext", HelpTopic::OptionsCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A fixed dialog; a larger font may need more room than the design's size.
    setFixedSize(QSize(kWidth, kHeight).expandedTo(sizeHint()));
    // Runs last, because it fills the fields and paints the preview, so all widgets must exist.
    LoadReportOptions();
}

// The logo here is the stored one: a pending pick is shown in the preview but enters the options
// only after OK saves it.
TReportOptions TOptionsForm::Options() const { return {text1_->text(), text2_->text(), pruffer_->text(), logo_}; }

void TOptionsForm::LoadReportOptions() {
    // The :: prefix calls the free function that reads the INI file, not this member.
    const TReportOptions o = ::LoadReportOptions(iniFile_);
    text1_->setText(o.Text1);
    text2_->setText(o.Text2);
    pruffer_->setText(o.pruffer);
    logo_ = o.Logo;
    // Dropping the pick makes the preview and the next save use the stored logo again.
    chosenLogo_.reset();
    ShowLogo();
}

// With a pick of a picture's path, Install copies it into dataDir_ and o.Logo becomes what Install
// returns. With an empty pick, o.Logo is empty, which means the program's logo. With no pick, the
// stored logo_ is kept. If anything throws, logo_ and the pick stay as they were, so the save can
// be tried again.
void TOptionsForm::SaveReportOptions() {
    TReportOptions o = Options();
    if (chosenLogo_)
        o.Logo = chosenLogo_->isEmpty() ? QString() : ReportLogo::Install(*chosenLogo_, dataDir_);
    ::SaveReportOptions(o, iniFile_);
    // Only now that the INI file names the new copy do the others go.
    if (chosenLogo_)
        ReportLogo::RemoveOtherCopies(dataDir_, o.Logo);
    // Reached only after the file is written, so the members track the stored state.
    logo_ = o.Logo;
    chosenLogo_.reset();
}

// A cancelled prompt leaves both the pick and the preview as they were.
void TOptionsForm::ChooseLogo() {
    const std::optional<QString> path = prompts_.AskOpenFileName(ReportLogo::FileFilter());
    if (!path)
        return;
    try {
        TReportImage::Load(*path); // refused here rather than on OK or at the next report
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
        return;
    }
    // Kept only as the pending pick; nothing is copied or stored until OK.
    chosenLogo_ = *path;
    ShowLogo();
}

void TOptionsForm::DefaultLogo() {
    // An empty string is a pick, unlike std::nullopt, which means no pick. It makes the save store
    // an empty logo.
    chosenLogo_ = QString();
    ShowLogo();
}

void TOptionsForm::ShowLogo() {
    const QString logo = chosenLogo_ ? *chosenLogo_ : logo_;
    // Choose resolves the logo into a drawable image, the file it used and an optional notice.
    const ReportLogo::TChoice choice = ReportLogo::Choose(logo, dataDir_);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels and marked with the ratio, so it shows at kLogoPreview's logical size
    // yet stays sharp. For example, at ratio 2 it is 432 × 54 pixels.
    QPixmap pixmap(kLogoPreview * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    choice.image->Draw(painter, QRectF(QPointF(0, 0), QSizeF(kLogoPreview)));
    painter.end();
    logoPreview_->setPixmap(pixmap);
    // The tool tip shows the notice when Choose gives one, else the resolved file.
    logoPreview_->setToolTip(choice.notice.isEmpty() ? choice.file : choice.notice);
}

// The dialog is reused for the whole run, so it is centred again on every opening. With no parent
// it is left where it is.
int TOptionsForm::exec() {
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    text1_->setFocus();
    return QDialog::exec();
}

// An accept whose save throws returns before QDialog::done, so the dialog stays open with the
// edits intact. Every other result reloads the stored values, so unconfirmed edits and picks are
// discarded.
void TOptionsForm::done(int result) {
    if (result == QDialog::Accepted) {
        try {
            SaveReportOptions();
        } catch (const EAppError& e) {
            // Not stored: the user sees why and may try again or leave with the stored values.
            prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
            return;
        }
    } else {
        LoadReportOptions();
    }
    QDialog::done(result);
}
