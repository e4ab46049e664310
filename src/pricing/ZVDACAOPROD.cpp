/*
 * Turns a set of product filters into one INSERT ... SELECT that copies repriced rows of ZV_PRE
 * into TW_PRE, and holds the queries behind the window's look-ups. ProgramaReajuste gives
 * qrDin_Produto to a TSqlAdd; MontaSqlReajuste asks FiltrosAplicaveis which filters count and
 * appends their conditions with the bound values; the statement then runs in a transaction. The
 * product look-up and the adjustment share qrDin_Produto, so both close it before writing their
 * SQL, and results are copied out before it is closed again.
 */
#include "ZVDACAOPROD.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"

TdmAcaoProd* dmAcaoProd = nullptr;

// Creates the module on the first call, without an owner, and hands back the same one afterwards.
// The destructor clears the pointer, so a call after the module's destruction builds a new one.
TdmAcaoProd* CriaDmAcaoProd()
{
    if (!dmAcaoProd)
        dmAcaoProd = new TdmAcaoProd();
    return dmAcaoProd;
}

// The lambda ignores the object it receives, so the module gets no owner here either. Whichever
// comes first, this registration or a direct call, creates the module and the other finds it.
static TRegistraCriacaoInicial s_registro(300, "dmAcaoProd", [](QObject*) -> QObject* { return CriaDmAcaoProd(); });

// ------------------------------------------------------------------------------ rules

TTabelaPrecoEscolhida SeparaTabelaPreco(const QString& entrada)
{
    // Splits at the first tab, so the description must not hold one: "Varejo", a tab and "00112"
    // give branch "001" and number "12". Without a tab both parts stay empty, which makes
    // FiltrosAplicaveis drop the table filter.
    const int tab = entrada.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return {};
    const QString chave = entrada.mid(tab + 1);
    return {chave.left(3), chave.mid(3)};
}

QString EntradaTabelaPreco(const QString& despre, const QString& codfil, const QString& codpre)
{
    // The split counts on exactly three branch characters. A longer CODFIL is cut here; a shorter
    // one would make SeparaTabelaPreco take the first characters of CODPRE as part of the branch.
    return despre + QLatin1Char('\t') + codfil.left(3) + codpre;
}

bool TFiltrosAplicados::grupo() const
{
    // Brand, price and table are left out because MontaSqlReajuste writes their conditions outside
    // the group sub-select.
    return produtor || departamento || classes[0] || classes[1] || classes[2] || classes[3] || fornecedor;
}

static bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }
// A code of 0 counts as chosen, since its text is "0"; an invalid, null or blank value does not.
static bool Escolhido(const QVariant& v) { return v.isValid() && !v.isNull() && Preenchido(v.toString()); }

TFiltrosAplicados FiltrosAplicaveis(const TFiltroAcaoProd& f)
{
    TFiltrosAplicados a;
    const TTabelaPrecoEscolhida t = SeparaTabelaPreco(f.tabelaEscolhida);
    // A ticked box is not enough: with either half of the key blank the filter is dropped, and the
    // statement then covers the other tables too.
    a.tabela = f.tabela && Preenchido(t.filial) && Preenchido(t.codigo);
    a.produto = f.produto && Preenchido(f.filialProduto);
    // A single product leaves the group filters out (the brand name stays).
    const bool grupo = !a.produto;
    a.produtor = grupo && f.produtor && Preenchido(f.filialProdutor) && Preenchido(f.codigoProdutor);
    a.departamento = grupo && Escolhido(f.departamento);
    for (int i = 0; i < 4; ++i)
        a.classes[i] = grupo && Escolhido(f.classes[i]);
    a.fornecedor = grupo && f.fornecedor && Preenchido(f.filialFornecedor) && Preenchido(f.codigoFornecedor);
    a.marcaInicia = f.marca && Preenchido(f.marcaInicia);
    a.marcaContem = f.marca && Preenchido(f.marcaContem);
    // BETWEEN needs both ends, so a range with one end missing is dropped rather than applied by
    // half.
    a.preco = f.preco && !f.precoInicial.isEmpty() && !f.precoFinal.isEmpty();
    return a;
}

