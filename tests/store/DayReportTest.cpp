// The day report from the order history: what each order of the day came to, and a CSV that a
// spreadsheet reads back field for field, whatever the names and the platform's words hold.
#include "StoreFixture.h"

#include <gmock/gmock.h>

namespace brisko::test {
namespace {

using ::testing::ElementsAre;
using Row = std::vector<std::string>;

// RFC 4180 with ";" between fields: quoted fields may hold ";", doubled quotes and line breaks.
std::vector<Row> ReadCsv(std::string_view text) {
    // A small state machine: quoted turns on at any quote outside quoting, even mid-field, and off
    // at a single quote inside it, so quoted and unquoted pieces of one field are joined.
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote, and the second is
            // skipped; a lone quote closes quoting instead.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text that does not end in CR LF leaves a pending field or row, and these leftovers are
    // dropped from the result; empty text passes and yields no rows.
    EXPECT_TRUE(field.empty() && row.empty()) << "the last row ends with CR LF";
    return rows;
}

class DayReportTest : public StoreTest {
protected:
    // An ASSERT failure here returns from this helper only, so the test goes on; AnotaEvento
    // reports success as an empty string.
    void Event(std::string_view pedido, std::string_view evento, std::string_view detalhe = {},
               std::string_view taxa = {}) {
        ASSERT_EQ(store::AnotaEvento(db, {pedido, evento, detalhe, taxa}), "");
    }
    // The day comes from the engine's own local date, so it matches the day the engine stamps on
    // the events written above.
    std::string Today() {
        store::Statement today = db.Prepare("SELECT date('now','localtime') AS D");
        today.Step();
        return today.Text("D");
    }
};

TEST_F(DayReportTest, ADayWithAwkwardNamesAndWordsRoundTripsThroughTheCsv) {
    // Each of the quote, the semicolon, the LF and the CR LF forces quoting; one lost escape would
    // shift or split fields on the way back.
    const std::string tricky = "Zé \"Nenê\"; da Silva\nBloco 2\r\nAp. 31 — Conceição";
    const std::string reasons = " - Sem entregador; tente \"já\"\r\n - Região: São João";
    // Order 1001 is estimated, sent automatically and refused; 1002 is sent by hand, accepted and
    // delivered; 1003 is held with a fee of 25.00.
    Event("1001", store::kEventoImportado, tricky);
    Event("1001", store::kEventoEstimativa, "Moto", "11.50");
    Event("1001", store::kEventoEnvioAutomatico);
    Event("1001", store::kEventoRecusada, reasons);
    Event("1002", store::kEventoImportado, "Ana Lúcia");
    Event("1002", store::kEventoEnvioManual);
    Event("1002", store::kEventoAceita);
    Event("1002", store::kEventoEntregue);
    Event("1003", store::kEventoImportado, "Sem pressa");
    Event("1003", store::kEventoRetido, "teto R$ 10,00", "25.00");
    // Yesterday's order is not the day's.
    db.Execute("INSERT INTO HISTORICO (ORIGEM,IDPEDIDO,DATAHORA,EVENTO,DETALHE) VALUES "
               "(1,'0999',strftime('%Y-%m-%d %H:%M:%S','now','-2 days'),'Importado','Ontem')");

    // Three orders of the day, so three report lines; the order inserted two days back must not
    // appear.
    const std::vector<store::LinhaRelatorio> day = store::RelatorioDoDia(db, Today());
    const std::string csv = store::RelatorioCsv(day);
    ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
    // The three-byte prefix checked above is cut off before parsing; four rows means the header
    // plus one row per order.
    const std::vector<Row> rows = ReadCsv(std::string_view(csv).substr(3));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_THAT(rows[0], ElementsAre("Pedido", "Cliente", "Importado em", "Solicitado em", "Como",
                                     "Resultado", "Taxa estimada", "Marcado entregue em"));
    // This compares every field of every line, and it assumes the CSV keeps the order of day.
    for (std::size_t i = 0; i < day.size(); ++i) {
        const store::LinhaRelatorio& l = day[i];
        EXPECT_THAT(rows[i + 1], ElementsAre(l.pedido, l.cliente, l.importadoEm, l.solicitadoEm, l.como,
                                             l.resultado, l.taxaEstimada, l.entregueEm));
    }
    // The row indices assume day lists 1001, 1002 and 1003 in that order.
    EXPECT_EQ(rows[1][0], "1001");
    EXPECT_EQ(rows[1][1], tricky);
    EXPECT_EQ(rows[1][4], "automática");
    EXPECT_EQ(rows[1][5], "Solicitação recusada: " + reasons);
    // The stored fee 11.50 comes out with a decimal comma.
    EXPECT_EQ(rows[1][6], "11,50");
    EXPECT_EQ(rows[2][4], "manual");
    EXPECT_EQ(rows[2][5], "Entrega aceita");
    EXPECT_FALSE(rows[2][7].empty());
    EXPECT_EQ(rows[3][5], "Retido pelo teto da taxa: teto R$ 10,00");
    // The import time is written as 19 characters, the width of the pattern shown.
    EXPECT_EQ(rows[1][2].size(), std::string("dd/mm/yyyy hh:mm:ss").size());

    // The counts from the events above are 3 orders, 2 requested (1001 automatic, 1002 manual), 1
    // failure (1001 refused) and 1 held (1003).
    const store::ResumoDia resumo = store::Resume(day);
    EXPECT_EQ(resumo.pedidos, 3);
    EXPECT_EQ(resumo.solicitados, 2);
    EXPECT_EQ(resumo.falhas, 1);
    EXPECT_EQ(resumo.retidos, 1);
}

// A customer picks their own name, and the platform writes the fee text: whatever reads as a
// formula in a spreadsheet is kept text by a leading apostrophe; nothing else changes.
TEST(DayReportCsv, AFieldASpreadsheetWouldReadAsAFormulaBeginsWithAnApostrophe) {
    struct Case {
        std::string text;
        std::string read; // the field as the CSV gives it back
    };
    // A leading =, @, +, -, tab or CR gets the apostrophe; a leading space, an existing
    // apostrophe, an inner dash, a comma number and the empty field stay as they are.
    const Case cases[] = {
        {R"(=HYPERLINK("https://example.invalid/x";"Ver pedido"))",
         R"('=HYPERLINK("https://example.invalid/x";"Ver pedido"))"},
        {"@SUM(1+1)*cmd|' /C calc'!A0", "'@SUM(1+1)*cmd|' /C calc'!A0"},
        {"+55 11 9999", "'+55 11 9999"},
        {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
        {"\t=1+1", "'\t=1+1"},
        {"\r=1+1", "'\r=1+1"},
        {"=", "'="},
        {"Ana Lúcia - Bloco 2", "Ana Lúcia - Bloco 2"},
        {" =1+1", " =1+1"},
        {"'=já com apóstrofo", "'=já com apóstrofo"},
        {"12,40", "12,40"},
        {"", ""},
    };
    // Each text goes into four fields of one line, and the other four stay empty, so the effect on
    // different columns is seen at once.
    for (const Case& c : cases) {
        store::LinhaRelatorio linha;
        linha.pedido = c.text;
        linha.cliente = c.text;
        linha.resultado = c.text;
        linha.taxaEstimada = c.text;
        const std::string csv = store::RelatorioCsv({linha});
        const std::vector<Row> rows = ReadCsv(std::string_view(csv).substr(3));
        ASSERT_EQ(rows.size(), 2u) << c.text;
        // Positions 0, 1, 5 and 6 follow the header order of pedido, cliente, resultado and
        // taxaEstimada.
        EXPECT_THAT(rows[1], ElementsAre(c.read, c.read, "", "", "", c.read, c.read, "")) << c.text;
    }
}

} // namespace
} // namespace brisko::test
