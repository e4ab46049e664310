/*
 * Exports pending title instructions to a bank remittance file and records the export in the
 * database. The chosen agent is read into a TPortadorRemessa, its titles are listed and checked,
 * and Exporta then fetches the file's lines, numbers them through TContadoresRemessa, writes and
 * logs them, and on confirmation marks the instructions as sent. The log, the transfer and the
 * marks share one transaction, while the file on disk stands outside it. The scratch query qrGeral
 * serves one step after another, so each result is copied out before the next statement replaces
 * it.
 */
#include "ZVDREMTIT.h"

#include "ZVUCobreBemFiltro.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QDate>
#include <QFile>
#include <QLocale>

// Filled by CriaDmRemTitulo and set back to null by the destructor of the instance it points to.
TdmRemTitulo* dmRemTitulo = nullptr;

// Creates the module on the first call and returns the same instance afterwards. It is built
// without an owner, so no parent object deletes it.
TdmRemTitulo* CriaDmRemTitulo()
{
    if (!dmRemTitulo)
        dmRemTitulo = new TdmRemTitulo();
    return dmRemTitulo;
}

// Registered during static initialisation. The lambda ignores the object it is handed, so the
// module stays without an owner here too.
static TRegistraCriacaoInicial s_registro(300, "dmRemTitulo", [](QObject*) -> QObject* { return CriaDmRemTitulo(); });

namespace {

QString T(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }

// Pads a counter with zeros on the left: 7 at width 4 becomes "0007".
QString Valor(quint16 v, int largura) { return PreencheEsquerda(QString::number(v), QLatin1Char('0'), largura); }

// Replaces one placeholder by its zero-padded counter. Preenche passes a width equal to the
// placeholder's own length ("|L#|" is 4 characters, "|QT#D|" is 6), so the columns to its right
// keep their position. A new placeholder must keep to this, because a longer value would push the
// end of the line past column 240, where it is cut.
QString Substitui(const QString& linha, const char* marca, quint16 valor, int largura)
{
    return SubstituiTexto(linha, QString::fromLatin1(marca), Valor(valor, largura), false).left(240);
}

// Latin-1 gives one byte per character, so a line of 240 characters takes 240 bytes plus CR LF,
// even with accents.
void Grava(QFile& f, const QString& linha)
{
    const QByteArray b = linha.toLatin1() + QByteArrayLiteral("\r\n");
    // A short write counts as a failure. The exception leaves Exporta before its Commit, so an
    // incomplete file is not recorded as sent.
    if (f.write(b) != b.size())
        throw EInOutError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(f.fileName(), f.errorString()));
}

// Brazilian format for the confirmation question: 1234.5 is shown as "1.234,50".
QString Numero2(Currency v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.ParaReal(), 'f', 2); }

} // namespace

// ------------------------------------------------------------------ counters

QString TContadoresRemessa::Preenche(const QVariant& tipreg, const QString& linha)
{
    // The record type is compared as the text "3" for the detail count and as a number for
    // the batch counters.
    const QString texto = tipreg.toString().trimmed();
    bool ok = false;
    const int numero = texto.toDouble(&ok);
    // Counted before the placeholders are filled in, so the last line's |QT#D| includes that line
    // itself.
    ++linhas;
    if (texto == QLatin1String("3"))
        ++detalhes;
    // A type 1 line opens a batch: the detail number starts again and the record count starts at
    // 1, for this line. With the types 0, 1, 3, 3, 5, 9 the details get 00001 and 00002, the type
    // 5 line gets 000004 in |QR#G|, and the type 9 line gets 000001 in |QL#T| and 000006 in
    // |QT#D|.
    if (ok && numero == 1) {
        ++lotes;
        detalhes = 0;
        registrosLote = 1;
    }
    // The type 5 line adds itself before its own |QR#G| is filled in, so the batch total covers
    // the opening line, the details and the closing line.
    if (ok && (numero == 3 || numero == 5))
        ++registrosLote;
    QString s = linha;
    // One character replaces one character, so the fixed columns do not move. Removing the
    // apostrophe would shift the rest of the line.
    s.replace(QLatin1Char('\''), QLatin1Char(' '));
    // Cut before the replacements: a placeholder reaching past column 240 is no longer whole and
    // would stay in the line as text.
    s = s.left(240);
    s = Substitui(s, "|L#|", lotes, 4);
    s = Substitui(s, "|*#*|", detalhes, 5);
    s = Substitui(s, "|QR#G|", registrosLote, 6);
    s = Substitui(s, "|QL#T|", lotes, 6);
    s = Substitui(s, "|QT#D|", linhas, 6);
    return s;
}

