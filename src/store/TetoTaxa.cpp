/*
 * Parses fee texts into centavos, writes centavos back as text, and keeps the fee-ceiling
 * preference and the RETIDOS rows of held orders. Centavos trims the text, drops an "R$", and
 * hands it to JsonNumber when it has no comma or to CommaDecimal when it has one. Both parsers
 * build a Decimal, which Centavos scales to two places with half-up rounding. GravaTetoTaxa stores
 * the ceiling and empties RETIDOS in one transaction. The other functions read, write or delete
 * single RETIDOS rows keyed by ORIGEM and IDPEDIDO, joined to PEDIDOS where the order's own row
 * matters.
 */
#include "TetoTaxa.h"

#include "Preferencias.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace brisko::store {
namespace {

// Every RETIDOS statement in this file binds this one ORIGEM, so a hold is found by its IDPEDIDO
// within that origin.
constexpr long long kOrigemAiqfome = 1;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// An amount as its significant digits (no leading zeros) times a power of ten.
struct Decimal {
    std::string digits;
    long long exponent = 0;
};

// Twelve digits of reais and two of centavos: far above any fee, far below an overflow.
constexpr long long kMaxCentavosDigits = 14;
// An exponent beyond this is no fee; the bound keeps the arithmetic below from overflowing.
constexpr long long kMaxExponent = 1000;

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Appends one written digit (a leading zero adds none); a digit after the decimal separator lowers
// the exponent.
void AddDigit(Decimal& amount, char c, bool fraction) {
    // A zero after the separator still lowers the exponent, so "0,05" ends with digits "5" and
    // exponent -2, which is 5 centavos.
    if (!amount.digits.empty() || c != '0') {
        amount.digits += c;
    }
    if (fraction) {
        --amount.exponent;
    }
}

// Trailing zeros move into the exponent, so that "100e-2" reads as short as "1".
Decimal Shortest(Decimal amount) {
    // "1,50" becomes digits "15" with exponent -1. An all-zero amount ends with no digits, and
    // Centavos answers 0 for that.
    while (!amount.digits.empty() && amount.digits.back() == '0') {
        amount.digits.pop_back();
        ++amount.exponent;
    }
    return amount;
}

// Digits with at most one decimal dot (either side may be empty, not both), then an optional
// exponent: JSON's numbers, and the dot the operator may type.
std::optional<Decimal> JsonNumber(std::string_view text) {
    Decimal amount;
    std::size_t at = 0;
    int written = 0;
    bool fraction = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        // A second dot is not a digit, so the scan stops there and the text fails the 'e' check:
        // "1.2.3" reads as nothing. A leading '-' also stops the scan with no digits written, so
        // negative amounts are refused.
        if (c == '.' && !fraction) {
            fraction = true;
        } else if (IsDigit(c)) {
            AddDigit(amount, c, fraction);
            ++written;
        } else {
            break;
        }
    }
    if (written == 0) {
        return std::nullopt;
    }
    if (at < text.size()) {
        if (text[at] != 'e' && text[at] != 'E') {
            return std::nullopt;
        }
        ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
            ++at;
        }
        if (at == text.size()) {
            return std::nullopt;
        }
        long long exponent = 0;
        for (; at < text.size(); ++at) {
            if (!IsDigit(text[at])) {
                return std::nullopt;
            }
            // The clamp keeps the multiplication small. "1e99999" reads as 1e1000, and the
            // 14-digit bound in Centavos then refuses it. "1e-99999" becomes 0 centavos.
            exponent = std::min(exponent * 10 + (text[at] - '0'), kMaxExponent);
        }
        amount.exponent += negative ? -exponent : exponent;
    }
    return Shortest(std::move(amount));
}

