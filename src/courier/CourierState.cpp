/*
 * Reduces an order's ID_MCH, its last request and an unwritten acceptance to one state, checked in
 * a fixed order so that the earlier facts win.
 */
#include "CourierState.h"

namespace brisko::courier {

CourierState CourierStateOf(std::string_view idMch, const std::optional<store::Solicitacao>& last,
                            bool acceptedUnwritten) {
    if (acceptedUnwritten) {
        return CourierState::Requested;
    }
    // A request on its way outranks the stored mark, so an order being sent reads OnItsWay
    // whatever its ID_MCH says.
    if (last && last->aCaminho) {
        return CourierState::OnItsWay;
    }
    if (idMch.empty()) {
        return CourierState::Pending;
    }
    if (idMch == "ROVEZOR") {
        return CourierState::Requested;
    }
    if (idMch == "ERRO ROVEZOR") {
        return last && last->ESTADO == store::kSolicitacaoRecusada ? CourierState::Refused
                                                                   : CourierState::Unanswered;
    }
    // Any other non-empty ID_MCH reads Delivered.
    return CourierState::Delivered;
}

} // namespace brisko::courier
