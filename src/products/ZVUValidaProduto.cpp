#include "ZVUValidaProduto.h"

#include "ZVDCDPRO.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUDicionario.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZvfcdproComum.h"

#include <QSet>
#include <algorithm>

const QString SeparadorValidacao = QStringLiteral("\n\r");

void TValidacaoProduto::MovePagina(TPaginaProduto pagina, const QString& controle, bool sempre)
{
    if (!sempre && (m_movida || !m_erros.isEmpty()))
        return;
    if (pagina == TPaginaProduto::Nenhuma && controle.isEmpty())
        return;
    m_pagina = pagina;
    m_controle = controle;
    m_movida = true;
}

void TValidacaoProduto::Erro(const QString& mensagem, TPaginaProduto pagina, const QString& controle, bool sempre)
{
    MovePagina(pagina, controle, sempre || m_erros.isEmpty());
    m_erros += SeparadorValidacao + mensagem;
}

void TValidacaoProduto::ExigeCampo(const QString& nivel, const QString& rotulo)
{
    if (nivel == QLatin1String("T"))
        Erro(QStringLiteral("Preencha ") + rotulo + QStringLiteral(" do Produto."));
    else if (nivel == QLatin1String("D"))
        Desejavel(QStringLiteral("O campo ") + rotulo + QStringLiteral(" não foi preenchido."));
}

void TValidacaoProduto::ExigeCampoItem(const QString& nivel, const QString& rotulo, const QString& item)
{
    if (nivel == QLatin1String("T"))
        Erro(QStringLiteral("Preencha ") + rotulo + QStringLiteral(" do item de grade ") + item);
    else if (nivel == QLatin1String("D"))
        Desejavel(QStringLiteral("O campo ") + rotulo + QStringLiteral(" não foi preenchido no item de grade ") + item);
}

void TValidacaoProduto::JuntaFornecedores()
{
    if (m_fornecedores.isEmpty())
        return;
    MovePagina(TPaginaProduto::ImpFornecedores, QString(), true);
    m_erros += SeparadorValidacao + m_fornecedores;
}

QString TValidacaoProduto::PerguntaDesejaveis() const
{
    return QStringLiteral("Os seguintes campos, apesar de não obrigatórios, são importantes:") + SeparadorValidacao
        + m_desejaveis + SeparadorValidacao + SeparadorValidacao + QStringLiteral("Confirma a gravação mesmo assim?");
}

// ---- value rules

QString ChecaAliquotaIPI(const QString& situacao, const QString& textoSituacao, double aliquota)
{
    const QString s = situacao.trimmed();
    const QString abertura = QStringLiteral("Produto com Código de Situação Tributária do IPI \"") + textoSituacao
        + QLatin1Char('"');
    static const QStringList semAliquota{"1", "2", "3", "4", "5"};
    if (semAliquota.contains(s) && aliquota != 0)
        return abertura + QStringLiteral(" não deve conter Alíquota maior que zero.");
    if (s == QLatin1String("0") && aliquota == 0)
        return abertura + QStringLiteral(" deve conter Alíquota maior que zero.");
    return QString();
}

QString ChecaEnquadramentoIPI(const QString& codenq, const QString& sitipi)
{
    if (codenq.trimmed().isEmpty())
        return QString();
    bool ok = false;
    const int enq = codenq.trimmed().toInt(&ok);
    const int sit = sitipi.trimmed().toInt();
    const auto fora = [&](int de, int ate) { return !ok || enq < de || enq > ate; };
    if ((sit == 2 || sit == 52) && fora(301, 399))
        return QStringLiteral("Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção.");
    if ((sit == 4 || sit == 54) && fora(1, 99))
        return QStringLiteral("Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Imunidade.");
    if ((sit == 5 || sit == 55) && fora(101, 199))
        return QStringLiteral("Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Suspensão.");
    return QString();
}

bool PercentualValido(double valor) { return valor > 0 && valor < 100; }

bool MarkupValido(double valor) { return valor >= 0 && valor <= 99; }

bool FaltaSubdivisaoSaldo(QStringList chaves, const QString& codigoSaldo)
{
    std::sort(chaves.begin(), chaves.end());
    const QString saldo = codigoSaldo.trimmed();
    int i = 0;
    while (i < chaves.size()) {
        const QString divisao = chaves[i].left(5);
        bool achou = false;
        for (; i < chaves.size() && chaves[i].left(5) == divisao; ++i)
            if (chaves[i].mid(5, 5).trimmed() == saldo)
                achou = true;
        if (!achou)
            return true;
    }
    return false;
}

QString RotuloItemGrade(const QString& refpro, const QString& codcor, const QString& codtam)
{
    const QString ref = refpro.trimmed().isEmpty() ? QStringLiteral("Sem Ref.") : refpro.trimmed();
    return ref + QStringLiteral(" - [") + codcor.trimmed() + QLatin1Char('-') + codtam.trimmed() + QLatin1Char(']');
}

// ---- the walk over the product

