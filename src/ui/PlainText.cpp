/*
 * Helpers that show text in Qt widgets without letting Qt read it as rich text. Labels and message
 * boxes are set to the plain-text format, tool tips are HTML-escaped inside a paragraph that keeps
 * line breaks, and notification text has its markup characters swapped for look-alikes. The
 * message and question boxes are modal: exec blocks until they are closed.
 */
#include "PlainText.h"

#include <QApplication>
#include <QLabel>
#include <QToolTip>

namespace brisko::ui {

QLabel* PlainLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void ShowPlainMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                      const QString& objectName) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setObjectName(objectName);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString PlainToolTip(const QString& text) {
    // Escaping makes any markup literal text, and pre-wrap keeps newlines and runs of spaces while
    // still wrapping long lines.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void ShowPlainToolTip(const QPoint& at, const QString& text, QWidget* widget, const QRect& rect) {
    QToolTip::showText(at, PlainToolTip(text), widget, rect);
}

QString NotificationText(QString text) {
    // Instead of escaping, <, > and & are replaced by single angle quotation marks and a fullwidth
    // ampersand.
    return text.replace(QLatin1Char('<'), QChar(0x2039))
        .replace(QLatin1Char('>'), QChar(0x203A))
        .replace(QLatin1Char('&'), QChar(0xFF06));
}

bool AskPlainQuestion(QWidget* parent, const QString& title, const QString& text, const QString& objectName) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(objectName);
    box.setTextFormat(Qt::PlainText);
    // No is both the default and the Escape button, so pressing Enter or Escape alone never
    // answers yes.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ShowDefaultError(QWidget* parent, const std::exception& error) {
    ShowPlainMessage(parent, QMessageBox::Critical, QApplication::applicationDisplayName(),
                     QString::fromUtf8(error.what()), QStringLiteral("MensagemErro"));
}

} // namespace brisko::ui
