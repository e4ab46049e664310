// The order's freight: the supplier's two policies (standard and special order), the
// button that computes the freight with one of them, and the calculation itself, which
// hands the open items to the freight calculator and writes back the total and each
// item's share.
#include "ZVFPedCompra.h"

#include "ZVDPedCompra.h"
#include "ZVUCalculadorFrete.h"
#include "ZVUDadosFrete.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUPoliticaFrete.h"

#include <QAction>
#include <QToolButton>
#include <memory>

namespace {
TZField& Fld(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }
QString Campo(TZQuery* q, const char* nome) { return Fld(q, nome).AsString(); }

void EmEdicao(TZQuery* q)
{
    // Only a dataset at rest is put into edit. One that is already in edit or insert is left so,
    // and a new row stays a new row.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
}

// Writes a field that is read-only in the window.
void Escreve(TZQuery* q, const char* nome, double valor)
{
    TZField& f = Fld(q, nome);
    // The former flag is kept and put back, so a field that was writable does not become read-only
    // through this call.
    const bool ro = f.ReadOnly;
    f.ReadOnly = false;
    f.SetAsFloat(valor);
    f.ReadOnly = ro;
}

// A work value written only when it changes: each write shows the order's controls again.
void EscreveVariante(TZQuery* q, const char* nome, const QVariant& valor)
{
    TZField& f = Fld(q, nome);
    const QVariant atual = f.Value();
    // Null and zero are different here: null over null is skipped, but 0 over null is written. Two
    // values that are not null are compared as numbers, so 5 and 5.0 count as equal.
    const bool nuloAtual = atual.isNull() || !atual.isValid(), nuloNovo = valor.isNull() || !valor.isValid();
    if (nuloAtual == nuloNovo && (nuloNovo || atual.toDouble() == valor.toDouble()))
        return;
    const bool ro = f.ReadOnly;
    f.ReadOnly = false;
    f.SetValue(valor);
    f.ReadOnly = ro;
}

bool Cancelado(TZQuery* item) { return Campo(item, "FLGEST") == QLatin1String("C"); }

// The policy code the order uses: the special-order one for FREORI 'E'.
QVariant PoliticaEscolhida(TZQuery* ped)
{
    // Any FREORI other than 'E', an empty one included, falls to the standard policy.
    return Campo(ped, "FREORI") == QLatin1String("E") ? Fld(ped, "FOR_CODFRE_ENC").Value() : Fld(ped, "FOR_CODFRE").Value();
}

void AbrePolitica(TZQuery* q, const QVariant& codigo)
{
    // The query is closed first because a new parameter value takes effect only when it is opened
    // again. It is left open, and closing it is up to the caller.
    q->Close();
    q->ParamByName(QStringLiteral("CODFRE")).SetValue(codigo);
    q->Open();
}
} // namespace

