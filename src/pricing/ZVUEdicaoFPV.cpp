/*
 * Carries out what the user does in the price formation grid: typed values, marking menus,
 * suggestions, recalculation and the final programming of prices. Row figures come from
 * THelperFPV::Calcula, which is told what is given and what to hand back. Passes over many rows
 * post the pending edit first, freeze the grid, and mostly return to the row that was current. The
 * state lives in the dataset itself, ALTERADO holding the acceptance and ACASUG the wish to take a
 * suggestion. ProgramaPrecos reads the accepted rows and writes them in one transaction.
 */
#include "ZVUEdicaoFPV.h"

#include "ZVDFMCPRE.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUHelperFPV.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <functional>
#include <vector>

namespace {
const QString kAceito = QStringLiteral("A");
// A single blank, not an empty text. ALTERADO is compared without trimming, so an accepted row
// holds exactly "A".
const QString kNaoAceito = QStringLiteral(" ");
const QString kSim = QStringLiteral("T");
const QString kNao = QStringLiteral("F");

QString U(const char* texto) { return QString::fromUtf8(texto); }
double R4(double valor) { return ArredondaValor(valor, 4); }
void Aviso(const char* texto) { MostraMensagem(U(texto), QStringLiteral("Aviso"), 1); }

TZField& Campo(TZQuery& q, const char* nome) { return q.FieldByName(QLatin1String(nome)); }
double Real(TZQuery& q, const char* nome) { return Campo(q, nome).AsFloat(); }
bool Sim(TZQuery& q, const char* nome) { return Campo(q, nome).AsString().trimmed() == kSim; }

// The row being typed in, in edit state (the grid has usually put it there already).
void EmEdicao(TZQuery& q)
{
    if (q.State() == TZDataSetState::dsBrowse)
        q.Edit();
}

bool TemLinhas(const TZQuery& q) { return q.Active() && !q.IsEmpty(); }

// The grid is frozen while the rows are worked on.
class TGradeCongeladaFPV {
public:
    // Freezing and thawing are tied to the scope so that an early return or an exception still
    // thaws the grid. Copying is disabled because a copy would thaw once more than it froze.
    explicit TGradeCongeladaFPV(TZQuery& q) : m_q(q) { m_q.DisableControls(); }
    ~TGradeCongeladaFPV() { m_q.EnableControls(); }
    TGradeCongeladaFPV(const TGradeCongeladaFPV&) = delete;
    TGradeCongeladaFPV& operator=(const TGradeCongeladaFPV&) = delete;

private:
    TZQuery& m_q;
};

// The current row, remembered before a pass over the rows and made current again after.
class TLinhaAtualFPV {
public:
    explicit TLinhaAtualFPV(TZQuery& q) : m_q(q), m_marca(q.GetBookmark()) {}
    ~TLinhaAtualFPV()
    {
        // Only when a failure left the pass half-way: the failure itself is what the user sees.
        if (!m_voltou) {
            // A destructor that throws while another exception is unwinding ends the program, so a
            // failed return is swallowed here. On the normal path Volta is called explicitly and
            // its failure reaches the caller.
            try {
                Volta();
            } catch (const Exception&) {
            }
        }
    }
    TLinhaAtualFPV(const TLinhaAtualFPV&) = delete;
    TLinhaAtualFPV& operator=(const TLinhaAtualFPV&) = delete;
    void Volta()
    {
        // Set before the move, so that a failed move is not tried again by the destructor.
        m_voltou = true;
        m_q.GotoBookmark(m_marca);
    }

private:
    TZQuery& m_q;
    TZBookmark m_marca;
    bool m_voltou = false;
};

// Reads a column of any row without moving to it.
class TLeitorFPV {
public:
    // The column is looked up once, which keeps loops over many rows cheap. The dataset is held by
    // reference and has to outlive the reader.
    TLeitorFPV(const TZQuery& q, const char* campo) : m_q(q), m_coluna(q.IndiceCampo(QLatin1String(campo))) {}
    QVariant Valor(int linha) const { return m_q.ValorLinha(linha, m_coluna); }
    QString Texto(int linha) const { return Valor(linha).toString(); }

private:
    const TZQuery& m_q;
    int m_coluna;
};

// Writes one column of a row: the row is made current, edited and posted.
void GravaNaLinha(TZQuery& q, int linha, const char* campo, const QString& valor)
{
    // Row numbers in this code start at 0 and SetRecNo counts from 1. The row stays current
    // afterwards, so a caller that cares about the position keeps a TLinhaAtualFPV.
    q.SetRecNo(linha + 1);
    q.Edit();
    Campo(q, campo).SetAsString(valor);
    q.Post();
}

// The acceptance of the rows ("Aceitar Preço"): which rows of each grade item and price table
// are accepted, kept up to date while the rows are marked, so that keeping a single accepted
// row per item and table costs a look at that item's rows only.
class TAceitesFPV {
public:
    explicit TAceitesFPV(TZQuery& q)
        : m_q(q), m_alterado(q, "ALTERADO"), m_docume(q, "DOCUME"),
          m_chave{{q, "FILMAT"}, {q, "CODMAT"}, {q, "CODCOR"}, {q, "CODTAM"}, {q, "FILPRE"}, {q, "CODPRE"}}
    {
        // One pass builds the index; from then on Define keeps it in step. A change to ALTERADO
        // made past Define would leave the index stale while this object lives.
        for (int r = 0; r < q.RecordCount(); ++r)
            if (Aceito(r))
                m_aceitos[Grupo(r)].append(r);
    }

