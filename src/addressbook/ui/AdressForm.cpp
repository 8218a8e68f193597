/*
 * Runs the address book window. A grid is bound to the address book query through
 * TAddressListModel. Command buttons drive TAddressBook: Append and Edit go through the entry
 * dialog, and there are Delete, CSV export and CSV import. One DbTransaction is opened in the
 * constructor and ended by accept (commit) or reject (rollback). Every change to the query's rows
 * or order is wrapped in Reopen, so the model resets and the grid's current row follows the
 * query's. changed_ records posts and imports so that reject can ask before discarding them.
 */
#include "addressbook/ui/AdressForm.h"

#include "addressbook/AddressBook.h"
#include "addressbook/AddressCsv.h"
#include "addressbook/AddressListModel.h"
#include "addressbook/ui/AddressEntryDialog.h"
#include "common/AppError.h"
#include "common/Prompts.h"
#include "common/ui/SortHeaderView.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"
#include "jobdb/OutputFile.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TAdressForm::TAdressForm(TAddressBook& book, Prompts& prompts, QWidget* parent)
    : QDialog(parent), book_(book), prompts_(prompts) {
    setObjectName(QStringLiteral("AdressForm"));
    setWindowTitle(QStringLiteral("Címjegyzék"));
    SetHelpTopic(this, HelpTopic::AddressBook);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(500, 300);
    resize(560, 360);

    // Everything done in this window is one transaction, ended when it closes.
    transaction_ = std::make_unique<DbTransaction>(book_.Connection());
    changed_ = false;

    model_ = new TAddressListModel(book_.Query(), AddressBookColumns(QStringLiteral("Megrendelo neve")), this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("AdressDBGrid"));
    header_ = new TSortHeaderView(grid_);
    grid_->setHorizontalHeader(header_);
    grid_->setModel(model_);
    grid_->setItemDelegate(new TCurrentRowDelegate(grid_));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->setVisible(false);
    // Row height follows the font, with a floor of 18 pixels. A 13-pixel font gives 17, raised to
    // 18; a 16-pixel font gives 20.
    grid_->verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Columns fitted to the width; the postal code keeps its width.
    header_->setMinimumSectionSize(20);
    // Column 2 is PLZ in AddressBookColumns. It stays fixed at the 71 pixels given there, while
    // the other columns share the remaining width.
    for (int c = 0; c < model_->columnCount(); ++c)
        header_->setSectionResizeMode(c, c == 2 ? QHeaderView::Fixed : QHeaderView::Stretch);
    header_->resizeSection(2, 71);
    header_->SetMarkers(InitialAddressMarkers());

    // Each command button gets an SVG from the resources, named by picture. autoDefault is off so
    // that no button becomes the dialog's default when it takes focus.
    auto command = [this](const QString& caption, const char* name, const char* picture) {
        auto* button =
            new QPushButton(QIcon(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(picture))), caption, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        return button;
    };
    add_ = command(QStringLiteral("&Hozzáadás"), "AddButton", "CreateNewAction");
    delete_ = command(QStringLiteral("&Törlés"), "DeleteButton", "DeleteHeaderAction");
    edit_ = command(QStringLiteral("&Szerkesztés"), "EditButton", "EditHeaderAction");
    auto* exportCsv = new QPushButton(QStringLiteral("Exportálás CSV-be..."), this);
    exportCsv->setObjectName(QStringLiteral("ExportCsvButton"));
    exportCsv->setAutoDefault(false);
    auto* importCsv = new QPushButton(QStringLiteral("Importálás CSV-ből..."), this);
    importCsv->setObjectName(QStringLiteral("ImportCsvButton"));
    importCsv->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setAutoDefault(false);
    auto* exit = new QPushButton(QStringLiteral("&Kilépés"), this);
    exit->setObjectName(QStringLiteral("ExitButton"));
    exit->setAutoDefault(false);

    auto* commands = new QHBoxLayout;
    commands->addWidget(add_);
    commands->addWidget(delete_);
    commands->addWidget(edit_);
    commands->addStretch();
    commands->addWidget(ok);
    commands->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    // The exchange with spreadsheets in a row of its own, under the grid.
    auto* csvRow = new QHBoxLayout;
    csvRow->addWidget(exportCsv);
    csvRow->addWidget(importCsv);
    csvRow->addStretch();
    layout->addLayout(csvRow);
    layout->addLayout(commands);

    connect(add_, &QPushButton::clicked, this, &TAdressForm::AddExecute);
    connect(delete_, &QPushButton::clicked, this, &TAdressForm::DeleteExecute);
    connect(edit_, &QPushButton::clicked, this, &TAdressForm::EditExecute);
    connect(exportCsv, &QPushButton::clicked, this, &TAdressForm::ExportCsvExecute);
    connect(importCsv, &QPushButton::clicked, this, &TAdressForm::ImportCsvExecute);
    connect(ok, &QPushButton::clicked, this, &TAdressForm::accept);
    connect(exit, &QPushButton::clicked, this, &TAdressForm::reject);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            EditExecute();
    });
    // The context menu mirrors the three command buttons. Each action clicks its button and copies
    // that button's enabled state, so the menu offers exactly what the buttons do.
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        for (QPushButton* button : {add_, delete_, edit_}) {
            QAction* action = menu.addAction(button->icon(), button->text(), button, &QPushButton::click);
            action->setEnabled(button->isEnabled());
        }
        menu.exec(grid_->viewport()->mapToGlobal(pos));
    });
    // Moving the grid's current row moves the query's cursor. Edit and Delete then act on that
    // record through CurrentRow.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            book_.MoveTo(current.row());
    });
    connect(header_, &TSortHeaderView::MarkersChanged, this, &TAdressForm::SortMarkersChanged);
    // A posted row marks the window as changed, so that reject asks before rolling back.
    connect(&book_, &TAddressBook::RecordPosted, this, [this] {
        changed_ = true;
        UpdateCommands();
    });
    connect(&book_, &TAddressBook::RecordDeleted, this, &TAdressForm::UpdateCommands);

    // The rows start in the order the markers show.
    Reopen([this] { book_.SetOrder(header_->Markers()); });
    UpdateCommands();
}