bool TPortadorRemessa::Completo() const
{
    // The portfolio is a variant, so null and empty text both count as absent. The chart account
    // (filcta, seqcta, tipcta) is not required here; it is used in the pre-discount transfer.
    return !codbco.trimmed().isEmpty() && !numage.trimmed().isEmpty() && !ctacrr.trimmed().isEmpty()
        && !codccb.isNull() && !codccb.toString().isEmpty();
}

// ------------------------------------------------------------------ data module

TdmRemTitulo::TdmRemTitulo(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmRemTitulo"));
    // Builds a query owned by the module, so it is deleted with it. m_conexao may be null here.
    // Without SQL the query is left blank, as for qrGeral.
    const auto consulta = [this](const char* nome, const QStringList& sql = {}) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        if (!sql.isEmpty())
            q->SQL().Assign(sql);
        return q;
    };
    // The COALESCE lets an agent with a null TIPCTA match its account by branch and sequence
    // alone; a plain comparison with null would drop that agent from the list.
    quPortador = consulta("quPortador",
                          {QStringLiteral("SELECT COB.DESCOB, CTB.CODBCO,NUMAGE,CTACRR, COB.CODCCB,"),
                           QStringLiteral("       COB.FILCTA, COB.SEQCTA, COB.TIPCTA"),
                           QStringLiteral("  FROM ZV_CTB CTB"),
                           QStringLiteral("  JOIN ZV_CTA CTA ON CTA.CODFIL = CTB.FILCTA AND CTA.SEQUEN = CTB.SEQCTA"),
                           QStringLiteral("                 AND CTA.TIPCTA = CTB.TIPCTA"),
                           QStringLiteral("  JOIN TD_COB COB ON COB.FILCTA = CTA.CODFIL AND COB.SEQCTA = CTA.SEQUEN"),
                           QStringLiteral("                 AND COALESCE(COB.TIPCTA, CTA.TIPCTA) = CTA.TIPCTA"),
                           QStringLiteral(" WHERE COB.GERTIT = 'T'"),
                           QStringLiteral(" ORDER BY COB.DESCOB")});
    qrDimPreDesconto = consulta("qrDimPreDesconto", {QStringLiteral("select * from zv_ccb"),
                                                     QStringLiteral(" where codbco = :CODBCO and codccb = :CODCCB")});
    qrTitulos = consulta("qrTitulos", SqlTitulos());
    qrDim_quRegistros = consulta("qrDim_quRegistros", SqlRegistros());
    // Scratch query whose SQL is replaced at each use. It must not be the query being walked
    // through while lines are logged, since every log INSERT closes it.
    qrGeral = consulta("qrGeral");
}

TdmRemTitulo::~TdmRemTitulo()
{
    // The global is cleared only by the instance it points to, so destroying a second module built
    // with its own connection leaves the shared one reachable.
    if (dmRemTitulo == this)
        dmRemTitulo = nullptr;
}

// A connection given to the constructor wins; otherwise the default one is looked up at each call.
TZConnection* TdmRemTitulo::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmRemTitulo::Progresso(int p) const
{
    // The callback is optional, and calling an empty std::function would throw
    // std::bad_function_call.
    if (AoProgredir)
        AoProgredir(p);
}

