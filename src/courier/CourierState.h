#pragma once
// Where an order's courier request stands, from its ID_MCH, its last request and what this program
// still holds in memory: what the card shows and what the delivery dialog asks before another one.
#include "Solicitacoes.h"

#include <optional>
#include <string_view>

namespace brisko::courier {

// Asked before a request by hand that could bring a second courier; only Yes sends.
inline constexpr std::string_view kAskAfterUnanswered =
    "A solicitação anterior deste pedido ficou sem resposta da plataforma e pode ter sido aceita: confira a "
    "página de gestão de pedidos antes de solicitar de novo.\n\nSolicitar outro entregador para este pedido?";
inline constexpr std::string_view kAskAfterRequested =
    "Já foi solicitado um entregador para este pedido.\n\nSolicitar outro entregador para este pedido?";

enum class CourierState {
    Pending,    // no request: the automatic pass or the operator may ask for one
    OnItsWay,   // a request is being sent now, by this program or another on the same database
    Requested,  // the platform accepted a request ("ROVEZOR", or accepted and still to be marked)
    Delivered,  // marked delivered by hand ("JA ENTREGUE") or another settled state
    Refused,    // the last request was certainly refused: no courier comes
    Unanswered, // the last request left without an answer: a courier may come
};

// `last`: the order's last request, if it had one; `acceptedUnwritten`: this program holds an
// acceptance of it whose mark is not yet written. An "ERRO ROVEZOR" whose request was not recorded
// (left by an older version) reads as unanswered: nobody can say that no courier comes.
CourierState CourierStateOf(std::string_view idMch, const std::optional<store::Solicitacao>& last,
                            bool acceptedUnwritten);

} // namespace brisko::courier