// " 12,50 " becomes "12.50". Group separators are not removed: "1.234,50" would become "1.234.50",
// which is no number.
QString NumeroSql(const QString& digitado) { return digitado.trimmed().replace(QLatin1Char(','), QLatin1Char('.')); }

static QVariant Codigo(const QVariant& v) { return v.toLongLong(); }

static void MontaSubSelecaoGrupo(TSqlAdd& sql, const TFiltroAcaoProd& f, const TFiltrosAplicados& a)
{
    // The product key is compared as one joined text, so both sides must join the same two columns
    // in the same order.
    sql.AdicionaLinha(QStringLiteral("AND FILMAT||CODMAT IN"));
    sql.AdicionaLinha(QStringLiteral("(SELECT PRO.FILMAT||PRO.CODMAT"));
    sql.AdicionaLinha(QStringLiteral("FROM ZV_PRO PRO"));
    // The join and the PXF conditions below depend on the same flag; one without the other would
    // name an unknown alias. Those conditions also discard the products for which the outer join
    // found no supplier row.
    sql.AdicionaLinhaSe(QStringLiteral("LEFT OUTER JOIN ZV_PXF PXF ON PXF.FILMAT = PRO.FILMAT AND PXF.CODMAT = PRO.CODMAT"),
                        a.fornecedor);
    sql.AdicionaLinha(QStringLiteral("WHERE 1 = 1"));
    if (a.fornecedor) {
        sql.AdicionaLinhaValor(QStringLiteral("AND PXF.FILFOR = :FILFOR"), QStringLiteral("FILFOR"), f.filialFornecedor);
        sql.AdicionaLinhaValor(QStringLiteral("AND PXF.CODFOR = :CODFOR"), QStringLiteral("CODFOR"), f.codigoFornecedor);
    }
    if (a.produtor) {
        sql.AdicionaLinhaValor(QStringLiteral("AND PRO.FILMAR = :FILMAR"), QStringLiteral("FILMAR"), f.filialProdutor);
        sql.AdicionaLinhaValor(QStringLiteral("AND PRO.CODMAR = :CODMAR"), QStringLiteral("CODMAR"),
                               PreencheEsquerda(f.codigoProdutor, QLatin1Char(' '), 6));
    }
    if (a.departamento)
        sql.AdicionaLinhaValor(QStringLiteral("AND PRO.DEPART = :DEPART"), QStringLiteral("DEPART"), Codigo(f.departamento));
    for (int i = 0; i < 4; ++i)
        if (a.classes[i]) {
            // Index 0 stands for CLASS1. The name serves as both column and parameter, which gives
            // the four classes separate parameters in the one statement.
            const QString p = QStringLiteral("CLASS%1").arg(i + 1);
            sql.AdicionaLinhaValor(QStringLiteral("AND PRO.%1 = :%1").arg(p), p, Codigo(f.classes[i]));
        }
    sql.AdicionaLinha(QStringLiteral(")"));
}

