/*
 * A small widget pinned to the top right corner of a banner: a button that exports today's report
 * as a CSV file, with a one-line summary of today's counts beneath it. The constructor builds both
 * and watches the banner. Each banner resize and each summary refresh calls Posiciona, which sizes
 * the widget to its contents and moves it back to the corner. Atualiza and Exporta both read the
 * database through the banco_ callable when they run, each for the date Today gives.
 */
#include "DayReportBar.h"

#include "Database.h"
#include "PlainText.h"
#include "RelatorioDia.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <string>

namespace brisko::ui {

namespace {

// Today's local date as year-month-day with zero-padded fields, the key both the summary and the
// export pass to RelatorioDoDia.
std::string Today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

} // namespace

DayReportBar::DayReportBar(QWidget* banner, std::function<store::Database&()> banco)
    : QWidget(banner), banco_(std::move(banco)) {
    setObjectName(QStringLiteral("BarraRelatorioDia"));
    // The button over the summary, both at the right edge, clear of the banner's centred logo.
    auto* row = new QVBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    LabelResumoDia = Named(PlainLabel(), "LabelResumoDia");
    BotaoRelatorioDia = Named(new QToolButton, "BotaoRelatorioDia");
    BotaoRelatorioDia->setText(QStringLiteral("📄 Relatório do dia"));
    BotaoRelatorioDia->setAutoRaise(true);
    LabelResumoDia->setAlignment(Qt::AlignRight);
    QFont small = LabelResumoDia->font();
    small.setPixelSize(11);
    LabelResumoDia->setFont(small);
    row->addWidget(BotaoRelatorioDia, 0, Qt::AlignRight);
    row->addWidget(LabelResumoDia);
    connect(BotaoRelatorioDia, &QToolButton::clicked, this, &DayReportBar::Exporta);
    // Watching the banner lets eventFilter reposition this widget on each banner resize; the
    // Posiciona below places it for the banner's current width.
    banner->installEventFilter(this);
    Posiciona();
}

void DayReportBar::Atualiza() {
    try {
        // The report is read anew on each call; its four counts fill the summary in the order
        // orders, requested, failures, held.
        const store::ResumoDia r = store::Resume(store::RelatorioDoDia(banco_(), Today()));
        LabelResumoDia->setText(QStringLiteral("Hoje: %1 pedidos · %2 solicitados · %3 falhas · %4 retidos")
                                    .arg(r.pedidos)
                                    .arg(r.solicitados)
                                    .arg(r.falhas)
                                    .arg(r.retidos));
    } catch (const std::exception&) {
        return; // the summary is a convenience: the list refresh reports the database's troubles
    }
    // The new text may be wider or narrower, so the widget is resized and moved back against the
    // right edge.
    Posiciona();
}

void DayReportBar::Exporta() {
    const std::string dia = Today();
    // In the user's Documents folder, not wherever the program happened to start.
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested name carries the day's date. An empty result means the dialog was cancelled,
    // and nothing is written.
    const QString file = QFileDialog::getSaveFileName(
        window(), QStringLiteral("Relatório do dia"),
        QDir(pasta).filePath(QStringLiteral("relatorio-%1.csv").arg(QString::fromStdString(dia))),
        QStringLiteral("CSV (*.csv)"));
    if (file.isEmpty()) {
        return;
    }
    QString problem;
    try {
        const std::string csv = store::RelatorioCsv(store::RelatorioDoDia(banco_(), dia));
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // open, a short write or a failed commit leaves any existing file as it was.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()) ||
            !out.commit()) {
            problem = out.errorString();
        }
    } catch (const std::exception& e) {
        problem = QString::fromUtf8(e.what());
    }
    // Success shows nothing; a failure from the database or from the file is reported in the same
    // plain-text box.
    if (!problem.isEmpty()) {
        ShowPlainMessage(window(), QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                         QStringLiteral("Relatório não gravado: ") + problem);
    }
}

bool DayReportBar::eventFilter(QObject* watched, QEvent* event) {
    // Only the banner's resizes matter here; the event is always passed on, never consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        Posiciona();
    }
    return QWidget::eventFilter(watched, event);
}

void DayReportBar::Posiciona() {
    adjustSize();
    const QWidget* banner = parentWidget();
    // Four pixels in from the banner's right and top edges: on an 800-pixel banner, a 200-pixel
    // widget lands at x 596.
    move(banner->width() - width() - 4, 4);
}

} // namespace brisko::ui