// Looks up the supplier's two policy codes, keeps them in the order's work fields, enables the
// matching menu entries and then sets PED_CODFRE, which the freight calculation reads. It has to
// run again whenever the supplier changes.
void TfrmPedCompra::CarregaPoliticasFrete()
{
    TZQuery* ped = m_dm->Pedido;
    if (!ped->Active())
        return;
    // Work values of the order (memory fields): written without editing the order.
    EscreveVariante(ped, "PED_CODFRE", QVariant());
    const QString filfor = Campo(ped, "FILFOR").trimmed();
    const QString codfor = Campo(ped, "CODFOR");
    // Zero means there is no policy. Both stay zero without a supplier or without a row for it,
    // and the button and its entries are then disabled.
    qint64 padrao = 0, encomenda = 0;
    if (!filfor.isEmpty() && !codfor.trimmed().isEmpty()) {
        TZQuery q(m_dm->Conexao());
        q.SQL().Add(QStringLiteral("SELECT CODFRE, CODFRE_ENC FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
        // The trimmed texts serve only the test for an empty code; the query receives the values
        // just as the order stores them.
        q.ParamByName(QStringLiteral("FILCLI")).SetAsString(Campo(ped, "FILFOR"));
        q.ParamByName(QStringLiteral("CODCLI")).SetAsString(codfor);
        q.Open();
        if (!q.IsEmpty()) {
            padrao = q.FieldByName(QStringLiteral("CODFRE")).AsInteger();
            encomenda = q.FieldByName(QStringLiteral("CODFRE_ENC")).AsInteger();
        }
        EscreveVariante(ped, "FOR_CODFRE", q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("CODFRE")).Value());
        EscreveVariante(ped, "FOR_CODFRE_ENC", q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("CODFRE_ENC")).Value());
    } else {
        EscreveVariante(ped, "FOR_CODFRE", QVariant());
        EscreveVariante(ped, "FOR_CODFRE_ENC", QVariant());
    }
    miFretePadrao->setEnabled(padrao > 0);
    miFreteEncomenda->setEnabled(encomenda > 0);
    btPoliticaFrete->setEnabled(padrao > 0 || encomenda > 0);
    // Must follow the writes to FOR_CODFRE and FOR_CODFRE_ENC, because PoliticaEscolhida reads the
    // code from one of them.
    EscreveVariante(ped, "PED_CODFRE", PoliticaEscolhida(ped));
}

// Switches the order to the chosen policy and calculates the freight at once. FREORI is written
// before PED_CODFRE, which is derived from it.
void TfrmPedCompra::btPoliticaFreteClick(QAction* entrada)
{
    TZQuery* ped = m_dm->Pedido;
    if (!ped->Active() || ped->IsEmpty())
        return;
    EmEdicao(ped);
    // Any entry other than miFreteEncomenda selects 'P', the standard policy.
    Fld(ped, "FREORI").SetAsString(entrada == miFreteEncomenda ? QStringLiteral("E") : QStringLiteral("P"));
    EscreveVariante(ped, "PED_CODFRE", PoliticaEscolhida(ped));
    CalculaFretePedido(true, true);
    // Runs even if the calculation was refused, since the old freight may have been zeroed by then
    // and the totals must follow.
    CalculaTotaisPedido();
}

double TfrmPedCompra::CalculaPesoTotalPedido()
{
    TZQuery* item = m_dm->Item;
    double peso = 0;
    PercorreLinhas(item, [&] {
        // Each line is rounded to 4 places before it is added, so the total equals the sum of the
        // rounded lines. A quantity of 3 at 0.33333 gives 0.99999, which enters as 1.0000.
        // Cancelled lines weigh nothing.
        if (!Cancelado(item))
            peso += ArredondaValor(Fld(item, "QTDPED").AsFloat() * Fld(item, "PESBRU").AsFloat(), 4);
    });
    return peso;
}

// Tells whether the items have the weight the current policy needs, and lists those without it in
// one message. mensagens only controls the message; the result is the same with or without it.
bool TfrmPedCompra::ValidaPesoItensFrete(bool mensagens)
{
    TZQuery* item = m_dm->Item;
    TZQuery* politica = m_dm->qrDFRE;
    AbrePolitica(politica, Fld(m_dm->Pedido, "PED_CODFRE").Value());
    const QString tipo = Campo(politica, "DFRE_TIPCOB");
    // Only the types 'R' and 'P' ask for weight. With another type no item is listed and the check
    // passes even with zero weights.
    const bool pedePeso = tipo == QLatin1String("R") || tipo == QLatin1String("P");
    QString lista;
    try {
        PercorreLinhas(item, [&] {
            if (pedePeso && Fld(item, "PESBRU").AsFloat() == 0)
                lista += QStringLiteral("Ref: ") + Campo(item, "REFPRO") + QStringLiteral(" - ") + Campo(item, "DESMAT")
                    + QStringLiteral(" - ") + Campo(item, "ESPMAT") + QStringLiteral("\r\n");
        });
    } catch (...) {
        // The policy query is closed on the error path as well as on the normal one, because
        // CalculaFretePedido opens the same query for itself.
        politica->Close();
        throw;
    }
    politica->Close();
    if (lista.trimmed().isEmpty())
        return true;
    if (mensagens)
        MostraMensagem(QStringLiteral("Política de frete usada necessita de peso. \r\nEstes produtos estão com peso zerado ou não "
                                      "informado.\r\n")
                           + lista
                           + QStringLiteral("Favor cadastrar o peso no Tarvix em \"Principal >> Produto >> Cadastro >>> Grade "
                                            ">>> Itens\""),
                       QStringLiteral("Aviso"), 1);
    return false;
}