void MontaSqlReajuste(TSqlAdd& sql, const TFiltroAcaoProd& f, const TReajusteAutomatico& r)
{
    const TFiltrosAplicados a = FiltrosAplicaveis(f);
    // Values are matched to these columns by position, so the SELECT lines below must keep this
    // order: the user's two codes come between CODTAM and CODMOE.
    sql.AdicionaLinha(QStringLiteral("INSERT INTO TW_PRE (FILPRE,CODPRE,FILMAT,CODMAT, CODCOR,CODTAM,FILUSU,CODUSU,CODMOE,PRECOV,ULTREA)"));
    sql.AdicionaLinha(QStringLiteral("SELECT FILPRE,CODPRE,FILMAT,CODMAT,CODCOR,CODTAM,"));
    sql.AdicionaLinhaValores(QStringLiteral("CAST(:FILUSU AS VARCHAR(3)),CAST(:CODUSU AS VARCHAR(10)),CODMOE,"),
                             {{QStringLiteral("FILUSU"), r.filialUsuario}, {QStringLiteral("CODUSU"), r.codigoUsuario}});
    // The multiplier is the whole factor, not the percentage: "1.1" raises a price by 10%, so
    // 12.35 with 2 decimals gives 13.585, rounded to 13.59.
    sql.AdicionaLinhaValores(QStringLiteral("ROUND((PRECOV * CAST(:MULTIPLICADOR AS NUMERIC)),CAST(:DECIMAIS AS INTEGER)),AGORA()"),
                             {{QStringLiteral("MULTIPLICADOR"), r.multiplicador}, {QStringLiteral("DECIMAIS"), r.decimais}});
    sql.AdicionaLinha(QStringLiteral("FROM ZV_PRE"));
    // Lets the conditions below start with AND whichever of them are present. When no filter
    // applies, this line stands alone and every row of ZV_PRE is repriced.
    sql.AdicionaLinha(QStringLiteral("WHERE 1 = 1"));
    if (a.tabela) {
        const TTabelaPrecoEscolhida t = SeparaTabelaPreco(f.tabelaEscolhida);
        sql.AdicionaLinhaValor(QStringLiteral("AND FILPRE = :FILPRE"), QStringLiteral("FILPRE"), t.filial);
        sql.AdicionaLinhaValor(QStringLiteral("AND CODPRE = :CODPRE"), QStringLiteral("CODPRE"), t.codigo.trimmed().toLongLong());
    }
    if (a.produto) {
        sql.AdicionaLinhaValor(QStringLiteral("AND FILMAT = :FILMAT"), QStringLiteral("FILMAT"), f.filialProduto);
        sql.AdicionaLinhaValor(QStringLiteral("AND CODMAT = :CODMAT"), QStringLiteral("CODMAT"), f.codigoProduto);
    }
    // The range is tested on the current price, before the multiplier, and includes both ends.
    if (a.preco)
        sql.AdicionaLinhaValores(QStringLiteral("AND PRECOV BETWEEN  CAST(:PRECOINI AS NUMERIC) AND CAST(:PRECOFIM AS NUMERIC)"),
                                 {{QStringLiteral("PRECOINI"), NumeroSql(f.precoInicial)},
                                  {QStringLiteral("PRECOFIM"), NumeroSql(f.precoFinal)}});
    // Both brand texts go into the one sub-select, so the same brand has to satisfy the two. Being
    // apart from the group sub-select, it also works together with a single product.
    if (a.marcaInicia || a.marcaContem) {
        sql.AdicionaLinha(QStringLiteral("AND FILMAT||CODMAT IN"));
        sql.AdicionaLinha(QStringLiteral("(SELECT PRO.FILMAT||PRO.CODMAT"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_PRO PRO"));
        sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR"));
        sql.AdicionaLinha(QStringLiteral("AND MAR.ITEMAR = PRO.ITEMAR"));
        sql.AdicionaLinha(QStringLiteral("WHERE 1 = 1"));
        if (a.marcaInicia)
            sql.AdicionaLinhaValor(QStringLiteral("AND MAR.DESMAR LIKE :MARINI"), QStringLiteral("MARINI"),
                                   f.marcaInicia + QLatin1Char('%'));
        if (a.marcaContem)
            sql.AdicionaLinhaValor(QStringLiteral("AND MAR.DESMAR LIKE :MARCON"), QStringLiteral("MARCON"),
                                   QLatin1Char('%') + f.marcaContem + QLatin1Char('%'));
        sql.AdicionaLinha(QStringLiteral(")"));
    }
    if (a.grupo())
        MontaSubSelecaoGrupo(sql, f, a);
}

// ------------------------------------------------------------------------------ module

TdmAcaoProd::TdmAcaoProd(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAcaoProd"));
    // The module is the parent of the queries and destroys them with itself. A null connection is
    // passed on as it is.
    auto nova = [&](const char* nome) {
        auto* q = new TZQuery(conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        return q;
    };
    CFG = nova("CFG");
    CFG->SQL().Add(QStringLiteral("select class1, class2, class3, class4 from zv_cfg"));
    qrDin_Produto = nova("qrDin_Produto");
    Marca = nova("Marca");
    Marca->SQL().Add(QStringLiteral("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILMAR AND CODCLI = :CODMAR"));
    Fornecedor = nova("Fornecedor");
    Fornecedor->SQL().Add(QStringLiteral("SELECT NOMCLI FROM TV_FOR WHERE FILCLI = :FILFOR AND CODCLI = :CODFOR"));
    qrDin_UsoGeral = nova("qrDin_UsoGeral");
    qr_MultEst = nova("qr_MultEst");
    qr_MultEst->SQL().Add(QStringLiteral("SELECT * FROM TD_MUL WHERE MULATI = 'T'"));
}

TdmAcaoProd::~TdmAcaoProd()
{
    // Other instances can exist with an owner or connection of their own; destroying one of them
    // must not clear the pointer to the shared module.
    if (dmAcaoProd == this)
        dmAcaoProd = nullptr;
}

QString TdmAcaoProd::CaptionClasse(int n) const
{
    // CFG is not opened here: while it is closed or has no row the caption is empty.
    if (!CFG->Active() || CFG->IsEmpty())
        return QString();
    return CFG->FieldByName(QStringLiteral("CLASS%1").arg(n)).AsString().trimmed();
}

void TdmAcaoProd::AbreMarca(const QString& filial, const QString& codigo)
{
    // Closed first so that Open runs with the new codes. The query is left open for the caller to
    // read NOMCLI; an unknown code leaves it empty.
    Marca->Close();
    Marca->ParamByName(QStringLiteral("FILMAR")).SetAsString(filial);
    Marca->ParamByName(QStringLiteral("CODMAR")).SetAsString(codigo);
    Marca->Open();
}

void TdmAcaoProd::AbreFornecedor(const QString& filial, const QString& codigo)
{
    Fornecedor->Close();
    Fornecedor->ParamByName(QStringLiteral("FILFOR")).SetAsString(filial);
    Fornecedor->ParamByName(QStringLiteral("CODFOR")).SetAsString(codigo);
    Fornecedor->Open();
}

QString TdmAcaoProd::DescricaoProduto(const QString& filial, const QString& codigo)
{
    qrDin_Produto->Close();
    TSqlAdd sql(qrDin_Produto);
    sql.AdicionaLinha(QStringLiteral("SELECT DESMAT FROM ZV_PRO"));
    sql.AdicionaLinhaValor(QStringLiteral("WHERE FILMAT = :FILMAT"), QStringLiteral("FILMAT"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("AND CODMAT = :CODMAT"), QStringLiteral("CODMAT"), codigo);
    qrDin_Produto->Open();
    // The text is copied before the query is closed, because the next action reuses the same
    // query.
    const QString d = qrDin_Produto->IsEmpty() ? QString() : qrDin_Produto->FieldByName(QStringLiteral("DESMAT")).AsString();
    qrDin_Produto->Close();
    return d;
}

QStringList TdmAcaoProd::TabelasPreco()
{
    qrDin_UsoGeral->Close();
    TSqlAdd sql(qrDin_UsoGeral);
    sql.AdicionaLinha(QStringLiteral("SELECT * FROM ZV_TPR"));
    qrDin_UsoGeral->Open();
    QStringList r;
    for (qrDin_UsoGeral->First(); !qrDin_UsoGeral->Eof(); qrDin_UsoGeral->Next())
        r << EntradaTabelaPreco(qrDin_UsoGeral->FieldByName(QStringLiteral("DESPRE")).AsString(),
                                qrDin_UsoGeral->FieldByName(QStringLiteral("CODFIL")).AsString(),
                                qrDin_UsoGeral->FieldByName(QStringLiteral("CODPRE")).AsString());
    qrDin_UsoGeral->Close();
    return r;
}

int TdmAcaoProd::ProgramaReajuste(const TFiltroAcaoProd& f, const TReajusteAutomatico& r)
{
    qrDin_Produto->Close();
    TSqlAdd sql(qrDin_Produto);
    MontaSqlReajuste(sql, f, r);
    // The scope begins once the statement is built, on the connection the query itself uses. If
    // ExecSQL throws, Commit is skipped and the adjustment is undone.
    TTransacaoEscopo transacao(qrDin_Produto->Connection());
    const int linhas = qrDin_Produto->ExecSQL();
    transacao.Commit();
    return linhas;
}
