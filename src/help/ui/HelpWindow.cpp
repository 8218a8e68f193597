/*
 * Builds and runs the single help window. A QHelpEngine over the user's collection feeds the
 * contents, index and full-text search tabs, and a text browser shows pages read from the help
 * file. The constructor registers the help file when the collection points its namespace at
 * another path, and it starts a reindex each time it runs. Searches pass through pendingSearch_
 * and runningSearch_, so a search that overlaps indexing runs again once indexing finishes, and
 * only its hits are shown. Every page request goes through Open, which shows an error page instead
 * when the help file could not be read.
 */
#include "help/ui/HelpWindow.h"

#include "help/ui/HelpFiles.h"

#include <QApplication>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchResult>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// This guarded pointer becomes null when the window is deleted, so Instance then builds a new
// window.
QPointer<THelpWindow> instance;

// A page view that reads the pages and pictures from the help file.
class THelpBrowser : public QTextBrowser {
public:
    THelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {
        // Links with external schemes are handed to the desktop instead of opening in the page
        // view.
        setOpenExternalLinks(true);
    }

    QVariant loadResource(int type, const QUrl& name) override {
        // qthelp: addresses, including pictures that pages refer to, are read from the registered
        // help file; any other scheme goes to the default loader.
        if (name.scheme() == QLatin1String("qthelp"))
            return engine_->fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine* engine_;
};

// Puts a text field above its list as one page of the tab widget; the box has no parent until
// addTab takes it.
QWidget* Column(QWidget* top, QWidget* rest) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(top);
    layout->addWidget(rest);
    return box;
}
} // namespace

THelpWindow* THelpWindow::Instance() {
    // The window has no parent; InstallContextHelp deletes it when the application quits.
    if (!instance)
        instance = new THelpWindow;
    return instance;
}

THelpWindow* THelpWindow::Existing() { return instance; }

THelpWindow::THelpWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tamvik - Segítség"));
    resize(900, 620);

    engine_ = new QHelpEngine(HelpFiles::CollectionFile(), this);
    // The collection sits in the writable data folder, and setReadOnly(false) lets the engine
    // create and update it.
    engine_->setReadOnly(false);
    engine_->setupData();
    const QString file = HelpFiles::HelpFile();
    const QString name = QHelpEngineCore::namespaceName(file);
    // A help file that is missing or unreadable has no namespace: every page says so.
    if (name.isEmpty())
        missingHelpFile_ = file;
    else if (engine_->documentationFileName(name) != file) {
        engine_->unregisterDocumentation(name);
        engine_->registerDocumentation(file);
        // Finish the collection's set-up now, before the search engine exists: a set-up finished
        // later schedules a second indexing, and a search made between the two can find nothing.
        engine_->setupData();
    }

    browser_ = new THelpBrowser(engine_, this);
    browser_->setObjectName(QStringLiteral("HelpPage"));

    tabs_ = new QTabWidget;
    QHelpContentWidget* contents = engine_->contentWidget();
    tabs_->addTab(contents, QStringLiteral("Tartalom"));
    // The engine's own contents and index widgets are used, filled from the collection.
    connect(contents, &QHelpContentWidget::linkActivated, this, &THelpWindow::Open);
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents,
            [contents] { contents->expandToDepth(0); });

    indexFilter_ = new QLineEdit;
    indexFilter_->setObjectName(QStringLiteral("IndexFilter"));
    indexFilter_->setPlaceholderText(QStringLiteral("Keresett szó"));
    QHelpIndexWidget* index = engine_->indexWidget();
    connect(indexFilter_, &QLineEdit::textChanged, index, [index](const QString& text) { index->filterIndices(text); });
    connect(indexFilter_, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    // A keyword with one page opens it, and a keyword with several pages opens the first one, with
    // no choice offered.
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { Open(link.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink>& links, const QString&) {
        if (!links.isEmpty())
            Open(links.first().url);
    });
    tabs_->addTab(Column(indexFilter_, index), QStringLiteral("Tárgymutató"));

    searchWords_ = new QLineEdit;
    searchWords_->setObjectName(QStringLiteral("SearchWords"));
    searchWords_->setPlaceholderText(QStringLiteral("Keresett szavak, majd Enter"));
    hits_ = new QListWidget;
    hits_->setObjectName(QStringLiteral("SearchHits"));
    // A search starts only on Enter, not on each keystroke. A hit opens when activated or clicked
    // once, and its address is kept in Qt::UserRole.
    connect(searchWords_, &QLineEdit::returnPressed, this, [this] { Search(searchWords_->text()); });
    connect(hits_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Open(item->data(Qt::UserRole).toUrl()); });
    connect(hits_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Open(item->data(Qt::UserRole).toUrl()); });
    tabs_->addTab(Column(searchWords_, hits_), QStringLiteral("Keresés"));

    QHelpSearchEngine* search = engine_->searchEngine();
    connect(search, &QHelpSearchEngine::indexingStarted, this, [this] {
        indexing_ = true;
        // A search running while the index is rebuilt may read it half made: run it again after.
        if (pendingSearch_.isNull())
            pendingSearch_ = runningSearch_;
    });
    connect(search, &QHelpSearchEngine::indexingFinished, this, [this] {
        indexing_ = false;
        // A search queued during indexing, by Search or by the handler above, runs now.
        if (!pendingSearch_.isNull())
            RunSearch();
    });
    connect(search, &QHelpSearchEngine::searchingFinished, this, &THelpWindow::ShowHits);
    // The index is made again at every start, so that it always matches the help file.
    indexing_ = true;
    search->reindexDocumentation();

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    // The page takes the extra width and the tab column keeps its start width of 260.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    setCentralWidget(splitter);

    QToolBar* bar = addToolBar(QStringLiteral("Lapozás"));
    bar->setObjectName(QStringLiteral("HelpToolBar"));
    bar->setMovable(false);
    QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Vissza"));
    back->setObjectName(QStringLiteral("BackAction"));
    back->setShortcut(QKeySequence::Back);
    // Back and forward stay off until the browser reports a step in its history.
    back->setEnabled(false);
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Előre"));
    forward->setObjectName(QStringLiteral("ForwardAction"));
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    QAction* home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Tartalom"));
    home->setObjectName(QStringLiteral("HomeAction"));
    connect(home, &QAction::triggered, this, &THelpWindow::ShowContents);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    connect(browser_, &QTextBrowser::sourceChanged, this, [this, contents](const QUrl& url) {
        // The contents tree follows the page shown, also after links, back and forward; a page not
        // in the contents leaves the selection as it was.
        const QModelIndex item = contents->indexOf(url);
        if (item.isValid())
            contents->setCurrentIndex(item);
    });
}

