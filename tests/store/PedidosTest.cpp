/*
 * These tests cover the order queries: the 13-hour window, list and pending ordering, the
 * retention of two days, inserting and reading back, duplicate rejection, and the state and
 * estimate updates. Orders are placed at engine-relative times with the fixture's InsertOrderAt.
 * The tests whose cases lie one second apart run their inserts and queries inside
 * WithinOneEngineSecond, so every 'now' falls in the same second. Ids and Contains reduce the
 * returned Pedido rows to their IDPEDIDO values for comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "StoreFixture.h"

namespace brisko::test {
namespace {

using store::Pedido;

std::vector<std::string> Ids(const std::vector<Pedido>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        ids.push_back(row.IDPEDIDO);
    }
    return ids;
}

bool Contains(const std::vector<Pedido>& rows, std::string_view idPedido) {
    return std::any_of(rows.begin(), rows.end(), [&](const Pedido& p) { return p.IDPEDIDO == idPedido; });
}

// modifier serves as both the order's id and the time offset given to InsertOrderAt.
struct WindowCase {
    const char* modifier;
    bool inside;
};

// 13 hours is 46800 seconds, so -46801 seconds is the first second outside; an order with no date
// is never listed.
TEST_F(StoreTest, TimeWindowIsThirteenEngineHoursWithTheBoundInside) {
    const WindowCase cases[] = {
        {"+0 seconds", true},      {"-3 hours", true},
        {"-12 hours", true},       // marketplace 3 h behind UTC: created 9 h ago
        {"-13 hours", true},       // exactly the bound
        {"-46801 seconds", false}, // one second before the bound
        {"-14 hours", false},      // marketplace 3 h behind UTC: created 11 h ago
        {"-3 days", false},
    };
    const auto [list, pending] = WithinOneEngineSecond(db, [&] {
        db.Execute("DELETE FROM PEDIDOS");
        for (const auto& c : cases) {
            InsertOrderAt(db, {c.modifier, std::nullopt}, c.modifier);
        }
        InsertOrderWithText(db, {"null-date", std::nullopt}, std::nullopt);
        return std::pair{store::ListaPedidos(db), store::PedidosPendentes(db)};
    });
    for (const auto& c : cases) {
        EXPECT_EQ(Contains(list, c.modifier), c.inside) << c.modifier;
        EXPECT_EQ(Contains(pending, c.modifier), c.inside) << c.modifier;
    }
    EXPECT_FALSE(Contains(list, "null-date"));
    EXPECT_FALSE(Contains(pending, "null-date"));
}

// All rows share one time, so import order decides: orders with no state or "" come first, newest
// first (f, c, a), then the rest newest first (e, d, b).
TEST_F(StoreTest, ListPutsOrdersWithoutRequestFirstThenLatestImportFirst) {
    const struct {
        const char* id;
        std::optional<std::string> idMch;
    } rows[] = {
        {"a-null", std::nullopt},   {"b-rovezor", "ROVEZOR"},      {"c-empty", ""},
        {"d-erro", "ERRO ROVEZOR"}, {"e-entregue", "JA ENTREGUE"}, {"f-null", std::nullopt},
    };
    for (const auto& r : rows) {
        InsertOrderAt(db, {r.id, r.idMch}, "-1 hours");
    }
    EXPECT_EQ(Ids(store::ListaPedidos(db)),
              (std::vector<std::string>{"f-null", "c-empty", "a-null", "e-entregue", "d-erro", "b-rovezor"}));
    // The pending list holds only orders with NULL or "", and it runs oldest first.
    EXPECT_EQ(Ids(store::PedidosPendentes(db)), (std::vector<std::string>{"a-null", "c-empty", "f-null"}));
}

// Two days is 172800 seconds: the order at exactly that age stays, while 172801 seconds and 5 days
// are deleted whatever their state, so the count is 2.
TEST_F(StoreTest, RetentionDeletesStrictlyOlderThanTwoEngineDaysWhateverTheState) {
    const int deleted = WithinOneEngineSecond(db, [&] {
        db.Execute("DELETE FROM PEDIDOS");
        InsertOrderAt(db, {"at-bound", std::nullopt}, "-2 days");
        InsertOrderAt(db, {"recent", "ROVEZOR"}, "-1 days");
        InsertOrderAt(db, {"old-pending", std::nullopt}, "-172801 seconds");
        InsertOrderAt(db, {"old-sent", "ROVEZOR"}, "-5 days");
        return store::ApagaPedidosAntigos(db);
    });
    EXPECT_EQ(deleted, 2);
    auto left = db.Prepare("SELECT IDPEDIDO FROM PEDIDOS ORDER BY ID");
    std::vector<std::string> ids;
    while (left.Step()) {
        ids.push_back(left.Text("IDPEDIDO"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"at-bound", "recent"}));
}

// The 19-digit prefix is not found, so the lookup matches the whole id. ID_MCH is stored as NULL
// yet reads back as "", while VALUE is stored as an empty text.
TEST_F(StoreTest, InsertedOrderKeepsItsTextsAndStartsPending) {
    const store::NovoPedido novo{.DATAHORA = EngineTime(db, "-1 hours"),
                                 .IDPEDIDO = "98765432109876543210",
                                 .CLIENTE = "Ana Lu\xC3\xADsa",
                                 .TELEFONE = "(11) 99999-0000",
                                 .ENDERECO = "Rua A & B, 10 #2",
                                 .LATITUDE = "-23.5505",
                                 .LONGITUDE = "-46.6333"};
    EXPECT_FALSE(store::PedidoJaImportado(db, novo.IDPEDIDO));
    store::InserePedido(db, novo);
    EXPECT_TRUE(store::PedidoJaImportado(db, novo.IDPEDIDO));
    EXPECT_FALSE(store::PedidoJaImportado(db, "9876543210987654321"));

    const auto list = store::ListaPedidos(db);
    ASSERT_EQ(list.size(), 1u);
    const Pedido& p = list[0];
    EXPECT_EQ(p.ORIGEM, 1);
    EXPECT_EQ(p.IDPEDIDO, novo.IDPEDIDO);
    EXPECT_EQ(p.DATAHORA, novo.DATAHORA);
    EXPECT_EQ(p.CLIENTE, novo.CLIENTE);
    EXPECT_EQ(p.TELEFONE, novo.TELEFONE);
    EXPECT_EQ(p.ENDERECO, novo.ENDERECO);
    EXPECT_EQ(p.LATITUDE, novo.LATITUDE);
    EXPECT_EQ(p.LONGITUDE, novo.LONGITUDE);
    EXPECT_EQ(p.ID_MCH, "");
    EXPECT_EQ(p.VALUE, "");

    auto kinds = db.Prepare("SELECT typeof(ORIGEM) AS O, typeof(IDPEDIDO) AS I, typeof(VALUE) AS V, "
                            "typeof(ID_MCH) AS M FROM PEDIDOS");
    ASSERT_TRUE(kinds.Step());
    EXPECT_EQ(kinds.Text("O"), "integer");
    EXPECT_EQ(kinds.Text("I"), "text") << "a numeric-looking id stays text";
    EXPECT_EQ(kinds.Text("V"), "text");
    EXPECT_EQ(kinds.Text("M"), "null");
}

// Uniqueness is on the pair ORIGEM and IDPEDIDO; the failed insert leaves one row, and the same
// connection can still insert.
TEST_F(StoreTest, SecondInsertOfTheSameOrderFailsCleanly) {
    const store::NovoPedido novo{.DATAHORA = EngineTime(db, ""), .IDPEDIDO = "555"};
    store::InserePedido(db, novo);
    try {
        store::InserePedido(db, novo);
        FAIL() << "stored the same order twice";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "UNIQUE constraint failed: PEDIDOS.ORIGEM, PEDIDOS.IDPEDIDO");
    }
    EXPECT_EQ(store::ListaPedidos(db).size(), 1u);
    store::InserePedido(db, {.DATAHORA = novo.DATAHORA, .IDPEDIDO = "556"}); // the connection goes on
    EXPECT_EQ(store::ListaPedidos(db).size(), 2u);
}

// Each mark is applied to a only; after either one, b is the only pending order.
TEST_F(StoreTest, StateMarksAndEstimateChangeOnlyTheirRow) {
    const long long a = InsertOrderAt(db, {"a", std::nullopt}, "-1 hours");
    const long long b = InsertOrderAt(db, {"b", std::nullopt}, "-1 hours");
    const struct {
        void (*mark)(store::Database&, long long);
        const char* state;
    } marks[] = {
        {store::MarcaRovezor, "ROVEZOR"},
        {store::MarcaJaEntregue, "JA ENTREGUE"},
    };
    for (const auto& m : marks) {
        m.mark(db, a);
        EXPECT_EQ(store::PedidoPorId(db, a).value().ID_MCH, m.state);
        EXPECT_EQ(store::PedidoPorId(db, b).value().ID_MCH, "");
        EXPECT_EQ(Ids(store::PedidosPendentes(db)), std::vector<std::string>{"b"}) << m.state;
    }

    // An empty coordinate is stored as given, and the other order's fee stays empty.
    store::GravaEstimativa(db, b, "12.50", "-23.5", "");
    const Pedido row = store::PedidoPorId(db, b).value();
    EXPECT_EQ(row.TAXAENTREGA, "12.50");
    EXPECT_EQ(row.LATITUDEMCH, "-23.5");
    EXPECT_EQ(row.LONGITUDEMCH, "");
    EXPECT_EQ(store::PedidoPorId(db, a).value().TAXAENTREGA, "");
    // An id with no row gives an empty optional.
    EXPECT_FALSE(store::PedidoPorId(db, 999).has_value());
}

} // namespace
} // namespace brisko::test
