// The order's payment conditions (instalments typed by date or by days from the order or
// from the delivery, or suggested from the supplier's usual terms) and the purchase limits
// the save asks about: the branch's limit, the user's limit and the user's range of
// average payment term, each passed only with a supervisor's consent.
#include "ZVFPedCompra.h"

#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVFParcela.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompraRegras.h"
#include "ZVUSessao.h"

#include <QDateEdit>

namespace {
TZField& Fld(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }
QString Campo(TZQuery* q, const char* nome) { return Fld(q, nome).AsString(); }

// Runs `passo` on every instalment row, the current row and the controls kept.
void PercorreCondicoes(TZQuery* q, const std::function<void()>& passo)
{
    if (!q->Active() || q->IsEmpty())
        return;
    q->CheckBrowseMode();
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    try {
        for (q->First(); !q->Eof(); q->Next())
            passo();
    } catch (...) {
        q->GotoBookmark(marca);
        q->EnableControls();
        throw;
    }
    q->GotoBookmark(marca);
    q->EnableControls();
}

void EmEdicao(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
}
} // namespace

void TfrmPedCompra::btIncluiParcelaClick()
{
    if (m_dm->Condicoes->Active() && !grCondicoes->ReadOnly)
        m_dm->Condicoes->Append();
}

void TfrmPedCompra::btExcluiParcelaClick()
{
    TZQuery* cond = m_dm->Condicoes;
    if (!cond->Active() || cond->IsEmpty() || grCondicoes->ReadOnly)
        return;
    cond->Delete();
    RenumeraLinhas(1);
}

void TfrmPedCompra::CalculaDiasCondicoes(const QString& coluna, const QDateTime& referencia)
{
    TZQuery* cond = m_dm->Condicoes;
    if (!referencia.isValid())
        return;
    const bool regras = m_regrasCondicoes;
    m_regrasCondicoes = true;
    PercorreCondicoes(cond, [&] {
        const QVariant vencimento = Fld(cond, "DATVEN").Value();
        cond->Edit();
        if (Fld(cond, "DATVEN").IsNull())
            cond->FieldByName(coluna).Clear();
        else
            cond->FieldByName(coluna).SetAsInteger(referencia.date().daysTo(Fld(cond, "DATVEN").AsDate()));
        cond->Post();
    });
    m_regrasCondicoes = regras;
}

void TfrmPedCompra::LimpaDiasCondicoes(const QString& coluna)
{
    TZQuery* cond = m_dm->Condicoes;
    const bool regras = m_regrasCondicoes;
    m_regrasCondicoes = true;
    PercorreCondicoes(cond, [&] {
        cond->Edit();
        cond->FieldByName(coluna).Clear();
        cond->Post();
    });
    m_regrasCondicoes = regras;
}

void TfrmPedCompra::DBDATPEDChange()
{
    TZQuery* ped = m_dm->Pedido;
    if (!Fld(ped, "DATPED").IsNull())
        CalculaDiasCondicoes(QStringLiteral("DIASAPARTPED"), Fld(ped, "DATPED").AsDateTime());
    else
        LimpaDiasCondicoes(QStringLiteral("DIASAPARTPED"));
}

void TfrmPedCompra::DBDATENTChange()
{
    TZQuery* ped = m_dm->Pedido;
    if (!Fld(ped, "DATENT").IsNull())
        CalculaDiasCondicoes(QStringLiteral("DIASAPARTENT"), Fld(ped, "DATENT").AsDateTime());
    else
        LimpaDiasCondicoes(QStringLiteral("DIASAPARTENT"));
}

