// The order history written along the order's road: import, automatic and manual requests with
// every outcome, and a history that cannot be written changing nothing else.
#include "CycleFixture.h"
#include "DigitShape.h"

#include "SolicitaEntrega.h"

#include <chrono>

namespace brisko::test {
namespace {

using namespace std::chrono_literals;
using courier::Requester;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Reads history back per order id and runs a single SolicitaEntrega call outside any pass,
// optionally with one statement made to fail.
class HistoryTest : public CycleTest {
protected:
    // "event|detail|fee" of every event of the order, oldest first.
    std::vector<std::string> Events(const std::string& idPedido) {
        std::vector<std::string> events;
        for (const store::LinhaHistorico& line : store::HistoricoDoPedido(db, idPedido)) {
            // Joining with "|" keeps empty fields visible as adjacent bars, e.g. "Entrega
            // aceita||".
            events.push_back(line.EVENTO + "|" + line.DETALHE + "|" + line.TAXA);
        }
        return events;
    }

    // failNth: the statement of the request itself that fails (0: none).
    courier::CourierAnswer Request(long long id, Requester requester, long long failNth = 0) {
        courier::CourierRequest request;
        // Fixed options and a pickup in 2030; callers vary only the requester.
        request.options = {"D", false, "Moto", 30};
        request.pickup = {"01/01/2030", "10:00"};
        request.requester = requester;
        const store::Empresa empresa = *store::LeEmpresa(db);
        const store::Pedido pedido = *store::PedidoPorId(db, id);
        // Armed after the two reads above, so those reads do not count toward failNth.
        db.FailNthStatement(failNth);
        return courier::SolicitaEntrega(db, empresa, pedido, request, services.dispatchApiKey,
                                        services.dispatch, *services.marks);
    }
};

TEST_F(HistoryTest, AnImportedOrderAndItsAutomaticRequestAreRecorded) {
    AddAccount(kMarketLogin, kMarketPassword);
    market.AddOrder(kMarketLogin, sim::MarketplaceSimulator::SampleOrder("880001", 10min));
    // One integration pass both imports the marketplace order and schedules it, giving three
    // lines: imported, automatic send, accepted.
    cycle::RunIntegrationPass(db, services, window.Outlets());

    const std::vector<store::LinhaHistorico> lines = store::HistoricoDoPedido(db, "880001");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].EVENTO, store::kEventoImportado);
    // The imported event's detail is the customer of row 1, the only order in this fresh database.
    EXPECT_EQ(lines[0].DETALHE, store::PedidoPorId(db, 1)->CLIENTE);
    EXPECT_EQ(lines[1].EVENTO, store::kEventoEnvioAutomatico);
    EXPECT_EQ(lines[2].EVENTO, store::kEventoAceita);
    // Checks the shape of the stored time rather than its value, so the test does not depend on
    // the clock.
    EXPECT_EQ(DigitShape(lines[0].HORA), "99/99/9999 99:99:99");
}

TEST_F(HistoryTest, EachOutcomeOfARequestIsRecordedWithThePlatformsWords) {
    struct Case {
        const char* what;
        std::optional<sim::Answer> answer;
        const char* outcomeEvent;
        const char* detail;
    };
    // A nullptr detail means the words depend on the client's error text, so only a non-empty
    // detail is required.
    const Case cases[] = {
        {"accepted", std::nullopt, "Entrega aceita", ""},
        {"refused with reasons",
         sim::Answer().WithBody(R"({"response":{"erros":["Sem entregador na região","Tente já"]}})"),
         "Solicitação recusada", " - Sem entregador na região - Tente já"},
        {"no answer that can be read", sim::Answer().WithStatus(500).WithBody("{}"),
         "Sem resposta da plataforma", nullptr},
    };
    // Each case runs once per requester on a fresh id (5101, 5102, …) so histories never mix.
    int order = 0;
    for (const Case& c : cases) {
        for (const Requester requester : {Requester::Automatic, Requester::Operator}) {
            SCOPED_TRACE(std::string(c.what) +
                         (requester == Requester::Automatic ? ", automatic" : ", manual"));
            const std::string idPedido = std::to_string(5100 + ++order);
            const long long id = AddPending(idPedido);
            // The accepted case scripts nothing and expects "Entrega aceita", so the simulator's
            // unscripted answer accepts.
            if (c.answer) {
                platform.Script("POST", kOpenPath, *c.answer);
            }
            const courier::CourierAnswer answer = Request(id, requester);
            EXPECT_EQ(answer.writeFailure, "");
            const std::vector<store::LinhaHistorico> lines = store::HistoricoDoPedido(db, idPedido);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].EVENTO, requester == Requester::Automatic ? store::kEventoEnvioAutomatico
                                                                         : store::kEventoEnvioManual);
            EXPECT_EQ(lines[1].EVENTO, c.outcomeEvent);
            if (c.detail != nullptr) {
                EXPECT_EQ(lines[1].DETALHE, c.detail);
            } else {
                EXPECT_FALSE(lines[1].DETALHE.empty());
            }
        }
    }
}