    int Linhas() const { return m_q.RecordCount(); }
    bool Aceito(int linha) const { return m_alterado.Texto(linha) == kAceito; }
    // The grade item and price table of a row, and with its document.
    QString Grupo(int linha) const
    {
        QStringList partes;
        for (const TLeitorFPV& c : m_chave)
            partes << c.Texto(linha).trimmed();
        // The separator keeps different keys apart: without it, "1" and "23" would join into the
        // same text as "12" and "3".
        return partes.join(QChar(0x1F));
    }
    QString ChaveComDocumento(int linha) const { return Grupo(linha) + QChar(0x1F) + m_docume.Texto(linha); }

    void Define(int linha, bool aceito)
    {
        GravaNaLinha(m_q, linha, "ALTERADO", aceito ? kAceito : kNaoAceito);
        QVector<int>& grupo = m_aceitos[Grupo(linha)];
        // Removed before it is added, so accepting a row twice does not list it twice.
        grupo.removeAll(linha);
        if (aceito)
            grupo.append(linha);
    }

    // Of the rows of this row's grade item and price table in other documents, none stays
    // accepted.
    void UnicoPorTabela(int linha)
    {
        const QString documento = m_docume.Texto(linha);
        // Works on a copy, because Define changes the stored list while the loop runs. Accepted
        // rows of the same document are left alone, so several of them can stay accepted together.
        const QVector<int> aceitos = m_aceitos.value(Grupo(linha));
        for (int outra : aceitos)
            if (m_docume.Texto(outra) != documento)
                Define(outra, false);
    }

private:
    TZQuery& m_q;
    TLeitorFPV m_alterado, m_docume;
    std::vector<TLeitorFPV> m_chave;
    QHash<QString, QVector<int>> m_aceitos;
};

// "Acatar" can be ticked only where the product takes a psychological price and the row has
// a suggestion.
bool PodeAcatar(const TLeitorFPV& prepsi, const TLeitorFPV& presug, int linha)
{
    return prepsi.Texto(linha).trimmed() == kSim && !presug.Valor(linha).isNull();
}

// Asks novo for the new tick of each row, passing the present one and whether the row may take a
// suggestion. Rows whose answer equals the present value are not edited or posted.
void MarcaAcatar(TZQuery& q, const std::function<QString(const QString& atual, bool pode)>& novo)
{
    const TLeitorFPV acasug(q, "ACASUG"), prepsi(q, "PREPSI"), presug(q, "PRESUG");
    for (int r = 0; r < q.RecordCount(); ++r) {
        const QString atual = acasug.Texto(r);
        const QString valor = novo(atual, PodeAcatar(prepsi, presug, r));
        if (valor != atual)
            GravaNaLinha(q, r, "ACASUG", valor);
    }
}

// ---- programming

QVector<int> LinhasAceitas(const TZQuery& q)
{
    const TLeitorFPV alterado(q, "ALTERADO");
    QVector<int> linhas;
    for (int r = 0; r < q.RecordCount(); ++r)
        if (alterado.Texto(r) == kAceito)
            linhas.append(r);
    return linhas;
}

// Judges the price at four decimals, as it would be stored: 0.00004 rounds to 0 and is refused,
// and so are a null and a negative price. An empty list passes.
bool TemPrecoZerado(const TZQuery& q, const QVector<int>& aceitas)
{
    const TLeitorFPV premul(q, "EDPREMUL");
    for (int r : aceitas)
        if (R4(premul.Valor(r).toDouble()) <= 0)
            return true;
    return false;
}

// The statements of one programming run. Every value of the rows goes in as a parameter.
class TProgramacaoFPV {
public:
    // Prepares the three statements once; Programa then fills in their parameters for each row.
    // The MARKUP and PERLUC lines enter the text only with their flags, and Programa sets those
    // parameters under the same flags, so both places must agree.
    TProgramacaoFPV(TZConnection* conexao, bool gravaMarkup, bool gravaLucro)
        : m_preco(conexao), m_tabela(conexao), m_grade(conexao), m_gravaMarkup(gravaMarkup), m_gravaLucro(gravaLucro),
          m_gravaTabela(gravaMarkup || gravaLucro)
    {
        TSqlAdd preco(m_preco);
        preco.AdicionaLinha(QStringLiteral("INSERT INTO TW_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, FILUSU, CODUSU,"));
        preco.AdicionaLinha(QStringLiteral("       CODMOE, PRECOV, ULTREA, CUSREP, CUSVEN, DESFIX, LUCPRJ, PEROPEFIX, PERLUCPRJ)"));
        preco.AdicionaLinha(QStringLiteral("VALUES (:FILPRE, :CODPRE, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILUSU, :CODUSU,"));
        preco.AdicionaLinha(QStringLiteral("       :CODMOE, :NEWPRE, AGORA(), :CUSREP, :CUSVEN, :DESFIX, :LUCPRJ, :PEROPEFIX, :PERLUCPRJ)"));

        TSqlAdd tabela(m_tabela);
        tabela.AdicionaLinha(QStringLiteral("UPDATE ZV_PRE"));
        tabela.AdicionaLinha(QStringLiteral("   SET ATU_EM = AGORA()"));
        tabela.AdicionaLinhaSe(QStringLiteral("     , MARKUP = :MARKUP"), gravaMarkup);
        tabela.AdicionaLinhaSe(QStringLiteral("     , PERLUC = :PERLUC"), gravaLucro);
        tabela.AdicionaLinha(QStringLiteral(" WHERE FILPRE = :FILPRE"));
        tabela.AdicionaLinha(QStringLiteral("   AND CODPRE = :CODPRE"));
        tabela.AdicionaLinha(QStringLiteral("   AND FILMAT = :FILMAT"));
        tabela.AdicionaLinha(QStringLiteral("   AND CODMAT = :CODMAT"));
        tabela.AdicionaLinha(QStringLiteral("   AND CODCOR = :CODCOR"));
        tabela.AdicionaLinha(QStringLiteral("   AND CODTAM = :CODTAM"));

        TSqlAdd grade(m_grade);
        grade.AdicionaLinha(QStringLiteral("UPDATE ZV_GRA"));
        grade.AdicionaLinha(QStringLiteral("   SET DATFPV = TRUNC(AGORA())"));
        grade.AdicionaLinha(QStringLiteral(" WHERE FILMAT = :FILMAT"));
        grade.AdicionaLinha(QStringLiteral("   AND CODMAT = :CODMAT"));
        grade.AdicionaLinha(QStringLiteral("   AND CODCOR = :CODCOR"));
        grade.AdicionaLinha(QStringLiteral("   AND CODTAM = :CODTAM"));
    }

