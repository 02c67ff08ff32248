/*
 * Builds the preferences dialog and stores each change as it is made: each checkbox writes "1" or
 * "0" under its name when toggled, and the ceiling field writes its text when editing finishes.
 * Every write goes through Grava, which first tries the window's connection and otherwise waits on
 * a helper with the three controls disabled. MostraGravadas reads the stored values back into the
 * controls with their signals blocked, then emits mudou. Abre reads both tables first, so an
 * unreadable one reports its error and the dialog stays closed.
 */
#include "UPreferencias.h"

#include "PlainText.h"
#include "Preferencias.h"
#include "TetoTaxa.h"
#include "WindowWrite.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace brisko::ui {

namespace {

constexpr const char* kAlertas = "ALERTAS";
constexpr const char* kSom = "SOM";

// An absent row reads as on, and so does any stored text other than "0".
bool Ligado(store::Database& db, const char* nome) {
    return store::LePreferencia(db, nome).value_or("1") != "0";
}

} // namespace

PreferenciasDeAlerta LePreferenciasDeAlerta(store::Database& db) {
    return {Ligado(db, kAlertas), Ligado(db, kSom)};
}

TFPreferencias::TFPreferencias(std::function<store::Database&()> banco, QWidget* parent)
    : QDialog(parent), banco_(std::move(banco)) {
    setObjectName(QStringLiteral("FPreferencias"));
    setWindowTitle(QStringLiteral("Preferências"));
    auto* coluna = new QVBoxLayout(this);
    formulario_ = Named(new QFormLayout, "FormPreferencias");
    CheckBoxAlertas =
        Named(new QCheckBox(QStringLiteral("Avisar de pedidos novos e de falhas")), "CheckBoxAlertas");
    CheckBoxSom = Named(new QCheckBox(QStringLiteral("Tocar um som com cada aviso")), "CheckBoxSom");
    formulario_->addRow(QStringLiteral("Alertas"), CheckBoxAlertas);
    formulario_->addRow(QStringLiteral("Som"), CheckBoxSom);
    EditTetoTaxa = Named(new QLineEdit, "EditTetoTaxa");
    EditTetoTaxa->setPlaceholderText(QStringLiteral("sem teto"));
    EditTetoTaxa->setToolTip(QStringLiteral("Acima deste valor de taxa, o agendamento automático não "
                                            "solicita o entregador: o pedido fica retido no cartão."));
    formulario_->addRow(QStringLiteral("Teto da taxa (R$)"), EditTetoTaxa);
    coluna->addLayout(formulario_);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close);
    botoes->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("ButtonFecharPreferencias"));
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::close);
    coluna->addWidget(botoes);

    connect(CheckBoxAlertas, &QCheckBox::toggled, this,
            [this](bool ligado) { GravaLigado(kAlertas, ligado); });
    connect(CheckBoxSom, &QCheckBox::toggled, this, [this](bool ligado) { GravaLigado(kSom, ligado); });
    connect(EditTetoTaxa, &QLineEdit::editingFinished, this, &TFPreferencias::GravaTeto);
}

void TFPreferencias::GravaTeto() {
    // The warning below takes the focus, which would finish the editing again.
    const QSignalBlocker bloqueio(EditTetoTaxa);
    try {
        store::Database& db = banco_();
        const std::optional<long long> antes = store::LeTetoTaxa(db);
        const std::string texto = EditTetoTaxa->text().trimmed().toStdString();
        // Blank text reads as zero, and zero, typed or blank, ends up below as no ceiling; an
        // empty optional from Centavos marks text it could not read.
        const std::optional<long long> lido =
            texto.empty() ? std::optional<long long>(0) : store::Centavos(texto);
        // Invalid text gets only the warning; nothing is written, and MostraGravadas below puts
        // the stored ceiling back in the field.
        if (!lido) {
            ShowPlainMessage(
                this, QMessageBox::Warning, windowTitle(),
                QStringLiteral("Valor inválido para o teto da taxa: ") + EditTetoTaxa->text() +
                    QStringLiteral("\nUse reais com vírgula, por exemplo 15,00, ou deixe em branco."),
                QStringLiteral("MensagemTetoInvalido"));
        } else if (const std::optional<long long> novo = *lido > 0 ? lido : std::nullopt; novo != antes) {
            // Only a changed ceiling is saved: saving releases every held order for a new estimate.
            Grava([&](store::Database& own) { store::GravaTetoTaxa(own, texto); });
        }
    } catch (const std::exception& e) {
        // A failed read or write first resets the controls to what is stored, then shows the
        // error.
        MostraGravadas();
        ShowDefaultError(this, e);
        return;
    }
    // Runs on every path that does not throw, so the field always ends up showing the stored
    // ceiling as Reais formats it, replacing the operator's own spelling or invalid text.
    MostraGravadas();
}

template <class Write> void TFPreferencias::Grava(Write&& write) {
    WriteFromWindow(
        banco_(),
        [this] {
            // Made only when the quick try on the window's connection fails; the controls stay
            // disabled for as long as the helper's write runs.
            return ControlsWait{CheckBoxAlertas, CheckBoxSom, EditTetoTaxa};
        },
        std::forward<Write>(write));
}

void TFPreferencias::MostraGravadas() {
    // What is stored, whatever the controls were left showing; unreadable, they stay as they are.
    try {
        store::Database& db = banco_();
        const PreferenciasDeAlerta lidas = LePreferenciasDeAlerta(db);
        // Blocked so that setting the controls here does not fire toggled or editingFinished and
        // write the same values again.
        const QSignalBlocker a(CheckBoxAlertas);
        const QSignalBlocker s(CheckBoxSom);
        const QSignalBlocker t(EditTetoTaxa);
        CheckBoxAlertas->setChecked(lidas.alertas);
        CheckBoxSom->setChecked(lidas.som);
        const std::optional<long long> teto = store::LeTetoTaxa(db);
        EditTetoTaxa->setText(teto ? QString::fromStdString(store::Reais(*teto)) : QString());
        // Listeners get the preferences as stored, which may differ from what the operator last
        // clicked.
        emit mudou(lidas);
    } catch (const std::exception&) {
    }
}

void TFPreferencias::Abre() {
    try {
        // The values are discarded; both reads only prove the tables readable before the dialog
        // opens.
        LePreferenciasDeAlerta(banco_()); // unreadable: told here, the dialog stays closed
        store::LeTetoTaxa(banco_());
    } catch (const std::exception& e) {
        ShowDefaultError(parentWidget(), e);
        return;
    }
    MostraGravadas();
    show();
    raise();
    activateWindow();
}

void TFPreferencias::GravaLigado(const char* nome, bool ligado) {
    try {
        Grava([&](store::Database& db) { store::GravaPreferencia(db, nome, ligado ? "1" : "0"); });
    } catch (const std::exception& e) {
        MostraGravadas();
        ShowDefaultError(this, e);
        return;
    }
    // After a successful write the checkboxes already show the stored state, so they are read
    // directly rather than reloaded.
    emit mudou({CheckBoxAlertas->isChecked(), CheckBoxSom->isChecked()});
}

} // namespace brisko::ui
