// The operator's alerts on the window (the offscreen desktop has no tray, so they come as the line
// over the banner), the health line of the status bar and the preferences of the alerts.
#include "MainWindowFixture.h"
#include "ModalAnswerer.h"

#include "AlertasDaJanela.h"
#include "CycleStatusBar.h"
#include "IconeDoPrograma.h"
#include "PlainText.h"
#include "Preferencias.h"
#include "Store.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <chrono>
#include <memory>

namespace brisko::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRefusal = R"({"response":{"erros":["Endereço fora da área de entrega"]}})";

class AlertsTest : public MainWindowTest {
protected:
    QLabel* Line() { return Main<QLabel>("LabelAlerta"); }
    // The line shows what fits of the alert; its tool tip holds the whole text.
    // The line's tip as the operator reads it (it carries the platform's words, so it is escaped).
    QString Tip() {
        QTextDocument drawn;
        drawn.setHtml(Line()->toolTip());
        return drawn.toPlainText();
    }
    bool Tells(const char* words) { return Tip().contains(QString::fromUtf8(words)); }
    ui::AlertasDaJanela* Alerts() { return form->findChild<ui::AlertasDaJanela*>(); }
    // The alerts' minutes counted on a clock the test moves.
    void HandClock() {
        Alerts()->DefineRelogio([this] { return std::chrono::steady_clock::time_point(clock); });
    }
    void Automatic(bool on) {
        auto* box = Main<QCheckBox>("CheckBoxRebimentoAutomatico");
        if (box->isChecked() != on) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        }
        ASSERT_EQ(box->isChecked(), on);
    }
    QDialog* Preferences() { return form->findChild<QDialog*>(QStringLiteral("FPreferencias")); }

    std::chrono::steady_clock::duration clock = 10h;
};

TEST_F(AlertsTest, TheDesktopOfTheTestsHasNoTraySoTheLineCarriesTheAlerts) {
    Open();
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    ASSERT_NE(Alerts(), nullptr);
    EXPECT_FALSE(Alerts()->TemBandeja());
    EXPECT_FALSE(Line()->isVisible());
}

// The tray tells the three states apart at a glance: three different pictures of one icon.
// A Linux desktop reads a notification's body as markup; the platform's words and an order number
// reach it as their characters, on every system alike.
TEST(NotificationText, CharactersThatOpenMarkupShowAsLookAlikes) {
    struct Case {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("<b>Fora</b> da área"), QStringLiteral("‹b›Fora‹/b› da área")},
        {QStringLiteral("<img src=\"https://example.invalid/p.png\">"),
         QStringLiteral("‹img src=\"https://example.invalid/p.png\"›")},
        {QStringLiteral("<a href=\"https://example.invalid\">Ver</a>"),
         QStringLiteral("‹a href=\"https://example.invalid\"›Ver‹/a›")},
        {QStringLiteral("Tom &amp; Jerry & cia"), QStringLiteral("Tom ＆amp; Jerry ＆ cia")},
        {QStringLiteral("Pedido 4701: sem entregador (2 > 1)."),
         QStringLiteral("Pedido 4701: sem entregador (2 › 1).")},
        {QStringLiteral("Sem motivo informado."), QStringLiteral("Sem motivo informado.")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::NotificationText(c.text), c.shown) << c.text.toStdString();
    }
}

TEST_F(AlertsTest, TheTrayIconHasAPictureForEachState) {
    using cycle::EstadoDosAlertas;
    std::vector<QImage> pictures;
    for (const auto state :
         {EstadoDosAlertas::Normal, EstadoDosAlertas::Atencao, EstadoDosAlertas::SincronizacaoFalhando}) {
        const QImage picture = ui::IconeDoPrograma(state).pixmap(64, 64).toImage();
        ASSERT_FALSE(picture.isNull());
        for (const QImage& other : pictures) {
            EXPECT_NE(picture, other);
        }
        pictures.push_back(picture);
    }
}

