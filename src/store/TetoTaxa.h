#pragma once
// The fee ceiling of automatic scheduling and the orders it holds back. The ceiling is a preference
// in reais ("TETOTAXA"); none, or zero, leaves automatic scheduling as it always was.
#include "Database.h"
#include "LocalTime.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisko::store {

inline constexpr std::string_view kPreferenciaTetoTaxa = "TETOTAXA";

// An amount of reais in centavos, from any text the platform may send as a fee or the operator may
// type, after an optional "R$": a number as JSON writes one ("12.5", "6.555", "1e2", "1.25E+1") or
// reais with a decimal comma and optional thousands dots ("12,50", "1.234,56"). More than two
// decimals round half up to the centavo. Nothing for any other text, a negative amount included:
// an amount that cannot be read is never taken for zero.
std::optional<long long> Centavos(std::string_view reais);
// "12,50" for 1250: the amount alone, as a form field or a spreadsheet column shows it.
std::string Reais(long long centavos);
// "R$ 12,50": how the program's own texts (alerts, history, summaries) write an amount.
std::string EmReais(long long centavos);
// A fee as the platform sent it, written as EmReais; one that cannot be read, as it came.
std::string TaxaEmReais(std::string_view taxa);

// The ceiling in centavos; nothing when none is set (or it is zero or unreadable).
std::optional<long long> LeTetoTaxa(Database& db);
// Sets the ceiling ("" or "0": none) and releases every held order for a new estimate. Throws
// DatabaseError; answers false, changing nothing, for a text that is not an amount.
bool GravaTetoTaxa(Database& db, std::string_view reais);

// How long an order whose fee could not be known stays held before it is estimated again: a
// platform's hiccup must not hold an order for the day.
inline constexpr std::chrono::minutes kNovaEstimativa{5};

struct PedidoRetido {
    std::string IDPEDIDO{};
    std::string TAXA{};     // the fee as the platform wrote it; empty when none came
    long long TETO = 0;     // the ceiling it was held under, in centavos
    std::string MOTIVO{};   // why the fee is not known; empty for a fee above the ceiling
    std::string DATAHORA{}; // when it was held, "yyyy-mm-dd hh:mm:ss" UTC

    // The fee could not be known: no estimate came, or its text is not an amount.
    bool TaxaDesconhecida() const { return !MOTIVO.empty(); }
    bool operator==(const PedidoRetido&) const = default;
};

// Holds the order back under the ceiling `teto` at `quando`: with its fee `taxa` above it, or, with
// a `motivo`, because its fee could not be known.
void RetemPedido(Database& db, std::string_view idPedido, std::string_view taxa, long long teto,
                 std::string_view motivo = {}, Clock::time_point quando = Clock::now());
// "yyyy-mm-dd hh:mm:ss" UTC, as the engine's strftime('now') writes it.
std::string UtcText(Clock::time_point moment);
// The order's hold, if it is held.
std::optional<PedidoRetido> RetencaoDoPedido(Database& db, std::string_view idPedido);
// Releases the order for a new estimate (the operator asked for a courier by hand).
void LiberaPedido(Database& db, std::string_view idPedido);
// Every held order still pending, the oldest hold first.
std::vector<PedidoRetido> PedidosRetidos(Database& db);
// Deletes the holds of orders that are gone; answers how many went.
int ApagaRetidosSemPedido(Database& db);

} // namespace brisko::store
