#include "Solicitacoes.h"

#include "Historico.h"
#include "Pedidos.h"

namespace brisko::store {
namespace {

// Whether a claim is still on its way, judged by the engine's clock as the claim was stamped.
std::string ACaminho(std::string_view tabela) {
    const std::string t(tabela);
    return "(" + t + ".ESTADO = 'ENVIANDO' AND " + t + ".DATAHORA > strftime('%Y-%m-%d %H:%M:%S', 'now', '-" +
           std::to_string(kValidadeReserva.count()) + " seconds'))";
}

Solicitacao LeLinha(const Statement& row) {
    return {row.Integer("PEDIDO"), row.Text("ESTADO"),   row.Text("CHAVE"),
            row.Text("RETIRADA"),  row.Text("RESPOSTA"), row.Integer("A_CAMINHO") != 0};
}

std::string NovaChave(Database& db) {
    Statement key = db.Prepare("SELECT lower(hex(randomblob(16))) AS CHAVE");
    key.Step();
    return key.Text("CHAVE");
}

// A new claim row, or the order's last request taken over: only when that request is settled (or
// left on its way past its validity, when allowed) and is the one the requester read.
bool TomaSolicitacao(Database& db, const Reserva& reserva, std::string_view chave) {
    Statement claim = db.Prepare(
        "INSERT INTO SOLICITACOES (PEDIDO, ESTADO, CHAVE, DATAHORA, RETIRADA, RESPOSTA) "
        "VALUES (:ID, 'ENVIANDO', :CHAVE, strftime('%Y-%m-%d %H:%M:%S', 'now'), :RETIRADA, NULL) "
        "ON CONFLICT (PEDIDO) DO UPDATE SET ESTADO = 'ENVIANDO', CHAVE = excluded.CHAVE, "
        "DATAHORA = excluded.DATAHORA, RETIRADA = excluded.RETIRADA, RESPOSTA = NULL "
        "WHERE (:QUALQUER OR SOLICITACOES.CHAVE = :VISTA) AND (SOLICITACOES.ESTADO <> 'ENVIANDO' OR "
        "(:RETOMA AND NOT " +
        ACaminho("SOLICITACOES") + "))");
    claim.Bind(":ID", reserva.id)
        .Bind(":CHAVE", chave)
        .Bind(":RETIRADA", reserva.retirada)
        .Bind(":QUALQUER", reserva.vista ? 0LL : 1LL)
        .Bind(":VISTA", reserva.vista.value_or(""))
        .Bind(":RETOMA", reserva.retomaVencida ? 1LL : 0LL)
        .Step();
    return claim.Changes() == 1;
}

// ID_MCH as read leaves the pending state; any other state stays as it is.
bool TomaPedido(Database& db, const Reserva& reserva) {
    Statement claim = db.Prepare(
        "UPDATE PEDIDOS SET ID_MCH = CASE WHEN COALESCE(ID_MCH, '') = '' THEN 'ERRO ROVEZOR' ELSE ID_MCH END "
        "WHERE ID = :ID AND COALESCE(ID_MCH, '') = :LIDO");
    claim.Bind(":ID", reserva.id).Bind(":LIDO", reserva.lido).Step();
    return claim.Changes() == 1;
}

void Encerra(Database& db, long long id, std::string_view chave, std::string_view estado,
             std::string_view resposta) {
    // The platform's words are kept as the history keeps them: the cards read them every 2 s.
    db.Prepare(
          "UPDATE SOLICITACOES SET ESTADO = :ESTADO, RESPOSTA = NULLIF(CASE WHEN length(:RESPOSTA) > :MAX "
          "THEN substr(:RESPOSTA, 1, :MAX - 1) || '…' ELSE :RESPOSTA END, '') "
          "WHERE PEDIDO = :ID AND CHAVE = :CHAVE")
        .Bind(":ESTADO", estado)
        .Bind(":RESPOSTA", resposta)
        .Bind(":MAX", kMaxCaracteresHistorico)
        .Bind(":ID", id)
        .Bind(":CHAVE", chave)
        .Step();
}

// The claim's "ERRO ROVEZOR" back to `anterior` ("" back to NULL), while this claim holds the order.
void Devolve(Database& db, long long id, std::string_view chave, std::string_view anterior) {
    db.Prepare("UPDATE PEDIDOS SET ID_MCH = NULLIF(:ANTERIOR, '') WHERE ID = :ID AND ID_MCH = 'ERRO ROVEZOR' "
               "AND EXISTS (SELECT 1 FROM SOLICITACOES WHERE PEDIDO = :ID AND CHAVE = :CHAVE)")
        .Bind(":ANTERIOR", anterior)
        .Bind(":ID", id)
        .Bind(":CHAVE", chave)
        .Step();
}

} // namespace

std::optional<std::string> ReservaPedido(Database& db, const Reserva& reserva) {
    // The claim must outlive a power cut: a request sent on a claim the disk lost could be sent again.
    const CommitsWaitingForDisk durable(db);
    Transaction transaction(db);
    std::string chave = NovaChave(db);
    if (!TomaSolicitacao(db, reserva, chave) || !TomaPedido(db, reserva)) {
        return std::nullopt; // rolled back
    }
    transaction.Commit();
    return chave;
}

void MarcaAceita(Database& db, long long id, std::string_view chave) {
    const CommitsWithoutDiskWait quick(db);
    Transaction transaction(db);
    MarcaRovezor(db, id);
    Encerra(db, id, chave, kSolicitacaoAceita, {});
    transaction.Commit();
}

void MarcaRecusada(Database& db, long long id, std::string_view chave, std::string_view resposta,
                   std::optional<std::string_view> devolvePara) {
    Transaction transaction(db);
    if (devolvePara) {
        Devolve(db, id, chave, *devolvePara);
    }
    Encerra(db, id, chave, kSolicitacaoRecusada, resposta);
    transaction.Commit();
}

void MarcaSemResposta(Database& db, long long id, std::string_view chave, std::string_view resposta) {
    Encerra(db, id, chave, kSolicitacaoSemResposta, resposta);
}

void DesfazReserva(Database& db, long long id, std::string_view chave, std::string_view lido) {
    Transaction transaction(db);
    Devolve(db, id, chave, lido);
    db.Prepare("DELETE FROM SOLICITACOES WHERE PEDIDO = :ID AND CHAVE = :CHAVE")
        .Bind(":ID", id)
        .Bind(":CHAVE", chave)
        .Step();
    transaction.Commit();
}

std::optional<Solicitacao> LeSolicitacao(Database& db, long long id) {
    Statement row = db.Prepare("SELECT *, " + ACaminho("SOLICITACOES") +
                               " AS A_CAMINHO FROM SOLICITACOES WHERE PEDIDO = :ID");
    row.Bind(":ID", id);
    if (!row.Step()) {
        return std::nullopt;
    }
    return LeLinha(row);
}

std::vector<Solicitacao> SolicitacoesRecentes(Database& db) {
    Statement row = db.Prepare("SELECT S.*, " + ACaminho("S") +
                               " AS A_CAMINHO FROM SOLICITACOES S JOIN PEDIDOS P ON P.ID = S.PEDIDO "
                               "WHERE P.DATAHORA >= strftime('%Y-%m-%d %H:%M:%S','now','-13 hours')");
    std::vector<Solicitacao> rows;
    while (row.Step()) {
        rows.push_back(LeLinha(row));
    }
    return rows;
}

} // namespace brisko::store