namespace {

TZField* Campo(TZQuery* q, const char* nome) { return q->FindField(QString::fromLatin1(nome)); }
QString Texto(TZQuery* q, const char* nome)
{
    TZField* f = Campo(q, nome);
    return f ? f->AsString() : QString();
}
// A column the product may lack in a site's schema counts as filled.
bool Nulo(TZQuery* q, const char* nome)
{
    TZField* f = Campo(q, nome);
    return f && (f->IsNull() || f->AsString().trimmed().isEmpty());
}
bool Preenchido(TZQuery* q, const char* nome)
{
    TZField* f = Campo(q, nome);
    return f && !f->IsNull() && !f->AsString().trimmed().isEmpty();
}
double Numero(TZQuery* q, const char* nome)
{
    TZField* f = Campo(q, nome);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

void Edita(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
}

// Sets a column that the tab locks may have made read-only.
void DefineLivre(TZField& f, const QVariant& v) { ZvfcdproComum::EscreveLivre(f, v); }

// Keeps the current row and the controls of a dataset while it is walked.
class Percurso {
public:
    explicit Percurso(TZQuery* q) : m_q(q)
    {
        m_q->DisableControls();
        m_marca = m_q->GetBookmark();
    }
    ~Percurso()
    {
        if (m_volta && m_q->Active() && m_q->BookmarkValid(m_marca))
            m_q->GotoBookmark(m_marca);
        m_q->EnableControls();
    }
    // The walk ends on the first row instead.
    void TerminaNoPrimeiro() { m_volta = false; }

private:
    TZQuery* m_q;
    TZBookmark m_marca;
    bool m_volta = true;
};

// Rows of every kind but deleted, the ones the filter hides too.
int ContaLinhas(TZQuery* q)
{
    int n = 0;
    TTiposRegistro tipos(*q, rtUnmodified | rtModified | rtInserted);
    q->PercorreRegistros([&](TZUpdateStatus) { ++n; });
    return n;
}

QString Chave(TZQuery* q)
{
    return Texto(q, "FILMAT") + QLatin1Char('|') + Texto(q, "CODMAT") + QLatin1Char('|') + Texto(q, "CODCOR").trimmed()
        + QLatin1Char('|') + Texto(q, "CODTAM").trimmed();
}

bool TodasVaziasExceto(TZQuery* q, const QString& chaves)
{
    for (int i = 0; i < q->FieldCount(); ++i) {
        TZField& f = q->Fields(i);
        if (f.FieldKind != TZFieldKind::fkData || chaves.contains(f.FieldName().toUpper() + QLatin1Char(',')))
            continue;
        if (!f.IsNull() && !f.AsString().trimmed().isEmpty())
            return false;
    }
    return true;
}

QString RotuloCampo(const TZField& f)
{
    return f.DisplayLabel.isEmpty() ? f.FieldName() : QString(f.DisplayLabel).replace(QLatin1Char('~'), QLatin1Char(' '));
}

class Validador {
public:
    Validador(TdmProduto& dm, const TContextoValidacaoProduto& ctx, TValidacaoProduto& v)
        : dm(dm), ctx(ctx), v(v), pro(dm.Produto), cfg(dm.CFG)
    {
    }
    TFimValidacao Executa();

private:
    void Preparacao();
    void Pesavel();
    bool TamanhoGradeELotes();
    void Padroes();
    void AliquotaIPI();
    void ImpostosEstaduais();
    void Federais();
    void ProdutorELocais();
    void ReferenciaBasica();
    void ItensGrade();
    void Markup();
    void LotesContratosKits();
    void MudancasProdutoGravado();
    void FornecedoresKitsIndices();
    void PersonalizadoProduto();
    void ReferenciaBasicaVenda();
    void PersonalizadoGrade();
    void SubdivisaoSaldo();
    void ReferenciasVenda();
    void Sugestoes();
    void ImpostosFornecedores();
    bool Caracterizacao();

    QString Cfg(const char* coluna) const { return cfg->Active() && !cfg->IsEmpty() ? Texto(cfg, coluna) : QString(); }
    // The rate of the product's IPI rate code.
    double AliquotaIPIProduto() const
    {
        TZField* f = Campo(pro, "RESIPI");
        return f ? dm.AliquotaIPI(f->Value()) : 0.0;
    }
    // The supplier discounts numbered on across the references.
    void RenumeraDescontos() { dm.RenumeraDescontos(); }
    // The checks of the production inputs (the blocks, each led by its line break, as one
    // entry of the errors list), and the suggestion grid narrowed again to the current
    // context.
    void ValidaIndicesProducao()
    {
        const QString texto = ctx.indicesProducao ? ctx.indicesProducao() : QString();
        if (!texto.isEmpty())
            v.Erro(texto, TPaginaProduto::IndiceProducao, QStringLiteral("gd_Itp.REFPRO"));
    }
    void CarregaSugestoes()
    {
        if (ctx.carregaSugestoes)
            ctx.carregaSugestoes();
    }

    TdmProduto& dm;
    const TContextoValidacaoProduto& ctx;
    TValidacaoProduto& v;
    TZQuery* pro;
    TZQuery* cfg;
    QStringList m_chavesItens;
    bool m_parar = false;
};

TFimValidacao Validador::Executa()
{
    Preparacao();
    if (pro->FieldByName(QStringLiteral("BALSIM")).AsString() == QLatin1String("T"))
        Pesavel();
    if (!TamanhoGradeELotes())
        return TFimValidacao::Cancelado;
    Padroes();
    AliquotaIPI();
    ImpostosEstaduais();
    Federais();
    ProdutorELocais();
    ReferenciaBasica();
    ItensGrade();
    Markup();
    LotesContratosKits();
    if (pro->State() == TZDataSetState::dsEdit)
        MudancasProdutoGravado();
    FornecedoresKitsIndices();
    PersonalizadoProduto();
    ReferenciaBasicaVenda();
    PersonalizadoGrade();
    SubdivisaoSaldo();
    ReferenciasVenda();
    Sugestoes();
    ImpostosFornecedores();
    if (!Caracterizacao())
        return TFimValidacao::Abortado;
    return TFimValidacao::Continua;
}

void Validador::Preparacao()
{
    // A personalised value typed into a panel is still in its row's edit.
    for (TZQuery* q : {dm.Descontos, dm.qrDin_SugVen, dm.Similares, dm.PxF, dm.qr_Nut, dm.qr_Itp, dm.ProdutoTP, dm.GradeTP})
        if (q->Active())
            q->CheckBrowseMode();
    RenumeraDescontos();
    Edita(pro);
}

void Validador::Pesavel()
{
    const bool controlado = Texto(pro, "CONTRO") == QLatin1String("T");
    if (controlado && Nulo(pro, "CODLPC"))
        v.ExigeCampo(Cfg("PRO_CODLPC"), QStringLiteral("Lista de Produto Controlado"));
    if (controlado && (Nulo(pro, "FILCLA") || Nulo(pro, "SEQCLA")))
        v.ExigeCampo(Cfg("PRO_CONTRO"), ctx.rotuloClassificacao);
    if (ContaLinhas(dm.Kit) > 0)
        v.Erro(QStringLiteral("Produto pesável (Usa Balança) não pode ter kit."), TPaginaProduto::Kit);
    if (Texto(pro, "DECIMA") != QLatin1String("T"))
        v.Erro(QStringLiteral("Produto pesável (Usa Balança) deve aceitar decimais (Usa Decimais)."),
               TPaginaProduto::Complementos, QStringLiteral("chDECIMA"));
    if (Cfg("CKGRADEPESAVEL") != QLatin1String("T") && Texto(pro, "CODGRA").trimmed() != QLatin1String("0"))
        v.Erro(QStringLiteral("Produto pesável (Usa Balança) está configurado para não receber produtos com grade."),
               TPaginaProduto::Complementos, QStringLiteral("chBALSIM"));
}

bool Validador::TamanhoGradeELotes()
{
    if (ContaLinhas(dm.Grade) == 0) {
        if (ctx.novo || pro->State() == TZDataSetState::dsInsert) {
            v.Erro(QStringLiteral("Inclua no mínimo um item de grade."), TPaginaProduto::Itens);
        } else {
            const int r = ctx.pergunta ? ctx.pergunta(QStringLiteral("Confirma gravação de produto sem itens de grade?\r\n"
                                                                     "O produto somente poderá ser utilizado nas transações se tiver 1 item de grade informado."),
                                                      QStringLiteral("Confirmação de gravação."))
                                       : int(idNo);
            if (r != idYes)
                return false;
        }
    }
    if (dm.ContaLotes(Texto(pro, "FILMAT"), Texto(pro, "CODMAT")) > 0 && Texto(pro, "USALOT") != QLatin1String("T")) {
        if (ctx.aviso)
            ctx.aviso(QStringLiteral("Produto já possui Lotes vinculados, opção \"Usa lote?\" não pode ser desativada."),
                      QStringLiteral("Aviso"));
        Edita(pro);
        DefineLivre(pro->FieldByName(QStringLiteral("USALOT")), QStringLiteral("T"));
    }
    return true;
}

void Validador::Padroes()
{
    Edita(pro);
    if (Nulo(pro, "RESIPI"))
        pro->FieldByName(QStringLiteral("RESIPI")).SetValue(0);
    if (dm.qrIUF->Active() && !dm.qrIUF->IsEmpty() && Nulo(dm.qrIUF, "RESICM")) {
        Edita(dm.qrIUF);
        DefineLivre(dm.qrIUF->FieldByName(QStringLiteral("RESICM")), 0);
        dm.qrIUF->Post();
    }
    if (Nulo(pro, "ORIPRO"))
        pro->FieldByName(QStringLiteral("ORIPRO")).SetAsString(QStringLiteral("0"));
    if (dm.qrIMU->Active() && Campo(dm.qrIMU, "SITTRI")) {
        Percurso p(dm.qrIMU);
        for (dm.qrIMU->First(); !dm.qrIMU->Eof(); dm.qrIMU->Next())
            if (Nulo(dm.qrIMU, "SITTRI")) {
                dm.qrIMU->Edit();
                DefineLivre(dm.qrIMU->FieldByName(QStringLiteral("SITTRI")), QStringLiteral("N"));
                dm.qrIMU->Post();
            }
    }
    if (Nulo(pro, "RESIRR"))
        pro->FieldByName(QStringLiteral("RESIRR")).SetValue(0);
    if (Nulo(pro, "DATCAD"))
        pro->FieldByName(QStringLiteral("DATCAD")).SetValue(ObtemDataHoraServidor());
}

void Validador::AliquotaIPI()
{
    const QVariant sit = pro->FieldByName(QStringLiteral("SITIPI")).Value();
    const QString texto = ctx.textoSituacaoIPI ? ctx.textoSituacaoIPI(sit) : sit.toString();
    const QString m = ChecaAliquotaIPI(sit.toString(), texto, AliquotaIPIProduto());
    if (!m.isEmpty())
        v.Erro(m, TPaginaProduto::Federais, QStringLiteral("cbRESIPI"));
}

void Validador::ImpostosEstaduais()
{
    TZQuery* iuf = dm.qrIUF;
    if (!iuf->Active())
        return;
    Percurso p(iuf);
    QStringList vistos;
    const auto foco = [](const char* coluna) { return QStringLiteral("gdIUF.") + QLatin1String(coluna); };
    for (iuf->First(); !iuf->Eof(); iuf->Next()) {
        const QString uf = Texto(iuf, "ESTADO").trimmed();
        const QString subtri = Texto(iuf, "SUBTRI").trimmed();
        const double aliquota = Preenchido(iuf, "RESICM") ? dm.AliquotaICM(iuf->FieldByName(QStringLiteral("RESICM")).Value()) : 0;
        if (subtri == QLatin1String("2") && aliquota > 0)
            v.Erro(QStringLiteral("Produto com ICMS ISENTO não deverá conter Alíquota maior que 0."), TPaginaProduto::Estaduais,
                   foco("RESICM"));
        if (!uf.isEmpty() && Texto(iuf, "REGESP").trimmed() != QLatin1String("1")) {
            if (vistos.contains(uf))
                v.Erro(QStringLiteral("UF repetida: ") + uf + QLatin1Char('.'), TPaginaProduto::Estaduais,
                       QStringLiteral("gdIUF"), true);
            else
                vistos << uf;
        }
        if (uf.isEmpty()) {
            v.Erro(QStringLiteral("Informe a UF em impostos estaduais do produto."), TPaginaProduto::Estaduais, foco("ESTADO"));
            break;
        }
        const double codigoIcms = Numero(iuf, "RESICM");
        if (Nulo(iuf, "RESICM") || ((subtri == QLatin1String("0") || subtri == QLatin1String("3")) && codigoIcms == 0))
            v.Erro(QStringLiteral("Informe a Alíquota do ICMS para a UF: ") + uf + QLatin1Char('.'), TPaginaProduto::Estaduais,
                   foco("RESICM"));
        if (subtri == QLatin1String("3") && Campo(iuf, "MVAVEN") && Numero(iuf, "MVAVEN") <= 0)
            v.Erro(QStringLiteral("Informe o MVA interno."), TPaginaProduto::Estaduais, foco("MVAVEN"));
        if (Nulo(iuf, "CALSUB"))
            v.Erro(QStringLiteral("Informe o Produto Substituído para a UF: ") + uf + QLatin1Char('.'),
                   TPaginaProduto::Estaduais, foco("CALSUB"));
        if (Nulo(iuf, "FLGRED"))
            v.Erro(QStringLiteral("Informe a Regra para redução de alíquotas: ") + uf + QLatin1Char('.'),
                   TPaginaProduto::Estaduais, foco("FLGRED"));
        if (TZField* redint = Campo(iuf, "REDINT"); redint && !redint->IsNull()) {
            if (redint->AsFloat() >= 0 && ctx.ufsFiliais.contains(uf)) {
                iuf->Edit();
                DefineLivre(*redint, QVariant());
                iuf->Post();
            } else if (redint->AsFloat() < 0) {
                v.Erro(QStringLiteral("% Redução de ICMS para Operações Interestaduais com este Destino não deve ser menor que 0 para UF: ")
                           + uf + QLatin1Char('.'),
                       TPaginaProduto::Estaduais);
            }
        }
    }
}

void Validador::Federais()
{
    using P = TPaginaProduto;
    const auto semValor = [&](const char* c) { return Nulo(pro, c); };
    if (semValor("SITIPI"))
        v.Erro(QStringLiteral("Informe o código tributário IPI em impostos federais do produto."), P::Federais, QStringLiteral("cb_SITIPI"));
    if (semValor("SITPIS"))
        v.Erro(QStringLiteral("Informe o código tributário PIS em impostos federais do produto."), P::Federais, QStringLiteral("cb_SITPIS"));
    const QString enq = ChecaEnquadramentoIPI(Texto(pro, "CODENQ"), Texto(pro, "SITIPI"));
    if (!enq.isEmpty())
        v.Erro(enq, P::Federais, QStringLiteral("cb_CODENQ"));
    if (semValor("SITCOF"))
        v.Erro(QStringLiteral("Informe o Código tributário COFINS em impostos federais do produto."), P::Federais, QStringLiteral("cb_SITCOF"));
    if (Texto(pro, "DESMAT").trimmed().isEmpty())
        v.Erro(QStringLiteral("Informe a descrição do produto."), P::Nenhuma, QStringLiteral("edDESMAT"));
    if (Texto(pro, "REFBAS").trimmed().isEmpty())
        v.Erro(QStringLiteral("Informe a referência básica."), P::Nenhuma, QStringLiteral("edREFBAS"));
    if (semValor("TIPPRO"))
        v.Erro(QStringLiteral("Informe o tipo."), P::Caracteristicas, QStringLiteral("cbTipo"));
    if (semValor("ARRTRU"))
        v.Erro(QStringLiteral("Informe um valor para Arredonda ou Trunca."), P::Complementos, QStringLiteral("db_ARRTRU"));
    const bool temIndices = ContaLinhas(dm.qr_Itp) > 0;
    if (temIndices && Texto(pro, "IIPTPR") != QLatin1String("P"))
        v.Erro(QStringLiteral("Para poder cadastrar índices técnicos de produção, produto deve ser de \"Produção Própria\"."),
               P::Complementos, QStringLiteral("db_IIPTPR"));
    if (semValor("CODRGC"))
        v.Erro(QStringLiteral("Informe um valor para regra de comercialização."), P::Complementos, QStringLiteral("DBCODRGC"));
    if (Preenchido(pro, "DESECO") && !PercentualValido(Numero(pro, "DESECO")))
        v.Erro(QStringLiteral("O valor válido em Desconto para e-Commerce(%) deve-ser maior que 0% e menor que 100%."),
               P::Complementos, QStringLiteral("DBDESECO"));
    if (Preenchido(pro, "VENPIS") && !PercentualValido(Numero(pro, "VENPIS")))
        v.Erro(QStringLiteral("O percentual de PIS para Venda válido para e-Commerce(%) deve-ser maior que 0% e menor que 100%."),
               P::Federais, QStringLiteral("DB_VENPIS"));
    if (Preenchido(pro, "VENCOF") && !PercentualValido(Numero(pro, "VENCOF")))
        v.Erro(QStringLiteral("O percentual de COFINS para Venda válido para e-Commerce(%) deve-ser maior que 0% e menor que 100%."),
               P::Federais, QStringLiteral("DB_VENCOF"));
    if (semValor("CODCTR"))
        v.Erro(QStringLiteral("Informe a Unidade de Negócios para o Produto."), P::Complementos, QStringLiteral("cbCTR"));
    if (Preenchido(pro, "SUBFRE") && Numero(pro, "SUBFRE") <= 0)
        v.Erro(QStringLiteral("O Subsídio do Frete para Orçamento (%) deve ser maior que zero."), P::Complementos,
               QStringLiteral("db_SUBFRE"));
    if (Campo(pro, "RESIRR") && pro->FieldByName(QStringLiteral("RESIRR")).IsNull())
        v.Erro(QStringLiteral("Informe a Alíquota para o IRRF."), P::Federais, QStringLiteral("cbRESIRR"));
    if (semValor("DEPART"))
        v.Erro(QStringLiteral("Informe o departamento."), P::Caracteristicas, QStringLiteral("cbDepto"));
    const char* classes[] = {"CLASS1", "CLASS2", "CLASS3", "CLASS4"};
    for (int i = 0; i < 4; ++i)
        if (semValor(classes[i]))
            v.Erro(QStringLiteral("Informe a %1ª classe.").arg(i + 1), P::Caracteristicas, QStringLiteral("cbClasse%1").arg(i + 1));
    if (semValor("ETIQUE"))
        v.Erro(QStringLiteral("Informe o tipo de etiqueta utilizada."), P::Complementos, QStringLiteral("cbEtique"));
    if (ctx.oracle) {
        const int n = int(Texto(pro, "OBSERV").size());
        if (n > 4000)
            v.Erro(QStringLiteral("Campo observação possui ") + QString::number(n) + QStringLiteral(" caracteres. O limite é 4000."),
                   P::Observacao, QStringLiteral("reOBSERVPRO"));
    }
    if (semValor("CODGRA"))
        v.Erro(QStringLiteral("Informe a grade."), P::Nenhuma, QStringLiteral("cbGrade"));
    struct Combo {
        const char* coluna;
        const char* mensagem;
        const char* controle;
    };
    static const Combo combos[]{{"CLSXYZ", "Informe a Classe XYZ.", "cbXYZ"},
                                {"CLSABC", "Informe a Classe ABC.", "cbABC"},
                                {"BRINDE", "Informe o Brinde.", "cbBrinde"},
                                {"CODSAZ", "Informe a Sazonalidade.", "cbSaz"},
                                {"MONTAR", "Informe a Montagem.", "cb_montar"}};
    for (const Combo& c : combos)
        if (semValor(c.coluna))
            v.Erro(QString::fromUtf8(c.mensagem), P::Complementos, QString::fromLatin1(c.controle));
    if (Campo(pro, "CLASS1") && dm.EhCombustivel(pro->FieldByName(QStringLiteral("CLASS1")).Value()) && Nulo(pro, "CODANP"))
        v.Erro(QStringLiteral("Informe o código ANP."), P::Caracteristicas, QStringLiteral("DBCODANP"));
    if (dm.qrIUF->Active() && !dm.qrIUF->IsEmpty() && Texto(dm.qrIUF, "SUBTRI").trimmed() == QLatin1String("3")
        && Campo(dm.qrIUF, "MVAVEN")) {
        const QString mva = dm.qrIUF->FieldByName(QStringLiteral("MVAVEN")).DisplayText().trimmed();
        if (mva.isEmpty() || mva == QLatin1String("0,00") || Numero(dm.qrIUF, "MVAVEN") == 0)
            v.Erro(QStringLiteral("Informe o %MVA de Venda."));
    }
    const bool servico = Texto(pro, "TIPPRO").trimmed() != QLatin1String("0");
    if (servico && AliquotaIPIProduto() != 0)
        v.Erro(QStringLiteral("Serviço não pode conter alíquota de IPI."), P::Federais, QStringLiteral("cbRESIPI"));
    if (servico && Nulo(pro, "CODSRV"))
        v.Erro(QStringLiteral("Informe a Descrição do Serviço."), P::Caracteristicas, QStringLiteral("cbCODSRV"));
    if (semValor("CODFPS"))
        v.Erro(QStringLiteral("Informe a Finalidade do produto."), P::Caracteristicas, QStringLiteral("cb_Finalidade"));
    if (Texto(pro, "CODNCM").trimmed().isEmpty())
        v.Erro(QStringLiteral("Informe o código NCM do produto."), P::Caracteristicas, QStringLiteral("cd_CodNCM"));
    if (Texto(pro, "CODENQ").trimmed().isEmpty())
        v.Erro(QStringLiteral("Informe o Código do Enquadramento Legal do IPI do produto."), P::Federais, QStringLiteral("cb_CODENQ"));
    static const QStringList finalidadesProducao{"03", "04", "05", "06"};
    if (temIndices && !finalidadesProducao.contains(Texto(pro, "CODFPS").trimmed()))
        v.Erro(QStringLiteral("Para poder cadastrar índices técnicos de produção, produto deve ter uma das seguintes finalidades:")
                   + SeparadorValidacao + QStringLiteral("03 - Produto em Processo") + SeparadorValidacao
                   + QStringLiteral("04 - Produto Acabado") + SeparadorValidacao + QStringLiteral("05 - Subproduto")
                   + SeparadorValidacao + QStringLiteral("06 - Produto Intermediário"),
               P::Caracteristicas, QStringLiteral("cb_Finalidade"));
    static const QStringList porValor{"03", "49", "99"};
    const QString sitpis = Texto(pro, "SITPIS").trimmed(), sitcof = Texto(pro, "SITCOF").trimmed();
    if (Numero(pro, "VLRPIS") > 0 && !porValor.contains(sitpis))
        v.Erro(QStringLiteral("Para informar a Alíquota de PIS por Valor, a situação tributária do PIS precisa ser \"03 - Ope. Trib. Alíq Und Med.Pro\", \"49 - Outras Operações de Saída\" ou \"99 - Outras Operações\"."),
               P::Federais, QStringLiteral("DB_VLRPIS"));
    if (Campo(pro, "VLRPIS") && Numero(pro, "VLRPIS") == 0 && sitpis == QLatin1String("03"))
        v.Erro(QStringLiteral("A alíquota de PIS por valor não pode ser zero quando a situação tributária do PIS for \"03 - Ope. Trib. Alíq Und Med.Pro\"."),
               P::Federais, QStringLiteral("DB_VLRPIS"));
    if (Numero(pro, "VLRCOF") > 0 && !porValor.contains(sitcof))
        v.Erro(QStringLiteral("Para informar a Alíquota de Cofins por Valor, a situação tributária do COFINS precisa ser \"03 - Ope. Trib. Alíq Und Med.Pro\", \"49 - Outras Operações de Saída\" ou \"99 - Outras Operações\"."),
               P::Federais, QStringLiteral("DB_VLRCOF"));
    if (Campo(pro, "VLRCOF") && Numero(pro, "VLRCOF") == 0 && sitcof == QLatin1String("03"))
        v.Erro(QStringLiteral("A alíquota de Cofins por valor não pode ser zero quando a situação tributária do COFINS for \"03 - Ope. Trib. Alíq Und Med.Pro\"."),
               P::Federais, QStringLiteral("DB_VLRCOF"));
    if (semValor("CODIMG"))
        v.Erro(QStringLiteral("Informe o Grupo de Imagem."), P::Caracteristicas, QStringLiteral("DBCODIMG"));
    if (semValor("ESTCHE"))
        v.Erro(QStringLiteral("Informe o campo \"Controle de Estoque (Reradedo 4V)\"."), P::Complementos, QStringLiteral("DBESTCHE"));
}

void Validador::ProdutorELocais()
{
    if (Nulo(pro, "FILMAR") || Nulo(pro, "CODMAR")) {
        if (Preenchido(pro, "FILMAR") || Preenchido(pro, "CODMAR") || Preenchido(pro, "ITEMAR")) {
            Edita(pro);
            for (const char* c : {"FILMAR", "CODMAR", "ITEMAR"})
                if (TZField* f = Campo(pro, c))
                    f->Clear();
        }
    } else if (Preenchido(pro, "ITEMAR")) {
        // A brand item that the producer does not have shows no text: it goes.
        const QString itemar = Texto(pro, "ITEMAR").trimmed();
        bool doProdutor = false;
        if (dm.AbreMarcasProdutor(Texto(pro, "FILMAR"), Texto(pro, "CODMAR")))
            for (dm.qrProdutor->First(); !dm.qrProdutor->Eof() && !doProdutor; dm.qrProdutor->Next())
                doProdutor = Texto(dm.qrProdutor, "ITEMAR").trimmed() == itemar;
        if (!doProdutor) {
            Edita(pro);
            pro->FieldByName(QStringLiteral("ITEMAR")).Clear();
        }
    }
    const QString mascara = ctx.mascaraLocalizacao;
    const auto semMascara = [&](TZQuery* q, const QStringList& colunas) {
        for (const QString& c : colunas) {
            TZField* f = q->FindField(c);
            if (!f || mascara.isEmpty() || f->AsString().isEmpty())
                continue;
            // A mask without digit or letter positions would leave nothing of the
            // location: it is kept as typed.
            const QString limpo = RemoveMascara(f->AsString(), mascara);
            if (!limpo.isEmpty() && limpo != f->AsString())
                DefineLivre(*f, limpo);
        }
    };
    if (dm.qr_Estoque->Active()) {
        TZQuery* est = dm.qr_Estoque;
        Percurso p(est);
        for (est->First(); !est->Eof(); est->Next()) {
            est->Edit();
            if (Nulo(est, "MOVEST"))
                DefineLivre(est->FieldByName(QStringLiteral("MOVEST")), QStringLiteral("T"));
            semMascara(est, {QStringLiteral("LOCAL1"), QStringLiteral("LOCAL2"), QStringLiteral("LOCAL3")});
            est->Post();
        }
    }
    TZQuery* gra = dm.Grade;
    Percurso p(gra);
    for (gra->First(); !gra->Eof(); gra->Next()) {
        gra->Edit();
        semMascara(gra, {QStringLiteral("LOCALI")});
        gra->Post();
    }
}

void Validador::ReferenciaBasica()
{
    bool limpa = false;
    const QString m = dm.ValidaReferenciaBasica(Texto(pro, "REFBAS"), QString(), limpa);
    if (!m.isEmpty())
        v.Erro(m, TPaginaProduto::Grade, QStringLiteral("gdGrade"));
}

void Validador::ItensGrade()
{
    TZQuery* gra = dm.Grade;
    Percurso p(gra);
    p.TerminaNoPrimeiro();
    const bool semReferencia = ctx.tipoReferencia == 2 || ctx.tipoReferencia == 3;
    QSet<QString> vistas;
    QSet<QString> eansVenda;
    {
        TTiposRegistro tipos(*dm.RefVenda, rtUnmodified | rtModified | rtInserted);
        dm.RefVenda->PercorreRegistros([&](TZUpdateStatus) { eansVenda.insert(Texto(dm.RefVenda, "CODEAN").trimmed()); });
    }
    const auto para = [&](const QString& m) { v.Erro(m); };
    for (gra->First(); !gra->Eof(); gra->Next()) {
        if (Campo(gra, "QTDMUL") && gra->FieldByName(QStringLiteral("QTDMUL")).IsNull()) {
            Edita(gra);
            gra->FieldByName(QStringLiteral("QTDMUL")).SetValue(0);
            gra->Post();
        }
        const QString ref = Texto(gra, "REFPRO").trimmed();
        if (!semReferencia) {
            if (ref.isEmpty()) {
                v.Erro(QStringLiteral("Existem itens de grade sem referência."), TPaginaProduto::Itens, QStringLiteral("gdGrade.REFPRO"));
                break;
            }
        } else if (v.Erros().isEmpty()) {
            v.MovePagina(TPaginaProduto::Itens, QStringLiteral("gdGrade"), true);
        }
        if (ref.isEmpty()) {
            Edita(gra);
            if (TZField* virt = Campo(gra, "VIRTUAL"))
                virt->SetValue(gra->FieldByName(QStringLiteral("REFPRO")).Value());
            gra->FieldByName(QStringLiteral("FILMAT")).SetValue(pro->FieldByName(QStringLiteral("FILMAT")).Value());
            gra->FieldByName(QStringLiteral("CODMAT")).SetValue(pro->FieldByName(QStringLiteral("CODMAT")).Value());
            const QList<QPair<const char*, const char*>> flags{{"PROMOC", "F"}, {"VOLUNI", "F"}, {"PREPSI", "T"},
                                                               {"FORLIN", "F"}, {"USABON", "F"}, {"ENVECO", "F"}};
            for (const auto& [c, valor] : flags)
                if (TZField* f = Campo(gra, c); f && f->IsNull())
                    f->SetAsString(QString::fromLatin1(valor));
            gra->Post();
        }
        if (TZField* ati = Campo(gra, "GRAATI"); ati && ati->IsNull()) {
            Edita(gra);
            DefineLivre(*ati, QStringLiteral("T"));
            gra->Post();
        }
        if (!ref.isEmpty()) {
            if (vistas.contains(ref)) {
                para(QStringLiteral("Referência repetida: ") + ref);
                break;
            }
            vistas.insert(ref);
        }
        if (gra->FieldByName(QStringLiteral("CODCOR")).IsNull()) {
            para(QStringLiteral("Informe um item de divisão para a grade."));
            break;
        }
        if (gra->FieldByName(QStringLiteral("CODTAM")).IsNull()) {
            para(QStringLiteral("Informe um item de subdivisão para a grade."));
            break;
        }
        const QString tipval = Texto(gra, "TIPVAL").trimmed();
        if (Campo(gra, "TIPVAL") && tipval.isEmpty() && Preenchido(gra, "VALIDA")) {
            para(QStringLiteral("Informe a expressão de garantia/validade para a grade."));
            break;
        }
        if (Campo(gra, "TIPVAL") && Preenchido(gra, "VALIDA") && Numero(gra, "VALIDA") < 0) {
            para(QStringLiteral("Quantidade inválida para a garantia/validade para a grade."));
            break;
        }
        if (Nulo(gra, "UNIDAD")) {
            para(QStringLiteral("Informe a unidade de venda."));
            break;
        }
        if (Nulo(gra, "UNIFOR")) {
            para(QStringLiteral("Informe a unidade de compra."));
            break;
        }
        if (Nulo(gra, "VALCON")) {
            para(QStringLiteral("Informe o valor de conversão."));
            break;
        }
        const bool mesmaUnidade = Texto(gra, "UNIDAD").trimmed() == Texto(gra, "UNIFOR").trimmed();
        if (mesmaUnidade && Numero(gra, "VALCON") == 0) {
            Edita(gra);
            gra->FieldByName(QStringLiteral("VALCON")).SetValue(1);
            gra->Post();
        }
        if (mesmaUnidade && Numero(gra, "VALCON") != 1) {
            para(QStringLiteral("O valor de conversão deve ser 1 quando as ") + QStringLiteral("unidades de compra e venda forem iguais."));
            break;
        }
        if (Campo(gra, "TIPVAL") && tipval != QLatin1String("0") && !tipval.isEmpty() && Nulo(gra, "VALIDA")) {
            para(QStringLiteral("Informe a garantia/validade para a grade."));
            break;
        }
        if (!ref.isEmpty() && eansVenda.contains(ref)) {
            para(QStringLiteral("A referência (") + ref + QStringLiteral(") do item deve ser diferente da referência de venda."));
            break;
        }
        const bool bonusPositivo = Preenchido(gra, "QTDBON") && Numero(gra, "QTDBON") > 0;
        if (Preenchido(gra, "QTDBON") && !bonusPositivo) {
            para(QStringLiteral("Quantidade bônus inválida para a grade."));
            break;
        }
        if (!bonusPositivo && Texto(gra, "USABON") == QLatin1String("T")) {
            para(QStringLiteral("\"Quantidade bônus\" deve ser superior a ZERO para a grade que \"Usa bônus?\"."));
            break;
        }
        if (Preenchido(gra, "PERTOLREP") && Numero(gra, "PERTOLREP") <= 0) {
            para(QStringLiteral("\"Valor da Margem de Tolerância (%)\" deve ser superior a Zero."));
            break;
        }
        if (Preenchido(gra, "VLRTOLREP") && Numero(gra, "VLRTOLREP") <= 0) {
            para(QStringLiteral("\"Valor da Margem de Tolerância\" deve ser superior a Zero."));
            break;
        }
        if (Preenchido(gra, "PERTOLREP") && Preenchido(gra, "VLRTOLREP")) {
            para(QStringLiteral("Margem de Tolerância deve ser informado apenas em \"Margem de Tolerância %\" ou \"Margem de Tolerância\"."));
            break;
        }
        if (Preenchido(gra, "PERIND") && Numero(gra, "PERIND") <= 0) {
            para(QStringLiteral("\"% Comissão para Indicador\" deve ser superior a Zero."));
            break;
        }
        if (Preenchido(gra, "MAXPAR") && Numero(gra, "MAXPAR") < 0) {
            para(QStringLiteral("\"Máximo de parcelas\" da grade deve ser maior ou igual a zero."));
            break;
        }
        m_chavesItens << PreencheEsquerda(Texto(gra, "CODCOR").trimmed(), QLatin1Char(' '), 5)
                + PreencheEsquerda(Texto(gra, "CODTAM").trimmed(), QLatin1Char(' '), 5);
    }
    gra->First();
}

void Validador::Markup()
{
    TZQuery* pre = dm.Preco;
    if (pre->Active() && Campo(pre, "MARKUP")) {
        Percurso p(pre);
        for (pre->First(); !pre->Eof(); pre->Next()) {
            if (Preenchido(pre, "MARKUP") && !MarkupValido(Numero(pre, "MARKUP"))) {
                v.Erro(QStringLiteral("O valor válido para Markup é de 0% a 99%."), TPaginaProduto::TabelaPreco, QString(), true);
                break;
            }
            if (TZField* deside = Campo(pre, "DESIDE"); deside && deside->AsString().trimmed().isEmpty()) {
                pre->Edit();
                DefineLivre(*deside, 0);
                pre->Post();
            }
        }
    }
    TZQuery* gra = dm.Grade;
    if (Campo(gra, "MARKUP")) {
        Percurso p(gra);
        for (gra->First(); !gra->Eof(); gra->Next())
            if (Preenchido(gra, "MARKUP") && !MarkupValido(Numero(gra, "MARKUP"))) {
                v.Erro(QStringLiteral("O valor válido para Markup é de 0% a 99%."), TPaginaProduto::Itens, QString(), true);
                break;
            }
    }
}

void Validador::LotesContratosKits()
{
    const bool temKit = ContaLinhas(dm.Kit) > 0;
    const bool contrato = Texto(pro, "CONTRA") == QLatin1String("T");
    if (temKit && Texto(pro, "USALOT") == QLatin1String("T"))
        v.Erro(QStringLiteral("Produto usa lote, não pode ter kit."), TPaginaProduto::Kit);
    if (contrato && !temKit)
        v.Erro(QStringLiteral("Inclua no mínimo um item de Kit."), TPaginaProduto::Kit, QStringLiteral("gdKit"));
    if (contrato && Texto(pro, "CODGRA").trimmed() != QLatin1String("0"))
        v.Erro(QStringLiteral("Produto do tipo contrato não pode ter grade."), TPaginaProduto::Itens, QStringLiteral("gdGrade"));
}

void Validador::MudancasProdutoGravado()
{
    const QString filmat = Texto(pro, "FILMAT"), codmat = Texto(pro, "CODMAT");
    TZField& contra = pro->FieldByName(QStringLiteral("CONTRA"));
    const QString contraAntes = contra.OldValue().toString(), contraAgora = contra.AsString();
    const bool deixaContrato = contraAntes == QLatin1String("T") && contraAgora == QLatin1String("F");
    const bool viraContrato = contraAntes == QLatin1String("F") && contraAgora == QLatin1String("T");
    const bool coberto = dm.ContaItensContrato(filmat, codmat) > 0;
    if (deixaContrato && dm.ContaContratos(filmat, codmat) > 0)
        v.Erro(QStringLiteral("Produto não pode deixar de ser do tipo contrato pois já está sendo usado."),
               TPaginaProduto::Caracteristicas, QStringLiteral("chContrato"));
    if (viraContrato && coberto)
        v.Erro(QStringLiteral("Produto não pode ser do tipo contrato pois já é cobertura."), TPaginaProduto::Caracteristicas,
               QStringLiteral("chContrato"));
    QSet<QString> refsGrade;
    {
        TTiposRegistro tipos(*dm.Grade, rtUnmodified | rtModified | rtInserted);
        dm.Grade->PercorreRegistros([&](TZUpdateStatus) { refsGrade.insert(Texto(dm.Grade, "REFPRO").trimmed()); });
    }
    {
        TZQuery* kit = dm.Kit;
        Percurso p(kit);
        for (kit->First(); !kit->Eof(); kit->Next()) {
            const QString ref = Texto(kit, "REFPRO").trimmed();
            if (viraContrato && !ref.isEmpty()) {
                dm.ReferenciaPro->Close();
                dm.ReferenciaPro->ParamByName(QStringLiteral("REFPRO")).SetAsString(ref);
                dm.ReferenciaPro->Open();
                if (!dm.ReferenciaPro->IsEmpty() && Texto(dm.ReferenciaPro, "TIPPRO").trimmed() == QLatin1String("0"))
                    v.Erro(QStringLiteral("Item de Kit não pode ser Material. Ref: ") + ref, TPaginaProduto::Kit, QStringLiteral("gdKit"));
            }
            if (!ref.isEmpty() && refsGrade.contains(ref))
                v.Erro(QStringLiteral("Um kit não pode ser um item dele mesmo. Ref: ") + ref, TPaginaProduto::Kit, QStringLiteral("gdKit"));
        }
    }
    dm.Grade->First();
    dm.Reabre(dm.ProdutoKit);
    if (viraContrato && !dm.ProdutoKit->IsEmpty())
        v.Erro(QStringLiteral("Produto não pode ser do tipo contrato pois faz parte de um Kit."), TPaginaProduto::Kit,
               QStringLiteral("gdKit"));
    TZField& tippro = pro->FieldByName(QStringLiteral("TIPPRO"));
    const QString tipoAntes = tippro.OldValue().toString().trimmed(), tipoAgora = tippro.AsString().trimmed();
    if ((tipoAntes == QLatin1String("0") || tipoAgora != QLatin1String("0")) && tipoAntes != tipoAgora && coberto)
        v.Erro(QStringLiteral("O tipo de produto não pode ser alterado pois já é cobertura."), TPaginaProduto::Caracteristicas,
               QStringLiteral("cbTipo"));
    const bool viraMaterial = tipoAntes != QLatin1String("0") && tipoAgora == QLatin1String("0");
    if (viraMaterial && coberto)
        v.Erro(QStringLiteral("Produto não pode ser do tipo material pois já é cobertura."), TPaginaProduto::Caracteristicas,
               QStringLiteral("cbTipo"));
    if (viraMaterial && dm.ProdutoKitContrato())
        v.Erro(QStringLiteral("Produto não pode ser do tipo material pois faz parte de um Kit."), TPaginaProduto::Caracteristicas,
               QStringLiteral("cbTipo"));
}

void Validador::FornecedoresKitsIndices()
{
    {
        TZQuery* pxf = dm.PxF;
        Percurso p(pxf);
        for (pxf->First(); !pxf->Eof(); pxf->Next())
            if (Nulo(pxf, "FILFOR") || Nulo(pxf, "CODFOR")) {
                v.Erro(QStringLiteral("Informe o fornecedor para o fornecedor produto."), TPaginaProduto::Fornecedores,
                       QStringLiteral("gdPxF"));
                break;
            }
    }
    TZQuery* kit = dm.Kit;
    // A component row appended and left as it came is no component (a browse drops it).
    if (kit->Active() && kit->State() == TZDataSetState::dsInsert && !kit->Modified())
        kit->Cancel();
    Percurso p(kit);
    for (kit->First(); !kit->Eof(); kit->Next()) {
        if (Nulo(kit, "REFPRO")) {
            v.Erro(QStringLiteral("Informe a referência para o kit."), TPaginaProduto::Kit, QStringLiteral("gdKit"));
            break;
        }
        if (dm.ExisteKitItemGrade(Texto(kit, "FILITE"), Texto(kit, "CODITE"), int(Numero(kit, "CORITE")), int(Numero(kit, "TAMITE"))))
            v.Erro(QStringLiteral("Um kit não pode ser incluído dentro dos itens de kit. Ref: ") + Texto(kit, "REFPRO").trimmed(),
                   TPaginaProduto::Kit, QStringLiteral("gdKit.REFPRO"), true);
    }
    ValidaIndicesProducao();
}

void Validador::PersonalizadoProduto()
{
    TZQuery* tp = dm.ProdutoTP;
    if (!tp->Active() || tp->IsEmpty())
        return;
    const QString chaves = QStringLiteral("FILMAT,CODMAT,");
    tp->First();
    if (TodasVaziasExceto(tp, chaves)) {
        tp->Delete();
        return;
    }
    // The dictionary is searched by the upper-case name.
    const QString tabela = AjustaNomeBanco(QStringLiteral("PPRO")).toUpper();
    for (int i = 0; i < tp->FieldCount(); ++i) {
        TZField& f = tp->Fields(i);
        if (f.FieldKind != TZFieldKind::fkData || chaves.contains(f.FieldName().toUpper() + QLatin1Char(',')))
            continue;
        if ((f.IsNull() || f.AsString().trimmed().isEmpty()) && VerificaCampoObrigatorio(tabela, f.FieldName().toUpper()))
            v.Erro(QStringLiteral("Informe o ") + RotuloCampo(f) + QLatin1Char('.'), TPaginaProduto::Personalizado);
    }
}

void Validador::ReferenciaBasicaVenda()
{
    const QString refbas = Texto(pro, "REFBAS");
    TTiposRegistro tipos(*dm.RefVenda, rtUnmodified | rtModified | rtInserted);
    dm.RefVenda->PercorreRegistros([&](TZUpdateStatus) {
        if (Texto(dm.RefVenda, "CODEAN") == refbas) {
            v.Erro(QStringLiteral("A Referência Básica do produto não pode ser usada como Referência de venda."));
            m_parar = true;
        }
    });
}

void Validador::PersonalizadoGrade()
{
    TZQuery* gra = dm.Grade;
    TZQuery* tp = dm.GradeTP;
    Percurso pg(gra);
    pg.TerminaNoPrimeiro();
    Percurso pt(tp);
    pt.TerminaNoPrimeiro();
    const QString chaves = QStringLiteral("FILMAT,CODMAT,CODCOR,CODTAM,");
    const QString tabela = AjustaNomeBanco(QStringLiteral("PGRA")).toUpper();
    const QString refbas = Texto(pro, "REFBAS").trimmed();
    for (gra->First(); !gra->Eof(); gra->Next()) {
        const QString cor = Texto(gra, "CODCOR").trimmed(), tam = Texto(gra, "CODTAM").trimmed();
        const auto doItem = [&] { return Texto(tp, "CODCOR").trimmed() == cor && Texto(tp, "CODTAM").trimmed() == tam; };
        if (refbas != Texto(gra, "REFPRO").trimmed()) {
            tp->First();
            while (!tp->Eof()) {
                if (doItem() && TodasVaziasExceto(tp, chaves)) {
                    tp->Delete();
                    continue;
                }
                if (doItem())
                    for (int i = 0; i < tp->FieldCount(); ++i) {
                        TZField& f = tp->Fields(i);
                        if (f.FieldKind != TZFieldKind::fkData || chaves.contains(f.FieldName().toUpper() + QLatin1Char(',')))
                            continue;
                        if ((f.IsNull() || f.AsString().trimmed().isEmpty())
                            && VerificaCampoObrigatorio(tabela, f.FieldName().toUpper())) {
                            v.Erro(QStringLiteral("Informe o ") + RotuloCampo(f) + QLatin1Char('.'));
                            m_parar = true;
                        }
                    }
                tp->Next();
            }
        } else {
            v.Erro(QStringLiteral("A Referência Básica do produto não pode ser usada como Referência de um item de grade."));
            m_parar = true;
        }
        if (TZField* fig = Campo(tp, "FIGURA")) {
            for (tp->First(); !tp->Eof(); tp->Next())
                if (doItem() && fig->AsString().contains(QLatin1Char('\\'))) {
                    tp->Edit();
                    fig->SetAsString(fig->AsString().replace(QLatin1Char('\\'), QLatin1Char('/')));
                    tp->Post();
                }
        }
        if (m_parar)
            break;
    }
    gra->First();
    tp->First();
}

void Validador::SubdivisaoSaldo()
{
    if (!ctx.gradeComSaldo || !v.Erros().isEmpty() || m_chavesItens.isEmpty())
        return;
    if (FaltaSubdivisaoSaldo(m_chavesItens, ctx.codigoSaldo.toString()))
        v.Erro(QStringLiteral("É necessário incluir a subdivisão ") + ctx.nomeSaldo.trimmed() + QStringLiteral(" para cada uma das divisões."),
               TPaginaProduto::Itens, QStringLiteral("gdGrade"));
}

void Validador::ReferenciasVenda()
{
    QSet<QString> itensComReferencia;
    {
        TTiposRegistro tipos(*dm.RefVenda, rtUnmodified | rtModified | rtInserted);
        dm.RefVenda->PercorreRegistros([&](TZUpdateStatus) {
            if (Nulo(dm.RefVenda, "CODEAN") && !v.Erros().contains(QStringLiteral("Há Referência de Venda sem código")))
                v.Erro(QStringLiteral("Há Referência de Venda sem código."), TPaginaProduto::RefVenda, QStringLiteral("gdRefVenda"));
            if (Nulo(dm.RefVenda, "DESEAN") && !v.Erros().contains(QStringLiteral("Há Referência de Venda sem classe")))
                v.Erro(QStringLiteral("Há Referência de Venda sem classe."), TPaginaProduto::RefVenda, QStringLiteral("gdRefVenda"));
            itensComReferencia.insert(Chave(dm.RefVenda));
        });
    }
    const QString nivel = Cfg("OBRIGA_CODEAN");
    if (nivel == QLatin1String("N"))
        return;
    TTiposRegistro tipos(*dm.Grade, rtUnmodified | rtModified | rtInserted);
    dm.Grade->PercorreRegistros([&](TZUpdateStatus) {
        if (!itensComReferencia.contains(Chave(dm.Grade)))
            v.ExigeCampoItem(nivel, QStringLiteral("Referência de Venda"),
                             RotuloItemGrade(Texto(dm.Grade, "REFPRO"), Texto(dm.Grade, "CODCOR"), Texto(dm.Grade, "CODTAM")));
    });
}

void Validador::Sugestoes()
{
    TZQuery* sug = dm.qrDin_SugVen;
    if (!sug->Active())
        return;
    // Every row of the product, whatever page shows it.
    ZvfcdproComum::TSemFiltro todas({sug});
    Percurso p(sug);
    const auto erro = [&](const QString& m) {
        const TPaginaProduto pg = Nulo(sug, "CODCOR") ? TPaginaProduto::SugVen : TPaginaProduto::SugVenGrade;
        v.Erro(m, pg);
    };
    const QStringList condicoes{"CLASS1", "CLASS2", "CLASS3", "CLASS4", "DEPART", "FILMAR", "CODMAR"};
    for (sug->First(); !sug->Eof(); sug->Next()) {
        const QString tipo = Texto(sug, "HABILITA").trimmed();
        if (tipo.isEmpty()) {
            erro(QStringLiteral("Há sugestões sem especificar o tipo. (Sugestão de Venda)"));
            continue;
        }
        sug->Edit();
        const auto limpa = [&](const QStringList& colunas) {
            for (const QString& c : colunas)
                if (TZField* f = sug->FindField(c); f && !f->IsNull())
                    f->Clear();
        };
        if (tipo == QLatin1String("1") || tipo == QLatin1String("2")) {
            limpa(condicoes);
            const bool produto = Preenchido(sug, "FILCXG") && Preenchido(sug, "CODCXG");
            if (tipo == QLatin1String("1") && produto)
                limpa({QStringLiteral("CORCXG"), QStringLiteral("TAMCXG")});
            else if (!(tipo == QLatin1String("2") && produto && Preenchido(sug, "CORCXG") && Preenchido(sug, "TAMCXG")))
                erro(QStringLiteral("Há sugestões sem condição. (Sugestão de Venda)"));
        } else {
            bool condicao = false;
            for (const QString& c : condicoes)
                if (TZField* f = sug->FindField(c); f && !f->AsString().trimmed().isEmpty())
                    condicao = true;
            if (condicao)
                limpa({QStringLiteral("FILCXG"), QStringLiteral("CODCXG"), QStringLiteral("CORCXG"), QStringLiteral("TAMCXG")});
            else
                erro(QStringLiteral("Há sugestões sem condição. (Sugestão de Venda)"));
        }
        sug->Post();
    }
    CarregaSugestoes();
}

void Validador::ImpostosFornecedores()
{
    TZQuery* ifo = dm.qrIFO;
    if (ifo->Active()) {
        Percurso p(ifo);
        QSet<QString> vistos;
        for (ifo->First(); !ifo->Eof(); ifo->Next()) {
            const QString nome = Texto(ifo, "NOMCLI") + QLatin1Char(' ') + Texto(ifo, "ULTNOM");
            const QString uf = Texto(ifo, "UF_ORI").trimmed();
            const QString cauda = nome + QStringLiteral("  na UF: ") + uf;
            if (!uf.isEmpty()) {
                const QString chave = Texto(ifo, "FILFOR") + Texto(ifo, "CODFOR") + uf;
                if (vistos.contains(chave))
                    v.Fornecedor(QStringLiteral("UF: ") + uf + QStringLiteral(" repetida para o Fornecedor: ") + nome + QLatin1Char('.'));
                else
                    vistos.insert(chave);
            } else {
                v.Fornecedor(QStringLiteral("\"UF da Origem\" não informada para o Fornecedor: ") + nome);
            }
            if (Nulo(ifo, "ORIPRO"))
                v.Fornecedor(QStringLiteral("\"Origem do Produto\" não informada para o Fornecedor: ") + cauda);
            if (Nulo(ifo, "ICMTIP"))
                v.Fornecedor(QStringLiteral("\"Tipo de Tributação\" não informado para o Fornecedor: ") + cauda);
            const QList<QPair<const char*, const char*>> nulos{
                {"PERICM_INT_ORIG", "\"% ICMS Interno na Origem\""},     {"PERICM_INT_DEST", "\"% ICMS Interno no Destino\""},
                {"PERICM_FOR_DEST", "\"% ICMS Interestadual no Destino\""}, {"REDICM", "\"% Red. ICMS\""},
                {"PERMVA", "\"% MVA\""},                                  {"PERIPI", "\"% de IPI\""}};
            for (const auto& [coluna, rotulo] : nulos)
                if (TZField* f = Campo(ifo, coluna); f && f->IsNull())
                    v.Fornecedor(QString::fromUtf8(rotulo) + QStringLiteral(" não informado para o Fornecedor: ") + cauda);
        }
    }
    v.JuntaFornecedores();
}

bool Validador::Caracterizacao()
{
    const QList<QPair<std::function<QString()>, TPaginaProduto>> frames{
        {ctx.caracterizacaoProduto, TPaginaProduto::Personalizado}, {ctx.caracterizacaoGrade, TPaginaProduto::GradeTP}};
    for (const auto& [frame, pagina] : frames) {
        if (!frame)
            continue;
        const QString faltam = frame();
        if (faltam.isEmpty())
            continue;
        v.MovePagina(pagina, QString(), true);
        if (ctx.mostraPagina)
            ctx.mostraPagina(pagina, QString());
        MostraMensagem(faltam, QStringLiteral("Aviso"), 2);
        return false;
    }
    return true;
}

} // namespace

TFimValidacao ValidaProduto(TdmProduto& dm, const TContextoValidacaoProduto& ctx, TValidacaoProduto& v)
{
    Validador validador(dm, ctx, v);
    return validador.Executa();
}
