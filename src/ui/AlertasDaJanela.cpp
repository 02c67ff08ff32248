/*
 * Turns what the window and the integration pass report into alerts the operator sees. Each report
 * goes to the alert central with the current time. A one-second timer then asks the central which
 * alerts are due and shows them. If a tray exists and the window is not active, they appear as a
 * tray notification; otherwise they appear on the banner line, with an optional sound. The line
 * rotates through several texts and is cut to fit on each tick and resize. After every change,
 * Atualiza hides the line once nothing is open and keeps the tray icon in step with the central's
 * state.
 */
#include "AlertasDaJanela.h"

#include "IconeDoPrograma.h"
#include "PlainText.h"
#include "Platform.h"
#include "WindowTimers.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include <utility>

namespace brisko::ui {

namespace {

// Tick of Mostra; line rotation is checked only on these ticks, so a text changes on the first
// tick at or after kVezNaLinha.
constexpr int kAlertasMs = 1000;
// Time the tray notification is asked to stay up: 15 s.
constexpr int kNotificacaoMs = 15000;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// estadoMostrado_ starts at -1, so this first Atualiza gives the tray icon its picture and tool
// tip before the timer starts.
AlertasDaJanela::AlertasDaJanela(QWidget* janela, QLabel* faixa, QString urlGestao, QObject* parent)
    : QObject(parent), janela_(janela), faixa_(faixa) {
    // Resize events of the line reach eventFilter, so the text is re-cut to the new width.
    faixa_->installEventFilter(this);
    TimerAlertas = NewTimer(this, "TimerAlertas", kAlertasMs);
    connect(TimerAlertas, &QTimer::timeout, this, &AlertasDaJanela::Mostra);
    // Without a tray, bandeja_ and menu_ stay null, TemBandeja reports false and every alert goes
    // to the line.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        MontaBandeja(urlGestao);
    }
    Atualiza();
    TimerAlertas->start();
}

AlertasDaJanela::~AlertasDaJanela() {
    delete menu_; // a menu has no parent widget to go with
}

void AlertasDaJanela::MontaBandeja(const QString& urlGestao) {
    menu_ = new QMenu;
    menu_->setObjectName(QStringLiteral("MenuBandeja"));
    connect(menu_->addAction(QStringLiteral("Mostrar a janela")), &QAction::triggered, this,
            &AlertasDaJanela::janelaPedida);
    connect(menu_->addAction(QStringLiteral("Abrir a página de gestão de pedidos")), &QAction::triggered,
            this, [urlGestao] { platform::OpenUrl(urlGestao.toStdString()); });
    connect(menu_->addAction(QStringLiteral("Pausar os alertas por 15 minutos")), &QAction::triggered, this,
            &AlertasDaJanela::Pausa);

    central_.DefineAcessoAGestao("menu do ícone da bandeja, ou clique no logotipo no alto da janela");
    bandeja_ = new QSystemTrayIcon(this);
    bandeja_->setObjectName(QStringLiteral("BandejaDoSistema"));
    bandeja_->setContextMenu(menu_);
    // Only a click or double click counts as looking; opening the context menu marks nothing as
    // seen. Olhou runs before the signal, so the alerts end before the window comes up.
    connect(bandeja_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason motivo) {
        if (motivo == QSystemTrayIcon::Trigger || motivo == QSystemTrayIcon::DoubleClick) {
            Olhou();
            emit janelaPedida();
        }
    });
    connect(bandeja_, &QSystemTrayIcon::messageClicked, this, [this] {
        Olhou();
        emit janelaPedida();
    });
    bandeja_->show();
}

// The timer keeps running while alerts are off; Mostra returns early, so due alerts stay pending
// in the central rather than being lost.
void AlertasDaJanela::DefinePreferencias(bool alertas, bool som) {
    alertas_ = alertas;
    som_ = som;
    if (!alertas_) {
        faixa_->hide();
    }
}

void AlertasDaJanela::Pedidos(const std::vector<cycle::PedidoNaLista>& pedidos, bool automatico) {
    central_.Pedidos(pedidos, automatico, Agora());
    Atualiza();
}

// The result arrives as an int through a queued signal and is cast back to cycle::Sincronizacao.
void AlertasDaJanela::Sincronizou(int resultado, const QString& text) {
    central_.Sincronizou(static_cast<cycle::Sincronizacao>(resultado), text.toStdString(), Agora());
    Atualiza();
}

// Only buffered here; the central sees the pass's outcomes together in FimDoPasso.
void AlertasDaJanela::Respondida(qlonglong id, const QString& idPedido, int outcome, const QString& text) {
    respostas_.push_back(
        {id, idPedido.toStdString(), static_cast<courier::RequestOutcome>(outcome), text.toStdString()});
}

void AlertasDaJanela::FimDoPasso() {
    // std::exchange hands the whole batch over and leaves respostas_ empty for the next pass.
    central_.Solicitacoes(std::exchange(respostas_, {}), Agora());
    Atualiza();
}

void AlertasDaJanela::Entrou() {
    central_.Entrou();
}

void AlertasDaJanela::Saiu() {
    central_.Saiu();
    respostas_.clear();
    linhas_.clear();
    faixa_->hide();
    Atualiza();
}