QStringList TdmRemTitulo::SqlTitulos()
{
    // The columns of the maintenance list in their remittance forms, plus the instruction.
    QStringList s = ColunasListaTitulos(true);
    // The shared column list ends without a comma, and more columns follow it here.
    s.last() += QLatin1Char(',');
    // CODREM is cast to text, the form ValorPreDescontado compares with "1".
    s << QStringLiteral("       CASE IXT.CODREM WHEN 1 THEN 'Inclusão' WHEN 2 THEN 'Baixa' WHEN 6 THEN 'Alteração Vencimento'")
      << QStringLiteral("            WHEN 31 THEN 'Alteração Outros Dados' ELSE ' ' END AS REMESSA,")
      << QStringLiteral("       CAST(IXT.CODREM AS VARCHAR(6)) AS CODREM, IXT.FILFIN, IXT.SEQFIN, IXT.SEQUEN AS SEQIXT");
    s << JuncoesListaTitulos(false);
    // The inner join gives a title one row for each unsent instruction and leaves out titles that
    // have none. Once MarcaEnviadas fills DATENV, the rows drop out of the list at its next
    // opening.
    s << QStringLiteral(" INNER JOIN ZV_IXT IXT ON TIT.CODFIL = IXT.CODFIL AND TIT.SEQUEN = IXT.SEQTIT AND IXT.DATENV is null")
      << QStringLiteral(" WHERE TIT.CODBCO = :CODBCO AND TIT.NUMAGE = :NUMAGE AND TIT.CTACRR = :CTACRR")
      << QStringLiteral("   AND TIT.CODFIL = :CODFIL")
      << QStringLiteral("   AND VEN.FILCOB IS NOT NULL AND VEN.ENDCOB IS NOT NULL")
      << QStringLiteral("   AND TIT.FLGEST <> 'I'")
      << QStringLiteral(" ORDER BY TIT.CODFIL, TIT.CODBCO, IXT.CODREM, TIT.NOSNUM");
    return s;
}

QStringList TdmRemTitulo::SqlRegistros()
{
    // The union is wrapped as TAB so that one filter and one ORDER BY cover the rows of all the
    // views. UNION ALL needs the views to agree in their columns.
    return QStringList{
        QStringLiteral("SELECT * FROM ("),
        QStringLiteral("SELECT * FROM TV_IXT_HAQ UNION ALL"),
        QStringLiteral("SELECT * FROM TV_IXT_HLT UNION ALL"),
        QStringLiteral("SELECT * FROM TV_IXT_SGP UNION ALL"),
        QStringLiteral("SELECT * FROM TV_IXT_SGQ UNION ALL"),
        QStringLiteral("SELECT * FROM TV_IXT_TLT UNION ALL"),
        QStringLiteral("SELECT * FROM TV_IXT_TAQ"),
        QStringLiteral(") TAB"),
    } + FiltroRegistrosRemessa();
}

void TdmRemTitulo::AbrePortadores()
{
    // Closed first so that the query runs again and shows the current agents.
    quPortador->Close();
    quPortador->Open();
}

TPortadorRemessa TdmRemTitulo::PortadorAtual() const
{
    // With no current row the blank struct is returned, which Completo() and RemessaInformada both
    // refuse. codcnv and nome are left empty by this method.
    TPortadorRemessa p;
    if (!quPortador->Active() || quPortador->IsEmpty())
        return p;
    p.codbco = T(quPortador, "CODBCO");
    p.numage = T(quPortador, "NUMAGE");
    p.ctacrr = T(quPortador, "CTACRR");
    // Kept as a variant so that a null portfolio stays distinguishable; Completo() tests for it.
    p.codccb = quPortador->FieldByName(QStringLiteral("CODCCB")).Value();
    p.filcta = T(quPortador, "FILCTA");
    p.seqcta = quPortador->FieldByName(QStringLiteral("SEQCTA")).Value();
    p.tipcta = T(quPortador, "TIPCTA");
    return p;
}

// Closes the previous list before the check, so a refused agent leaves both queries closed and no
// rows of another agent on show. With the list closed, TitulosValidos() is true and
// TotalPreDescontado() is zero.
bool TdmRemTitulo::AbreTitulos(const TPortadorRemessa& p, const QString& filial)
{
    FechaTitulos();
    if (!p.Completo())
        return false;
    qrDimPreDesconto->ParamByName(QStringLiteral("CODBCO")).SetValue(p.codbco);
    qrDimPreDesconto->ParamByName(QStringLiteral("CODCCB")).SetValue(p.codccb);
    qrDimPreDesconto->Open();
    qrTitulos->ParamByName(QStringLiteral("CODBCO")).SetValue(p.codbco);
    qrTitulos->ParamByName(QStringLiteral("NUMAGE")).SetValue(p.numage);
    qrTitulos->ParamByName(QStringLiteral("CTACRR")).SetValue(p.ctacrr);
    qrTitulos->ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    qrTitulos->Open();
    for (const char* campo : {"VLRTIT", "JURMOR", "VLRIOF", "VLRORI"})
        ConfiguraCampoNumerico(&qrTitulos->FieldByName(QString::fromLatin1(campo)), 12, 2, false, 2);
    return true;
}