void TfrmPedCompra::DBGridCondicoesFieldChanged(const QString& nome)
{
    TZQuery* cond = m_dm->Condicoes;
    TZQuery* ped = m_dm->Pedido;
    if (m_regrasCondicoes || !cond->Active())
        return;
    m_regrasCondicoes = true;
    const QString campo = nome.toUpper();
    try {
        // The typed row goes into the list first (numbered and summed with the others).
        const TZBookmark marca = cond->GetBookmark();
        RenumeraLinhas(1);
        cond->GotoBookmark(marca);
        EmEdicao(cond);
        if (campo == QLatin1String("DATVEN")) {
            cond->Post();
            m_regrasCondicoes = false;
            DBDATPEDChange();
            if (!Fld(ped, "DATENT").IsNull())
                DBDATENTChange();
            m_regrasCondicoes = true;
        } else if (campo == QLatin1String("DIASAPARTPED")) {
            if (!Fld(ped, "DATPED").IsNull() && !Fld(cond, "DIASAPARTPED").IsNull())
                Fld(cond, "DATVEN").SetAsDateTime(
                    Fld(ped, "DATPED").AsDate().addDays(Fld(cond, "DIASAPARTPED").AsInteger()).startOfDay());
        } else if (campo == QLatin1String("DIASAPARTENT")) {
            if (Fld(ped, "DATENT").IsNull())
                Fld(cond, "DIASAPARTENT").Clear();
            else if (!Fld(cond, "DIASAPARTENT").IsNull())
                Fld(cond, "DATVEN").SetAsDateTime(
                    Fld(ped, "DATENT").AsDate().addDays(Fld(cond, "DIASAPARTENT").AsInteger()).startOfDay());
        }
    } catch (...) {
        m_regrasCondicoes = false;
        throw;
    }
    m_regrasCondicoes = false;
}

void TfrmPedCompra::DBGridCondicoesUpdateFooter()
{
    grCondicoes->DefineTextoRodape(QStringLiteral("VLRPAR"), FormatFloat(QStringLiteral("#,##0.00"), m_valorParcelamento));
}

bool TfrmPedCompra::DataCrescente()
{
    QList<QDate> datas;
    TZQuery* cond = m_dm->Condicoes;
    PercorreCondicoes(cond, [&] { datas << Fld(cond, "DATVEN").AsDate(); });
    return DatasCrescentes(datas);
}

