/*
 * Decides whether an order's courier fee stays within the operator's ceiling. A recent hold under
 * the same ceiling is answered as it stands; otherwise the platform is asked for an estimate, the
 * fee is read back from the order's row, and the order is held or released. Each estimate and each
 * new hold gets a history line, and the first history write that fails is carried on the check.
 */
#include "TetoTaxaAutomatico.h"

#include "Historico.h"
#include "ResultText.h"
#include "TetoTaxa.h"

namespace brisko::courier {

dispatch::EstimateQuery EstimateQueryFor(const store::Empresa& e, const store::Pedido& pedido,
                                         std::string_view category, bool returnTrip) {
    // An order holds no district, city or state: the store's stand in.
    return {e.ENDERECO,
            e.BAIRRO,
            e.CIDADE,
            e.UF,
            e.LAT,
            e.LNG,
            pedido.ENDERECO,
            e.BAIRRO,
            e.CIDADE,
            e.UF,
            pedido.LATITUDE,
            pedido.LONGITUDE,
            {},
            std::string(category),
            returnTrip};
}

FeeCheck ConfereTeto(store::Database& db, const store::Empresa& empresa, const store::Pedido& pedido,
                     const dispatch::EstimateQuery& query, long long teto, std::string_view apiKey,
                     const dispatch::Endpoint& endpoint, Clock::time_point agora) {
    FeeCheck check;
    const std::optional<store::PedidoRetido> hold = store::RetencaoDoPedido(db, pedido.IDPEDIDO);
    // A hold is reused while the ceiling is unchanged, unless its fee was unknown and it is older
    // than kNovaEstimativa; then the estimate is asked for again. The age compares as UTC text.
    if (hold && hold->TETO == teto &&
        (!hold->TaxaDesconhecida() || hold->DATAHORA > store::UtcText(agora - store::kNovaEstimativa))) {
        check.unknown = hold->MOTIVO;
        return check;
    }
    const auto tellHistory = [&](const store::EventoPedido& evento) {
        std::string failure = store::AnotaEvento(db, evento);
        if (check.historyFailure.empty()) {
            check.historyFailure = std::move(failure);
        }
    };
    // Not known: held all the same, and told (with a history line) only when the reason is new.
    const auto holdUnknown = [&](const std::string& taxa, std::string motivo) {
        if (motivo.empty()) {
            motivo = "a plataforma não disse por quê"; // an error status without a body
        }
        store::RetemPedido(db, pedido.IDPEDIDO, taxa, teto, motivo, agora);
        // Told only for a first hold, a changed ceiling or a new reason, so a failure repeating
        // every pass adds no history line.
        check.heldNow = !hold || hold->TETO != teto || hold->MOTIVO != motivo;
        if (check.heldNow) {
            tellHistory({pedido.IDPEDIDO, store::kEventoRetido, "taxa desconhecida: " + motivo, taxa});
        }
        check.unknown = std::move(motivo);
        return check;
    };
    const std::string text = dispatch::EstimarEntrega(apiKey, empresa.EMAIL, empresa.SENHA, query,
                                                      std::to_string(pedido.ID), db, endpoint);
    // Any other text is the platform's failure and becomes the reason; the fee itself is read from
    // the order's stored TAXAENTREGA after the call, not from this text.
    if (text != net::kTrue) {
        return holdUnknown({}, text);
    }
    const std::string taxa = store::PedidoPorId(db, pedido.ID).value_or(store::Pedido{}).TAXAENTREGA;
    const std::optional<long long> fee = store::Centavos(taxa);
    if (!fee) {
        return holdUnknown(taxa, "Taxa não reconhecida: " + taxa);
    }
    tellHistory({pedido.IDPEDIDO, store::kEventoEstimativa, query.categoriaNome, taxa});
    // A fee equal to the ceiling passes: with teto 1500, a fee of 1500 requests and 1501 holds.
    if (*fee <= teto) {
        if (hold) {
            store::LiberaPedido(db, pedido.IDPEDIDO);
        }
        check.verdict = FeeVerdict::Request;
        return check;
    }
    store::RetemPedido(db, pedido.IDPEDIDO, taxa, teto, {}, agora);
    check.heldNow = true;
    tellHistory({pedido.IDPEDIDO, store::kEventoRetido, "teto " + store::EmReais(teto), taxa});
    return check;
}

} // namespace brisko::courier