// Closing the portfolio row also makes PortfolioPreDesconto() false, so an export made with the
// list closed posts no transfer.
void TdmRemTitulo::FechaTitulos()
{
    qrTitulos->Close();
    qrDimPreDesconto->Close();
}

bool TdmRemTitulo::PortfolioPreDesconto() const
{
    // The first two tests keep the field from being read on a closed or empty query.
    return qrDimPreDesconto->Active() && !qrDimPreDesconto->IsEmpty()
        && qrDimPreDesconto->FieldByName(QStringLiteral("PREDES")).AsString() == QLatin1String("T");
}

bool TdmRemTitulo::PreDescontado() const
{
    // Narrower than PortfolioPreDesconto(), which is the test Exporta uses to decide on the
    // transfer.
    return PortfolioPreDesconto() && qrDimPreDesconto->FieldByName(QStringLiteral("CARCCB")).AsInteger() == 4;
}

Currency TdmRemTitulo::TotalPreDescontado() const
{
    Currency total;
    if (!qrTitulos->Active())
        return total;
    // The columns are looked up once and the rows read by index, so the loop does not have to move
    // the list's current row.
    const int cRem = qrTitulos->IndiceCampo(QStringLiteral("CODREM")), cEst = qrTitulos->IndiceCampo(QStringLiteral("FLGEST"));
    const int cVlr = qrTitulos->IndiceCampo(QStringLiteral("VLRTIT"));
    for (int i = 0; i < qrTitulos->RecordCount(); ++i)
        total += ValorPreDescontado(qrTitulos->ValorLinha(i, cRem), qrTitulos->ValorLinha(i, cEst),
                                    qrTitulos->ValorLinha(i, cVlr));
    return total;
}

// Rounding is done row by row, before the sum: two entries of 10.005 give 10.01 + 10.01 = 20.02,
// while rounding their sum would give 20.01.
Currency TdmRemTitulo::ValorPreDescontado(const QVariant& codrem, const QVariant& flgest, const QVariant& vlrtit)
{
    if (codrem.toString().trimmed() != QLatin1String("1") || flgest.toString() != QLatin1String("A"))
        return Currency();
    return ArredondaValor(CurrencyDeVariant(vlrtit), 2);
}

bool TdmRemTitulo::TitulosValidos() const
{
    if (!qrTitulos->Active())
        return true;
    // One row with another text, or with a null VALIDA (which reads as empty), is enough to refuse
    // the export.
    const int c = qrTitulos->IndiceCampo(QStringLiteral("VALIDA"));
    for (int i = 0; i < qrTitulos->RecordCount(); ++i)
        if (qrTitulos->ValorLinha(i, c).toString() != QLatin1String("OK"))
            return false;
    return true;
}

void ProcessaTitulosSemSegundaMensagem()
{
    try {
        // Exporta calls this before opening its transaction, so a failure here leaves none to
        // undo. The original text travels on in the EAbort.
        ProcessaTitulos();
    } catch (const Exception& e) {
        throw EAbort(e.Message());
    }
}

QStringList FiltroRegistrosRemessa()
{
    // The order matters as much as the filter: the counters are running totals, so TIPREG has to
    // bring a batch's type 1 line before its details and the type 5 line after them. The four
    // parameters are bound by AbreRegistrosRemessa.
    return {
        QStringLiteral(" WHERE CODBCO = :CODBCO"),
        QStringLiteral("   AND NUMAGE = :NUMAGE"),
        QStringLiteral("   AND CTACRR = :CTACRR"),
        QStringLiteral("   AND CODFIL = :CODFIL"),
        QStringLiteral(" ORDER BY CODFIL, CODBCO, REMBCO, TIPREG, INSTR1, INSTR2, REGIST, SEGREG"),
    };
}