void TfrmPedCompra::ZeraFretePedido()
{
    TZQuery* ped = m_dm->Pedido;
    TZQuery* item = m_dm->Item;
    EmEdicao(ped);
    Escreve(ped, "VLRFRE", 0);
    PercorreLinhas(item, [&] {
        // A null freight becomes 0 like a non-zero one, while rows already at 0 are not edited or
        // posted again.
        if (Fld(item, "VLRFRE").IsNull() || Fld(item, "VLRFRE").AsFloat() != 0) {
            EmEdicao(item);
            Escreve(item, "VLRFRE", 0);
            item->Post();
        }
    });
}

// Returns true only when a new freight has been written to the order and its items. On a refusal
// after step 2 the freight is zero if zera was given, and otherwise keeps its former value.
bool TfrmPedCompra::CalculaFretePedido(bool zera, bool mensagens)
{
    TZQuery* ped = m_dm->Pedido;
    TZQuery* item = m_dm->Item;
    // 1.
    if (!ped->Active() || ped->IsEmpty() || Campo(ped, "FLGEST") != QLatin1String("A"))
        return false;
    // 2.
    if (zera)
        ZeraFretePedido();
    // 3.
    const QVariant codigo = Fld(ped, "PED_CODFRE").Value();
    // No policy, a policy code of zero or items without the needed weight end the calculation
    // here, after the zeroing.
    if (codigo.isNull() || codigo.toLongLong() == 0 || !ValidaPesoItensFrete(mensagens))
        return false;
    // 4.
    TZQuery* politica = m_dm->qrDFRE;
    // Opened again because ValidaPesoItensFrete uses this same query and closes it before
    // returning.
    AbrePolitica(politica, codigo);
    // Closes the policy query on each of the returns below, and also when an exception passes
    // through.
    struct Fecha {
        TZQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{politica};
    if (politica->IsEmpty())
        return false;
    // 5.
    const double peso = CalculaPesoTotalPedido();
    // 6.
    auto p = std::make_unique<TPoliticaFrete>();
    p->ValorPeso = Fld(politica, "DFRE_VALPES").AsFloat();
    p->MinimoDesconto = Fld(politica, "DFRE_MINDES").AsFloat();
    p->ValorQuantidade = Fld(politica, "DFRE_VALQTD").AsFloat();
    p->PercentualVenda = Fld(politica, "DFRE_PERVEN").AsFloat();
    p->ValorEntrega = Fld(politica, "DFRE_VALENT").AsFloat();
    p->PercentualDesconto = Fld(politica, "DFRE_PERDES").AsFloat();
    p->FreteMinimo = Fld(politica, "DFRE_FREMIN").AsFloat();
    p->Codigo = int32_t(Fld(politica, "CODTAB").AsInteger());
    p->Descricao = Campo(politica, "DESFRE");
    p->TipoCobranca = TPoliticaFrete::ConverteTipoCobranca(Campo(politica, "DFRE_TIPCOB"));
    p->Ativo = Campo(politica, "FREATI");
    // 7.
    const QVariant regiao = RegiaoFornecedor();
    auto d = std::make_unique<TDadosFrete>();
    d->QuantidadeTotal = Fld(ped, "QTDTOT").AsFloat();
    // A missing region becomes 0. That stops only a policy charged by region, in the test further
    // down; the other types go on without one.
    d->Regiao = regiao.isNull() ? 0 : int32_t(regiao.toLongLong());
    d->CodigoTabelaFrete = int32_t(codigo.toLongLong());
    d->TipoControle = 1;
    PercorreLinhas(item, [&] {
        // Cancelled lines are not handed over. The trimmed NUMITE is the key under which the
        // item's share is fetched at the end, so both places must form it alike.
        if (!Cancelado(item))
            d->AdicionaItem(Campo(item, "NUMITE").trimmed(), QStringLiteral("2"), Campo(item, "TIPPRO"),
                            Fld(item, "QTDPED").AsFloat(), 0, 0, Fld(item, "VLRITE").AsFloat(), Fld(item, "PESBRU").AsFloat(), 0,
                            Fld(item, "QTDENT").AsFloat(), Fld(item, "ISEICM").AsFloat());
    });
    // 8. The band of the supplier's region for the order's weight.
    const bool porRegiao = p->TipoCobranca == tcfRegiao;
    TZQuery* faixa = m_dm->qrFRP;
    faixa->Close();
    faixa->ParamByName(QStringLiteral("PESO")).SetAsFloat(peso);
    faixa->ParamByName(QStringLiteral("REGIAO")).SetValue(regiao.isNull() ? QVariant(0) : regiao);
    faixa->ParamByName(QStringLiteral("CODFRE")).SetValue(codigo);
    faixa->Open();
    // The result is copied into local values so the query can be closed before any of the returns
    // below.
    const bool temFaixa = !faixa->IsEmpty();
    const double valorFaixa = temFaixa ? Fld(faixa, "VLRFRE").AsFloat() : 0;
    faixa->Close();
    if (porRegiao && d->Regiao == 0) {
        if (mensagens)
            MostraMensagem(QStringLiteral("Política de frete de \"Valor por Região\", e o fornecedor não tem uma região "
                                          "cadastrada.\r\nFavor preencher a Região no Zelvar Merkanto Tarvix, em \"Principal >> "
                                          "Parceiro >> Cadastro >>> Endereços\"."),
                           QStringLiteral("Aviso"), 1);
        return false;
    }
    // Without a band the value would be 0, so a policy charged by region stops here instead of
    // giving a freight of nothing. Other types go on with 0.
    if (porRegiao && !temFaixa) {
        if (mensagens)
            MostraMensagem(QStringLiteral("Política de frete de \"Valor por Região\", mas não foram encontradas faixas de frete "
                                          "para a região do fornecedor.\r\nFavor cadastrar no Zelvar Merkanto Tarvix em "
                                          "\"Principal >> Tabelas >> Fretes por Região e Peso\"."),
                           QStringLiteral("Aviso"), 1);
        return false;
    }
    // From here on the calculator holds both objects and the pointers p and d are empty; the
    // results are read through calculador.Dados.
    TCalculadorFrete calculador(p.release(), d.release());
    // Has to be set before CalculeFrete, which receives the region's value only through this
    // member.
    calculador.ValorFreteRegiao = valorFaixa;
    // 9.
    if (!calculador.CalculeFrete(false)) {
        if (mensagens) {
            QString texto;
            calculador.Mensagens.MontaTexto(10, true, texto);
            MostraMensagem(texto, QStringLiteral("Validação"), 1);
        }
        return false;
    }
    EmEdicao(ped);
    Escreve(ped, "VLRFRE", calculador.Dados->ValorTotalFrete);
    PercorreLinhas(item, [&] {
        EmEdicao(item);
        // Fetches the share by the same trimmed number used in AdicionaItem; an untrimmed one
        // might not find its item.
        Escreve(item, "VLRFRE", calculador.Dados->ObtemFreteItem(Campo(item, "NUMITE").trimmed()));
        item->Post();
    });
    return true;
}