void THelpWindow::Present() {
    // A modal dialog blocks every window but its own: from a modal dialog the help window
    // becomes a window of that dialog, so that it can be read and used beside it.
    QWidget* modal = QApplication::activeModalWidget();
    // The window is reparented only when the modal widget has changed. With no modal dialog, modal
    // is null, so a window owned by a dialog becomes top-level again. While it is a child of a
    // dialog, deleting that dialog deletes the window, and Instance then makes a new one.
    // setParent hides the window, so its geometry is saved and put back around the call.
    if (modal != this && parentWidget() != modal) {
        const QByteArray geometry = saveGeometry();
        setParent(modal, Qt::Window);
        restoreGeometry(geometry);
    }
    show();
    raise();
    activateWindow();
}

void THelpWindow::Open(const QUrl& url) {
    // While the help file is unreadable, every request shows this message, whatever the address.
    if (!missingHelpFile_.isEmpty()) {
        browser_->setHtml(QStringLiteral("<h2>A súgó nem érhető el</h2><p>A súgó fájlja nem található vagy nem "
                                         "olvasható:<br><tt>%1</tt></p><p>Telepítse újra a programot.</p>")
                              .arg(missingHelpFile_.toHtmlEscaped()));
        return;
    }
    // An invalid address leaves the current page in place.
    if (url.isValid())
        browser_->setSource(url);
}

void THelpWindow::ShowContents() {
    Present();
    // Tab 0 is the contents.
    tabs_->setCurrentIndex(0);
    Open(QUrl(HelpFiles::StartPage()));
}

bool THelpWindow::ShowTopic(const QString& topic) {
    const QList<QHelpLink> links =
        topic.isEmpty() || !missingHelpFile_.isEmpty() ? QList<QHelpLink>() : engine_->documentsForIdentifier(topic);
    if (links.isEmpty()) {
        ShowContents();
        return false;
    }
    Present();
    Open(links.first().url);
    return true;
}

void THelpWindow::Search(const QString& words) {
    // Tab 2 is the search tab. The field is updated so that it shows the words when the search is
    // started from code.
    tabs_->setCurrentIndex(2);
    if (searchWords_->text() != words)
        searchWords_->setText(words);
    // A newer request replaces one still waiting for indexing, so only the last words are
    // searched.
    pendingSearch_ = words;
    if (!indexing_)
        RunSearch();
}

void THelpWindow::RunSearch() {
    // Moves the queued words into runningSearch_, so that indexingStarted can queue them again if
    // indexing begins before the hits come.
    const QString words = pendingSearch_;
    pendingSearch_ = QString();
    runningSearch_ = words;
    engine_->searchEngine()->search(words);
}

void THelpWindow::ShowHits(int count) {
    runningSearch_ = QString();
    // The hits of a search that overlapped indexing are dropped; the search queued again shows its
    // own.
    if (indexing_ && !pendingSearch_.isNull())
        return; // searched again when the index is complete
    hits_->clear();
    // count is the number of hits the engine reports, and all of them are fetched from offset 0.
    const QList<QHelpSearchResult> results = engine_->searchEngine()->searchResults(0, count);
    for (const QHelpSearchResult& result : results) {
        auto* item = new QListWidgetItem(result.title(), hits_);
        item->setData(Qt::UserRole, result.url());
        item->setToolTip(result.snippet());
    }
    // Emitted only when hits are shown, never for a dropped search.
    emit SearchFinished();
}

QUrl THelpWindow::CurrentPage() const { return browser_->source(); }