    // The statements of the row the dataset's fields read, queued in the open batch.
    void Programa(TZQuery& linha)
    {
        DefineGrade(m_preco, linha);
        DefineTabela(m_preco, linha);
        m_preco.ParamByName(QStringLiteral("FILUSU")).SetAsString(FilialUsuario);
        m_preco.ParamByName(QStringLiteral("CODUSU")).SetAsString(CodigoUsuario);
        m_preco.ParamByName(QStringLiteral("CODMOE")).SetValue(Campo(linha, "CODMOE").Value());
        // Pairs of statement parameter and row column. The price stored is EDPREMUL, the one after
        // the multiplier, not EDPRECAL.
        const std::pair<const char*, const char*> valores[] = {
            {"NEWPRE", "EDPREMUL"}, {"CUSREP", "CUSAQS"}, {"CUSVEN", "TOTVEN"},       {"DESFIX", "VLROPEFIX"},
            {"LUCPRJ", "VLRLUC"},   {"PEROPEFIX", "PEROPEFIX"}, {"PERLUCPRJ", "EDPERLUC"}};
        for (const auto& [parametro, campo] : valores)
            m_preco.ParamByName(QLatin1String(parametro)).SetAsCurrency(Dinheiro(linha, campo));
        m_preco.ExecSQLLote(1);

        // With neither flag set, the update would change nothing but the time stamp, so it is not
        // queued.
        if (m_gravaTabela) {
            DefineGrade(m_tabela, linha);
            DefineTabela(m_tabela, linha);
            if (m_gravaMarkup)
                m_tabela.ParamByName(QStringLiteral("MARKUP")).SetAsCurrency(Dinheiro(linha, "MARKUPCAL"));
            if (m_gravaLucro)
                m_tabela.ParamByName(QStringLiteral("PERLUC")).SetAsCurrency(Dinheiro(linha, "EDPERLUC"));
            m_tabela.ExecSQLLote();
        }

        DefineGrade(m_grade, linha);
        m_grade.ExecSQLLote();
    }

private:
    // Money and rates as the exact currency type, at 4 decimals.
    static Currency Dinheiro(TZQuery& linha, const char* campo) { return Currency::DoReal(R4(Real(linha, campo))); }
    static void DefineGrade(TZQuery& q, TZQuery& linha)
    {
        q.ParamByName(QStringLiteral("FILMAT")).SetAsString(Campo(linha, "FILMAT").AsString());
        q.ParamByName(QStringLiteral("CODMAT")).SetAsString(Campo(linha, "CODMAT").AsString());
        q.ParamByName(QStringLiteral("CODCOR")).SetAsInteger(Campo(linha, "CODCOR").AsInteger());
        q.ParamByName(QStringLiteral("CODTAM")).SetAsInteger(Campo(linha, "CODTAM").AsInteger());
    }
    static void DefineTabela(TZQuery& q, TZQuery& linha)
    {
        q.ParamByName(QStringLiteral("FILPRE")).SetAsString(Campo(linha, "FILPRE").AsString());
        q.ParamByName(QStringLiteral("CODPRE")).SetAsInteger(Campo(linha, "CODPRE").AsInteger());
    }