void AlertasDaJanela::Olhou() {
    central_.Olhou(Agora());
    Atualiza();
}

// No Atualiza here: the pause only changes which alerts the central reports as due on later ticks.
void AlertasDaJanela::Pausa() {
    central_.Pausa(Agora() + kPausa);
}

void AlertasDaJanela::Encerra() {
    TimerAlertas->stop();
    if (bandeja_) {
        bandeja_->hide();
    }
}

void AlertasDaJanela::Mostra() {
    if (!alertas_) {
        return; // switched off: the open alerts wait, and come if the operator switches them on
    }
    const std::vector<cycle::AlertaDevida> devidas = central_.Devidas(Agora());
    // In front of the operator nothing chimes or pops up: the line tells it, and it has been seen.
    const bool vista = janela_->isActiveWindow();
    // Title comes from the first due alert, and the body joins every due alert's text with
    // newlines.
    if (!devidas.empty()) {
        if (bandeja_ && !vista) {
            QStringList textos;
            for (const cycle::AlertaDevida& alerta : devidas) {
                textos << Q(alerta.texto);
            }
            bandeja_->showMessage(Q(devidas.front().titulo), NotificationText(textos.join(QLatin1Char('\n'))),
                                  QSystemTrayIcon::Warning, kNotificacaoMs);
        } else {
            MostraNaLinha(devidas);
        }
        // The platform sound is tried first; QApplication::beep is the fallback only when it
        // reports failure.
        if (som_ && !vista && !platform::PlayAlertSound()) {
            QApplication::beep();
        }
        if (vista) {
            central_.Olhou(Agora());
        }
    }
    // Called on every tick, even with nothing due, so a line with several texts keeps rotating.
    DesenhaLinha();
    Atualiza();
}

void AlertasDaJanela::MostraNaLinha(const std::vector<cycle::AlertaDevida>& devidas) {
    // What is due now first, then whatever else is still open.
    QStringList linhas;
    // Due alerts come before the other open ones, and duplicate texts are dropped. Example: due
    // [A], open [A, B] gives [A, B].
    for (const auto& lista : {devidas, central_.Abertas()}) {
        for (const cycle::AlertaDevida& alerta : lista) {
            if (!linhas.contains(Q(alerta.texto))) {
                linhas << Q(alerta.texto);
            }
        }
    }
    linhas_ = linhas;
    linhaAtual_ = 0;
    linhaDesde_ = Agora();
    // faixaDesde_ is what Atualiza counts the minimum showing time from.
    faixaDesde_ = Agora();
    faixa_->show();
    faixa_->raise();
}

void AlertasDaJanela::DesenhaLinha() {
    if (linhas_.isEmpty() || !faixa_->isVisible()) {
        return;
    }
    if (Agora() - linhaDesde_ >= kVezNaLinha) {
        // Wraps around; for example, with 3 texts, index 2 goes back to 0.
        linhaAtual_ = (linhaAtual_ + 1) % static_cast<int>(linhas_.size());
        linhaDesde_ = Agora();
    }
    const QString texto = linhas_.size() == 1
                              ? linhas_.front()
                              : QStringLiteral("%1 de %2 · ").arg(linhaAtual_ + 1).arg(linhas_.size()) +
                                    linhas_.at(linhaAtual_);
    // Cut to the lines the line has room for; the whole text is its tool tip.
    const QRect area = faixa_->contentsRect().adjusted(2, 0, -2, 0);
    const QFontMetrics medida(faixa_->font());
    const auto cabe = [&](const QString& t) {
        return medida.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, t).height() <= area.height();
    };
    // Binary search for the longest prefix that fits with the ellipsis. cabem always names a
    // length that fits and naoCabem one that does not, until they are adjacent.
    QString cortado = texto;
    if (!cabe(texto)) {
        qsizetype cabem = 0;
        qsizetype naoCabem = texto.size();
        while (naoCabem - cabem > 1) {
            const qsizetype meio = (cabem + naoCabem) / 2;
            (cabe(texto.left(meio) + QStringLiteral("…")) ? cabem : naoCabem) = meio;
        }
        cortado = texto.left(cabem) + QStringLiteral("…");
    }
    faixa_->setText(cortado);
    faixa_->setToolTip(PlainToolTip(texto));
}

bool AlertasDaJanela::eventFilter(QObject* watched, QEvent* event) {
    if (watched == faixa_ && event->type() == QEvent::Resize) {
        DesenhaLinha();
    }
    // The base result is returned, so the resize still reaches the label.
    return QObject::eventFilter(watched, event);
}

void AlertasDaJanela::Atualiza() {
    // The line stays a minute at least, and goes once nothing it told of is still open.
    if (!central_.AlgumaAberta() && Agora() - faixaDesde_ >= cycle::CentralDeAlertas::kRepeticao) {
        faixa_->hide();
        linhas_.clear();
    }
    const auto estado = central_.Estado();
    // The icon is reset only when the state changes, not on each tick.
    if (bandeja_ && static_cast<int>(estado) != estadoMostrado_) {
        estadoMostrado_ = static_cast<int>(estado);
        bandeja_->setIcon(IconeDoPrograma(estado));
        bandeja_->setToolTip(janela_->windowTitle()); // the caption is set after the alerts are built
    }
}

} // namespace brisko::ui
