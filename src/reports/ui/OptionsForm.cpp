#include "reports/ui/OptionsForm.h"

#include "common/AppError.h"
#include "common/Prompts.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 301;
constexpr int kHeight = 143;

QLineEdit* AddField(QFormLayout* form, const QString& label, const char* name, int helpContext) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(ReportOptionKeys::MaxLength);
    edit->setProperty("helpContext", helpContext);
    form->addRow(label, edit);
    return edit;
}
} // namespace

TOptionsForm::TOptionsForm(Prompts& prompts, QString iniFile, QWidget* parent)
    : QDialog(parent), prompts_(prompts), iniFile_(std::move(iniFile)) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Jegyzokönyv-Egyéb információk"));
    setModal(true);
    SetHelpTopic(this, HelpTopic::ReportOptions);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    text1_ = AddField(form, QStringLiteral("1 szöveg:"), "Text1", HelpTopic::OptionsText1);
    text2_ = AddField(form, QStringLiteral("2 szöveg:"), "Text2", HelpTopic::OptionsText2);
    pruffer_ = AddField(form, QStringLiteral("Vizsgálat készíto:"), "pruffer", HelpTopic::OptionsPruffer);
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
    LoadReportOptions();
}

TReportOptions TOptionsForm::Options() const { return {text1_->text(), text2_->text(), pruffer_->text()}; }

void TOptionsForm::LoadReportOptions() {
    const TReportOptions o = ::LoadReportOptions(iniFile_);
    text1_->setText(o.Text1);
    text2_->setText(o.Text2);
    pruffer_->setText(o.pruffer);
}

void TOptionsForm::SaveReportOptions() { ::SaveReportOptions(Options(), iniFile_); }

int TOptionsForm::exec() {
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    text1_->setFocus();
    return QDialog::exec();
}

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