    TZQuery m_preco, m_tabela, m_grade;
    bool m_gravaMarkup, m_gravaLucro, m_gravaTabela;
};

// The accepted rows into the database in one transaction: stored whole or not at all.
void GravaProgramacao(TdmFmcPre& dm, const QVector<int>& aceitas, bool gravaMarkup, bool gravaLucro)
{
    TZQuery& linhas = *dm.qrDin_ItensCompra;
    TZConnection* conexao = dm.Conexao();
    TProgramacaoFPV programacao(conexao, gravaMarkup, gravaLucro);
    // Opened before the batch and committed after it is sent. The inner block closes the batch
    // before the commit, and an exception on the way skips the commit.
    TTransacaoEscopo transacao(*conexao);
    {
        TZLoteComandos lote(conexao);
        for (int r : aceitas) {
            // While this object lives, the fields of the dataset read row r, which is what
            // Programa relies on; each turn of the loop ends the reading before the next one
            // starts.
            TZQuery::LeituraLinha leitura(linhas, r);
            programacao.Programa(linhas);
        }
        lote.Envia();
    }
    transacao.Commit();
}
} // namespace

// ---- preparing a row

void TEdicaoFPV::RecalculaPelaOrigem(TZQuery& linhas, IJanelaFPV& janela, char origem)
{
    EmEdicao(linhas);
    if (origem == 'M') {
        Campo(linhas, "MARKUPCAL").SetValue(Campo(linhas, "MARKUP").Value());
        THelperFPV::Calcula(linhas, janela, 2, 3);
    } else {
        Campo(linhas, "EDPERLUC").SetValue(Campo(linhas, "PERLUC").Value());
        THelperFPV::Calcula(linhas, janela, 1, 5);
    }
}

void TEdicaoFPV::RecalculaTodas(TZQuery& linhas, IJanelaFPV& janela, char origem)
{
    if (!TemLinhas(linhas))
        return;
    TGradeCongeladaFPV congelada(linhas);
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        linhas.Edit();
        RecalculaPelaOrigem(linhas, janela, origem);
        linhas.Post();
    }
    // This pass ends on the first row instead of going back to the one that was current.
    linhas.First();
}

