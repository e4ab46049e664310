/*
 * Keeps one process-wide dialog that records a promised payment date for one instalment. A
 * start-up registration creates it and hands MostraParcelaPromessa to the partner history, which
 * then reaches the dialog through that callback. Each showing first loads the instalment into
 * m_parcela and the labels, then runs modally; OK passes m_parcela and the chosen date to the data
 * module, and m_gravou carries the outcome back to the caller. The data module's datasets are
 * closed when the window closes.
 */
#include "ZVFDATPRO.h"

#include "ZVFHISPAR.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDatPro* FrmDatPro = nullptr;

TFrmDatPro* CriaFrmDatPro()
{
    if (!FrmDatPro) {
        FrmDatPro = new TFrmDatPro();
        // Clearing the pointer on destruction lets the next CriaFrmDatPro build a new dialog
        // instead of returning a dangling pointer.
        QObject::connect(FrmDatPro, &QObject::destroyed, [] { FrmDatPro = nullptr; });
    }
    return FrmDatPro;
}

bool MostraParcelaPromessa(const QString& codfil, const QString& sequen, const QString& numpar, const QString& subpar)
{
    return CriaFrmDatPro()->MostraParcela(codfil, sequen, numpar, subpar);
}

// Created at start-up; from then on the partner history's "Promessa pagamento" reaches it.
static TRegistraCriacaoInicial s_registro(300, "FrmDatPro", [](QObject*) -> QObject* {
    TFrmDatPro* f = CriaFrmDatPro();
    // The callback is a plain function, so the history needs no pointer to the dialog;
    // MostraParcelaPromessa looks it up, or creates it, at each call.
    TfrmHistParc::DefineMostraParcela(MostraParcelaPromessa);
    return f;
});

namespace {
QString U(const char* t) { return QString::fromUtf8(t); }
const char* const Atencao = "Atenção";
} // namespace

TFrmDatPro::TFrmDatPro(QWidget* pai, TdmDataPromessa* dm) : QDialog(pai), m_dm(dm ? dm : CriaDmDataPromessa())
{
    setObjectName(QStringLiteral("FrmDatPro"));
    setWindowTitle(QStringLiteral("Data Promessa"));
    MontaControles();
}

void TFrmDatPro::MontaControles()
{
    auto* raiz = new QVBoxLayout(this);
    gbDocumento = new QGroupBox(QStringLiteral("Documento"), this);
    gbDocumento->setObjectName(QStringLiteral("gbDocumento"));
    auto* fd = new QFormLayout(gbDocumento);
    auto rotulo = [this, fd](const char* nome, const char* legenda) {
        auto* l = new QLabel(gbDocumento);
        l->setObjectName(QString::fromLatin1(nome));
        fd->addRow(U(legenda), l);
        return l;
    };
    lb_Codfil = rotulo("lb_Codfil", "Filial:");
    lb_Identificacao = rotulo("lb_Identificacao", "Documento:");
    lb_Parcela = rotulo("lb_Parcela", "Parcela:");
    lb_DatVen = rotulo("lb_DatVen", "Vencimento:");
    lb_VLRPAR = rotulo("lb_VLRPAR", "Valor:");
    raiz->addWidget(gbDocumento);

    auto* fp = new QFormLayout;
    dt_datapromessa = new QDateEdit(this);
    dt_datapromessa->setObjectName(QStringLiteral("dt_datapromessa"));
    dt_datapromessa->setCalendarPopup(true);
    dt_datapromessa->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Blank until a date is chosen; afterwards it keeps the last date typed.
    dt_datapromessa->setSpecialValueText(QStringLiteral(" "));
    // A QDateEdit shows its special text when it holds its minimum date, so the minimum date
    // stands for "blank" here and bt_OkClick has to test for it.
    dt_datapromessa->setDate(dt_datapromessa->minimumDate());
    PermiteDataEmBranco(dt_datapromessa);
    fp->addRow(QStringLiteral("Data Promessa:"), dt_datapromessa);
    raiz->addLayout(fp);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    bt_Ok = new QPushButton(QStringLiteral("O&K"), this);
    bt_Ok->setObjectName(QStringLiteral("bt_Ok"));
    btcancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btcancelar->setObjectName(QStringLiteral("btcancelar"));
    botoes->addWidget(bt_Ok);
    botoes->addWidget(btcancelar);
    raiz->addLayout(botoes);
    bt_Ok->setDefault(true);
    connect(bt_Ok, &QPushButton::clicked, this, [this] { bt_OkClick(); });
    connect(btcancelar, &QPushButton::clicked, this, [this] { btcancelarClick(); });
}