void ExecutaSqlRemessa(TZQuery* qrGeral, const QStringList& sql, const QVariantMap& parametros)
{
    // The query may still hold the previous step's result, so it is closed before its SQL is
    // replaced. The keys of the map are the parameter names, without the colon.
    qrGeral->Close();
    qrGeral->SQL().Assign(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        qrGeral->ParamByName(it.key()).SetValue(it.value());
    qrGeral->ExecSQL();
}

bool RemessaInformada(const TPortadorRemessa& p, const QString& filial, const QString& arquivo)
{
    // Tests branch, file and bank in that order and stops at the first one that is blank, so the
    // user sees one box at a time. Of the agent, just the bank is tested here.
    if (filial.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("É necessário informar uma filial para a exportação"), QString(), 2);
        return false;
    }
    if (arquivo.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("É Necessário digitar um arquivo para a exportação"), QString(), 2);
        return false;
    }
    if (p.codbco.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("É necessário informar um banco para a exportação"), QString(), 2);
        return false;
    }
    return true;
}

bool CriaArquivoRemessa(QFile& f, const QString& arquivo)
{
    // The question is asked only when the path exists. Declining returns false before the file is
    // opened, so its content is untouched.
    if (QFile::exists(arquivo)
        && MostraMensagem(QStringLiteral("O arquivo já existe. Deseja sobrepor?"), QStringLiteral("Pergunta"), 3) != idYes)
        return false;
    f.setFileName(arquivo);
    // Truncate empties an existing file at this point, whatever becomes of the export afterwards.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Erro ao criar o arquivo %1: %2").arg(arquivo, f.errorString()));
    return true;
}

int AbreRegistrosRemessa(TZQuery* registros, const TPortadorRemessa& p, const QString& filial)
{
    registros->Close();
    registros->ParamByName(QStringLiteral("CODBCO")).SetValue(p.codbco);
    registros->ParamByName(QStringLiteral("NUMAGE")).SetValue(p.numage);
    registros->ParamByName(QStringLiteral("CTACRR")).SetValue(p.ctacrr);
    registros->ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    registros->Open();
    // The caller must stop on 0: the count is the divisor of the progress in
    // GravaRegistrosRemessa.
    return registros->RecordCount();
}

QString RegistraEnvioRemessa(TZQuery* qrGeral, const QString& filial, const QString& arquivo)
{
    qrGeral->Close();
    qrGeral->SQL().Assign({MontaSqlSequencia(QStringLiteral("SQENV"))});
    qrGeral->Open();
    // The key is padded with blanks to 10 characters, so 123 becomes seven blanks and "123". It is
    // copied out here because the INSERT below reuses qrGeral. The same padded text links the
    // ZV_IEN rows to this log entry.
    const QString seqenv = PreencheEsquerda(qrGeral->Fields(0).AsString().trimmed(), QLatin1Char(' '), 10);
    qrGeral->Close();
    // The path is kept as typed: it reaches the database as a bound value.
    ExecutaSqlRemessa(qrGeral,
                      {QStringLiteral("INSERT INTO ZV_ENV (CODFIL, SEQUEN, FILUSU, CODUSU, NOMARQ, NOMMAQ, DATOPE)"),
                       QStringLiteral("VALUES (:CODFIL, :SEQUEN, :FILUSU, :CODUSU, :NOMARQ, :NOMMAQ, Agora())")},
                      {{QStringLiteral("CODFIL"), filial},
                       {QStringLiteral("SEQUEN"), seqenv},
                       {QStringLiteral("FILUSU"), FilialUsuario},
                       {QStringLiteral("CODUSU"), CodigoUsuario},
                       {QStringLiteral("NOMARQ"), arquivo},
                       {QStringLiteral("NOMMAQ"), ObtemNomeComputador()}});
    return seqenv;
}

