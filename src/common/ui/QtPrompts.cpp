/*
 * Implements the program's prompts with Qt dialogs: message boxes with the program title and
 * Hungarian button captions, and save and open file dialogs. Their pipe-separated filters are
 * converted by QtFileFilter. Each dialog is parented to the active modal widget or else the active
 * window, and runs modally through exec.
 */
#include "common/ui/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace {
// Prefers the topmost modal dialog, so a prompt raised from inside another dialog stacks above it.
// Without an active window it returns nullptr and the box is top-level.
QWidget* DialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return nullptr;
}

// The application title in the caption of every message box.
QString Title() { return QStringLiteral("Tamvik 2.4"); }

QMessageBox::Icon BoxIcon(Prompts::Icon icon) {
    switch (icon) {
    case Prompts::Icon::Information: return QMessageBox::Information;
    case Prompts::Icon::Warning: return QMessageBox::Warning;
    case Prompts::Icon::Error: return QMessageBox::Critical;
    case Prompts::Icon::Confirmation: return QMessageBox::Question;
    }
    // Reached only for a value outside the enumeration, since every case above returns.
    return QMessageBox::NoIcon;
}
} // namespace

void QtPrompts::ShowMessage(const QString& text, Icon icon) {
    QMessageBox box(BoxIcon(icon), Title(), text, QMessageBox::Ok, DialogParent());
    box.exec();
}

Prompts::Answer QtPrompts::Ask(const QString& text, Icon icon, Buttons buttons) {
    // Buttons::Ok keeps the single OK button.
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == Buttons::YesNo)
        set = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == Buttons::YesNoCancel)
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(BoxIcon(icon), Title(), text, set, DialogParent());
    // Hungarian captions on the buttons.
    if (QAbstractButton* b = box.button(QMessageBox::Yes))
        b->setText(QStringLiteral("&Igen"));
    if (QAbstractButton* b = box.button(QMessageBox::No))
        b->setText(QStringLiteral("&Nem"));
    if (QAbstractButton* b = box.button(QMessageBox::Cancel))
        b->setText(QString::fromUtf8("Mégse"));
    // Yes is the default for both question sets, so Enter answers Yes.
    if (buttons != Buttons::Ok)
        box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    // Any other result, such as closing the box with Escape, counts as No for YesNo and as Cancel
    // otherwise.
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

std::optional<QString> QtPrompts::AskSaveFileName(const QString& proposed, const QString& filter,
                                                  const QString& defaultExtension) {
    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtFileFilter(filter));
    // The suffix is added when the user types a name without an extension.
    dialog.setDefaultSuffix(defaultExtension);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    // Cancelling, or accepting with no file selected, gives nothing rather than an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPrompts::AskOpenFileName(const QString& filter) {
    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QtFileFilter(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts in pairs. For example, "Text files|*.txt;*.csv" splits into {"Text files",
    // "*.txt;*.csv"} and becomes "Text files (*.txt *.csv)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already contains its patterns in parentheses, like "Text
        // (*.txt)|*.txt", is kept as it is so the patterns are not doubled.
        if (description.contains(QLatin1Char('(') + patterns + QLatin1Char(')')))
            filters << description;
        else
            filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    // An odd count leaves a last part without a partner, which is added on its own unless blank.
    if (parts.size() % 2 == 1 && !parts.last().trimmed().isEmpty())
        filters << parts.last().trimmed(); // a lone pattern without description
    return filters.join(QStringLiteral(";;"));
}