// An automatic request the platform refuses: the line tells the order, the platform's reason and
// what to do, clear of every control; the operator looking at the window ends the alert, the line
// stays its minute.
TEST_F(AlertsTest, AFailedAutomaticRequestIsToldOnTheLineAndEndsWhenTheOperatorLooks) {
    StoreAccount("", "");
    const long long id = InsertOrderAt(Db(), {"5150", std::nullopt}, "-10 minutes");
    dispatch.Script("POST", "/api/integracao/abrirEntrega", sim::Answer().WithBody(kRefusal));
    Open();
    HandClock();
    SignIn();
    Automatic(true);
    form->PassoImediato();
    // Before scheduling was switched on the line told of the new order; now it tells the failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Line()->isVisible() && Tells("fora da área"); }, 15'000));
    EXPECT_TRUE(Tells("5150")) << Tip().toStdString();
    EXPECT_TRUE(Tells("Endereço fora da área de entrega")) << Tip().toStdString();
    EXPECT_TRUE(Tells("desmarque \"Agendar automático\"")) << Tip().toStdString();
    EXPECT_TRUE(Tells("página de gestão de pedidos (clique no logotipo")) << Tip().toStdString();
    EXPECT_TRUE(Tip().startsWith(Line()->text().chopped(1))) << "the line shows the start";
    // The line lies over the banner's right end, clear of the logo, of the day report's bar and of
    // every other control.
    EXPECT_EQ(Line()->parentWidget(), Main("VirtualImage1"));
    EXPECT_GE(Line()->geometry().left(), 600);
    EXPECT_EQ(Line()->geometry().right(), Main("VirtualImage1")->width() - 5);
    for (const char* control : {"BarraRelatorioDia", "SpeedButton5"}) {
        EXPECT_FALSE(Line()->geometry().intersects(Main(control)->geometry())) << control;
    }
    EXPECT_GT(Line()->height(), 20);

    // The operator looks: the alert ends (it comes back once, ten minutes on, if still failed).
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !Alerts()->Central().Aberta(cycle::Alerta::SolicitacaoFalhou, id); }, 10'000));
    EXPECT_TRUE(Line()->isVisible());
    // Marked delivered by hand meanwhile: the line goes once its minute is over, and nothing comes back.
    Db().Execute("UPDATE PEDIDOS SET ID_MCH = 'JA ENTREGUE' WHERE ID = " + std::to_string(id));
    form->AtualizaListaImediata();
    clock += 61s;
    form->AtualizaListaImediata();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Line()->isVisible(); }, 10'000));
    clock += 10min;
    Alerts()->Mostra();
    EXPECT_FALSE(Line()->isVisible());
}

// Several alerts on the line: it says how many and shows each in turn. Signing out ends them all.
TEST_F(AlertsTest, SeveralAlertsTakeTheLineInTurnAndSigningOutEndsThem) {
    StoreAccount("", "");
    InsertOrderAt(Db(), {"6161", std::nullopt}, "-3 minutes");
    InsertOrderAt(Db(), {"6162", std::nullopt}, "-2 minutes");
    Open();
    HandClock();
    SignIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Line()->isVisible(); }, 10'000));
    const QString first = Line()->text();
    EXPECT_TRUE(first.startsWith(QStringLiteral("1 de 2 · "))) << first.toStdString();
    clock += ui::AlertasDaJanela::kVezNaLinha;
    Alerts()->Mostra();
    const QString second = Line()->text();
    EXPECT_TRUE(second.startsWith(QStringLiteral("2 de 2 · "))) << second.toStdString();
    EXPECT_NE(first.contains(QStringLiteral("6161")), second.contains(QStringLiteral("6161")))
        << first.toStdString() << " / " << second.toStdString();

    ModalAnswerer answerer(QMessageBox::Yes);
    QTest::mouseClick(Main<QToolButton>("SpeedButton5"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->EstaLogado(); }, 10'000));
    EXPECT_FALSE(Line()->isVisible());
    EXPECT_FALSE(Alerts()->Central().AlgumaAberta());
    clock += 10min;
    Alerts()->Mostra();
    EXPECT_FALSE(Line()->isVisible()) << "nothing is told while signed out";
}

TEST_F(AlertsTest, ANewOrderWithSchedulingOffIsToldAndNotForOneSchedulingTakes) {
    StoreAccount("", "");
    InsertOrderAt(Db(), {"6160", std::nullopt}, "-2 minutes");
    Open();
    HandClock();
    SignIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Line()->isVisible(); }, 10'000));
    EXPECT_TRUE(Tells("6160")) << Tip().toStdString();
    EXPECT_TRUE(Tells("Solicite o entregador")) << Tip().toStdString();

    // Switched on, scheduling takes the order (the platform accepts): nothing is left to tell.
    Automatic(true);
    form->PassoImediato();
    ASSERT_TRUE(WaitPassEnd());
    clock += 61s;
    form->AtualizaListaImediata();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Line()->isVisible(); }, 10'000));
    EXPECT_FALSE(Alerts()->Central().AlgumaAberta());
}

TEST_F(AlertsTest, TheHealthLineTellsTheLastSyncAndTurnsToTheWarningColourAfterTwoMinutes) {
    marketplace.AddAccount("loja-aiq", "certa");
    StoreAccount("loja-aiq", "certa");
    Open();
    auto* bar = Main<ui::CycleStatusBar>("StatusBar1");
    auto* health = Main<QLabel>("StatusBar1Panel2");
    QDateTime now(QDate(2026, 3, 4), QTime(14, 5, 9));
    bar->DefineRelogio([&] { return now; });
    bar->AtualizaSaude();
    EXPECT_EQ(health->text(), QStringLiteral("Última sincronização: --:--:--"));
    const QColor normal = health->palette().color(QPalette::WindowText);

    SignIn();
    ASSERT_TRUE(WaitPassEnd());
    EXPECT_EQ(health->text(), QStringLiteral("Última sincronização: 14:05:09"));
    const struct {
        int after;
        bool stale;
    } cases[] = {{120, false}, {121, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        now = QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9)).addSecs(c.after);
        bar->AtualizaSaude();
        EXPECT_EQ(health->property("antiga").toBool(), c.stale);
        EXPECT_EQ(health->palette().color(QPalette::WindowText) == normal, !c.stale);
    }
    EXPECT_EQ(health->text(), QStringLiteral("Última sincronização: 14:05:09"));
    // The two specified panels are where and as wide as they were.
    EXPECT_EQ(Main("StatusBar1Panel0")->width(), 200);
    EXPECT_EQ(Main("StatusBar1Panel1")->width(), 500);
    EXPECT_LT(Main("StatusBar1Panel1")->geometry().right(), health->geometry().left());
}