// Runs inside the caller's transaction. `registros` and `qrGeral` have to be different queries, as
// the second executes an INSERT while the first is still being read.
void GravaRegistrosRemessa(QFile& f, TZQuery* registros, TZQuery* qrGeral, const QString& filial, const QString& seqenv,
                           int linhas, const std::function<QString(const QVariant&, const QString&)>& preenche,
                           const std::function<void(int)>& progresso)
{
    int feitas = 0;
    for (registros->First(); !registros->Eof(); registros->Next()) {
        // Called once per line and in file order, because each call advances the counters behind
        // `preenche`.
        const QString linha = preenche(registros->FieldByName(QStringLiteral("TIPREG")).Value(), T(registros, "LINHA"));
        ++feitas;
        // Integer percentage: with 3 lines it reports 33, 66 and 100.
        progresso(feitas * 100 / linhas);
        Grava(f, linha);
        // SEQIEN starts at 1 and follows the file's order. L1_240 receives the line as filled in,
        // without the CR LF that Grava adds.
        ExecutaSqlRemessa(qrGeral,
                          {QStringLiteral("INSERT INTO ZV_IEN (CODFIL, SEQENV, SEQIEN, L1_240)"),
                           QStringLiteral("VALUES (:CODFIL, :SEQENV, :SEQIEN, :L1_240)")},
                          {{QStringLiteral("CODFIL"), filial},
                           {QStringLiteral("SEQENV"), seqenv},
                           {QStringLiteral("SEQIEN"), feitas},
                           {QStringLiteral("L1_240"), linha}});
    }
}

void TdmRemTitulo::Executa(const QStringList& sql, const QVariantMap& parametros) { ExecutaSqlRemessa(qrGeral, sql, parametros); }

// Refusals come first, while neither the file nor the database has been touched. After that the
// file is created, the lines are written and logged in one transaction, and the user's answer
// decides whether the instructions are marked.
bool TdmRemTitulo::Exporta(const TPortadorRemessa& p, const QString& filial, const QString& arquivo)
{
    if (!RemessaInformada(p, filial, arquivo))
        return false;
    // Tested before CriaArquivoRemessa, so an inconsistent list does not cost the user an existing
    // file.
    if (!TitulosValidos()) {
        MostraMensagem(QStringLiteral("Favor verificar inconsistências."), QStringLiteral("Validação"), 2);
        return false;
    }
    // Declared outside the try block so that the catch can still close it.
    QFile f;
    if (!CriaArquivoRemessa(f, arquivo))
        return false;
    Progresso(0);
    // Taken from the list as loaded, before ProcessaTitulos runs. This is the amount the user is
    // asked to confirm for the transfer.
    const Currency total = TotalPreDescontado();
    try {
        ProcessaTitulosSemSegundaMensagem();
        // Being local to the try block, the scope object is destroyed before the catch block runs,
        // so an exception ends the transaction without its Commit.
        TTransacaoEscopo t(*Conexao());
        TZQuery* q = qrDim_quRegistros;
        const int linhas = AbreRegistrosRemessa(q, p, filial);
        // Nothing has been logged yet. Going on would divide by zero in the progress.
        if (linhas == 0) {
            MostraMensagem(QStringLiteral("Nenhum registro encontrado."), QStringLiteral("Aviso"), 1);
            t.Rollback();
            q->Close();
            Progresso(0);
            f.close();
            return false;
        }
        // The log's header comes first because each line logged below carries its key.
        const QString seqenv = RegistraEnvioRemessa(qrGeral, filial, arquivo);
        // Fresh counters for each file, captured by reference so that they run on from line to
        // line.
        TContadoresRemessa contadores;
        GravaRegistrosRemessa(
            f, q, qrGeral, filial, seqenv, linhas,
            [&contadores](const QVariant& tipreg, const QString& linha) { return contadores.Preenche(tipreg, linha); },
            [this](int v) { Progresso(v); });
        q->Close();
        // Flushed before the question: the user is about to judge the file, so its lines must have
        // left the buffer. A failure that shows up only now still prevents the commit.
        if (!f.flush())
            throw EInOutError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
        // On another answer the log is still committed and the result is true, but the
        // instructions stay pending and the bank's counter does not move, so the same instructions
        // can be exported again.
        if (MostraMensagem(QStringLiteral("O arquivo foi criado corretamente?"), QStringLiteral("Confirmação"), 3) == idYes) {
            QString seqfin;
            // A transfer that is not posted does not stop the export. The empty key tells
            // MarcaEnviadas to leave FILFIN and SEQFIN alone.
            if (PortfolioPreDesconto() && !LancaPreDesconto(p, total, seqfin))
                seqfin.clear();
            MarcaEnviadas(p, filial, seqfin);
            // A null counter is treated as 0, so the first confirmed file sets it to 1.
            Executa({QStringLiteral("UPDATE TD_BCO SET PRXREM = COALESCE(PRXREM,0)+1"),
                     QStringLiteral(" WHERE CBANCO = :CBANCO")},
                    {{QStringLiteral("CBANCO"), p.codbco}});
        }
        t.Commit();
    } catch (...) {
        // Closes what the normal path would have closed, resets the progress and passes the same
        // exception on to the caller.
        qrDim_quRegistros->Close();
        Progresso(0);
        f.close();
        throw;
    }
    MostraMensagem(QStringLiteral("Gravação efetuada com sucesso!"), QStringLiteral("Aviso"), 2);
    Progresso(0);
    f.close();
    return true;
}

