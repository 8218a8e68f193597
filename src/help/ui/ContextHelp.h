#pragma once
#include <QPoint>
#include <QString>

class QObject;
class QWidget;

// Context help of the windows. A widget or an action names its topic with the property
// "helpContext" (a help context number) or "helpTopic" (a named topic). F1 in a dialog opens the
// topic of the focused control, or of the nearest window around it that has one; Shift+F1 and
// the context help command switch to what's-this mode, where the next click on a control opens
// that control's topic (a tool button's or a menu entry's: its command's).

// Gives a widget or an action its named topic.
void SetHelpTopic(QObject* object, const QString& topic);
// The topic of a widget: its own, else the nearest one of the widgets around it; empty if none.
QString HelpTopicOf(const QWidget* widget);
// The topic of the point `pos` of a widget: a menu entry's or a tool button's command first.
QString HelpTopicAt(const QWidget* widget, QPoint pos);
// Opens the help window at the topic (at the start page when it is empty or has no page).
void ShowHelpTopic(const QString& topic);
// Switches to what's-this mode.
void EnterContextHelpMode();
// Routes F1, Shift+F1 and the what's-this clicks of every window to the help (once a program).
void InstallContextHelp();
