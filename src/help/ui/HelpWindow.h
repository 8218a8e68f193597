#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

class QHelpEngine;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

// The program's help window: contents, index with search as you type, full-text search, back
// and forward, and the page. There is one, made at first use; it is not modal.
class THelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // The one help window, made when first asked for.
    static THelpWindow* Instance();
    // The help window if it has been made.
    static THelpWindow* Existing();

    // Shows the window at the start page with the contents.
    void ShowContents();
    // Shows the page of the topic (a help context number or a named topic); a topic without a
    // page shows the start page and gives false.
    bool ShowTopic(const QString& topic);
    // Searches the pages for the words; the hits fill the search list (SearchFinished).
    void Search(const QString& words);

    QUrl CurrentPage() const;
    QTextBrowser* Browser() const { return browser_; }
    QListWidget* SearchHits() const { return hits_; }
    QLineEdit* IndexFilter() const { return indexFilter_; }
    QHelpEngine* Engine() const { return engine_; }

signals:
    void SearchFinished();

private:
    explicit THelpWindow(QWidget* parent = nullptr);
    void Present();
    void Open(const QUrl& url);
    void RunSearch();
    void ShowHits(int count);

    QHelpEngine* engine_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* indexFilter_ = nullptr;
    QLineEdit* searchWords_ = nullptr;
    QListWidget* hits_ = nullptr;
    bool indexing_ = false;
    QString pendingSearch_;   // to run when the indexing has finished
    QString missingHelpFile_; // the help file's path when it cannot be read
    QString runningSearch_;   // sent to the search engine, its hits not yet shown
};
