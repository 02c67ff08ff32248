/*
 * Status bar of three panels: a countdown, the pass's status text, and a sync-health line. It also
 * paces the integration passes. TimerDelivery asks CycleBridge for a pass and both timers stay
 * stopped while it runs. FimDoPasso then rearms a 30 s wait that TimerCountDelivery counts down on
 * screen. passoEmCurso_ and passoSeguinte_ keep passes one at a time, queuing an immediate pass
 * behind a running one. Comeca starts the cycle, Encerra stops the timers and the bridge, and
 * Termina (also run by the destructor) waits for a running pass.
 */
#include "CycleStatusBar.h"

#include "CycleBridge.h"
#include "DiagnosticLog.h"
#include "PlainText.h"
#include "WindowTimers.h"

#include <QLabel>

#include <algorithm>
#include <utility>

namespace brisko::ui {

namespace {

constexpr int kStatusBarHeight = 31;
constexpr int kSaudeMs = 1000;
// While signed in, a last sync older than 120 s marks the health panel as old.
constexpr qint64 kSincronizacaoAntigaSegundos = 120;
// A failed write is noted on the health panel for 60 s after it is first reported.
constexpr qint64 kAvisoGravacaoSegundos = 60;

// Panels 0 and 1 have fixed widths of 200 and 500; panel 2 takes the remaining width (stretch 1).
QLabel* StatusPanel(const char* name, int width) {
    auto* panel = Named(PlainLabel(), name);
    panel->setFixedWidth(width);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

} // namespace

CycleStatusBar::CycleStatusBar(const std::filesystem::path& databaseFile, cycle::PassServices services,
                               std::function<courier::SchedulingInputs()> snapshot, QWidget* parent)
    : QStatusBar(parent), snapshot_(std::move(snapshot)) {
    setObjectName(QStringLiteral("StatusBar1"));
    setFixedHeight(kStatusBarHeight);
    setSizeGripEnabled(false);
    StatusPanel0 = StatusPanel("StatusBar1Panel0", 200);
    StatusPanel1 = StatusPanel("StatusBar1Panel1", 500);
    addWidget(StatusPanel0);
    addWidget(StatusPanel1);
    StatusPanel2 = Named(PlainLabel(), "StatusBar1Panel2");
    StatusPanel2->setAlignment(Qt::AlignCenter);
    addWidget(StatusPanel2, 1);
    TimerSaude = NewTimer(this, "TimerSaude", kSaudeMs);
    connect(TimerSaude, &QTimer::timeout, this, &CycleStatusBar::AtualizaSaude);

    TimerDelivery = NewTimer(this, "TimerDelivery", 1000);
    TimerCountDelivery = NewTimer(this, "TimerCountDelivery", 1000);
    connect(TimerDelivery, &QTimer::timeout, this, &CycleStatusBar::TimerDeliveryTimer);
    connect(TimerCountDelivery, &QTimer::timeout, this, &CycleStatusBar::TimerCountDeliveryTimer);

    // The bridge reads panel 1's text on the window thread while a pass waits. Every Liga
    // connection is dropped once the bridge is closing.
    ciclo_ = std::make_unique<CycleBridge>(databaseFile, std::move(services), snapshot_,
                                           [this] { return StatusPanel1->text().toStdString(); });
    ciclo_->Liga(&CycleBridge::status, this, &CycleStatusBar::MostraStatus);
    ciclo_->Liga(&CycleBridge::devolvido, this, &CycleStatusBar::FimDoPasso);
    ciclo_->Liga(&CycleBridge::sincronizado, this, &CycleStatusBar::Sincronizou);
    ciclo_->Liga(&CycleBridge::gravacaoFalhou, this, &CycleStatusBar::AvisaGravacao);
}

CycleStatusBar::~CycleStatusBar() {
    Termina();
}

void CycleStatusBar::Comeca() {
    TimerDelivery->start();
    TimerSaude->start();
    AtualizaSaude();
}

void CycleStatusBar::PassoImediato() {
    if (passoEmCurso_) {
        passoSeguinte_ = true; // comes when the running pass ends; the timers stay stopped
        return;
    }
    // A 1 ms interval makes the pass start from the event loop almost at once, rather than inside
    // the caller.
    DefineIntervalo(TimerDelivery, 1);
    Inicia(TimerDelivery);
}

void CycleStatusBar::MostraStatus(const QString& text) {
    StatusPanel1->setText(text);
}

void CycleStatusBar::AvisaGravacao(const QString& text) {
    // A repeated text is ignored: no new log line, and the 60 s window is not extended. So a
    // failure repeated every pass leaves the note 60 s after its first report.
    if (text == gravacaoFalha_) {
        return;
    }
    platform::Log("gravação falhou: " + text.toStdString());
    gravacaoFalha_ = text;
    gravacaoDesde_ = relogio_();
    AtualizaSaude();
}

void CycleStatusBar::DefineFonte(const QFont& font) {
    for (QLabel* panel : {StatusPanel0, StatusPanel1, StatusPanel2}) {
        panel->setFont(font);
    }
}

void CycleStatusBar::ParaTimers() {
    TimerDelivery->stop();
    TimerCountDelivery->stop();
    TimerSaude->stop();
}

// Only a connected sync moves the time; a failed one lets the panel age toward old.
void CycleStatusBar::Sincronizou(int resultado, const QString&) {
    if (resultado == static_cast<int>(cycle::Sincronizacao::Conectada)) {
        ultimaSincronizacao_ = relogio_();
        AtualizaSaude();
    }
}

void CycleStatusBar::AtualizaSaude() {
    const QDateTime agora = relogio_();
    const bool logado = snapshot_().signedIn;
    if (!logado) {
        // logadoDesde_ is null while signed out and is set on the first tick seen signed in.
        logadoDesde_ = QDateTime();
    } else if (logadoDesde_.isNull()) {
        logadoDesde_ = agora;
    }
    const bool gravacao = !gravacaoDesde_.isNull() && gravacaoDesde_.secsTo(agora) < kAvisoGravacaoSegundos;
    StatusPanel2->setText(QStringLiteral("Última sincronização: ") +
                          (ultimaSincronizacao_.isNull()
                               ? QStringLiteral("--:--:--")
                               : ultimaSincronizacao_.toString(QStringLiteral("HH:mm:ss"))) +
                          (gravacao ? QStringLiteral(" · uma gravação falhou") : QString()));
    StatusPanel2->setToolTip(gravacao ? gravacaoFalha_ : QString());
    // A sync from before this sign-in does not count against it (a null time is the earliest).
    const QDateTime desde = std::max(ultimaSincronizacao_, logadoDesde_);
    const bool antiga = logado && desde.secsTo(agora) > kSincronizacaoAntigaSegundos;
    QPalette cores = StatusPanel2->palette();
    cores.setColor(QPalette::WindowText,
                   palette().color(antiga ? QPalette::BrightText : QPalette::WindowText));
    StatusPanel2->setPalette(cores);
    // The same flag is also exposed as a dynamic property on the panel.
    StatusPanel2->setProperty("antiga", antiga);
}

void CycleStatusBar::Encerra() {
    ParaTimers();
    ciclo_->Encerra();
}

void CycleStatusBar::Termina() {
    // Checking ciclo_ makes a second call do nothing; resetting it blocks until a running pass
    // ends.
    if (ciclo_) {
        ParaTimers();
        ciclo_.reset(); // waits for a running pass, whose outlets point at this window
    }
}

void CycleStatusBar::TimerDeliveryTimer() {
    // Both timers stop first, so no further tick can ask for a second pass while this one runs.
    // The 30 s interval is set for the wait after it.
    TimerDelivery->stop();
    TimerCountDelivery->stop();
    DefineIntervalo(TimerDelivery, 30000);
    emit passoDevido();
    if (snapshot_().signedIn) {
        emit passoEmCurso(true);
        passoEmCurso_ = true;
        ciclo_->PedePasso(); // FimDoPasso restarts the timers when it is over
    } else {
        // Signed out meanwhile (after a follow-up pass, say): no pass runs, so the box is free.
        emit passoEmCurso(false);
        // Signed out: it retries in 5 s, and the countdown starts from 5 to match.
        DefineIntervalo(TimerDelivery, 5000);
        CountDelivery = 5;
        Inicia(TimerCountDelivery);
        Inicia(TimerDelivery);
    }
}

void CycleStatusBar::FimDoPasso() {
    passoEmCurso_ = false;
    // std::exchange clears the queued request as it reads it, so it runs only once.
    if (std::exchange(passoSeguinte_, false)) {
        TimerDeliveryTimer(); // the next pass starts now; 30 s are counted from its end
        return;
    }
    emit passoEmCurso(false);
    // Matches the 30000 ms interval set in TimerDeliveryTimer.
    CountDelivery = 30;
    Inicia(TimerCountDelivery);
    Inicia(TimerDelivery);
}

void CycleStatusBar::TimerCountDeliveryTimer() {
    // The counter is decremented before display: from 30 it shows 29 down to 2, then
    // "Verificando..." for the last ticks; from 5 it shows 4, 3, 2.
    --CountDelivery;
    StatusPanel0->setText(CountDelivery >= 2
                              ? QStringLiteral("Proxima Verificação em %1 segundos").arg(CountDelivery)
                              : QStringLiteral("Verificando..."));
}

} // namespace brisko::ui
