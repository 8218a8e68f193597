/*
 * Runs the dialog that copies customers from a job database into the address book. The left list
 * shows the job database's customers except the unknown one, and the right list shows the address
 * book's users table, each on its own query. Rows selected on the left are copied by button or by
 * dropping them on the right list, through one DbCommand on the address book's connection. The
 * right list is re-read after each copy. All copies belong to one DbTransaction, committed by OK
 * and rolled back by Cancel. Inserts that fail are skipped without a message.
 */
#include "addressbook/ui/BaseUsersForm.h"

#include "addressbook/AddressBook.h"
#include "addressbook/AddressListModel.h"
#include "addressbook/CustomerImport.h"
#include "common/ui/OverrideCursorGuard.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Both lists are read-only tables that select whole rows, with the first column stretched. Row
// height follows the font, with an 18-pixel floor as in the address book window.
void SetUpList(QTableView* list) {
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->setVisible(false);
    list->verticalHeader()->setDefaultSectionSize(std::max(18, list->fontMetrics().height() + 4));
    list->horizontalHeader()->setStretchLastSection(true);
    list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->setWordWrap(false);
}

std::vector<TAddressColumn> ListColumns(const QString& nameTitle) {
    return {{QStringLiteral("name"), nameTitle, 150, false},
            {QStringLiteral("ort"), QStringLiteral("Helység"), 100, false}};
}

// The four detail lines under a list.
QList<QLabel*> AddDetails(QVBoxLayout* layout, QWidget* parent) {
    auto* form = new QFormLayout;
    QList<QLabel*> labels;
    // The caption order must match the fields array in ShowDetails: street, PLZ, telephon, fax.
    for (const QString& caption :
         {QStringLiteral("Utca:"), QStringLiteral("Irányítószám:"), QStringLiteral("Tel.:"), QStringLiteral("Fax:")}) {
        auto* label = new QLabel(parent);
        form->addRow(caption, label);
        labels << label;
    }
    layout->addLayout(form);
    return labels;
}

const char* const kMime = "application/x-tamvik-customer-rows";
} // namespace