// ---- typed values

void TEdicaoFPV::CampoAlterado(TZQuery& linhas, IJanelaFPV& janela, char origem, const QString& campo)
{
    if (!TemLinhas(linhas))
        return;
    // Names are compared in upper case and without blanks, so the spelling used by the grid column
    // does not matter.
    const QString nome = campo.trimmed().toUpper();
    // Not frozen: the value comes from a cell whose editor is still handing it over, and
    // thawing the grid reloads it, dropping that editor under the view. A typed value only
    // touches its own row, which the grid repaints as it changes; the acceptance's pass over
    // the rows freezes the grid itself.
    EmEdicao(linhas);
    if (nome == QLatin1String("EDPRECAL"))
        PrecoDigitado(linhas, janela, origem);
    else if (nome == QLatin1String("EDPERLUC"))
        LucroDigitado(linhas, janela);
    else if (nome == QLatin1String("MARKUPCAL"))
        MarkupDigitado(linhas, janela, origem);
    else if (nome == QLatin1String("ACASUG"))
        AcatarDigitado(linhas);
    // EDPREMUL: kept as typed, programmed so until a recalculation of the row.
    linhas.CheckBrowseMode();
    if (nome == QLatin1String("ALTERADO"))
        UnicoAceitoPorTabela(linhas);
}

void TEdicaoFPV::PrecoDigitado(TZQuery& linhas, IJanelaFPV& janela, char origem)
{
    EmEdicao(linhas);
    // A negative price is turned into 0 and then falls into the warning below. For a valid price
    // the mode is 0 and the results asked for are profit and markup (2 + 4 = 6), so the typed
    // price stands.
    if (R4(Real(linhas, "EDPRECAL")) < 0)
        Campo(linhas, "EDPRECAL").SetAsFloat(0);
    if (R4(Real(linhas, "EDPRECAL")) > 0) {
        THelperFPV::Calcula(linhas, janela, 0, 6);
        return;
    }
    Aviso("Informe preço maior que zero.");
    RecalculaPelaOrigem(linhas, janela, origem);
}

void TEdicaoFPV::LucroDigitado(TZQuery& linhas, IJanelaFPV& janela)
{
    EmEdicao(linhas);
    THelperFPV::Calcula(linhas, janela, 1, 5);
    // The calculator answers 0 when the margin leaves no price, for example charges of 90 % with a
    // profit of 20 %. The registered profit then goes back into the row, whatever the origin of
    // the calculation.
    if (R4(Real(linhas, "EDPRECAL")) > 0)
        return;
    Aviso("Não é possível calcular preço com essa margem de lucro.\r\nAs alterações neste registro serão desfeitas.");
    Campo(linhas, "EDPERLUC").SetValue(Campo(linhas, "PERLUC").Value());
    THelperFPV::Calcula(linhas, janela, 1, 5);
}

void TEdicaoFPV::MarkupDigitado(TZQuery& linhas, IJanelaFPV& janela, char origem)
{
    EmEdicao(linhas);
    // Tested at four decimals, as the calculator does: 99.99996 rounds to 100 and is refused
    // before any calculation. A markup below that can still give 0 when its base is 0, hence the
    // second test further down.
    if (R4(Real(linhas, "MARKUPCAL")) >= 100) {
        Aviso("Não foi possível calcular preço para esse markup.");
        RecalculaPelaOrigem(linhas, janela, origem);
        return;
    }
    THelperFPV::Calcula(linhas, janela, 2, 3);
    if (R4(Real(linhas, "EDPRECAL")) > 0)
        return;
    Aviso("Esse markup gerou preço menor ou igual a zero.");
    RecalculaPelaOrigem(linhas, janela, origem);
}

void TEdicaoFPV::AcatarDigitado(TZQuery& linhas)
{
    EmEdicao(linhas);
    // A permitted tick is left as typed; this method writes only to take a tick back. The product
    // is checked before the suggestion, so a row failing both shows the first message.
    if (!Sim(linhas, "PREPSI")) {
        Campo(linhas, "ACASUG").SetAsString(kNao);
        Aviso("O produto selecionado não aceita preço psicológico.");
    } else if (Campo(linhas, "PRESUG").IsNull()) {
        Campo(linhas, "ACASUG").SetAsString(kNao);
        Aviso("Não há sugestão para o item selecionado.");
    }
}

