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

void ShowPlainToolTip(const QPoint& at, const QString& text, QWidget* widget, const QRect& rect) {
    QToolTip::showText(at,
                       QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
                           QStringLiteral("</p>"),
                       widget, rect);
}

QString NotificationText(QString text) {
    return text.replace(QLatin1Char('<'), QChar(0x2039))
        .replace(QLatin1Char('>'), QChar(0x203A))
        .replace(QLatin1Char('&'), QChar(0xFF06));
}

void ShowDefaultError(QWidget* parent, const std::exception& error) {
    ShowPlainMessage(parent, QMessageBox::Critical, QApplication::applicationDisplayName(),
                     QString::fromUtf8(error.what()), QStringLiteral("MensagemErro"));
}

} // namespace brisko::ui
