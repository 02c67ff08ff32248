// The courier request's claim and outcome statements: one request on its way per order, whatever
// state the order was read in, and an outcome recorded only by the claim that holds the order.
#include <gtest/gtest.h>

#include "StoreFixture.h"

#include <optional>
#include <string>

namespace brisko::test {
namespace {

// A request row as another requester left it, claimed `age` ago.
void PlantRequest(store::Database& db, long long id, std::string_view estado, std::string_view chave,
                  std::string_view age = "+0 seconds") {
    // The row gets the engine's current time shifted by age, written in the same format as the
    // other times.
    db.Prepare("INSERT INTO SOLICITACOES (PEDIDO, ESTADO, CHAVE, DATAHORA) VALUES (:ID, :ESTADO, :CHAVE, "
               "strftime('%Y-%m-%d %H:%M:%S', 'now', :AGE))")
        .Bind(":ID", id)
        .Bind(":ESTADO", estado)
        .Bind(":CHAVE", chave)
        .Bind(":AGE", age)
        .Step();
}

constexpr const char* kStale = "-181 seconds"; // past kValidadeReserva

TEST_F(StoreTest, AClaimIsTakenOnlyFromTheStateReadAndWhileNoOtherRequestIsOnItsWay) {
    // An empty request means no row is planted; an empty age falls back to one hour ago.
    struct Case {
        const char* what;
        std::optional<std::string> stored; // ID_MCH
        const char* request;               // the last request's state; "" for none
        const char* age;
        const char* read;                // ID_MCH as the requester read it
        std::optional<std::string> seen; // the key read; nothing: any settled request
        bool takeOver;
        bool claimed;
        const char* after;
    };
    // The first case shows the pattern: the order is stored as NULL and read as "", with no
    // request, so the claim succeeds and sets the order to the error state while the request is on
    // its way. A fresh request on its way blocks a claim even with takeOver, and a stale one
    // yields only with it. A seen key must equal the last request's key, and nothing matches any
    // settled request.
    const Case cases[] = {
        {"pending as imported (NULL)", std::nullopt, "", "", "", std::nullopt, false, true, "ERRO ROVEZOR"},
        {"pending again after a refusal by hand", std::string(""), "RECUSADA", "", "", std::nullopt, false,
         true, "ERRO ROVEZOR"},
        {"requested meanwhile", std::string("ROVEZOR"), "ACEITA", "", "", std::nullopt, false, false,
         "ROVEZOR"},
        {"delivered meanwhile", std::string("JA ENTREGUE"), "", "", "", std::nullopt, false, false,
         "JA ENTREGUE"},
        {"read in the error state while the pass's request is on its way", std::string("ERRO ROVEZOR"),
         "ENVIANDO", "+0 seconds", "ERRO ROVEZOR", std::string("k"), false, false, "ERRO ROVEZOR"},
        {"on its way cannot be taken over", std::string("ERRO ROVEZOR"), "ENVIANDO", "+0 seconds",
         "ERRO ROVEZOR", std::string("k"), true, false, "ERRO ROVEZOR"},
        {"left on its way past its validity, not asked to take it over", std::string("ERRO ROVEZOR"),
         "ENVIANDO", kStale, "ERRO ROVEZOR", std::string("k"), false, false, "ERRO ROVEZOR"},
        {"left on its way past its validity, taken over", std::string("ERRO ROVEZOR"), "ENVIANDO", kStale,
         "ERRO ROVEZOR", std::string("k"), true, true, "ERRO ROVEZOR"},
        {"a refusal, asked again by hand", std::string("ERRO ROVEZOR"), "RECUSADA", "", "ERRO ROVEZOR",
         std::string("k"), false, true, "ERRO ROVEZOR"},
        {"read without a request, one made meanwhile", std::string("ERRO ROVEZOR"), "SEM RESPOSTA", "",
         "ERRO ROVEZOR", std::string(""), false, false, "ERRO ROVEZOR"},
        {"read with another request than the last", std::string("ERRO ROVEZOR"), "SEM RESPOSTA", "",
         "ERRO ROVEZOR", std::string("other"), false, false, "ERRO ROVEZOR"},
        {"requested, asked again by hand: stays requested", std::string("ROVEZOR"), "ACEITA", "", "ROVEZOR",
         std::string("k"), false, true, "ROVEZOR"},
        {"delivered, asked by hand", std::string("JA ENTREGUE"), "", "", "JA ENTREGUE", std::string(""),
         false, true, "JA ENTREGUE"},
        {"the error state from before requests were recorded", std::string("ERRO ROVEZOR"), "", "",
         "ERRO ROVEZOR", std::string(""), false, true, "ERRO ROVEZOR"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own order, inserted at the current engine time.
        const long long id = InsertOrderAt(db, {"claim-" + std::to_string(++n), c.stored}, "");
        if (*c.request != '\0') {
            PlantRequest(db, id, c.request, "k", *c.age != '\0' ? c.age : "-1 hours");
        }
        // The last field is the pickup text, stored as RETIRADA.
        store::Reserva reserva{id, c.read, c.seen, c.takeOver, "01/01/2030 10:00"};
        const std::optional<std::string> key = store::ReservaPedido(db, reserva);
        EXPECT_EQ(key.has_value(), c.claimed);
        EXPECT_EQ(store::PedidoPorId(db, id)->ID_MCH, c.after);
        const std::optional<store::Solicitacao> row = store::LeSolicitacao(db, id);
        if (c.claimed) {
            ASSERT_TRUE(row);
            EXPECT_EQ(row->CHAVE, *key);
            EXPECT_TRUE(row->aCaminho);
            EXPECT_EQ(row->RETIRADA, "01/01/2030 10:00");
            // After the first claim the order has a request on its way, so the same reading cannot
            // claim it again.
            EXPECT_FALSE(store::ReservaPedido(db, reserva)) << "claimed twice from one reading";
        } else if (*c.request != '\0') {
            // A refused claim leaves the planted row and its key as they were.
            EXPECT_EQ(row->CHAVE, "k") << "the other request's row is untouched";
        } else {
            EXPECT_FALSE(row);
        }
    }
    EXPECT_FALSE(store::ReservaPedido(db, {999, "", std::nullopt, false, {}})) << "an order that is gone";
    EXPECT_FALSE(store::LeSolicitacao(db, 999));
}

TEST_F(StoreTest, OnlyTheClaimThatHoldsTheOrderRecordsItsOutcome) {
    // The claim reads the order's current state and asks with no seen key; value() throws if the
    // claim is refused.
    const auto claim = [this](const char* idPedido, std::optional<std::string> stored) {
        const long long id = InsertOrderAt(db, {idPedido, std::move(stored)}, "");
        const std::string read = store::PedidoPorId(db, id)->ID_MCH;
        return std::pair{id, store::ReservaPedido(db, {id, read, std::nullopt, false, {}}).value()};
    };
    const auto state = [this](long long id) {
        const auto row = store::LeSolicitacao(db, id);
        // The result is "ESTADO|RESPOSTA", or "none" when the order has no request row.
        return row ? row->ESTADO + "|" + row->RESPOSTA : std::string("none");
    };
    // This reads the raw column, because a Pedido shows NULL and "" alike.
    const auto isNull = [this](long long id) {
        auto row = db.Prepare("SELECT ID_MCH IS NULL AS N FROM PEDIDOS WHERE ID = :ID");
        row.Bind(":ID", id).Step();
        return row.Integer("N") == 1;
    };

    const auto [accepted, acceptedKey] = claim("out-1", std::nullopt);
    store::MarcaAceita(db, accepted, acceptedKey);
    EXPECT_EQ(store::PedidoPorId(db, accepted)->ID_MCH, "ROVEZOR");
    EXPECT_EQ(state(accepted), "ACEITA|");

    const auto [refused, refusedKey] = claim("out-2", std::nullopt);
    // With no last argument, a refusal leaves the error state; passing "" instead puts ID_MCH back
    // to NULL.
    store::MarcaRecusada(db, refused, refusedKey, "Fora da área", std::nullopt);
    EXPECT_EQ(store::PedidoPorId(db, refused)->ID_MCH, "ERRO ROVEZOR");
    EXPECT_EQ(state(refused), "RECUSADA|Fora da área");

    const auto [putBack, putBackKey] = claim("out-3", std::nullopt);
    store::MarcaRecusada(db, putBack, putBackKey, "Fora da área", "");
    EXPECT_TRUE(isNull(putBack)) << "back as the import left it";

    const auto [unanswered, unansweredKey] = claim("out-4", std::string("ROVEZOR"));
    // No answer leaves the order's state as it was and records only the request's outcome and
    // text.
    store::MarcaSemResposta(db, unanswered, unansweredKey, "Read timed out");
    EXPECT_EQ(store::PedidoPorId(db, unanswered)->ID_MCH, "ROVEZOR");
    EXPECT_EQ(state(unanswered), "SEM RESPOSTA|Read timed out");
    // A megabyte of an answer is kept as its first characters, never split inside one.
    std::string huge;
    while (huge.size() < (1u << 20)) {
        huge += "ã";
    }
    store::MarcaSemResposta(db, unanswered, unansweredKey, huge);
    const std::string kept = store::LeSolicitacao(db, unanswered)->RESPOSTA;
    EXPECT_EQ(kept, huge.substr(0, 2 * (store::kMaxCaracteresHistorico - 1)) + "…");

    const auto [undone, undoneKey] = claim("out-5", std::nullopt);
    // Undoing a claim puts ID_MCH back to NULL and removes the request row.
    store::DesfazReserva(db, undone, undoneKey, "");
    EXPECT_TRUE(isNull(undone));
    EXPECT_EQ(state(undone), "none");

    // Taken over once past its validity: the first claim's late outcome changes nothing.
    const auto [taken, oldKey] = claim("out-6", std::nullopt);
    // This makes every request an hour old, so out-6's claim is past its validity and can be taken
    // over with its old key.
    db.Execute("UPDATE SOLICITACOES SET DATAHORA = strftime('%Y-%m-%d %H:%M:%S', 'now', '-1 hours')");
    const auto newKey = store::ReservaPedido(db, {taken, "ERRO ROVEZOR", oldKey, true, {}});
    ASSERT_TRUE(newKey);
    // Each late call carries the old key, so none of them matches the request that now holds the
    // order.
    store::MarcaRecusada(db, taken, oldKey, "late", "");
    store::MarcaSemResposta(db, taken, oldKey, "late");
    store::DesfazReserva(db, taken, oldKey, "");
    EXPECT_EQ(store::PedidoPorId(db, taken)->ID_MCH, "ERRO ROVEZOR");
    EXPECT_EQ(state(taken), "ENVIANDO|");
    EXPECT_EQ(store::LeSolicitacao(db, taken)->CHAVE, *newKey);

    // An order's request goes with the order.
    db.Execute("DELETE FROM PEDIDOS WHERE IDPEDIDO = 'out-1'");
    EXPECT_EQ(state(accepted), "none");
    // The four left belong to out-2, out-3, out-4 and out-6.
    EXPECT_EQ(store::SolicitacoesRecentes(db).size(), 4u); // out-5 undone, out-1 gone
}

} // namespace
} // namespace brisko::test
