/*
 * Finds the help topic of a widget, an action or a point on screen and opens it in the single help
 * window. A topic comes from the property helpTopic, which wins, or else from helpContext, and a
 * widget with neither takes the topic of its nearest parent that has one. An event filter
 * installed once on the application by InstallContextHelp turns F1, Shift+F1 and what's-this
 * clicks into ShowHelpTopic calls. An empty topic opens the contents page.
 */
#include "help/ui/ContextHelp.h"

#include "help/HelpTopics.h"
#include "help/ui/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QWhatsThis>

namespace {
// A helpContext that is missing, zero or negative gives no topic, because toInt gives 0 for a
// missing property; callers then try the parent.
QString TopicOfObject(const QObject* object) {
    const QString named = object->property("helpTopic").toString();
    if (!named.isEmpty())
        return named;
    const int context = object->property("helpContext").toInt();
    return context > 0 ? HelpTopic::FromContext(context) : QString();
}

// A null action, such as no menu entry under the cursor, gives an empty topic.
QString TopicOfAction(const QAction* action) { return action ? TopicOfObject(action) : QString(); }

// Sends F1, Shift+F1 and the what's-this clicks to the help.
class THelpRouter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only widgets are handled; returning false lets every other event reach its target
        // unchanged.
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_F1)
                return false;
            // The menu case comes first and ignores modifiers, so both F1 and Shift+F1 on a
            // highlighted entry open that command's topic. The menu is closed before the help
            // window shows.
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->activeAction()) {
                // F1 or Shift+F1 on a menu entry: the topic of its command.
                const QString topic = TopicOfAction(menu->activeAction());
                menu->close();
                ShowHelpTopic(topic);
                return true;
            }
            if (key->modifiers() == Qt::ShiftModifier) {
                EnterContextHelpMode();
                return true;
            }
            // Any other combination, such as Ctrl+F1, is left to the widget.
            if (key->modifiers() == Qt::NoModifier) {
                ShowHelpTopic(HelpTopicOf(widget));
                return true;
            }
            return false;
        }
        case QEvent::QueryWhatsThis:
            // Every control has a topic (its own or its window's): the cursor says so everywhere.
            event->accept();
            return true;
        case QEvent::WhatsThis: {
            // The topic is read at the clicked point before the mode is left, so the help opens
            // with the normal cursor back.
            const QString topic = HelpTopicAt(widget, static_cast<QHelpEvent*>(event)->pos());
            event->accept();
            QWhatsThis::leaveWhatsThisMode();
            ShowHelpTopic(topic);
            return true;
        }
        default: return false;
        }
    }
};
} // namespace

void SetHelpTopic(QObject* object, const QString& topic) { object->setProperty("helpTopic", topic); }

QString HelpTopicOf(const QWidget* widget) {
    // Walks up through parentWidget. For example, a line edit without properties inside a dialog
    // with helpContext 3080 gives "3080".
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QString topic = TopicOfObject(w);
        if (!topic.isEmpty())
            return topic;
    }
    return {};
}

QString HelpTopicAt(const QWidget* widget, QPoint pos) {
    // A menu entry or a tool button's default action comes before the widget chain, but an action
    // without a topic falls back to that chain.
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
        const QString topic = TopicOfAction(menu->actionAt(pos));
        if (!topic.isEmpty())
            return topic;
    }
    if (const auto* button = qobject_cast<const QToolButton*>(widget)) {
        const QString topic = TopicOfAction(button->defaultAction());
        if (!topic.isEmpty())
            return topic;
    }
    return HelpTopicOf(widget);
}

void ShowHelpTopic(const QString& topic) {
    THelpWindow* window = THelpWindow::Instance();
    if (topic.isEmpty())
        window->ShowContents();
    else
        window->ShowTopic(topic);
}

void EnterContextHelpMode() {
    if (!QWhatsThis::inWhatsThisMode())
        QWhatsThis::enterWhatsThisMode();
}

void InstallContextHelp() {
    // The QPointer becomes null if the router is deleted, so a second call returns early only
    // while the router lives; qApp owns the router.
    static QPointer<QObject> router;
    if (router)
        return;
    router = new THelpRouter(qApp);
    qApp->installEventFilter(router);
    // The help window has no owner: it goes before the application, with its search thread.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, router, [] { delete THelpWindow::Existing(); });
}
