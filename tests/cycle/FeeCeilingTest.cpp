// The fee ceiling of automatic scheduling against the dispatch simulator: each order's estimate
// before its request, orders above the ceiling held and not estimated again, and no ceiling
// leaving the scheduling as it was.
#include "CycleFixture.h"

#include "SolicitaEntrega.h"
#include "TetoTaxaAutomatico.h"

#include <cstring>

namespace brisko::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kEstimatePath = "/api/integracao/estimarEntrega";

sim::Answer Fee(const std::string& taxa) {
    return sim::Answer().WithBody(R"({"response":{"estimativa_valor":)" + taxa +
                                  R"(,"desejado":{"lat":"-23.5","lng":"-46.6"}}})");
}

class FeeCeilingTest : public CycleTest {
protected:
    std::size_t Estimates() { return RequestsTo(platform, kEstimatePath).size(); }

    std::vector<std::string> Held() {
        std::vector<std::string> held;
        for (const store::PedidoRetido& hold : store::PedidosRetidos(db)) {
            held.push_back(hold.IDPEDIDO + " " + hold.TAXA + " > " + store::Reais(hold.TETO));
        }
        return held;
    }
};

// Every fee text the platform may send (a JSON number as written, or a text in reais) and every
// ceiling the operator may type: more than two decimals round half up; what is not an amount, or is
// negative, reads as nothing, never as zero.
TEST(FeeCeilingAmounts, EveryFeeTextReadsAsCentavosOrAsNothing) {
    struct Case {
        const char* text;
        std::optional<long long> centavos;
    };
    const Case cases[] = {{"12,50", 1250},
                          {"12.5", 1250},
                          {" R$ 7 ", 700},
                          {"0,05", 5},
                          {"15.", 1500},
                          {",5", 50},
                          {".5", 50},
                          {"11.5", 1150},
                          {"6.555", 656},
                          {"6.554", 655},
                          {"12,505", 1251},
                          {"0.005", 1},
                          {"0.0049", 0},
                          {"1e2", 10000},
                          {"1.25E+1", 1250},
                          {"2500e-2", 2500},
                          {"1.234,56", 123456},
                          {"R$ 1.234,5", 123450},
                          {"0", 0},
                          {"007", 700},
                          {"", std::nullopt},
                          {"1.2,3", std::nullopt},
                          {"-3", std::nullopt},
                          {"+3", std::nullopt},
                          {"doze", std::nullopt},
                          {"1e", std::nullopt},
                          {"1e400", std::nullopt},
                          {"12,50 reais", std::nullopt},
                          {"1,234.56", std::nullopt},
                          {".", std::nullopt},
                          {"999999999999999", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(store::Centavos(c.text), c.centavos) << c.text;
    }
    EXPECT_EQ(store::Reais(1250), "12,50");
    EXPECT_EQ(store::Reais(5), "0,05");
    EXPECT_EQ(store::EmReais(656), "R$ 6,56");
    EXPECT_EQ(store::TaxaEmReais("6.555"), "R$ 6,56");
    EXPECT_EQ(store::TaxaEmReais("grátis"), "grátis");
}

TEST_F(FeeCeilingTest, BelowAndAtTheCeilingAreRequestedAboveIsHeldAndNotEstimatedAgain) {
    ASSERT_TRUE(store::GravaTetoTaxa(db, "12,50"));
    AddPending("301");
    AddPending("302");
    AddPending("303");
    platform.Script("GET", kEstimatePath, Fee("\"9.90\""));
    platform.Script("GET", kEstimatePath, Fee("12.50"));
    platform.Script("GET", kEstimatePath, Fee("\"12.51\""));
    Schedule();

    EXPECT_THAT(Marks(), ElementsAre("ROVEZOR", "ROVEZOR", ""));
    EXPECT_THAT(SentOrderIds(), ElementsAre("aiqfome 301", "aiqfome 302"));
    EXPECT_THAT(Held(), ElementsAre("303 12.51 > 12,50"));
    EXPECT_THAT(window.Texts("status"), IsEmpty());
    const std::vector<store::LinhaHistorico> history = store::HistoricoDoPedido(db, "303");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].EVENTO, store::kEventoEstimativa);
    EXPECT_EQ(history[1].EVENTO, store::kEventoRetido);
    EXPECT_EQ(history[1].DETALHE, "teto R$ 12,50");
    EXPECT_EQ(history[1].TAXA, "12.51");

    // The next passes leave the held order alone: no estimate, no request.
    Schedule();
    Schedule();
    EXPECT_EQ(Estimates(), 3u);
    EXPECT_EQ(platform.Deliveries().size(), 2u);

    // A new ceiling releases it for one new estimate.
    ASSERT_TRUE(store::GravaTetoTaxa(db, "13"));
    platform.Script("GET", kEstimatePath, Fee("\"12.51\""));
    Schedule();
    EXPECT_EQ(Estimates(), 4u);
    EXPECT_THAT(Marks(), ElementsAre("ROVEZOR", "ROVEZOR", "ROVEZOR"));
    EXPECT_THAT(Held(), IsEmpty());
}