void TEdicaoFPV::UnicoAceitoPorTabela(TZQuery& linhas)
{
    if (!TemLinhas(linhas))
        return;
    linhas.CheckBrowseMode();
    TGradeCongeladaFPV congelada(linhas);
    TLinhaAtualFPV atual(linhas);
    // RecNo counts from 1 and the rows here from 0. The index is built for this single call, which
    // costs one pass over the rows.
    TAceitesFPV(linhas).UnicoPorTabela(linhas.RecNo() - 1);
    atual.Volta();
}

void TEdicaoFPV::DesfazLinha(TZQuery& linhas, IJanelaFPV& janela, char origem)
{
    if (!TemLinhas(linhas))
        return;
    TGradeCongeladaFPV congelada(linhas);
    EmEdicao(linhas);
    // Acceptance and tick are cleared along with the figures, so a row that was undone is not
    // programmed by mistake.
    Campo(linhas, "ALTERADO").SetAsString(kNaoAceito);
    Campo(linhas, "ACASUG").SetAsString(kNao);
    RecalculaPelaOrigem(linhas, janela, origem);
    linhas.Post();
}

// ---- marking menus

namespace {
enum { aMarca, aDesmarca, aInverte };

void MarcaAceitar(TZQuery& q, int acao)
{
    TAceitesFPV aceites(q);
    const int n = aceites.Linhas();
    if (acao == aMarca) {
        // Of several rows of one item and table the last one in grid order stays accepted.
        for (int r = 0; r < n; ++r)
            if (!aceites.Aceito(r)) {
                // Rows accepted earlier can lose their mark during this loop and get it back. With
                // A unmarked and B marked in another document, A is accepted and clears B; B is
                // then found unmarked, is accepted and clears A.
                aceites.Define(r, true);
                aceites.UnicoPorTabela(r);
            }
    } else if (acao == aDesmarca) {
        for (int r = 0; r < n; ++r)
            if (aceites.Aceito(r))
                aceites.Define(r, false);
    } else {
        // The marks are recorded before the loop, because accepting one row can clear another that
        // has not been reached yet. The key includes the document, so rows sharing item, table and
        // document count as one.
        QSet<QString> eram;
        for (int r = 0; r < n; ++r)
            if (aceites.Aceito(r))
                eram.insert(aceites.ChaveComDocumento(r));
        for (int r = 0; r < n; ++r) {
            const bool era = eram.contains(aceites.ChaveComDocumento(r));
            // This row was accepted at the start, or shares its key with one that was, and is
            // unmarked now, so it is already as wanted. If A was just accepted and cleared B,
            // handling B here would call UnicoPorTabela for it and clear A again.
            if (era && !aceites.Aceito(r))
                continue;
            aceites.Define(r, !era);
            aceites.UnicoPorTabela(r);
        }
    }
}

void AplicaMarcacao(TZQuery& q, TEdicaoFPV::TColuna coluna, int acao)
{
    if (!TemLinhas(q))
        return;
    // Posts a cell still being typed, so that the passes below see its value and can move between
    // rows.
    q.CheckBrowseMode();
    TGradeCongeladaFPV congelada(q);
    TLinhaAtualFPV atual(q);
    if (coluna == TEdicaoFPV::cAceitar) {
        MarcaAceitar(q, acao);
    } else if (acao == aMarca) {
        // A row that cannot take a suggestion keeps its value here, while unmarking writes "F"
        // whatever the row allows. Inverting removes a tick unconditionally and sets one only
        // where it is allowed.
        MarcaAcatar(q, [](const QString& valor, bool pode) { return pode ? kSim : valor; });
    } else if (acao == aDesmarca) {
        MarcaAcatar(q, [](const QString&, bool) { return kNao; });
    } else {
        MarcaAcatar(q, [](const QString& valor, bool pode) { return valor == kSim ? kNao : (pode ? kSim : valor); });
    }
    atual.Volta();
}
} // namespace

void TEdicaoFPV::Marca(TZQuery& linhas, TColuna coluna) { AplicaMarcacao(linhas, coluna, aMarca); }
void TEdicaoFPV::Desmarca(TZQuery& linhas, TColuna coluna) { AplicaMarcacao(linhas, coluna, aDesmarca); }
void TEdicaoFPV::Inverte(TZQuery& linhas, TColuna coluna) { AplicaMarcacao(linhas, coluna, aInverte); }

// ---- suggestions and the registered markup