TAdressForm::~TAdressForm() = default;

void TAdressForm::Reopen(const std::function<void()>& change) {
    // Painting is off while the model resets and the current index moves, so the grid repaints
    // once with the final state.
    grid_->setUpdatesEnabled(false);
    model_->Reopen(change);
    SyncCurrentRow();
    grid_->setUpdatesEnabled(true);
}

void TAdressForm::SyncCurrentRow() {
    const int row = book_.CurrentRow();
    // With no current record, for example an empty query, the grid's current index is left alone.
    if (row < 0)
        return;
    // Keeps the column the user was in. With no current index, column -1 becomes 0.
    grid_->setCurrentIndex(model_->index(row, std::max(0, grid_->currentIndex().column())));
    grid_->scrollTo(grid_->currentIndex());
}

void TAdressForm::UpdateCommands() {
    // With no rows, Edit, Delete and the grid are disabled. Add stays enabled so the first
    // customer can be entered.
    const bool rows = !book_.IsEmpty();
    edit_->setEnabled(rows);
    delete_->setEnabled(rows);
    grid_->setEnabled(rows);
}

void TAdressForm::SortMarkersChanged() {
    Reopen([this] { book_.SetOrder(header_->Markers()); });
}

void TAdressForm::ShowEntryDialog() {
    TaddressbookdialogForm dialog(book_, prompts_, this);
    // exec blocks until the dialog posts the row or drops it.
    dialog.exec();
    // The posted row is the query's current row; a cancelled one leaves the grid as it was.
    model_->Refresh();
    SyncCurrentRow();
}

void TAdressForm::AddExecute() {
    book_.Append();
    ShowEntryDialog();
}

void TAdressForm::EditExecute() {
    // Without a current record there is nothing to put into edit state.
    if (book_.CurrentRow() < 0)
        return;
    book_.Edit();
    ShowEntryDialog();
}