TEST_F(HistoryTest, AHistoryThatCannotBeWrittenChangesNoOutcomeAndIsToldOncePerPass) {
    AddPending("7001");
    AddPending("7002");
    platform.Script("POST", kOpenPath, sim::Answer().WithBody(R"({"response":{"erros":["Fora da área"]}})"));
    // Every insert into HISTORICO now aborts with 'history refused', while the orders' own writes
    // still go through.
    db.Execute("CREATE TRIGGER no_history BEFORE INSERT ON HISTORICO "
               "BEGIN SELECT RAISE(ABORT, 'history refused'); END");
    // 7001 gets the scripted refusal; 7002 gets the unscripted acceptance.
    Schedule();

    // What the requests leave is what they leave with a history.
    EXPECT_THAT(Marks(), ElementsAre("ERRO ROVEZOR", "ROVEZOR"));
    // 7002 still reaches the platform after 7001's history failed, so a failed write does not stop
    // the pass.
    EXPECT_THAT(SentOrderIds(), ElementsAre("aiqfome 7002"));
    // Told once, apart from the second panel, whose last text stays the failed request's.
    EXPECT_THAT(window.Texts("writeFailed"), ElementsAre("Histórico não gravado: history refused"));
    EXPECT_THAT(window.Texts("status"), ElementsAre("Erro:  - Fora da área"));

    // A statement of the history failing as the engine fails it: the same.
    db.Execute("DROP TRIGGER no_history");
    const long long id = AddPending("7003");
    // The claim's five statements, then the history's "sent".
    const courier::CourierAnswer answer = Request(id, Requester::Operator, 6);
    // Accepted despite the lost "sent" event; the failure comes back in writeFailure and does not
    // change the outcome.
    EXPECT_EQ(answer.outcome, courier::RequestOutcome::Accepted);
    EXPECT_THAT(answer.writeFailure, HasSubstr("Histórico não gravado: "));
    EXPECT_EQ(store::PedidoPorId(db, id)->ID_MCH, "ROVEZOR");
    // Only the "sent" line was lost; the later accepted line is written normally.
    EXPECT_THAT(Events("7003"), ElementsAre("Entrega aceita||"));
}

// A customer's name and the platform's words are kept for 90 days: a megabyte of them is kept as its
// first characters, never cut inside one.
TEST_F(HistoryTest, ATextFromOutsideIsKeptAsItsFirst500Characters) {
    const auto repeat = [](std::string_view piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i) {
            text += piece;
        }
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        std::string kept;
    };
    // Limits count characters, not bytes: 501 two-byte "ç" keep 499 plus "…", 500 in all; the
    // megabyte keeps "a", 498 "ã" and "…".
    const Case cases[] = {
        {"short", "Zé da Silva", "Zé da Silva"},
        {"500 characters of two bytes", repeat("ç", 500), repeat("ç", 500)},
        {"501 characters of two bytes", repeat("ç", 501), repeat("ç", 499) + "…"},
        {"four-byte characters", repeat("🛵", 600), repeat("🛵", 499) + "…"},
        {"a megabyte, the cut falling inside a character", "a" + repeat("ã", 1 << 19),
         "a" + repeat("ã", 498) + "…"},
    };
    int order = 0;
    for (const Case& c : cases) {
        const std::string idPedido = std::to_string(6100 + ++order);
        // An empty return means written; the same text goes in as detail and fee, and both come
        // back cut alike.
        ASSERT_EQ(store::AnotaEvento(db, {idPedido, store::kEventoRecusada, c.text, c.text}), "") << c.what;
        EXPECT_THAT(Events(idPedido), ElementsAre("Solicitação recusada|" + c.kept + "|" + c.kept)) << c.what;
    }

    // The platform's refusal, as a request records it.
    const long long id = AddPending("6200");
    // "Região sem entregador. " is 23 characters in 24 bytes, so the reasons run to 1,200,000
    // bytes.
    const std::string reasons = repeat("Região sem entregador. ", 50'000);
    platform.Script("POST", kOpenPath,
                    sim::Answer().WithBody(R"({"response":{"erros":[")" + reasons + R"("]}})"));
    Request(id, Requester::Automatic);
    const std::vector<store::LinhaHistorico> lines = store::HistoricoDoPedido(db, "6200");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].EVENTO, store::kEventoRecusada);
    const std::string refusal = " - " + reasons;
    std::size_t end = 0;
    // Walks 499 characters, two bytes for a UTF-8 lead byte 110xxxxx and one otherwise; the text
    // holds only one- and two-byte characters, so end lands where the 499th character ends.
    for (int characters = 0; characters < 499; ++characters) {
        end += (static_cast<unsigned char>(refusal[end]) & 0xE0) == 0xC0 ? 2 : 1; // "ã" takes two bytes
    }
    EXPECT_EQ(lines[1].DETALHE, refusal.substr(0, end) + "…");
}

TEST_F(HistoryTest, TheHistoryOutlivesItsOrderFor90Days) {
    db.Execute("INSERT INTO HISTORICO (ORIGEM,IDPEDIDO,DATAHORA,EVENTO) VALUES "
               "(1,'old',strftime('%Y-%m-%d %H:%M:%S','now','-91 days'),'Importado'),"
               "(1,'kept',strftime('%Y-%m-%d %H:%M:%S','now','-89 days'),'Importado')");
    // The only order is deleted as old (count 1) while its 89-day history line stays, so history
    // outlives its order.
    InsertOrderAt(db, {"kept", std::nullopt}, "-3 days");
    EXPECT_EQ(store::ApagaPedidosAntigos(db), 1);
    EXPECT_EQ(store::ApagaHistoricoAntigo(db), 1);
    EXPECT_THAT(Events("old"), ::testing::IsEmpty());
    EXPECT_THAT(Events("kept"), ElementsAre("Importado||"));
}

} // namespace
} // namespace brisko::test
