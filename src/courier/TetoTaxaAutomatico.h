#pragma once
// The fee ceiling's check before an automatic request: the platform's estimate of the order, and
// the order held back when its fee is above the ceiling or cannot be known.
#include "Database.h"
#include "Empresa.h"
#include "Endpoint.h"
#include "LocalTime.h"
#include "Pedidos.h"
#include "URovezor.h"

#include <string>
#include <string_view>

namespace brisko::courier {

// The estimate of one order from the store, as the delivery dialog and the ceiling ask it.
dispatch::EstimateQuery EstimateQueryFor(const store::Empresa& empresa, const store::Pedido& pedido,
                                         std::string_view category, bool returnTrip);

enum class FeeVerdict {
    Request, // the fee is at or below the ceiling
    Held,    // above it, or not known: held (now, or before at this same ceiling and not yet due again)
};

struct FeeCheck {
    FeeVerdict verdict = FeeVerdict::Held;
    std::string unknown;        // held because no fee could be known: why (the estimate's text, say)
    bool heldNow = false;       // this check held the order, or held it for another reason than before
    std::string historyFailure; // the first history write that failed
};

// Checks `pedido` against the ceiling `teto` (centavos) at `agora`. An order held above this same
// ceiling is not estimated again; one held because its fee could not be known is, once it has been
// held for store::kNovaEstimativa. A fee that comes within the ceiling releases the hold. Throws
// DatabaseError when the hold cannot be read or written.
FeeCheck ConfereTeto(store::Database& db, const store::Empresa& empresa, const store::Pedido& pedido,
                     const dispatch::EstimateQuery& query, long long teto, std::string_view apiKey,
                     const dispatch::Endpoint& endpoint, Clock::time_point agora = Clock::now());

} // namespace brisko::courier