void TfrmPedCompra::btSugereParcelaClick()
{
    TZQuery* ped = m_dm->Pedido;
    TZQuery* cond = m_dm->Condicoes;
    if (!cond->Active() || grCondicoes->ReadOnly)
        return;
    TZQuery forn(m_dm->Conexao());
    forn.SQL().Add(QStringLiteral("SELECT COALESCE(PARPED, 0) AS PARPED, COALESCE(PRIPAR, 0) AS PRIPAR,"));
    forn.SQL().Add(QStringLiteral("       COALESCE(PERIOD, 0) AS PERIOD, COALESCE(PREENT, 0) AS PREENT"));
    forn.SQL().Add(QStringLiteral("  FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
    forn.ParamByName(QStringLiteral("FILCLI")).SetAsString(Campo(ped, "FILFOR"));
    forn.ParamByName(QStringLiteral("CODCLI")).SetAsString(Campo(ped, "CODFOR"));
    forn.Open();
    const bool temFornecedor = !forn.IsEmpty();
    const qint64 preent = temFornecedor ? Fld(&forn, "PREENT").AsInteger() : 0;
    const QDate base = preent != 0 ? Fld(ped, "DATENT").AsDate() : Fld(ped, "DATPED").AsDate();
    const std::optional<QStringList> parcelas = TfrmParcela::GeraParcelas(
        temFornecedor ? int(Fld(&forn, "PARPED").AsInteger()) : 1, temFornecedor ? int(Fld(&forn, "PRIPAR").AsInteger()) : 0,
        temFornecedor ? int(Fld(&forn, "PERIOD").AsInteger()) : 0, Fld(ped, "VLRLIQ").AsCurrency(), base);
    if (!parcelas)
        return;
    m_regrasCondicoes = true;
    try {
        // 1.
        cond->CheckBrowseMode();
        while (!cond->IsEmpty()) {
            cond->First();
            cond->Delete();
        }
        // 2.
        for (const QString& texto : *parcelas) {
            QDate vencimento;
            Currency valor;
            if (!LeParcelaGerada(texto, vencimento, valor))
                continue;
            cond->Append();
            Fld(cond, "DATVEN").SetAsDateTime(vencimento.startOfDay());
            Fld(cond, "VLRPAR").SetAsCurrency(ArredondaValor(valor, 2));
            cond->Post();
        }
    } catch (...) {
        m_regrasCondicoes = false;
        throw;
    }
    m_regrasCondicoes = false;
    DBDATPEDChange();
    if (!Fld(ped, "DATENT").IsNull())
        DBDATENTChange();
    // 3.
    RenumeraLinhas(1);
    cond->First();
    grCondicoes->setFocus();
    grCondicoes->VaiParaCampo(QStringLiteral("DIASAPARTPED"));
}

void TfrmPedCompra::CarregaLimitesUsuario()
{
    m_prazoMinimo = m_prazoMaximo = 0;
    m_limiteUsuario = Currency();
    TZQuery q(m_dm->Conexao());
    q.SQL().Add(QStringLiteral("SELECT COALESCE(PRZPAG_MIN, 0) AS PRZPAG_MIN, COALESCE(PRZPAG_MAX, 0) AS PRZPAG_MAX,"));
    q.SQL().Add(QStringLiteral("       COALESCE(LIMCOM, 0) AS LIMCOM FROM ZV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU"));
    q.ParamByName(QStringLiteral("FILUSU")).SetAsString(FilialUsuario);
    q.ParamByName(QStringLiteral("CODUSU")).SetAsString(CodigoUsuario);
    q.Open();
    if (q.IsEmpty())
        return;
    m_prazoMinimo = int(Fld(&q, "PRZPAG_MIN").AsInteger());
    m_prazoMaximo = int(Fld(&q, "PRZPAG_MAX").AsInteger());
    m_limiteUsuario = Fld(&q, "LIMCOM").AsCurrency();
}

namespace {
bool ConsentimentoSupervisor(int permissao)
{
    QString filial, codigo;
    return AutorizaPermissao(filial, codigo, permissao, false) == 0;
}
} // namespace

bool TfrmPedCompra::VerificaLimiteFilial()
{
    TZQuery* ped = m_dm->Pedido;
    // The order being saved is left out of the open value: its value is added once, below.
    TZQuery q(m_dm->Conexao());
    q.SQL().Add(QStringLiteral("SELECT FIL.LIMCOM,"));
    q.SQL().Add(QStringLiteral("       (SELECT COALESCE(SUM(PED.VLRTOT), 0) FROM ZV_PED PED"));
    q.SQL().Add(QStringLiteral("         WHERE PED.CODFIL = FIL.CODFIL AND PED.FLGEST IN ('2', 'A')"));
    q.SQL().Add(QStringLiteral("           AND NOT (PED.CODFIL = :CODFIL_PED AND PED.NUMPED = :NUMPED))"));
    q.SQL().Add(QStringLiteral("     + (SELECT COALESCE(SUM(PAG.VLRPAR), 0) FROM ZV_PAG PAG"));
    q.SQL().Add(QStringLiteral("         WHERE PAG.CODFIL = FIL.CODFIL AND PAG.FLGEST IN ('2', 'A')) AS LITIME_ULTRAPASSADO"));
    q.SQL().Add(QStringLiteral("  FROM TD_FIL FIL WHERE FIL.CODFIL = :CODFIL AND COALESCE(FIL.LIMCOM, 0) > 0"));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual);
    q.ParamByName(QStringLiteral("CODFIL_PED")).SetAsString(Campo(ped, "CODFIL"));
    q.ParamByName(QStringLiteral("NUMPED")).SetAsString(Campo(ped, "NUMPED"));
    q.Open();
    if (q.IsEmpty())
        return false;
    const Currency limite = Fld(&q, "LIMCOM").AsCurrency();
    const Currency total = Fld(ped, "VLRTOT").AsCurrency() + Fld(&q, "LITIME_ULTRAPASSADO").AsCurrency();
    if (total <= limite)
        return false;
    if (MostraMensagem(MensagemLimiteFilial(total - limite, limite), QStringLiteral("Aviso"), 3) != idYes)
        return true;
    return !ConsentimentoSupervisor(73);
}

bool TfrmPedCompra::ValidaLimitesUsuario()
{
    TZQuery* ped = m_dm->Pedido;
    // Every open order of the user other than this one, with or without instalments, counts
    // its value once; its instalments weigh the term.
    const QString pedidos = QStringLiteral(" FROM ZV_PED PED WHERE PED.FLGEST IN ('2', 'A') AND PED.FILUSU = :FILUSU"
                                           " AND PED.CODUSU = :CODUSU AND NOT (PED.CODFIL = :CODFIL AND PED.NUMPED = :NUMPED)");
    const QString condicoes = QStringLiteral(" FROM ZV_CPE CPE INNER JOIN ZV_PED PED ON PED.CODFIL = CPE.CODFIL AND PED.NUMPED = CPE.NUMPED"
                                             " WHERE PED.FLGEST IN ('2', 'A') AND PED.FILUSU = :FILUSU AND PED.CODUSU = :CODUSU"
                                             " AND NOT (PED.CODFIL = :CODFIL AND PED.NUMPED = :NUMPED)");
    const QString titulos = QStringLiteral(" FROM ZV_PAG PAG INNER JOIN ZV_COM COM ON COM.CODFIL = PAG.CODFIL AND COM.SEQUEN = PAG.SEQUEN"
                                           " WHERE PAG.FLGEST IN ('2', 'A') AND COM.FILUSU = :FILUSU AND COM.CODUSU = :CODUSU");
    const QString diasPedido = QStringLiteral("(CAST(CPE.DATVEN AS DATE) - CAST(COALESCE(PED.DATENT, PED.DATPED) AS DATE))");
    const QString diasTitulo = QStringLiteral("(CAST(PAG.DATVEN AS DATE) - CAST(COM.DATCMP AS DATE))");
    TZQuery q(m_dm->Conexao());
    q.SQL().Add(QStringLiteral("SELECT (SELECT COALESCE(SUM(CPE.VLRPAR * %1), 0)%2)").arg(diasPedido, condicoes));
    q.SQL().Add(QStringLiteral("     + (SELECT COALESCE(SUM(PAG.VLRPAR * %1), 0)%2) AS DIAS_X_VALOR,").arg(diasTitulo, titulos));
    q.SQL().Add(QStringLiteral("       (SELECT COALESCE(SUM(CPE.VLRPAR), 0)%1)").arg(condicoes));
    q.SQL().Add(QStringLiteral("     + (SELECT COALESCE(SUM(PAG.VLRPAR), 0)%1) AS VALOR,").arg(titulos));
    q.SQL().Add(QStringLiteral("       (SELECT COALESCE(SUM(PED.VLRTOT), 0)%1)").arg(pedidos));
    q.SQL().Add(QStringLiteral("     + (SELECT COALESCE(SUM(PAG.VLRPAR), 0)%1) AS VALOR_ABERTO").arg(titulos));
    q.SQL().Add(QStringLiteral("  FROM DUAL"));
    q.ParamByName(QStringLiteral("FILUSU")).SetAsString(FilialUsuario);
    q.ParamByName(QStringLiteral("CODUSU")).SetAsString(CodigoUsuario);
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(Campo(ped, "CODFIL"));
    q.ParamByName(QStringLiteral("NUMPED")).SetAsString(Campo(ped, "NUMPED"));
    q.Open();
    if (!ValidaPrazoMedio(Fld(&q, "DIAS_X_VALOR").AsFloat(), Fld(&q, "VALOR").AsFloat()))
        return false;
    return ValidaLimiteUsuario(Fld(&q, "VALOR_ABERTO").AsFloat());
}

bool TfrmPedCompra::ValidaPrazoMedio(double diasXValor, double valor)
{
    if ((m_prazoMinimo == 0 && m_prazoMaximo == 0) || m_tipoPedido != QLatin1Char('C'))
        return true;
    TZQuery* cond = m_dm->Condicoes;
    PercorreCondicoes(cond, [&] {
        const double parcela = Fld(cond, "VLRPAR").AsFloat();
        const qint64 entrega = Fld(cond, "DIASAPARTENT").AsInteger();
        const qint64 dias = entrega > 0 ? entrega : Fld(cond, "DIASAPARTPED").AsInteger();
        diasXValor += parcela * double(dias);
        valor += parcela;
    });
    const int media = PrazoMedio(diasXValor, valor);
    if (media <= 0 || (m_prazoMinimo <= media && media <= m_prazoMaximo))
        return true;
    if (MostraMensagem(MensagemPrazoMedio(m_prazoMinimo, m_prazoMaximo, media), QStringLiteral("Aviso"), 3) != idYes)
        return false;
    return ConsentimentoSupervisor(425);
}

bool TfrmPedCompra::ValidaLimiteUsuario(double valorAberto)
{
    if (m_limiteUsuario == Currency() || m_tipoPedido != QLatin1Char('C'))
        return true;
    const Currency total = Fld(m_dm->Pedido, "VLRTOT").AsCurrency() + Currency::DoReal(valorAberto);
    if (!(ArredondaValor(m_limiteUsuario, 2) < ArredondaValor(total, 2)))
        return true;
    if (MostraMensagem(MensagemLimiteUsuario(total - m_limiteUsuario, m_limiteUsuario), QStringLiteral("Aviso"), 3) != idYes)
        return false;
    return ConsentimentoSupervisor(73);
}