bool TEdicaoFPV::AplicaSugestoes(TZQuery& linhas, IJanelaFPV& janela, char origem)
{
    bool aplicou = false;
    if (TemLinhas(linhas)) {
        linhas.CheckBrowseMode();
        TGradeCongeladaFPV congelada(linhas);
        TLinhaAtualFPV atual(linhas);
        const TLeitorFPV acasug(linhas, "ACASUG"), prepsi(linhas, "PREPSI"), presug(linhas, "PRESUG"), multip(linhas, "MULTIP");
        for (int r = 0; r < linhas.RecordCount(); ++r) {
            const bool toma = acasug.Texto(r) == kSim && PodeAcatar(prepsi, presug, r);
            // Rows already at "F" need no work. A row that is ticked but may not take its
            // suggestion, or whose tick holds something else, goes on so that it is reset to "F".
            if (!toma && acasug.Texto(r) == kNao)
                continue;
            linhas.SetRecNo(r + 1);
            linhas.Edit();
            // With no multiplier the suggestion is the price itself; otherwise only the
            // multiplied price takes it.
            const bool recalcula = toma && R4(multip.Valor(r).toDouble()) == 1;
            if (toma) {
                const QVariant sugestao = presug.Valor(r);
                if (recalcula)
                    Campo(linhas, "EDPRECAL").SetValue(sugestao);
                Campo(linhas, "EDPREMUL").SetValue(sugestao);
                aplicou = true;
            }
            Campo(linhas, "ACASUG").SetAsString(kNao);
            // Runs after both prices are set, since PrecoDigitado reads EDPRECAL. A suggestion of
            // 0 or less gets the same warning and recalculation as a typed one.
            if (recalcula)
                PrecoDigitado(linhas, janela, origem);
            linhas.Post();
        }
        atual.Volta();
    }
    if (!aplicou)
        Aviso("Não existem itens com preços sugeridos selecionados.");
    return aplicou;
}

// The answer tells whether the user agreed, not whether rows were changed: after a yes it is true
// even with no rows loaded or none accepted.
bool TEdicaoFPV::AplicaMarkupCadastrado(TZQuery& linhas, IJanelaFPV& janela)
{
    if (MostraMensagem(U("Deseja atualizar o markup cadastrado para todos os itens selecionados?"), QStringLiteral("Aviso"), 3)
        != idYes)
        return false;
    if (!TemLinhas(linhas))
        return true;
    linhas.CheckBrowseMode();
    TGradeCongeladaFPV congelada(linhas);
    TLinhaAtualFPV atual(linhas);
    // The accepted rows are listed before the first edit, so posting a row during the loop does
    // not alter the list being walked.
    for (int r : LinhasAceitas(linhas)) {
        linhas.SetRecNo(r + 1);
        linhas.Edit();
        Campo(linhas, "MARKUPCAL").SetValue(Campo(linhas, "MARKUP").Value());
        THelperFPV::Calcula(linhas, janela, 2, 3);
        linhas.Post();
    }
    atual.Volta();
    return true;
}

bool TEdicaoFPV::HaLinhaAceita(TZQuery& linhas) { return TemLinhas(linhas) && !LinhasAceitas(linhas).isEmpty(); }

// ---- programming

bool TEdicaoFPV::ProgramaPrecos(TdmFmcPre& dm, IJanelaFPV& janela, bool gravaMarkup, bool gravaLucro)
{
    TZQuery& linhas = *dm.qrDin_ItensCompra;
    if (!TemLinhas(linhas)) {
        Aviso("É preciso fazer uma pesquisa primeiro!");
        return false;
    }
    // Posts a value still being typed, so that acceptance and prices are read as the user sees
    // them.
    linhas.CheckBrowseMode();
    const QVector<int> aceitas = LinhasAceitas(linhas);
    // Checked before anything is written: a zero price stores nothing of the run.
    if (TemPrecoZerado(linhas, aceitas)) {
        Aviso("Não é permitido programar preço zerado.");
        return false;
    }
    TGradeCongeladaFPV congelada(linhas);
    try {
        GravaProgramacao(dm, aceitas, gravaMarkup, gravaLucro);
    } catch (const Exception& e) {
        // By the time this handler runs, the batch and the transaction have been closed by
        // unwinding, so the message does not hold the transaction open while it waits for the
        // user.
        MostraMensagem(U("Falha na Gravação dos dados.\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
    return true;
}
