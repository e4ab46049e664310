/*
 * Shows one month's purchase figures per buyer in a read-only grid and works them out in memory.
 * MostraMes settles whether the month's rows have to be read, then Calcula copies them and the
 * order list into plain vectors, lets CalculaVerbas do the arithmetic and puts the results back
 * into the same rows and the footer. Both datasets are reached through the data module given to
 * the constructor. Calcula takes the month from m_mes, so MostraMes has to come first.
 */
#include "ZVFVerbasMensais.h"

#include "ZVCGrade.h"
#include "ZVDAutPed.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUVerbasMensais.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVerbasMensais::TfrmVerbasMensais(TdmAutPed* dm, QWidget* pai) : QDialog(pai), m_dm(dm)
{
    setObjectName(QStringLiteral("frmVerbasMensais"));
    setWindowTitle(QStringLiteral("Verbas Mensais"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QString::fromUtf8("Mês/Ano :"), this));
    lbMesAno = new QLabel(this);
    lbMesAno->setObjectName(QStringLiteral("lbMesAno"));
    topo->addWidget(lbMesAno);
    topo->addStretch();
    raiz->addLayout(topo);
    gdVerbas = new TZGrade(this);
    gdVerbas->setObjectName(QStringLiteral("gdVerbas"));
    gdVerbas->ReadOnly = true;
    gdVerbas->Editing = false;
    gdVerbas->AllowInsert = false;
    gdVerbas->AllowDelete = false;
    gdVerbas->SetSelected({QStringLiteral("APEUSU\t20\tComprador\tT"), QStringLiteral("LIMCOM\t14\tLimite de~compra\tT"),
                           QString::fromUtf8("AUTORIZADO\t14\tCompras~do mês\tT"), QStringLiteral("REPROVADO\t14\tReprovados\tT"),
                           QStringLiteral("AUTORIZAR\t14\tValor a~autorizar\tT"), QStringLiteral("REPROVAR\t14\tValor a~reprovar\tT"),
                           QString::fromUtf8("DISPONIVEL\t14\tVerba~disponível\tT"), QStringLiteral("FIXO\t3\t \tT")});
    gdVerbas->SetDataSet(m_dm->VerbasMensais);
    // The callback reads DISPONIVEL by row number, so the picture follows the value Calcula last
    // stored in that row and not the current record.
    gdVerbas->DefineColunaFiguraLinha(QStringLiteral("FIXO"), [this](int linha) {
        TZQuery* q = m_dm->VerbasMensais;
        return FiguraVerba(CurrencyDeVariant(q->ValorLinha(linha, q->IndiceCampo(QStringLiteral("DISPONIVEL")))));
    });
    raiz->addWidget(gdVerbas, 1);
    auto* botoes = new QHBoxLayout;
    btAnterior = new QPushButton(QStringLiteral("&Anterior"), this);
    btAnterior->setObjectName(QStringLiteral("btAnterior"));
    btProximo = new QPushButton(QString::fromUtf8("&Próximo"), this);
    btProximo->setObjectName(QStringLiteral("btProximo"));
    btSair = new QPushButton(QStringLiteral("&Sair"), this);
    btSair->setObjectName(QStringLiteral("btSair"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them and change the month or close the window.
    for (QPushButton* b : {btAnterior, btProximo, btSair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    // Both steps start from m_mes, so repeated clicks walk on from the month now displayed.
    connect(btAnterior, &QPushButton::clicked, this, [this] { MostraMes(MesAnterior(m_mes)); });
    connect(btProximo, &QPushButton::clicked, this, [this] { MostraMes(ProximoMes(m_mes)); });
    connect(btSair, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 400);
}

void TfrmVerbasMensais::MostraMes(const QString& mesAno)
{
    m_mes = mesAno;
    // Rows already loaded for the same month are kept. Calcula still runs afterwards, because
    // statuses in the order list may have changed since the last display.
    if (!m_dm->VerbasMensais->Active() || m_dm->MesVerbas() != mesAno)
        m_dm->AbreVerbas(mesAno);
    TZQuery* q = m_dm->VerbasMensais;
    for (const char* c : {"LIMCOM", "AUTORIZADO", "REPROVADO", "AUTORIZAR", "REPROVAR", "DISPONIVEL"})
        ConfiguraCampoNumerico(&q->FieldByName(QString::fromLatin1(c)), 14, 2, true, 2);
    Calcula();
}

// Recalculates from the rows in memory without moving through either dataset: values are fetched
// by row number, so the current record of the order list stays where it is.
void TfrmVerbasMensais::Calcula()
{
    TZQuery* v = m_dm->VerbasMensais;
    const auto valor = [](TZQuery* q, int linha, const char* campo) {
        return CurrencyDeVariant(q->ValorLinha(linha, q->IndiceCampo(QString::fromLatin1(campo))));
    };
    const auto texto = [](TZQuery* q, int linha, const char* campo) {
        return q->ValorLinha(linha, q->IndiceCampo(QString::fromLatin1(campo))).toString();
    };
    QVector<TVerbaComprador> verbas;
    for (int i = 0; i < v->RecordCount(); ++i) {
        TVerbaComprador b;
        b.filusu = texto(v, i, "FILUSU");
        b.codusu = texto(v, i, "CODUSU");
        b.limcom = valor(v, i, "LIMCOM");
        // The starting amounts come from the FIXO columns, which this method never writes.
        // AUTORIZADO and REPROVADO are overwritten below, so starting from them would count the
        // same orders again on each recalculation.
        b.autorizadoFixo = valor(v, i, "AUTORIZADOFIXO");
        b.reprovadoFixo = valor(v, i, "REPROVADOFIXO");
        verbas << b;
    }
    QVector<TPedidoVerba> pedidos;
    TZQuery* p = m_dm->qrDin_Pedido;
    // With the order list closed, the vector stays empty and the figures rest on the buyers' rows
    // alone.
    if (p->Active()) {
        const int flg = p->IndiceCampo(QStringLiteral("FLGEST"));
        for (int i = 0; i < p->RecordCount(); ++i) {
            TPedidoVerba o;
            o.datped = p->ValorLinha(i, p->IndiceCampo(QStringLiteral("DATPED"))).toDate();
            o.filusu = texto(p, i, "FILUSU");
            o.codusu = texto(p, i, "CODUSU");
            o.vlrliq = valor(p, i, "VLRLIQ");
            // The status as read and the status now in the list travel together; the difference
            // between them is what marks an order as a pending change.
            o.statusLido = p->ValorAntigoLinha(i, flg).toString();
            o.statusLista = p->ValorLinha(i, flg).toString();
            pedidos << o;
        }
    }
    // Fills the result fields of `verbas` in place. The loop below writes element i to row i, so
    // the vector has to keep the order and size of the dataset.
    CalculaVerbas(m_mes, verbas, pedidos);
    Currency somas[6];
    const char* campos[6] = {"LIMCOM", "AUTORIZADO", "REPROVADO", "AUTORIZAR", "REPROVAR", "DISPONIVEL"};
    for (int i = 0; i < verbas.size(); ++i) {
        const TVerbaComprador& b = verbas[i];
        const Currency valores[6] = {b.limcom, b.autorizado, b.reprovado, b.autorizar, b.reprovar, b.disponivel};
        // Starts at 1 because LIMCOM, at index 0, is an input and stays as read. The totals loop
        // starts at 0, so limits of 1000 and 500 still give 1500 in the footer.
        for (int c = 1; c < 6; ++c)
            v->DefineValorMemoria(i, v->IndiceCampo(QString::fromLatin1(campos[c])), valores[c].ParaReal());
        for (int c = 0; c < 6; ++c)
            somas[c] += valores[c];
    }
    gdVerbas->DefineTextoRodape(QStringLiteral("APEUSU"), m_mes);
    for (int c = 0; c < 6; ++c)
        gdVerbas->DefineTextoRodape(QString::fromLatin1(campos[c]), FormatFloat(QStringLiteral("#,##0.00"), somas[c].ParaReal()));
    lbMesAno->setText(m_mes);
    // Comes last, once DISPONIVEL holds the new values for the rows.
    gdVerbas->AtualizaCores();
}

void TfrmVerbasMensais::ApresentaVerbasMensais(const QString& mesAno, QString& mostrado)
{
    // exec() blocks until the window closes, and the buttons may have changed m_mes by then, so
    // the month is handed back only afterwards.
    MostraMes(mesAno);
    exec();
    mostrado = m_mes;
}
