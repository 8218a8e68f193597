#pragma once
// Acts on modal dialogs as they open, for tests of commands that show them with exec(): each
// expected dialog (by object name) gets its action once it is the active modal widget. A modal
// dialog that nobody expects is noted in Unexpected and rejected, so a test never hangs on it.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class ModalDriver {
public:
    using Action = std::function<void(QWidget*)>;

    // Names of modal windows left alone when nobody expects them (the progress window).
    QStringList Ignored{QStringLiteral("XxForm")};
    QStringList Seen;       // object names of the modal dialogs acted on, in order
    QStringList Unexpected; // modal dialogs that were not expected

    ModalDriver() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    void Expect(const QString& objectName, Action action) { steps_.push_back({objectName, std::move(action)}); }
    bool Done() const { return steps_.empty(); }

    // Common actions.
    static Action Click(const char* buttonName);
    static Action Finish(int result) {
        return [result](QWidget* w) { static_cast<QDialog*>(w)->done(result); };
    }

private:
    struct Step {
        QString name;
        Action action;
    };

    void Poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            current_ = nullptr;
            return;
        }
        if (w == current_)
            return;
        if (steps_.empty() || steps_.front().name != w->objectName()) {
            if (Ignored.contains(w->objectName()))
                return;
            current_ = w;
            Unexpected << w->objectName();
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            return;
        }
        current_ = w;
        Seen << w->objectName();
        Step step = steps_.front();
        steps_.pop_front();
        step.action(w);
    }

    QTimer timer_;
    std::deque<Step> steps_;
    QPointer<QWidget> current_;
};

#include <QAbstractButton>

inline ModalDriver::Action ModalDriver::Click(const char* buttonName) {
    const QString name = QString::fromLatin1(buttonName);
    return [name](QWidget* w) {
        if (auto* button = w->findChild<QAbstractButton*>(name))
            button->click();
    };
}
