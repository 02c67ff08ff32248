#pragma once
// Texts from outside (server answers, order and store data, the engine's errors) are never read as
// markup: every label and message box that may show one is made here, plain.
#include <QMessageBox>
#include <QRect>
#include <QString>

#include <exception>

class QLabel;
class QPoint;
class QWidget;

namespace brisko::ui {

// The widget with its object name, the name tests find it by.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* PlainLabel(const QString& text = {});

// A modal box with one OK button showing `text` as it is; `objectName` names it for the tests.
void ShowPlainMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                      const QString& objectName = {});

// A tool tip's text that shows `text` as its characters. QToolTip guesses whether a text is markup and
// has no plain mode, so the text goes to it escaped, its blanks and line breaks kept.
QString PlainToolTip(const QString& text);
// Shows `text` as a tool tip drawn as its characters.
void ShowPlainToolTip(const QPoint& at, const QString& text, QWidget* widget, const QRect& rect = {});

// A desktop notification's text as its characters. Linux desktops read a notification's body as
// markup ("<b>", "<a href>", "<img>", "&amp;"), Windows does not, and Qt hands the text on as it
// is: the three characters that open markup become their look-alikes ‹ › ＆ everywhere.
QString NotificationText(QString text);

// A Yes/No question showing `text` as it is, No by default (Enter and Escape both answer No); true
// only for Yes.
bool AskPlainQuestion(QWidget* parent, const QString& title, const QString& text, const QString& objectName);

// The default error box of the windows: the error's text under the program's name.
void ShowDefaultError(QWidget* parent, const std::exception& error);

} // namespace brisko::ui