// Posts two ZV_FIN entries of opposite sign. For a total of 1500.00, -1500.00 goes to the account
// configured as TIT_PRE_DESCONTADOS and +1500.00 to the agent's account, the second pointing to
// the first through SEQTRN. Returns false, with nothing inserted, when that account is not
// configured or the user declines.
bool TdmRemTitulo::LancaPreDesconto(const TPortadorRemessa& p, Currency total, QString& seqfin)
{
    qrGeral->Close();
    qrGeral->SQL().Assign({QStringLiteral("SELECT FILCTA_TRN, SEQCTA_TRN, TIPCTA_TRN FROM ZV_CFG")});
    qrGeral->Open();
    // Values are copied out at each stage because the next statement reuses the same query. These
    // three go into both entries.
    const QVariant filger = qrGeral->FieldByName(QStringLiteral("FILCTA_TRN")).Value();
    const QVariant seqger = qrGeral->FieldByName(QStringLiteral("SEQCTA_TRN")).Value();
    const QVariant tipger = qrGeral->FieldByName(QStringLiteral("TIPCTA_TRN")).Value();
    qrGeral->Close();
    qrGeral->SQL().Assign({QStringLiteral("select * from td_cta where cfgcol = 'TIT_PRE_DESCONTADOS' ")});
    qrGeral->Open();
    // An existing row with a null SEQCTA counts as not configured.
    const bool temConta = !qrGeral->IsEmpty() && !qrGeral->FieldByName(QStringLiteral("SEQCTA")).Value().isNull();
    const QVariant filpre = qrGeral->IsEmpty() ? QVariant() : qrGeral->FieldByName(QStringLiteral("FILCTA")).Value();
    const QVariant seqpre = qrGeral->IsEmpty() ? QVariant() : qrGeral->FieldByName(QStringLiteral("SEQCTA")).Value();
    const QVariant tippre = qrGeral->IsEmpty() ? QVariant() : qrGeral->FieldByName(QStringLiteral("TIPCTA")).Value();
    qrGeral->Close();
    qrGeral->SQL().Assign({QStringLiteral("SELECT PROXIMOCODIGO('ZV_FIN', :CODFIL) as SEQUEN"), QStringLiteral("  FROM DUAL")});
    qrGeral->ParamByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
    qrGeral->Open();
    // Padded to 10 characters; it becomes the first entry's key, the second entry's SEQTRN and the
    // SEQFIN of the marked instructions.
    const QString codigo = PreencheEsquerda(qrGeral->FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed(), QLatin1Char(' '), 10);
    qrGeral->Close();
    if (!temConta) {
        MostraMensagem(QStringLiteral("Títulos Pré-descontados sem conta bancária configurada. "
                                      "\"TD_CTA.CFGCOL = TIT_PRE_DESCONTADOS\" "),
                       QString(), 2);
        return false;
    }
    if (MostraMensagem(QStringLiteral("Será feito um lançamento de ") + Numero2(total) + QStringLiteral(" . Continuar ?"),
                       QStringLiteral("Confirmação"), 3)
        != idYes)
        return false;
    const QStringList sql = {
        QStringLiteral("INSERT INTO ZV_FIN (CODFIL, SEQUEN, FILGER, SEQGER, TIPGER, FILNUM, SEQNUM, TIPNUM, FILUSU, CODUSU,"),
        QStringLiteral("                    DATOPE, VLRMOV, OBSERV, NUMDOC, FLGFIN, SEQTRN, ORILAN)"),
        QStringLiteral("VALUES (:CODFIL, :SEQUEN, :FILGER, :SEQGER, :TIPGER, :FILNUM, :SEQNUM, :TIPNUM, :FILUSU, :CODUSU,"),
        QStringLiteral("        :DATOPE, :VLRMOV, 'Titulo pré descontado', 'PreDesconto', 'S', :SEQTRN, 'I')"),
    };
    // Midnight of the workstation's current date, so the entries carry no time of day.
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    QVariantMap comum = {{QStringLiteral("CODFIL"), FilialAtual},   {QStringLiteral("FILGER"), filger},
                         {QStringLiteral("SEQGER"), seqger},        {QStringLiteral("TIPGER"), tipger},
                         {QStringLiteral("FILUSU"), FilialUsuario}, {QStringLiteral("CODUSU"), CodigoUsuario},
                         {QStringLiteral("DATOPE"), hoje}};
    QVariantMap primeiro = comum;
    primeiro.insert(QStringLiteral("SEQUEN"), codigo);
    primeiro.insert(QStringLiteral("FILNUM"), filpre);
    primeiro.insert(QStringLiteral("SEQNUM"), seqpre);
    primeiro.insert(QStringLiteral("TIPNUM"), tippre);
    primeiro.insert(QStringLiteral("VLRMOV"), (-total).ParaVariant());
    // A null typed as text: the first entry refers to no other one.
    primeiro.insert(QStringLiteral("SEQTRN"), QVariant(QMetaType::fromType<QString>()));
    Executa(sql, primeiro);
    // The second entry gets its key from the database.
    QStringList sql2 = sql;
    sql2[0].replace(QStringLiteral("CODFIL, SEQUEN,"), QStringLiteral("CODFIL,"));
    sql2[2].replace(QStringLiteral(":CODFIL, :SEQUEN,"), QStringLiteral(":CODFIL,"));
    QVariantMap segundo = comum;
    segundo.insert(QStringLiteral("FILNUM"), p.filcta);
    segundo.insert(QStringLiteral("SEQNUM"), p.seqcta);
    segundo.insert(QStringLiteral("TIPNUM"), p.tipcta);
    segundo.insert(QStringLiteral("VLRMOV"), total.ParaVariant());
    segundo.insert(QStringLiteral("SEQTRN"), codigo);
    Executa(sql2, segundo);
    // Set after both INSERTs have run, so the caller never gets the key of a half-posted transfer.
    seqfin = codigo;
    return true;
}

