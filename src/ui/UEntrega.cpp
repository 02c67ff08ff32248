/*
 * A modal dialog that asks the delivery platform for one order's fee and requests a courier for
 * it, or marks the order as already delivered. Attach supplies the database, credentials, endpoint
 * and pending marks before any showing. OpenFor stores the order and runs the modal loop, and the
 * show event then fills the lines and lists and queues a first estimate. Each platform or database
 * call runs through OffTheWindow on a connection of its own while SetBusy disables the controls,
 * and closing is refused until the call ends. History write failures are not shown in the dialog;
 * they leave through historyFailed.
 */
#include "UEntrega.h"

#include "BackgroundCall.h"
#include "CourierState.h"
#include "Database.h"
#include "DeliveryOptions.h"
#include "DeliveryRequest.h"
#include "Historico.h"
#include "LocalTime.h"
#include "PaymentMethods.h"
#include "PlainText.h"
#include "ResultText.h"
#include "ScheduleMinutes.h"
#include "Solicitacoes.h"
#include "TetoTaxa.h"
#include "TetoTaxaAutomatico.h"
#include "TextoLegivel.h"
#include "URovezor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace brisko::ui {

namespace {

// The dialog's fixed size without the history. MostraHistorico adds kHistoryHeight + kHistoryGap
// to it, so 405×393 becomes 405×533 while the list shows.
constexpr QSize kClientSize{405, 393};
// The history list's height and the gap above it: what the dialog grows by when it shows one.
constexpr int kHistoryHeight = 132;
constexpr int kHistoryGap = 8;
// Put before the order's IDPEDIDO on the title line; the trailing blank separates the two.
constexpr std::string_view kOrderPrefix = "aiqfome ";
// The fee label when no estimate of the order on show has succeeded: "R$0,00" would read as a free
// delivery, and a fee left from before may be another order's.
const QString kFeeUnknown = QStringLiteral("—");

// A centred, word-wrapped plain label for the order panel, so a long name or address breaks into
// lines within the fixed width.
QLabel* CentredLine(const char* name, bool bold) {
    auto* label = Named(PlainLabel(), name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QComboBox* ChoiceList(const char* name) {
    auto* list = Named(new QComboBox, name);
    list->setEditable(false); // a choice from the entries only
    return list;
}

// Replaces the entries and makes the first one current, or none (-1) when `items` is empty. The
// clear and the index change both emit currentIndexChanged, so callers block signals when a refill
// must not start estimates.
void FillChoices(QComboBox* list, const std::vector<std::string>& items) {
    list->clear();
    for (const std::string& item : items) {
        list->addItem(QString::fromStdString(item));
    }
    list->setCurrentIndex(items.empty() ? -1 : 0);
}

// A plain box without an icon, titled with the application's display name.
void ShowMessage(QWidget* parent, const QString& text) {
    ShowPlainMessage(parent, QMessageBox::NoIcon, QApplication::applicationDisplayName(), text);
}

std::string Text(const QString& value) {
    return value.toStdString();
}

// Built from the view's pointer and length, so the view needs no terminating null.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "Erro: " and the platform's words, cut to a readable length; the line the program adds when no
// answer came stays whole.
QString ErrorMessage(std::string_view text) {
    // The advice counts only as the very end of the text, after a line break. Only what comes
    // before it goes through TextoLegivel, so shortening cannot cut the advice. For example,
    // "timeout" + advice gives "Erro: " + readable "timeout" + the advice unchanged.
    const std::string advice = "\n" + std::string(courier::kMayHaveBeenAcceptedLine);
    const bool advised = text.ends_with(advice);
    if (advised) {
        text.remove_suffix(advice.size());
    }
    return QStringLiteral("Erro: ") + TextoLegivel(text) + (advised ? Q(advice) : QString());
}

} // namespace

// Runs `call` through RunInBackground with a Database opened on the same file as db_, so the call
// never uses the window thread's connection. Throws logic_error before anything else when Attach
// has not run. The Release guard re-enables the controls both on return and on a throw.
template <class Call> std::invoke_result_t<Call, store::Database&> TFEntrega::OffTheWindow(Call&& call) {
    if (db_ == nullptr) {
        throw std::logic_error("the delivery dialog has no database");
    }
    const std::filesystem::path file = db_->File();
    SetBusy(true);
    struct Release {
        TFEntrega* dialog;
        ~Release() { dialog->SetBusy(false); }
    } release{this};
    return RunInBackground([&] {
        // Opening can throw DatabaseError out of OffTheWindow; EstimaEntrega turns that into a
        // failed answer.
        store::Database own(file);
        return call(own);
    });
}

// Every slot and the show handler run through this. Any std::exception becomes a plain message
// over the dialog instead of escaping into Qt's event handling.
template <class Action> void TFEntrega::Guarded(Action&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        ShowMessage(this, QString::fromUtf8(e.what()));
    }
}

// The flags leave only the title and close button: no minimise or maximise, and a fixed-size frame
// on Windows. The size is fixed before Centraliza, which measures the frame.
TFEntrega::TFEntrega(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FEntrega"));
    setWindowTitle(QStringLiteral("Solicitar entrega"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    MontaTela();
    setFixedSize(kClientSize);
    Centraliza();
}

void TFEntrega::Centraliza() {
    // On the screen the main window is on, where the operator works; the primary one without it.
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* screen =
        owner != nullptr && owner->screen() != nullptr ? owner->screen() : QApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // Centred by the outer frame, title bar included, not just by the client area.
    const QSize frame = frameGeometry().size();
    move(screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
}

// Must run before the dialog is shown: FormShow, the estimate and both buttons use db_ and marks_.
// The database is only pointed to and must outlive the dialog.
void TFEntrega::Attach(store::Database& db, std::string apiKey, dispatch::Endpoint endpoint,
                       std::shared_ptr<courier::PendingMarks> marks) {
    db_ = &db;
    apiKey_ = std::move(apiKey);
    endpoint_ = std::move(endpoint);
    marks_ = std::move(marks);
}

void TFEntrega::MontaTela() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);

    auto* panel = Named(new QFrame, "Panel1");
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(4, 4, 4, 4);
    lines->setSpacing(2);
    Label_IDPEDIDO = CentredLine("Label_IDPEDIDO", true);
    LabelDATAHORA = CentredLine("LabelDATAHORA", false);
    Label6CLIENTE = CentredLine("Label6CLIENTE", false);
    LabelENDERECO = CentredLine("LabelENDERECO", false);
    for (QLabel* line : {Label_IDPEDIDO, LabelDATAHORA, Label6CLIENTE, LabelENDERECO}) {
        lines->addWidget(line);
    }
    column->addWidget(panel);

    auto* lists = new QGridLayout;
    ComboBoxCategorias = ChoiceList("ComboBoxCategorias");
    ComboBoxPagamentos = ChoiceList("ComboBoxPagamentos");
    lists->addWidget(PlainLabel(QStringLiteral("Categoria")), 0, 0);
    lists->addWidget(PlainLabel(QStringLiteral("Pagamento")), 0, 1);
    lists->addWidget(ComboBoxCategorias, 1, 0);
    lists->addWidget(ComboBoxPagamentos, 1, 1);
    column->addLayout(lists);

    auto* options = new QHBoxLayout;
    // Filled once here and never refilled; its first entry stays current until the operator picks
    // another.
    ComboBoxAgendar = ChoiceList("ComboBoxAgendar");
    for (const std::string& minutes : courier::ScheduleMinuteChoices()) {
        ComboBoxAgendar->addItem(QString::fromStdString(minutes));
    }
    ComboBoxRetorno = ChoiceList("ComboBoxRetorno");
    for (const std::string& choice : courier::ReturnChoices()) {
        ComboBoxRetorno->addItem(QString::fromStdString(choice));
    }
    options->addWidget(PlainLabel(QStringLiteral("Agendar")));
    options->addWidget(ComboBoxAgendar);
    options->addWidget(PlainLabel(QStringLiteral("min")));
    options->addStretch(1);
    options->addWidget(PlainLabel(QStringLiteral("Retorno")));
    options->addWidget(ComboBoxRetorno);
    column->addLayout(options);

    auto* taxaCaption = PlainLabel(QStringLiteral("TAXA DE ENTREGA"));
    taxaCaption->setAlignment(Qt::AlignCenter);
    column->addWidget(taxaCaption);
    // Replaced after the first estimate of any showing, by a fee or by kFeeUnknown.
    Label1 = Named(PlainLabel(QStringLiteral("R$0,00")), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    QFont big = Label1->font();
    big.setPixelSize(32);
    big.setBold(true);
    Label1->setFont(big);
    column->addWidget(Label1);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    Button1 = Named(new QPushButton(QStringLiteral("Já foi entregue")), "Button1");
    Button4 = Named(new QPushButton(QStringLiteral("Solicitar entrega")), "Button4");
    for (QPushButton* button : {Button1, Button4}) {
        button->setAutoDefault(false); // Enter in a list must not press a button
        button->setMinimumHeight(40);
    }
    // The order's history on demand, from a small switch in the room between the two buttons.
    BotaoHistorico = Named(new QToolButton, "BotaoHistorico");
    BotaoHistorico->setText(QStringLiteral("Histórico"));
    BotaoHistorico->setToolTip(QStringLiteral("Mostrar o que aconteceu com este pedido"));
    BotaoHistorico->setCheckable(true);
    BotaoHistorico->setAutoRaise(true);
    // No focus, so toggling the history never takes the focus from the lists.
    BotaoHistorico->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(BotaoHistorico);
    buttons->addStretch(1);
    buttons->addWidget(Button4);
    column->addLayout(buttons);

    ListaHistorico = Named(new QTreeWidget, "ListaHistorico");
    ListaHistorico->setColumnCount(3);
    ListaHistorico->setHeaderLabels(
        {QStringLiteral("Hora"), QStringLiteral("Evento"), QStringLiteral("Detalhe")});
    ListaHistorico->setRootIsDecorated(false);
    ListaHistorico->setSelectionMode(QAbstractItemView::NoSelection);
    ListaHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListaHistorico->setFocusPolicy(Qt::NoFocus);
    ListaHistorico->setFixedHeight(kHistoryHeight);
    // Time and event columns fit their text; the detail takes the width that is left.
    ListaHistorico->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ListaHistorico->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ListaHistorico->header()->setStretchLastSection(true);
    ListaHistorico->hide();
    column->addWidget(ListaHistorico);

    // Toggling reloads or clears the list and resizes the dialog to match.
    connect(BotaoHistorico, &QToolButton::toggled, this, [this] { Guarded([this] { MostraHistorico(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { Guarded([this] { Button4Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    // The payment does not enter the estimate, yet changing it asks for a new one all the same.
    for (QComboBox* list : {ComboBoxCategorias, ComboBoxPagamentos, ComboBoxRetorno}) {
        // currentIndexChanged, unlike activated, also fires for changes made by the program, which
        // is why FormShow blocks these signals while it refills.
        connect(list, &QComboBox::currentIndexChanged, this,
                [this] { Guarded([this] { EstimaEntrega(); }); });
    }
}

// Only stores the order and sets the date line; the other lines wait for FormShow, which reads
// pedido_ when the dialog is shown.
void TFEntrega::Fill(const store::Pedido& row, const QString& dateLine) {
    pedido_ = row;
    LabelDATAHORA->setText(dateLine);
}

// exec runs the modal loop until done; the show event it causes runs FormShow.
void TFEntrega::OpenFor(const store::Pedido& row, const QString& dateLine) {
    Fill(row, dateLine);
    exec();
}

void TFEntrega::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored from minimised gets a show event of its own: not a new showing.
    if (!event->spontaneous()) {
        Guarded([this] { FormShow(); });
    }
}

// While a background call runs, the close button does nothing, because the code after the call
// still uses the dialog's members.
void TFEntrega::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Also covers accept, reject and Escape, which do not pass through closeEvent, and ignores them
// while busy. FormClose runs once the modal loop is told to end.
void TFEntrega::done(int result) {
    if (busy_) {
        return;
    }
    QDialog::done(result);
    FormClose();
}

// Order matters here. The company is read before the lists are filled from its payment types and
// categories. The history switch is reset before MostraHistorico, so the dialog takes its short
// size before Centraliza.
void TFEntrega::FormShow() {
    ComboBoxAgendar->setFocus();
    Label_IDPEDIDO->setText(QStringLiteral("🧾 ") + TextoLegivel(Q(kOrderPrefix) + Q(pedido_.IDPEDIDO)));
    Label6CLIENTE->setText(QStringLiteral("👤 ") + TextoLegivel(pedido_.CLIENTE));
    LabelENDERECO->setText(QStringLiteral("📍 ") + TextoLegivel(pedido_.ENDERECO));
    LeEmpresa();
    {
        // Each showing opens as the specified dialog; the history comes only when asked for.
        const QSignalBlocker historico(BotaoHistorico);
        BotaoHistorico->setChecked(false);
    }
    MostraHistorico();
    Centraliza();
    {
        // Refilled by the program: one estimate for the showing, not one per entry.
        const QSignalBlocker pagamentos(ComboBoxPagamentos);
        const QSignalBlocker categorias(ComboBoxCategorias);
        FillChoices(ComboBoxPagamentos, courier::PaymentChoices(empresa_.TIPOSPAGAMENTOS));
        FillChoices(ComboBoxCategorias, courier::CategoryChoices(empresa_.CATEGORIAS));
    }
    // Once the dialog is on screen, so that the operator sees it while the platform answers.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The dialog may have closed before the queued call ran; there is no estimate then.
            if (isVisible()) {
                Guarded([this] { EstimaEntrega(); });
            }
        },
        Qt::QueuedConnection);
}

// Re-reads the company so changed credentials or lists take effect, then asks the platform for the
// fee off the window thread. On success the fee is read back from the order row the call wrote,
// not from the answer.
void TFEntrega::EstimaEntrega() {
    LeEmpresa();
    const store::Empresa& e = empresa_;
    const dispatch::EstimateQuery query =
        courier::EstimateQueryFor(e, pedido_, Text(ComboBoxCategorias->currentText()),
                                  ComboBoxRetorno->currentText() == QStringLiteral("Sim"));
    // Copied into locals that the background lambda captures by reference; they outlive the call
    // because OffTheWindow returns only after it.
    const std::string email = e.EMAIL;
    const std::string senha = e.SENHA;
    const long long id = pedido_.ID;
    const std::string pedidoId = std::to_string(id);
    std::string answer;
    std::string historyFailure;
    try {
        // The helper thread writes the estimate, and its event, through its own connection.
        answer = OffTheWindow([&](store::Database& own) {
            std::string result =
                dispatch::EstimarEntrega(apiKey_, email, senha, query, pedidoId, own, endpoint_);
            // The estimate event is recorded only after a success. A failure to record it is kept
            // aside and reported after the answer; it never fails the estimate.
            if (result == net::kTrue) {
                historyFailure = store::AnotaEstimativa(own, id, query.categoriaNome);
            }
            return result;
        });
    } catch (const DatabaseError& error) {
        // A connection that cannot be opened fails the call like any other fault without an answer.
        answer = net::GenericFailure(error.what());
    }
    if (answer != net::kTrue) {
        // For example, a fee shown for order 12 stays when a second estimate of order 12 fails. If
        // the label held order 7's fee, or none (feeOrder_ 0), it becomes the dash.
        if (feeOrder_ != pedido_.ID) {
            Label1->setText(kFeeUnknown);
            feeOrder_ = 0;
        }
        ShowMessage(this, TextoLegivel(answer));
        return;
    }
    // If the row is gone, the label and feeOrder_ keep their previous values.
    if (const std::optional<store::Pedido> row = store::PedidoPorId(*db_, pedido_.ID)) {
        Label1->setText(QStringLiteral("R$ ") + TextoLegivel(row->TAXAENTREGA));
        feeOrder_ = pedido_.ID;
    }
    ReportaHistorico(historyFailure);
    MostraHistorico();
}

// Checks that a payment is chosen and that the order may be sent, builds the options from the
// lists, and runs the request off the window thread. The outcome decides whether the dialog
// closes.
void TFEntrega::Button4Click() {
    ComboBoxAgendar->setFocus();
    const std::optional<std::string> code =
        courier::PaymentCodeForName(Text(ComboBoxPagamentos->currentText()));
    // The chosen name has no payment code, as with an empty list.
    if (!code) {
        ShowMessage(this, Q(courier::kPaymentNotSpecifiedMessage));
        return;
    }
    courier::CourierRequest request;
    if (!MaySend(request)) {
        return;
    }
    // The pickup time is derived from the local time now and the minutes just parsed, so the
    // options must be set first.
    request.options = {*code, courier::ReturnFlag(Text(ComboBoxRetorno->currentText())),
                       Text(ComboBoxCategorias->currentText()),
                       courier::MinutesFromText(Text(ComboBoxAgendar->currentText()))};
    request.pickup = courier::PickupTime(LocalNow(), request.options.minutes);
    request.requester = courier::Requester::Operator;
    // Copies for the lambda, which captures by reference; pedido_ itself is updated from the
    // answer after the call.
    const store::Pedido pedido = pedido_;
    const store::Empresa empresa = empresa_;
    const courier::CourierAnswer answer = OffTheWindow([&](store::Database& own) {
        return courier::SolicitaEntrega(own, empresa, pedido, request, apiKey_, endpoint_, *marks_);
    });
    // A history write failure is reported for every outcome, before the outcome is handled.
    ReportaHistorico(answer.writeFailure);
    MostraHistorico();
    switch (answer.outcome) {
    case courier::RequestOutcome::Accepted:
        pedido_.ID_MCH = answer.state;
        accept();
        // Shown over the parent, since the dialog has just been accepted and is closing.
        ShowMessage(parentWidget(), QStringLiteral("Entrega solicitada com sucesso!"));
        break;
    case courier::RequestOutcome::Refused:
    case courier::RequestOutcome::Unanswered:
        // A second press claims the order from the state this request left it in.
        pedido_.ID_MCH = answer.state;
        ShowMessage(this, ErrorMessage(answer.text));
        break;
    case courier::RequestOutcome::NotClaimed:
        // The state read at opening stays: every press is refused until the dialog is opened anew.
        ShowMessage(this, Q(answer.text));
        break;
    case courier::RequestOutcome::Abandoned:
        break; // the program is closing
    }
}

// Refuses when the order row is gone, when its ID_MCH differs from the one this dialog holds, or
// when a courier is on its way. Otherwise it may ask for confirmation depending on the state. It
// records in `request` whether a stale request is taken over and which key was last seen.
bool TFEntrega::MaySend(courier::CourierRequest& request) {
    // As the order stands now, not as its card was drawn: a request may have begun or ended since.
    const std::optional<store::Pedido> now = store::PedidoPorId(*db_, pedido_.ID);
    const std::optional<store::Solicitacao> last = store::LeSolicitacao(*db_, pedido_.ID);
    // The state comes from the row's current ID_MCH when the row exists, the last stored request,
    // and whether marks_ hold this order.
    const courier::CourierState state =
        courier::CourierStateOf(now ? now->ID_MCH : pedido_.ID_MCH, last, marks_->Holds(pedido_.ID));
    if (!now || now->ID_MCH != pedido_.ID_MCH || state == courier::CourierState::OnItsWay) {
        ShowMessage(this, Q(courier::kAlreadyRequestedMessage));
        return false;
    }
    const auto ask = [this](std::string_view question) {
        return AskPlainQuestion(this, QApplication::applicationDisplayName(), Q(question),
                                QStringLiteral("PerguntaOutroEntregador"));
    };
    if (state == courier::CourierState::Unanswered) {
        if (!ask(courier::kAskAfterUnanswered)) {
            return false;
        }
        request.takeOverStale = true;
    } else if (state == courier::CourierState::Requested && !ask(courier::kAskAfterRequested)) {
        return false;
    }
    // Empty when no request was ever stored for the order.
    request.seenKey = last ? last->CHAVE : std::string();
    return true;
}

// Marks the order delivered and records the event in one background call. A failed event record
// still closes the dialog and goes to historyFailed. A throw from MarcaJaEntregue leaves the
// dialog open with Guarded's message.
void TFEntrega::Button1Click() {
    ComboBoxAgendar->setFocus();
    const std::string failure =
        OffTheWindow([id = pedido_.ID, idPedido = pedido_.IDPEDIDO](store::Database& own) {
            store::MarcaJaEntregue(own, id);
            return store::AnotaEvento(own, {idPedido, store::kEventoEntregue});
        });
    ReportaHistorico(failure);
    accept();
}

// The focus goes back to the minutes list before `closed` is emitted, ready for the next showing.
void TFEntrega::FormClose() {
    ComboBoxAgendar->setFocus();
    emit closed();
}

// Fills the list only while the switch is checked and clears it otherwise. A read error leaves it
// empty and is reported through historyFailed.
void TFEntrega::MostraHistorico() {
    if (db_ == nullptr) {
        throw std::logic_error("the delivery dialog has no database");
    }
    const bool pedido = BotaoHistorico->isChecked();
    ListaHistorico->clear();
    std::vector<store::LinhaHistorico> linhas;
    if (pedido) {
        try {
            linhas = store::HistoricoDoPedido(*db_, pedido_.IDPEDIDO);
        } catch (const DatabaseError& error) {
            ReportaHistorico(error.what()); // the dialog works without its history
        }
    }
    for (const store::LinhaHistorico& linha : linhas) {
        // A line with a fee shows the fee in reais, with its detail in brackets after it when
        // there is one. A line without a fee shows the detail alone.
        std::string detalhe = linha.TAXA.empty() ? linha.DETALHE : store::TaxaEmReais(linha.TAXA);
        if (!linha.TAXA.empty() && !linha.DETALHE.empty()) {
            detalhe += " (" + linha.DETALHE + ")";
        }
        // A HORA of exactly 19 characters, dd/mm/yyyy hh:mm:ss, keeps its first five and
        // everything from the tenth on, giving dd/mm hh:mm:ss. Any other length is shown whole.
        auto* item = new QTreeWidgetItem(ListaHistorico);
        // "dd/mm hh:mm:ss": the history is at most 90 days long, the year would only crowd the line.
        item->setText(
            0, Q(linha.HORA.size() == 19 ? linha.HORA.substr(0, 5) + linha.HORA.substr(10) : linha.HORA));
        item->setText(1, Q(linha.EVENTO));
        item->setText(2, TextoLegivel(detalhe));
    }
    // The newest event is last, so the view scrolls to it.
    if (!linhas.empty()) {
        ListaHistorico->scrollToBottom();
    }
    // Grown downward by the list while it shows, and moved up by half as much: still centred.
    const QSize size = pedido ? kClientSize + QSize(0, kHistoryHeight + kHistoryGap) : kClientSize;
    // Acts only when the size really changes, so refilling an already open list does not move the
    // dialog. Growing by 140 pixels keeps the frame's centre, moving its top up by about 70.
    if (size != this->size()) {
        const QPoint centre = frameGeometry().center();
        ListaHistorico->setVisible(pedido);
        setFixedSize(size);
        const QSize frame = frameGeometry().size();
        move(centre - QPoint(frame.width() / 2, frame.height() / 2));
    }
}

// An empty string means the write succeeded; only real failures reach historyFailed.
void TFEntrega::ReportaHistorico(const std::string& failure) {
    if (!failure.empty()) {
        emit historyFailed(Q(failure));
    }
}

// With no company row a default Empresa is used, so the lists come out empty instead of throwing.
void TFEntrega::LeEmpresa() {
    if (db_ == nullptr) {
        throw std::logic_error("the delivery dialog has no database");
    }
    empresa_ = store::LeEmpresa(*db_).value_or(store::Empresa{});
}

// Disables the buttons and the four lists while a background call runs; the history switch is not
// among them. The focus widget is remembered on entry and given back on exit while it is still
// set.
void TFEntrega::SetBusy(bool busy) {
    busy_ = busy;
    if (busy) {
        focusBefore_ = focusWidget(); // disabling it moves the focus away for good
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             Button1, Button4, ComboBoxCategorias, ComboBoxPagamentos, ComboBoxAgendar, ComboBoxRetorno}) {
        control->setEnabled(!busy);
    }
    if (!busy && focusBefore_) {
        focusBefore_->setFocus();
    }
}

} // namespace brisko::ui