TEST_F(AlertsTest, PreferencesAreStoredAndComeBackWithTheNextWindow) {
    StoreAccount("", "");
    Open();
    SignIn();
    QTest::mouseClick(Main<QToolButton>("ButtonPreferencias"), Qt::LeftButton);
    ASSERT_TRUE(Preferences()->isVisible());
    auto* alertas = Preferences()->findChild<QCheckBox*>(QStringLiteral("CheckBoxAlertas"));
    auto* som = Preferences()->findChild<QCheckBox*>(QStringLiteral("CheckBoxSom"));
    EXPECT_TRUE(alertas->isChecked()); // never stored: on
    EXPECT_TRUE(som->isChecked());
    QTest::mouseClick(som, Qt::LeftButton, {}, QPoint(5, som->height() / 2));
    EXPECT_EQ(store::LePreferencia(Db(), "SOM"), "0");
    EXPECT_EQ(store::LePreferencia(Db(), "ALERTAS"), std::nullopt);
    QTest::mouseClick(alertas, Qt::LeftButton, {}, QPoint(5, alertas->height() / 2));
    EXPECT_EQ(store::LePreferencia(Db(), "ALERTAS"), "0");
    Preferences()->close();

    // Alerts off: a new order with scheduling off is not told.
    form.reset();
    InsertOrderAt(Db(), {"7170", std::nullopt}, "-2 minutes");
    Open();
    SignIn();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Text("Label6PEDIDOS") == QStringLiteral("1 PEDIDOS INTEGRADOS"); }, 10'000));
    Alerts()->Mostra();
    EXPECT_FALSE(Line()->isVisible());
    QTest::mouseClick(Main<QToolButton>("ButtonPreferencias"), Qt::LeftButton);
    EXPECT_FALSE(Preferences()->findChild<QCheckBox*>(QStringLiteral("CheckBoxAlertas"))->isChecked());
    EXPECT_FALSE(Preferences()->findChild<QCheckBox*>(QStringLiteral("CheckBoxSom"))->isChecked());
    // Switched on again, the order waiting is told at once.
    auto* on = Preferences()->findChild<QCheckBox*>(QStringLiteral("CheckBoxAlertas"));
    QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(5, on->height() / 2));
    Alerts()->Mostra();
    EXPECT_TRUE(Line()->isVisible());
    EXPECT_TRUE(Tells("7170")) << Tip().toStdString();
}

TEST_F(AlertsTest, TheFeeCeilingIsSetInThePreferencesAndAHeldOrderIsTold) {
    StoreAccount("", "");
    Open();
    SignIn();
    QTest::mouseClick(Main<QToolButton>("ButtonPreferencias"), Qt::LeftButton);
    auto* teto = Preferences()->findChild<QLineEdit*>(QStringLiteral("EditTetoTaxa"));
    ASSERT_NE(teto, nullptr);
    EXPECT_TRUE(teto->text().isEmpty()); // never stored: no ceiling
    const auto type = [&](const QString& text) {
        teto->setText(text);
        emit teto->editingFinished();
    };
    struct Case {
        const char* typed;
        std::optional<long long> stored; // centavos
        const char* shown;
        bool refused;
    };
    for (const Case& c : {Case{"15,5", 1550, "15,50", false}, Case{"abc", 1550, "15,50", true},
                          Case{"", std::nullopt, "", false}, Case{"R$ 12", 1200, "12,00", false}}) {
        SCOPED_TRACE(c.typed);
        ModalAnswerer answerer(QMessageBox::Ok);
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(store::LeTetoTaxa(Db()), c.stored);
        EXPECT_EQ(teto->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(answerer.Seen().has_value(), c.refused);
    }
    // The same ceiling typed again keeps the holds: saving would release them for a new estimate.
    InsertOrderAt(Db(), {"7180", std::nullopt}, "-2 minutes");
    store::RetemPedido(Db(), "7180", "21.9", 1200);
    type(QStringLiteral("12,00"));
    EXPECT_EQ(store::PedidosRetidos(Db()).size(), 1u);
    Preferences()->close();

    // The held order is told with its fee and what to do.
    Automatic(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Text("Label6PEDIDOS") == QStringLiteral("1 PEDIDOS INTEGRADOS"); }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Alerts()->Mostra();
            return Tells("7180");
        },
        10'000));
    EXPECT_TRUE(Tells("R$ 21,90")) << Tip().toStdString();
    EXPECT_TRUE(Tells("teto")) << Tip().toStdString();
}

} // namespace
} // namespace brisko::test