void TdmRemTitulo::MarcaEnviadas(const TPortadorRemessa& p, const QString& filial, const QString& seqfin)
{
    // The update is built in pieces, and each optional clause adds its parameter together with its
    // text, so that the map and the SQL name the same parameters.
    QStringList sql = {QStringLiteral("UPDATE ZV_IXT SET DATENV = AGORA() ")};
    QVariantMap par = {{QStringLiteral("CODBCO"), p.codbco}, {QStringLiteral("NUMAGE"), p.numage},
                       {QStringLiteral("CTACRR"), p.ctacrr}};
    if (!seqfin.isEmpty()) {
        sql << QStringLiteral("   , FILFIN = :FILFIN") << QStringLiteral("   , SEQFIN = :SEQFIN");
        par.insert(QStringLiteral("FILFIN"), FilialAtual);
        par.insert(QStringLiteral("SEQFIN"), seqfin);
    }
    // Instructions are chosen through their title's bank account, with the same billing address
    // condition as the list. DATENV IS NULL keeps the date of those sent earlier.
    sql << QStringLiteral(" WHERE (CODFIL, SEQTIT) IN (SELECT TIT.CODFIL, TIT.SEQUEN FROM ZV_TIT TIT")
        << QStringLiteral("          JOIN ZV_VEN VEN ON VEN.CODFIL = TIT.FILREC AND VEN.SEQUEN = TIT.SEQREC")
        << QStringLiteral("         WHERE TIT.CODBCO = :CODBCO AND TIT.NUMAGE = :NUMAGE AND TIT.CTACRR = :CTACRR")
        << QStringLiteral("           AND VEN.FILCOB IS NOT NULL AND VEN.ENDCOB IS NOT NULL)")
        << QStringLiteral("   AND DATENV IS NULL ");
    // An empty branch would mark the agent's instructions in every branch. Exporta cannot pass
    // one, since RemessaInformada refuses it.
    if (!filial.isEmpty()) {
        sql << QStringLiteral("   AND CODFIL = :CODFIL");
        par.insert(QStringLiteral("CODFIL"), filial);
    }
    Executa(sql, par);
}