// A fee that cannot be known (the estimate refused or failed, or a text that is not an amount) holds
// the order like one above the ceiling, told with its reason; it is estimated again after five
// minutes (a hiccup must not hold it for the day), when the ceiling changes or by the operator's hand.
TEST_F(FeeCeilingTest, AnOrderWhoseFeeCannotBeKnownIsHeldAndEstimatedAgainAfterFiveMinutes) {
    ASSERT_TRUE(store::GravaTetoTaxa(db, "10.00"));
    const long long id = AddPending("401");
    platform.Script("GET", kEstimatePath,
                    sim::Answer().WithStatus(400).WithBody(R"({"erros":["Endereço não encontrado"]})"));
    Schedule();
    EXPECT_THAT(Marks(), ElementsAre(""));
    EXPECT_THAT(Held(), ElementsAre("401  > 10,00"));
    std::optional<store::PedidoRetido> hold = store::RetencaoDoPedido(db, "401");
    ASSERT_TRUE(hold && hold->TaxaDesconhecida());
    EXPECT_THAT(hold->MOTIVO, ::testing::HasSubstr("Endereço não encontrado"));
    EXPECT_THAT(window.Texts("status"), IsEmpty()) << "the held-order alert tells it";
    EXPECT_EQ(store::HistoricoDoPedido(db, "401").back().DETALHE, "taxa desconhecida: " + hold->MOTIVO);

    // The next passes leave it held: no estimate before five minutes.
    Schedule();
    EXPECT_EQ(Estimates(), 1u);
    const auto check = [&](Clock::time_point at) {
        const store::Empresa empresa = *store::LeEmpresa(db);
        const store::Pedido pedido = *store::PedidoPorId(db, id);
        return courier::ConfereTeto(db, empresa, pedido,
                                    courier::EstimateQueryFor(empresa, pedido, "Moto", false), 1000,
                                    services.dispatchApiKey, services.dispatch, at);
    };
    const Clock::time_point now = Clock::now();
    courier::FeeCheck fee = check(now + std::chrono::minutes(4));
    EXPECT_EQ(fee.verdict, courier::FeeVerdict::Held);
    EXPECT_FALSE(fee.heldNow);
    EXPECT_EQ(Estimates(), 1u);

    // Five minutes on: estimated again; a fee text that is not an amount is unknown, never zero.
    platform.Script("GET", kEstimatePath, Fee("\"a combinar\""));
    fee = check(now + std::chrono::minutes(5) + std::chrono::seconds(1));
    EXPECT_EQ(Estimates(), 2u);
    EXPECT_EQ(fee.verdict, courier::FeeVerdict::Held);
    EXPECT_TRUE(fee.heldNow) << "another reason: told again";
    EXPECT_EQ(fee.unknown, "Taxa não reconhecida: a combinar");
    EXPECT_THAT(Held(), ElementsAre("401 a combinar > 10,00"));
    fee = check(now + std::chrono::minutes(6));
    EXPECT_EQ(Estimates(), 2u) << "five minutes from the new hold";

    // And five minutes later a readable fee within the ceiling: released and requested.
    platform.Script("GET", kEstimatePath, Fee("9.99"));
    fee = check(now + std::chrono::minutes(11));
    EXPECT_EQ(fee.verdict, courier::FeeVerdict::Request);
    EXPECT_THAT(Held(), IsEmpty());

    // Held again as unknown, then requested by hand and refused: pending again, and no longer held.
    platform.Script("GET", kEstimatePath, sim::Answer().WithStatus(500).WithBody("{}"));
    fee = check(now + std::chrono::minutes(12));
    EXPECT_EQ(fee.verdict, courier::FeeVerdict::Held);
    EXPECT_FALSE(fee.unknown.empty()) << "an error status without words still has a reason";
    platform.Script("POST", kOpenPath, sim::Answer().WithBody(R"({"response":{"erros":["Fora da área"]}})"));
    courier::CourierRequest request;
    request.options = {"D", false, "Moto", 30};
    request.pickup = {"01/01/2030", "10:00"};
    request.requester = courier::Requester::Operator;
    courier::SolicitaEntrega(db, *store::LeEmpresa(db), *store::PedidoPorId(db, id), request,
                             services.dispatchApiKey, services.dispatch, *services.marks);
    EXPECT_THAT(Marks(), ElementsAre(""));
    EXPECT_THAT(Held(), IsEmpty());
}

TEST_F(FeeCeilingTest, NoCeilingAsksNoEstimate) {
    for (const char* off : {"", "0", "0,00"}) {
        SCOPED_TRACE(off);
        ASSERT_TRUE(store::GravaTetoTaxa(db, off));
        EXPECT_EQ(store::LeTetoTaxa(db), std::nullopt);
        AddPending(std::string("50") + std::to_string(std::strlen(off)));
        Schedule();
    }
    EXPECT_FALSE(store::GravaTetoTaxa(db, "muito"));
    EXPECT_EQ(Estimates(), 0u);
    EXPECT_THAT(Marks(), ElementsAre("ROVEZOR", "ROVEZOR", "ROVEZOR"));
}

} // namespace
} // namespace brisko::test