// Reais as written in Brazil: a whole part whose thousands may be set off by dots ("1.234"), a
// decimal comma, and its decimals (either part may be empty, not both).
std::optional<Decimal> CommaDecimal(std::string_view text) {
    const std::size_t comma = text.find(',');
    const std::string_view whole = text.substr(0, comma);
    // Only the first comma splits the text. Any later comma lands in the decimals and fails the
    // digit check, so "1,2,3" reads as nothing.
    const std::string_view decimals = text.substr(comma + 1);
    if (whole.empty() && decimals.empty()) {
        return std::nullopt;
    }
    if (whole.find('.') != std::string_view::npos) {
        // Groups of three after the first group of one to three: "1.234.567".
        std::size_t group = 0;
        // Walks from the right and counts the digits since the last dot. "1.234" passes with a
        // final group of 1. "12.34" fails at its dot with a group of 2. ".123" fails with a final
        // group of 0.
        for (std::size_t i = whole.size(); i-- > 0;) {
            if (whole[i] == '.') {
                if (group != 3) {
                    return std::nullopt;
                }
                group = 0;
            } else {
                ++group;
            }
        }
        if (group == 0 || group > 3) {
            return std::nullopt;
        }
    }
    Decimal amount;
    for (const char c : whole) {
        if (c != '.' && !IsDigit(c)) {
            return std::nullopt;
        }
        if (c != '.') {
            AddDigit(amount, c, false);
        }
    }
    for (const char c : decimals) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        AddDigit(amount, c, true);
    }
    return Shortest(std::move(amount));
}

PedidoRetido Retido(Statement& row) {
    return {row.Text("IDPEDIDO"), row.Text("TAXA"), row.Integer("TETO"), row.Text("MOTIVO"),
            row.Text("DATAHORA")};
}

} // namespace

std::optional<long long> Centavos(std::string_view reais) {
    reais = Trimmed(reais);
    if (reais.starts_with("R$")) {
        reais = Trimmed(reais.substr(2));
    }
    const std::optional<Decimal> amount =
        reais.find(',') == std::string_view::npos ? JsonNumber(reais) : CommaDecimal(reais);
    if (!amount) {
        return std::nullopt;
    }
    // digits × 10^exponent reais, in centavos: two places more.
    const std::string_view digits = amount->digits;
    if (digits.empty()) {
        return 0;
    }
    // Worked examples: "12.5" gives digits "125", exponent -1 and shift 1, so 1250. "6.555" gives
    // digits "6555" and shift -1, so kept is 3: 655, and the dropped '5' rounds it up to 656.
    const long long shift = amount->exponent + 2;
    if (shift >= 0) {
        // Fourteen digits stay well below the 19 a long long holds, so neither loop below can
        // overflow.
        if (static_cast<long long>(digits.size()) + shift > kMaxCentavosDigits) {
            return std::nullopt;
        }
        long long centavos = 0;
        for (const char c : digits) {
            centavos = centavos * 10 + (c - '0');
        }
        for (long long i = 0; i < shift; ++i) {
            centavos *= 10;
        }
        return centavos;
    }
    // Fewer places than written: the digits kept, and one more when the first dropped is 5 or more.
    const long long kept = static_cast<long long>(digits.size()) + shift;
    if (kept > kMaxCentavosDigits) {
        return std::nullopt;
    }
    long long centavos = 0;
    for (long long i = 0; i < kept; ++i) {
        centavos = centavos * 10 + (digits[static_cast<std::size_t>(i)] - '0');
    }
    // When kept is negative, every dropped place starts with an implied zero, so nothing rounds.
    // When kept is 0, digits[0] is the first dropped digit: "0.005" gives 0 kept, which rounds up
    // to 1.
    if (kept >= 0 && digits[static_cast<std::size_t>(kept)] >= '5') {
        ++centavos;
    }
    return centavos;
}

std::string Reais(long long centavos) {
    // Centavos never answers a negative amount, so the remainder lies between 0 and 99 and is
    // padded to two digits: 5 becomes "0,05".
    std::string cents = std::to_string(centavos % 100);
    return std::to_string(centavos / 100) + "," + (cents.size() < 2 ? "0" + cents : cents);
}

std::string EmReais(long long centavos) {
    return "R$ " + Reais(centavos);
}

std::string TaxaEmReais(std::string_view taxa) {
    const std::optional<long long> centavos = Centavos(taxa);
    return centavos ? EmReais(*centavos) : std::string(taxa);
}

std::string UtcText(Clock::time_point moment) {
    // Flooring drops the fraction of a second. What remains after the whole days is the time of
    // day, printed zero-padded so that these texts compare as the engine's own stamps do.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(moment);
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{seconds - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long long>(time.hours().count()),
                  static_cast<long long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()));
    return text;
}

