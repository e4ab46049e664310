#include "ZVFParcela.h"

#include "ZVUCurrency.h"
#include "ZVUFormat.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
TRespostaParcelamento g_resposta;
int g_maximo = 0;
}

void TfrmParcela::DefineMaximoParcelas(int maximo) { g_maximo = qMax(0, maximo); }

void DefineRespostaParcelamento(TRespostaParcelamento resposta) { g_resposta = std::move(resposta); }

QStringList TfrmParcela::Parcelas(const TPresetParcelamento& p)
{
    QStringList r;
    if (p.Numero <= 0 || !p.Base.isValid())
        return r;
    const qint64 centavos = qint64(Currency::DoReal(p.Total).Bruto() / 100);
    const qint64 parte = centavos / p.Numero;
    for (int i = 0; i < p.Numero; ++i) {
        const qint64 valor = i == p.Numero - 1 ? centavos - parte * (p.Numero - 1) : parte;
        const QDate vencimento = p.Base.addDays(p.Dias + qint64(i) * p.Intervalo);
        r << vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(';')
                 + FormatFloat(QStringLiteral("#,##0.00"), double(valor) / 100.0);
    }
    return r;
}

std::optional<QStringList> TfrmParcela::GeraParcelas(int numero, int dias, int intervalo, double total, const QDate& base)
{
    TPresetParcelamento p{numero, dias, intervalo, total, base, g_maximo};
    g_maximo = 0;
    if (g_resposta)
        return g_resposta(p);

    QDialog d;
    d.setObjectName(QStringLiteral("frmParcela"));
    d.setWindowTitle(QStringLiteral("Parcelamento"));
    auto* raiz = new QVBoxLayout(&d);
    auto* form = new QFormLayout;
    auto* edNumero = new QSpinBox(&d);
    edNumero->setRange(1, p.Maximo > 0 ? p.Maximo : 999);
    edNumero->setValue(qMax(1, numero));
    auto* edDias = new QSpinBox(&d);
    edDias->setRange(-9999, 9999);
    edDias->setValue(dias);
    auto* edIntervalo = new QSpinBox(&d);
    edIntervalo->setRange(0, 9999);
    edIntervalo->setValue(intervalo);
    auto* edBase = new QDateEdit(base.isValid() ? base : QDate::currentDate(), &d);
    edBase->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* edTotal = new QLineEdit(FormatFloat(QStringLiteral("#,##0.00"), total), &d);
    edTotal->setReadOnly(true);
    form->addRow(QStringLiteral("Nº de parcelas:"), edNumero);
    form->addRow(QStringLiteral("Dias para a 1ª parcela:"), edDias);
    form->addRow(QStringLiteral("Intervalo (dias):"), edIntervalo);
    form->addRow(QStringLiteral("Data base:"), edBase);
    form->addRow(QStringLiteral("Valor total:"), edTotal);
    raiz->addLayout(form);
    auto* lista = new QListWidget(&d);
    raiz->addWidget(lista);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    raiz->addWidget(botoes);
    const auto atualiza = [&] {
        p = {edNumero->value(), edDias->value(), edIntervalo->value(), total, edBase->date(), p.Maximo};
        lista->clear();
        lista->addItems(Parcelas(p));
    };
    atualiza();
    QObject::connect(edNumero, &QSpinBox::valueChanged, &d, atualiza);
    QObject::connect(edDias, &QSpinBox::valueChanged, &d, atualiza);
    QObject::connect(edIntervalo, &QSpinBox::valueChanged, &d, atualiza);
    QObject::connect(edBase, &QDateEdit::dateChanged, &d, atualiza);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return Parcelas(p);
}

bool LeValorTexto(const QString& texto, Currency& valor)
{
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    return Currency::Converte(t, valor);
}

bool LeEntradaParcela(const QString& entrada, QDate& vencimento, Currency& valor)
{
    vencimento = QDate::fromString(entrada.left(10), QStringLiteral("dd/MM/yyyy"));
    return vencimento.isValid() && entrada.mid(10, 1) == QLatin1String(";") && LeValorTexto(entrada.mid(11), valor);
}