void TAdressForm::DeleteExecute() {
    const int row = book_.CurrentRow();
    if (row < 0)
        return;
    // The confirmation lists the record's name, street, PLZ and ort, joined by commas.
    const TAddress a = book_.Address(row);
    const QString question = QStringLiteral("Ezeket a bejegyzésket valóban törölni akarja?") + QStringLiteral("\r\n") +
                             QStringList{a.name, a.street, a.plz, a.ort}.join(QStringLiteral(", "));
    if (prompts_.Ask(question, Prompts::Icon::Confirmation, Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
        return;
    try {
        // Delete runs inside Reopen, so the model is reset around the removal even when Delete
        // throws. The error then reaches the message below.
        Reopen([this] { book_.Delete(); });
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}

void TAdressForm::ExportCsvExecute() {
    const std::optional<QString> path = prompts_.AskSaveFileName(
        QStringLiteral("cimjegyzek.csv"), QStringLiteral("CSV (*.csv)|*.csv"), QStringLiteral("csv"));
    if (!path)
        return;
    try {
        TOutputFile out(*path, {TAddressBook::DefaultPath()});
        // Uses the locale's separator, the same one the import reads with.
        out.Write(AddressBookCsv(book_, TCsvFormat::ForLocale().separator));
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}

void TAdressForm::ImportCsvExecute() {
    const std::optional<QString> path = prompts_.AskOpenFileName(QStringLiteral("CSV (*.csv)|*.csv"));
    if (!path)
        return;
    try {
        QFile file(*path);
        // An unopenable file becomes an EAppError that names the path. The same handler that
        // reports malformed CSV shows it.
        if (!file.open(QIODevice::ReadOnly))
            throw EAppError(QStringLiteral("%1: %2").arg(*path, file.errorString()));
        // Planning parses the whole file and throws on any malformed line before anything is
        // written. The question below therefore describes exactly what the apply step will add.
        const TAddressImportPlan plan =
            PlanAddressImport(book_.Connection(), file.readAll(), TCsvFormat::ForLocale().separator);
        QStringList names;
        for (const TAddress& a : plan.added)
            names << a.name;
        const QString question = QStringLiteral("%1 új megrendelő kerül a címjegyzékbe, %2 kimarad (az azonosítója "
                                                "már szerepel).\r\n%3\r\nImportálja?")
                                     .arg(plan.added.size())
                                     .arg(plan.skipped.size())
                                     .arg(names.join(QStringLiteral(", ")));
        // With nothing to add, only the first line of the text (the two counts) is shown as
        // information, without the name list and the question. For example, "0 új …, 5 kimarad …".
        if (plan.added.isEmpty()) {
            prompts_.ShowMessage(question.section(QStringLiteral("\r\n"), 0, 0), Prompts::Icon::Information);
            return;
        }
        if (prompts_.Ask(question, Prompts::Icon::Confirmation, Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
            return;
        // The import and the re-read of the query both run inside the model reset, so the grid
        // shows the new rows as soon as it repaints.
        Reopen([&] {
            ApplyAddressImport(book_.Connection(), plan);
            book_.Reread();
        });
        changed_ = true;
        UpdateCommands();
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}

void TAdressForm::accept() {
    try {
        // A still-pending insert or edit is posted before the commit. If either step fails, the
        // message is shown and the window stays open with the transaction uncommitted.
        if (book_.State() != TAddressBook::rsBrowse)
            book_.Post();
        transaction_->Commit();
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
        return;
    }
    QDialog::accept();
}

bool TAdressForm::ConfirmDiscard() {
    // Nothing was posted or imported, so the window closes without asking.
    if (!changed_)
        return true;
    return prompts_.Ask(QStringLiteral("Adatok módosítva. Az adatbankból mentés nélkül kilépni?"),
                        Prompts::Icon::Confirmation, Prompts::Buttons::YesNo) == Prompts::Answer::Yes;
}

void TAdressForm::reject() {
    if (!ConfirmDiscard())
        return;
    // The pending insert or edit is dropped first. Rollback runs only while the transaction is
    // still active.
    book_.Cancel();
    if (transaction_->Active())
        transaction_->Rollback();
    QDialog::reject();
}