std::optional<long long> LeTetoTaxa(Database& db) {
    const std::optional<std::string> text = LePreferencia(db, kPreferenciaTetoTaxa);
    const std::optional<long long> teto = text ? Centavos(*text) : std::nullopt;
    // A stored zero and an unreadable text both mean no ceiling, so callers test only for a value.
    if (!teto || *teto == 0) {
        return std::nullopt;
    }
    return teto;
}

bool GravaTetoTaxa(Database& db, std::string_view reais) {
    // A blank text means zero, which clears the ceiling. Centavos would refuse a blank text.
    const std::optional<long long> teto =
        Trimmed(reais).empty() ? std::optional<long long>(0) : Centavos(reais);
    if (!teto) {
        return false;
    }
    Transaction transaction(db);
    // The ceiling is stored normalized: "12.5" is kept as "12,50", and zero as an empty text.
    // Deleting every hold in the same transaction makes each held order be estimated again against
    // the new ceiling.
    GravaPreferencia(db, kPreferenciaTetoTaxa, *teto == 0 ? std::string() : Reais(*teto));
    db.Execute("DELETE FROM RETIDOS");
    transaction.Commit();
    return true;
}

void RetemPedido(Database& db, std::string_view idPedido, std::string_view taxa, long long teto,
                 std::string_view motivo, Clock::time_point quando) {
    // A row that conflicts on a unique key is replaced, so holding an order again overwrites its
    // earlier fee, reason and time.
    db.Prepare("INSERT OR REPLACE INTO RETIDOS (ORIGEM,IDPEDIDO,TAXA,TETO,DATAHORA,MOTIVO) VALUES "
               "(:ORIGEM,:IDPEDIDO,:TAXA,:TETO,:DATAHORA,:MOTIVO)")
        .Bind(":ORIGEM", kOrigemAiqfome)
        .Bind(":IDPEDIDO", idPedido)
        .Bind(":TAXA", taxa)
        .Bind(":TETO", teto)
        .Bind(":DATAHORA", UtcText(quando))
        .Bind(":MOTIVO", motivo)
        .Step();
}

std::optional<PedidoRetido> RetencaoDoPedido(Database& db, std::string_view idPedido) {
    Statement row =
        db.Prepare("SELECT IDPEDIDO, TAXA, TETO, MOTIVO, DATAHORA FROM RETIDOS WHERE ORIGEM = :ORIGEM AND "
                   "IDPEDIDO = :IDPEDIDO");
    // Binding the origin as well as IDPEDIDO keeps this lookup to the one origin whose holds this
    // file writes.
    row.Bind(":ORIGEM", kOrigemAiqfome).Bind(":IDPEDIDO", idPedido);
    if (!row.Step()) {
        return std::nullopt;
    }
    return Retido(row);
}

void LiberaPedido(Database& db, std::string_view idPedido) {
    db.Prepare("DELETE FROM RETIDOS WHERE ORIGEM = :ORIGEM AND IDPEDIDO = :IDPEDIDO")
        .Bind(":ORIGEM", kOrigemAiqfome)
        .Bind(":IDPEDIDO", idPedido)
        .Step();
}

std::vector<PedidoRetido> PedidosRetidos(Database& db) {
    Statement row =
        db.Prepare("SELECT R.IDPEDIDO, R.TAXA, R.TETO, R.MOTIVO, R.DATAHORA FROM RETIDOS R JOIN PEDIDOS P "
                   "ON P.ORIGEM = R.ORIGEM AND P.IDPEDIDO = R.IDPEDIDO "
                   "WHERE COALESCE(P.ID_MCH, '') = '' ORDER BY R.DATAHORA, R.rowid");
    std::vector<PedidoRetido> retidos;
    while (row.Step()) {
        retidos.push_back(Retido(row));
    }
    return retidos;
}

int ApagaRetidosSemPedido(Database& db) {
    // A hold whose order is no longer in PEDIDOS is deleted.
    Statement statement = db.Prepare("DELETE FROM RETIDOS WHERE NOT EXISTS (SELECT 1 FROM PEDIDOS P WHERE "
                                     "P.ORIGEM = RETIDOS.ORIGEM AND P.IDPEDIDO = RETIDOS.IDPEDIDO)");
    statement.Step();
    // Changes() counts the rows this DELETE removed.
    return statement.Changes();
}

} // namespace brisko::store
