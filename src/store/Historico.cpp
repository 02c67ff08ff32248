/*
 * Writes and reads the per-order event log in HISTORICO for orders of origin 1. AnotaEvento
 * inserts one row stamped with the engine's UTC time inside a CommitsWithoutDiskWait scope and
 * turns any exception into a status text. AnotaEstimativa first looks the order up through
 * PedidoPorId. HistoricoDoPedido reads the events back in insert order, and ApagaHistoricoAntigo
 * purges them by age.
 */
#include "Historico.h"

#include "Pedidos.h"

#include <exception>
#include <optional>

namespace brisko::store {
namespace {

constexpr long long kOrigemAiqfome = 1;

std::string Falha(const char* what) {
    return std::string("Histórico não gravado: ") + what;
}

} // namespace

// Example of the cut: a 600-character detail is stored as its first 499 characters plus "…", 500
// in all; one of exactly 500 characters is kept whole.
std::string AnotaEvento(Database& db, const EventoPedido& evento) {
    try {
        // The scope covers the Step, where the insert commits when no transaction is open; the
        // connection's setting comes back when the try block ends, also on throw.
        const CommitsWithoutDiskWait quick(db);
        // The engine counts a text's characters, not its bytes: the cut never splits one.
        db.Prepare(
              "INSERT INTO HISTORICO (ORIGEM,IDPEDIDO,DATAHORA,EVENTO,DETALHE,TAXA) VALUES "
              "(:ORIGEM,:IDPEDIDO,strftime('%Y-%m-%d %H:%M:%S','now'),:EVENTO,"
              "CASE WHEN length(:DETALHE) > :MAX THEN substr(:DETALHE, 1, :MAX - 1) || '…' ELSE :DETALHE END,"
              "CASE WHEN length(:TAXA) > :MAX THEN substr(:TAXA, 1, :MAX - 1) || '…' ELSE :TAXA END)")
            .Bind(":ORIGEM", kOrigemAiqfome)
            .Bind(":IDPEDIDO", evento.idPedido)
            .Bind(":EVENTO", evento.evento)
            .Bind(":DETALHE", evento.detalhe)
            .Bind(":TAXA", evento.taxa)
            .Bind(":MAX", kMaxCaracteresHistorico)
            .Step();
        return {};
    } catch (const std::exception& e) {
        return Falha(e.what());
    } catch (...) {
        return Falha("?");
    }
}

std::string AnotaEstimativa(Database& db, long long id, std::string_view detalhe) {
    std::optional<Pedido> pedido;
    try {
        pedido = PedidoPorId(db, id);
    } catch (const std::exception& e) {
        return Falha(e.what());
    }
    // A lookup error becomes the status text, and an order that no longer exists records nothing
    // and answers empty. The fee stored on the order goes into TAXA.
    return pedido ? AnotaEvento(db, {pedido->IDPEDIDO, kEventoEstimativa, detalhe, pedido->TAXAENTREGA})
                  : std::string();
}

std::vector<LinhaHistorico> HistoricoDoPedido(Database& db, std::string_view idPedido) {
    // DATAHORA is stored as UTC and converted to the machine's local time only for display; ORDER
    // BY ID gives insertion order.
    Statement row = db.Prepare("SELECT strftime('%d/%m/%Y %H:%M:%S', DATAHORA, 'localtime') AS HORA, EVENTO, "
                               "DETALHE, TAXA FROM HISTORICO WHERE ORIGEM = :ORIGEM AND IDPEDIDO = :IDPEDIDO "
                               "ORDER BY ID");
    row.Bind(":ORIGEM", kOrigemAiqfome).Bind(":IDPEDIDO", idPedido);
    std::vector<LinhaHistorico> linhas;
    while (row.Step()) {
        linhas.push_back({row.Text("HORA"), row.Text("EVENTO"), row.Text("DETALHE"), row.Text("TAXA")});
    }
    return linhas;
}

int ApagaHistoricoAntigo(Database& db) {
    // The text comparison orders by time because DATAHORA is written in the same sortable UTC form
    // as this bound.
    Statement statement =
        db.Prepare("DELETE FROM HISTORICO WHERE DATAHORA < strftime('%Y-%m-%d %H:%M:%S', 'now', '-90 days')");
    statement.Step();
    return statement.Changes();
}

} // namespace brisko::store