// The view takes drops but never starts a drag of its own.
TImportTargetView::TImportTargetView(QWidget* parent) : QTableView(parent) {
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

// Only drags that AcceptsDragFrom allows are taken. dragMoveEvent repeats the check so the cursor
// stays consistent while the drag moves.
void TImportTargetView::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TImportTargetView::dragMoveEvent(QDragMoveEvent* event) {
    if (AcceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TImportTargetView::dropEvent(QDropEvent* event) {
    if (!AcceptsDragFrom(event->source())) {
        event->ignore();
        return;
    }
    // The rows themselves are the source list's selection; nothing is moved out of it.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The signal carries no rows; the receiver reads them from the source list's selection.
    emit SourceRowsDropped();
}

// Qt::Tool makes this a tool window. Both queries are built here but opened in the body, after the
// transaction exists.
TBaseUsersForm::TBaseUsersForm(DbConnection& jobDatabase, TAddressBook& book, QWidget* parent)
    : QDialog(parent, Qt::Tool), book_(book), sourceQuery_(&jobDatabase, ImportSourceQueryLines()),
      targetQuery_(&book.Connection(), {QStringLiteral("select * from users")}) {
    setObjectName(QStringLiteral("BaseUsersForm"));
    setWindowTitle(QStringLiteral("Címek importálása másik/idegen adatbankból..."));
    setMinimumSize(600, 400);
    setSizeGripEnabled(true);

    // The transaction starts before the command exists and before the target query opens, so every
    // insert through command_ belongs to it.
    transaction_ = std::make_unique<DbTransaction>(book_.Connection());
    command_ = std::make_unique<DbCommand>(book_.Connection());
    sourceQuery_.Open();
    targetQuery_.Open();

    auto* left = new QGroupBox(QStringLiteral(" Címek másik/idegen adatbankból "), this);
    auto* leftLayout = new QVBoxLayout(left);
    sourceModel_ = new TAddressListModel(sourceQuery_, ListColumns(QStringLiteral("Név")), this);
    source_ = new QTableView(left);
    source_->setObjectName(QStringLiteral("SourceGrid"));
    source_->setModel(sourceModel_);
    SetUpList(source_);
    source_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    source_->setDragEnabled(true);
    source_->setDragDropMode(QAbstractItemView::DragOnly);
    leftLayout->addWidget(source_, 1);
    const QList<QLabel*> sourceDetails = AddDetails(leftLayout, left);

    auto* right = new QGroupBox(QStringLiteral(" Címek a saját adatbankban "), this);
    auto* rightLayout = new QVBoxLayout(right);
    targetModel_ = new TAddressListModel(targetQuery_, ListColumns(QStringLiteral("Name")), this);
    target_ = new TImportTargetView(right);
    target_->setObjectName(QStringLiteral("TargetGrid"));
    target_->setModel(targetModel_);
    target_->SetSource(source_);
    SetUpList(target_);
    target_->setSelectionMode(QAbstractItemView::SingleSelection);
    rightLayout->addWidget(target_, 1);
    const QList<QLabel*> targetDetails = AddDetails(rightLayout, right);

    // Removing the \r characters leaves a caption in three lines, split at \n.
    addAll_ = new QPushButton(QStringLiteral("Összes\r\nhozzáadása \r\n>>>").remove(QLatin1Char('\r')), this);
    addAll_->setObjectName(QStringLiteral("AddAllButton"));
    addAll_->setAutoDefault(false);
    add_ = new QPushButton(QStringLiteral("Hozzáadás >"), this);
    add_->setObjectName(QStringLiteral("AddButton"));
    add_->setAutoDefault(false);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(addAll_);
    middle->addWidget(add_);
    middle->addStretch();

    auto* lists = new QHBoxLayout;
    lists->addWidget(left, 1);
    lists->addLayout(middle);
    lists->addWidget(right, 1);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    QPushButton* cancel = box->addButton(QStringLiteral("Megszakítás"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    QPushButton* help = box->addButton(QStringLiteral("&Sagítség"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("HelpButton"));
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(HelpTopic::AddressImport); });
    SetHelpTopic(this, HelpTopic::AddressImport);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(box);
    resize(680, 440);

    connect(add_, &QPushButton::clicked, this, &TBaseUsersForm::AddSelected);
    connect(addAll_, &QPushButton::clicked, this, &TBaseUsersForm::AddAll);
    connect(target_, &TImportTargetView::SourceRowsDropped, this, &TBaseUsersForm::AddSelected);
    // Each list's detail lines follow that list's current row, read from its own query.
    connect(source_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, sourceDetails] { ShowDetails(source_, sourceQuery_, sourceDetails); });
    connect(target_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, targetDetails] { ShowDetails(target_, targetQuery_, targetDetails); });
    // Making the first row current without selecting it fills the detail lines at start. An empty
    // list leaves them blank.
    if (sourceModel_->rowCount() > 0)
        source_->selectionModel()->setCurrentIndex(sourceModel_->index(0, 0), QItemSelectionModel::NoUpdate);
    if (targetModel_->rowCount() > 0)
        target_->selectionModel()->setCurrentIndex(targetModel_->index(0, 0), QItemSelectionModel::NoUpdate);
}

TBaseUsersForm::~TBaseUsersForm() = default;

void TBaseUsersForm::ShowDetails(QTableView* list, const DbQuery& query, const QList<QLabel*>& labels) {
    // row is -1 when the list has no current index, which blanks every label. labels[i] shows
    // fields[i], so both must keep the same order and length.
    const int row = list->currentIndex().row();
    const char* fields[] = {"street", "PLZ", "telephon", "fax"};
    for (int i = 0; i < labels.size(); ++i) {
        const int f = query.FieldIndex(QLatin1String(fields[i]));
        labels[i]->setText(row < 0 || f < 0 ? QString() : query.Value(row, f).toString());
    }
}

void TBaseUsersForm::AddRows(const QList<int>& rows) {
    // Updates on the source list stay off while rows are copied and the target list is re-read.
    // Afterwards the source's current index is restored.
    OverrideCursorGuard cursor;
    source_->setUpdatesEnabled(false);
    const QModelIndex current = source_->currentIndex();
    // The returned counts are not used. Rows whose insert failed just do not appear when the
    // target list is re-read.
    CopyCustomerRows(*command_, sourceQuery_, rows);
    // Reopening the target query inside Reopen resets its view and binds it again, so the new
    // users are listed.
    targetModel_->Reopen([this] { targetQuery_.Open(); });
    source_->setCurrentIndex(current);
    source_->setUpdatesEnabled(true);
}

void TBaseUsersForm::AddSelected() {
    QList<int> rows;
    // selectedRows gives one index per fully selected row. CopyCustomerRows copies them in the
    // order the selection model lists them.
    for (const QModelIndex& index : source_->selectionModel()->selectedRows())
        rows << index.row();
    if (!rows.isEmpty())
        AddRows(rows);
}

void TBaseUsersForm::AddAll() {
    QList<int> rows;
    // Starts at the current row, not at row 0, so rows above it are left out. For example, current
    // row 3 of 10 copies rows 3 to 9. With no current index, -1 becomes 0 and every row is copied.
    for (int row = std::max(0, source_->currentIndex().row()); row < sourceModel_->rowCount(); ++row)
        rows << row;
    AddRows(rows);
}

void TBaseUsersForm::accept() {
    // OK commits every copy made while the window was open.
    transaction_->Commit();
    QDialog::accept();
}

void TBaseUsersForm::reject() {
    // Cancel rolls back every copy, but only while the transaction is still active.
    if (transaction_->Active())
        transaction_->Rollback();
    QDialog::reject();
}
