#include "SolicitaEntrega.h"

#include "Historico.h"
#include "Solicitacoes.h"
#include "TetoTaxa.h"
#include "URovezor.h"

#include <exception>

namespace brisko::courier {

namespace {

constexpr std::string_view kClaimed = "ERRO ROVEZOR";

StoreForRequest StoreOf(const store::Empresa& empresa) {
    return {empresa.IDROVEZOR, empresa.ENDERECO, empresa.BAIRRO, empresa.CIDADE,
            empresa.UF,        empresa.LAT,      empresa.LNG};
}

OrderForRequest OrderOf(const store::Pedido& pedido) {
    return {pedido.IDPEDIDO, pedido.CLIENTE,  pedido.TELEFONE,
            pedido.ENDERECO, pedido.LATITUDE, pedido.LONGITUDE};
}

// The first failed write is kept on the answer for the caller to report.
void KeepFailure(CourierAnswer& answer, std::string failure) {
    if (answer.writeFailure.empty()) {
        answer.writeFailure = std::move(failure);
    }
}

// Runs one write after the sending; a failure is reported, never thrown: the outcome stands.
template <class Write> bool Record(CourierAnswer& answer, Write&& write) {
    try {
        write();
        return true;
    } catch (const std::exception& e) {
        KeepFailure(answer, e.what());
        return false;
    }
}

void Note(store::Database& db, const store::Pedido& pedido, CourierAnswer& answer, std::string_view evento,
          std::string_view detalhe = {}) {
    KeepFailure(answer, store::AnotaEvento(db, {pedido.IDPEDIDO, evento, detalhe}));
}

std::string_view SentEvent(Requester requester) {
    return requester == Requester::Operator ? store::kEventoEnvioManual : store::kEventoEnvioAutomatico;
}

bool Abandoned(const dispatch::Endpoint& endpoint) {
    return endpoint.abandon && endpoint.abandon->load();
}

// The state a claim leaves while it holds the order: a pending order is moved out of the pending
// state, any other stays as it was read.
std::string ClaimedState(const store::Pedido& pedido) {
    return pedido.ID_MCH.empty() ? std::string(kClaimed) : pedido.ID_MCH;
}

// An acceptance is never lost to a write: when the mark (or its history event) cannot be written
// now, the next pass writes it.
void RecordAccepted(store::Database& db, const store::Pedido& pedido, const std::string& key,
                    CourierAnswer& answer, PendingMarks& marks) {
    const bool marked = Record(answer, [&] { store::MarcaAceita(db, pedido.ID, key); });
    std::string historyFailure;
    if (marked) {
        historyFailure = store::AnotaEvento(db, {pedido.IDPEDIDO, store::kEventoAceita});
        KeepFailure(answer, historyFailure);
    }
    if (!marked || !historyFailure.empty()) {
        marks.Keep({pedido.ID, key, pedido.IDPEDIDO, marked, false});
    }
}

// Sends the claimed order's document and records what became of it.
CourierAnswer Send(store::Database& db, const store::Pedido& pedido, const std::string& key,
                   const CourierRequest& request, const store::Empresa& empresa, std::string_view document,
                   std::string_view apiKey, const dispatch::Endpoint& endpoint, PendingMarks& marks) {
    const dispatch::OpeningAnswer opening =
        dispatch::AbrirEntregaComDesfecho(apiKey, empresa.EMAIL, empresa.SENHA, document, endpoint);
    const bool byHand = request.requester == Requester::Operator;
    CourierAnswer answer;
    answer.text = opening.text;
    answer.state = ClaimedState(pedido);
    switch (opening.outcome) {
    case dispatch::OpeningOutcome::Accepted:
        answer.outcome = RequestOutcome::Accepted;
        answer.state = "ROVEZOR";
        RecordAccepted(db, pedido, key, answer, marks);
        return answer;
    case dispatch::OpeningOutcome::NotSent:
        if (Abandoned(endpoint)) {
            answer = {RequestOutcome::Abandoned, {}, answer.state, {}};
            if (Record(answer, [&] { store::DesfazReserva(db, pedido.ID, key, pedido.ID_MCH); })) {
                answer.state = pedido.ID_MCH;
            }
            return answer;
        }
        [[fallthrough]];
    case dispatch::OpeningOutcome::Refused: {
        answer.outcome = RequestOutcome::Refused;
        // The dialog's refused request leaves the order as it was, so that the operator may try again.
        const std::optional<std::string_view> putBack =
            byHand ? std::optional<std::string_view>(pedido.ID_MCH) : std::nullopt;
        if (Record(answer, [&] { store::MarcaRecusada(db, pedido.ID, key, opening.text, putBack); }) &&
            byHand) {
            answer.state = pedido.ID_MCH;
        }
        Note(db, pedido, answer, store::kEventoRecusada, answer.text);
        return answer;
    }
    case dispatch::OpeningOutcome::Unanswered:
        break;
    }
    answer.outcome = RequestOutcome::Unanswered;
    Record(answer, [&] { store::MarcaSemResposta(db, pedido.ID, key, opening.text); });
    if (byHand) {
        answer.text += "\n";
        answer.text += kMayHaveBeenAcceptedLine;
    }
    Note(db, pedido, answer, store::kEventoSemResposta, answer.text);
    return answer;
}

} // namespace

CourierAnswer SolicitaEntrega(store::Database& db, const store::Empresa& empresa, const store::Pedido& pedido,
                              const CourierRequest& request, std::string_view apiKey,
                              const dispatch::Endpoint& endpoint, PendingMarks& marks) {
    if (Abandoned(endpoint)) {
        return {RequestOutcome::Abandoned, {}, pedido.ID_MCH, {}};
    }
    // Built before the claim: nothing between the claim and the sending may fail.
    const std::string document =
        BuildDeliveryRequest(request.options, request.pickup, StoreOf(empresa), OrderOf(pedido));
    const std::string pickup = request.pickup.date + " " + request.pickup.time;
    const std::optional<std::string> key = store::ReservaPedido(
        db, {pedido.ID, pedido.ID_MCH,
             request.seenKey ? std::optional<std::string_view>(*request.seenKey) : std::nullopt,
             request.takeOverStale, pickup});
    if (!key) {
        return {RequestOutcome::NotClaimed, std::string(kAlreadyRequestedMessage), {}, {}};
    }
    std::string failure = store::AnotaEvento(db, {pedido.IDPEDIDO, SentEvent(request.requester)});
    if (request.requester == Requester::Operator) {
        // Asked for by hand: the fee ceiling's hold goes, so that the automatic pass estimates the
        // order again should it come back pending. The request goes on whatever.
        try {
            store::LiberaPedido(db, pedido.IDPEDIDO);
        } catch (const std::exception& e) {
            if (failure.empty()) {
                failure = e.what();
            }
        }
    }
    CourierAnswer answer = Send(db, pedido, *key, request, empresa, document, apiKey, endpoint, marks);
    if (!failure.empty()) {
        answer.writeFailure = std::move(failure);
    }
    return answer;
}

} // namespace brisko::courier