void TFrmDatPro::PreparaParcela(const QString& codfil, const QString& sequen, const QString& numpar, const QString& subpar)
{
    // This must come before the partner's branch and code are written into m_parcela, so that they
    // replace the sale's own customer. When the document does not open, the due date and value
    // labels are emptied, so nothing from the previous instalment stays visible.
    const bool aberta = m_dm->AbreDocumento(codfil, sequen, numpar, subpar, m_parcela);
    // The customer is the partner loaded in the partner history (the sale's own without one).
    if (!FilialParceiroHistorico.isEmpty() && !CodigoParceiroHistorico.isEmpty()) {
        m_parcela.filcli = FilialParceiroHistorico;
        m_parcela.codcli = CodigoParceiroHistorico;
    }
    lb_Codfil->setText(codfil);
    lb_Identificacao->setText(m_parcela.identificacao);
    lb_Parcela->setText(TextoParcela(m_parcela.numpar, m_parcela.subpar));
    TZQuery* q = m_dm->qrDocumento;
    lb_DatVen->setText(aberta ? q->FieldByName(QStringLiteral("DATVEN")).AsDateTime().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    lb_VLRPAR->setText(aberta ? q->FieldByName(QStringLiteral("VLRPAR")).DisplayText() : QString());
}

bool TFrmDatPro::MostraParcela(const QString& codfil, const QString& sequen, const QString& numpar, const QString& subpar)
{
    PreparaParcela(codfil, sequen, numpar, subpar);
    // The dialog is reused, so a success from an earlier showing has to be cleared first;
    // otherwise cancelling now would still return true.
    m_gravou = false;
    exec();
    return m_gravou;
}

void TFrmDatPro::bt_OkClick()
{
    // The minimum date is turned into a null QDate, so a box left blank reaches GravaPromessa as
    // "no date" and not as a real day in the distant past.
    const QDate data = dt_datapromessa->date() == dt_datapromessa->minimumDate() ? QDate() : dt_datapromessa->date();
    TResultadoPromessa r;
    try {
        r = m_dm->GravaPromessa(m_parcela, data, QDate::currentDate(), FilialAtual);
    } catch (const std::exception&) {
        // The user gets the message first, then the exception goes on to the caller; the window
        // stays open because close() is not reached.
        MostraMensagem(U("Problemas na atualização da Data de Promessa!"), U(Atencao), 1);
        throw;
    }
    switch (r) {
    case TResultadoPromessa::DataInvalida:
        MostraMensagem(U("Data de Promessa não pode ser vazia ou menor que a Data Atual!"), U(Atencao), 1);
        // A refused date, like a paid instalment below, returns without closing, so the user can
        // correct the date or cancel.
        return;
    case TResultadoPromessa::ParcelaPaga:
        MostraMensagem(U("Esta parcela já esta paga. Não é possível atualizar data da promessa!"), U(Atencao), 1);
        return;
    case TResultadoPromessa::Gravada:
        break;
    }
    MostraMensagem(QStringLiteral("Data de Promessa atualizada com sucesso"), U(Atencao), 1);
    m_gravou = true;
    close();
}

void TFrmDatPro::btcancelarClick()
{
    m_dm->qrDocumento->Close();
    close();
}

void TFrmDatPro::closeEvent(QCloseEvent* e)
{
    m_dm->FechaTudo();
    QDialog::closeEvent(e);
}
