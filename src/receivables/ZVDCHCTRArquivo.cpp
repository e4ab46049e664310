// The bank files of the received-cheques window: the deposit or custody file (lines from the
// five views, counters filled in, registered in ZV_DEP and stamped on its cheques) and the
// Bradesco cheque list. Both are written to a temporary file that takes the chosen name only
// when it is complete (and, for the deposit file, when its database part has committed).
#include "ZVDCHCTR.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString T(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)); }

// Latin-1 gives one byte per character, so the fixed column positions of the bank layouts hold. A
// short write counts as a failure: a 46-character line must report 48 bytes written, CR LF
// included.
void Grava(QSaveFile& f, const QString& linha)
{
    // The database text as read, one byte a character, each line ended by CR LF.
    const QByteArray b = linha.toLatin1() + QByteArrayLiteral("\r\n");
    if (f.write(b) != b.size())
        throw EInOutError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(f.fileName(), f.errorString()));
}

// Opened without the Text flag, so the CR LF from Grava is not translated again on platforms that
// convert line ends.
void Abre(QSaveFile& f)
{
    if (!f.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Erro ao criar o arquivo %1: %2").arg(f.fileName(), f.errorString()));
}

// Builds the query for the lines of one deposit. The UNION ALL of SELECT * matches columns by
// position, so the five views must keep the same columns in the same order. lista goes into the
// text as it is and must already be a comma-separated list of quoted keys.
QStringList SqlLinhasDeposito(const TContaBancariaCheque& c, const QString& lista, int tipoCheque)
{
    // The limit made from maxche lands inside the parentheses around TV_CHR_SGD, so lines from the
    // other four views do not count against it.
    QString limite;
    MontaLimiteLinhas(c.maxche, 'T', limite);
    const QString tipo = QString::number(tipoCheque);
    // A TV_CHR_SGD line whose joined key is null becomes '#####', which is in the IN list, so it
    // comes whatever cheques were chosen. The outer WHERE then holds all five views to the same
    // type and account.
    return {
        QStringLiteral("SELECT INT.CODBCO, INT.NUMAGE, INT.CTACRR, INT.CODFIL,"),
        QStringLiteral("INT.TIPDEP, INT.LINHA, INT.TIPREG, INT.VLRREG,INT.SEQUEN FROM ("),
        QStringLiteral("SELECT * FROM TV_CHR_HAQ"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT * FROM TV_CHR_HLT"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("(SELECT SGD.* FROM TV_CHR_SGD SGD, ZV_CTB CTB"),
        QStringLiteral("WHERE SGD.TIPDEP = ") + tipo,
        QStringLiteral("AND SGD.CODBCO = CTB.CODBCO"),
        QStringLiteral("AND SGD.NUMAGE = CTB.NUMAGE"),
        QStringLiteral("AND SGD.CTACRR = CTB.CTACRR"),
        // The cheques by branch and number: a number alone may repeat in another branch.
        QStringLiteral("AND COALESCE(SGD.CODFIL||SGD.SEQUEN,'#####') IN ('#####',") + lista + QStringLiteral(")"),
        limite,
        QStringLiteral(") UNION ALL"),
        QStringLiteral("SELECT * FROM TV_CHR_TLT"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT * FROM TV_CHR_TAQ"),
        QStringLiteral(") INT"),
        QStringLiteral(" WHERE INT.TIPDEP = ") + tipo,
        QStringLiteral("   AND INT.CODBCO = ") + QuotedStr(c.codbco),
        QStringLiteral("   AND INT.NUMAGE = ") + QuotedStr(c.numage),
        QStringLiteral("   AND INT.CTACRR = ") + QuotedStr(c.ctacrr),
        // Lines of one type (the cheques) in the same order whenever the file is made again.
        QStringLiteral(" ORDER BY TIPREG, CODFIL, SEQUEN"),
    };
}

} // namespace

// Returns false only when the user declines to overwrite; any failure is thrown. The lines are
// written while one transaction registers the deposit and stamps the cheques, then the database
// commits, and the file takes its name last. A failure at that last step is made good by a second
// transaction.
bool TdmDepChe::GeraArquivoDeposito(const QString& arquivo, const QString& lista, const QString& tipcob,
                                    const QString& portad, int tipoCheque)
{
    // Asked before the account is read or the file opened, so a refusal leaves nothing to undo.
    if (QFile::exists(arquivo)
        && MostraMensagem(QStringLiteral("O arquivo já existe. Deseja sobrepor?"), QStringLiteral("Pergunta"), 3) != idYes)
        return false;
    const auto progresso = [this](int p) {
        if (AoProgredir)
            AoProgredir(p);
    };
    const TContaBancariaCheque conta = LeContaBancaria(portad, tipcob);
    QSaveFile f(arquivo);
    Abre(f);
    progresso(0);
    TZConnection* con = Conexao();
    // Declared outside the try because the undo after a failed f.commit needs the same key.
    QString sequen;
    try {
        DinRegistro->Close();
        // An empty list would leave a dangling comma in the IN clause; '#####' keeps the statement
        // valid and selects only the lines without a cheque key.
        DinRegistro->SQL().Assign(SqlLinhasDeposito(conta, lista.isEmpty() ? QStringLiteral("'#####'") : lista, tipoCheque));
        DinRegistro->Open();
        const int total = DinRegistro->RecordCount();
        TTransacaoEscopo t(*con);
        qrGeral->Close();
        qrGeral->SQL().Assign({QStringLiteral("SELECT PROXIMOCODIGO("), QStringLiteral("'ZV_DEP',:CODFIL"),
                               QStringLiteral(") as SEQUEN"), QStringLiteral("FROM DUAL")});
        qrGeral->ParamByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
        qrGeral->Open();
        // The deposit's key and the cheques' link to it right-aligned to 10, as keys are stored.
        sequen = PreencheEsquerda(QString::number(F(qrGeral, "SEQUEN").AsInteger()), QLatin1Char(' '), 10);
        qrGeral->Close();
        // Runs one statement on qrGeral and insists on exactly one affected row. A cheque deleted
        // since the search therefore stops the whole file instead of being left out of the
        // stamping.
        const auto executa = [this](const QStringList& sql, const QVariantMap& p) {
            qrGeral->Close();
            qrGeral->SQL().Assign(sql);
            for (auto it = p.cbegin(); it != p.cend(); ++it)
                qrGeral->ParamByName(it.key()).SetValue(it.value());
            if (qrGeral->ExecSQL() != 1)
                throw EDatabaseError(QStringLiteral("Falha na atualização: nenhuma ou mais de uma linha afetada."));
        };
        // The row goes in with a zero total because the sum is known only after the lines have
        // been walked; the UPDATE after the loop fills VLRTOT and NOMARQ.
        executa({QStringLiteral("INSERT INTO ZV_DEP (CODFIL,SEQUEN,CODBCO,NUMAGE,CTACRR,VLRTOT,VLRCOM,DATDEP) VALUES"),
                 QStringLiteral("(:CODFIL, :SEQUEN, :CODBCO, :NUMAGE, :CTACRR, 0, 0, TRUNC(AGORA()))")},
                {{QStringLiteral("CODFIL"), FilialAtual},
                 {QStringLiteral("SEQUEN"), sequen},
                 {QStringLiteral("CODBCO"), conta.codbco},
                 {QStringLiteral("NUMAGE"), conta.numage},
                 {QStringLiteral("CTACRR"), conta.ctacrr}});
        // One counter object per file: its figures run on from line to line, so the rows must pass
        // through it in the order they are written.
        TContadorArquivoDeposito contador;
        Currency totalArquivo;
        int feitas = 0;
        for (DinRegistro->First(); !DinRegistro->Eof(); DinRegistro->Next()) {
            const Currency valor = F(DinRegistro, "VLRREG").AsCurrency();
            Grava(f, contador.Preenche(int(F(DinRegistro, "TIPREG").AsInteger()), valor, T(DinRegistro, "LINHA")));
            // Whole percentages from integer division: the 10th of 40 lines reports 1000 / 40 =
            // 25.
            progresso(++feitas * 100 / total);
            // A line without SEQUEN is written to the file but belongs to no cheque, so it stamps
            // nothing and stays out of VLRTOT.
            if (T(DinRegistro, "SEQUEN").trimmed().isEmpty())
                continue;
            executa({QStringLiteral("UPDATE ZV_CHR"), QStringLiteral("SET FILDEP=:FILDEP,"), QStringLiteral("SEQDEP=:SEQDEP"),
                     QStringLiteral(" WHERE CODFIL=:CODFIL"), QStringLiteral("AND SEQUEN=:SEQUEN")},
                    {{QStringLiteral("FILDEP"), FilialAtual},
                     {QStringLiteral("SEQDEP"), sequen},
                     {QStringLiteral("CODFIL"), T(DinRegistro, "CODFIL")},
                     {QStringLiteral("SEQUEN"), T(DinRegistro, "SEQUEN")}});
            totalArquivo += valor;
        }
        // Only the file name is stored, without its folder.
        executa({QStringLiteral("UPDATE ZV_DEP"), QStringLiteral("SET VLRTOT=:VLRTOT,"), QStringLiteral("NOMARQ=:NOMARQ"),
                 QStringLiteral(" WHERE CODFIL=:CODFIL AND SEQUEN=:SEQUEN")},
                {{QStringLiteral("VLRTOT"), totalArquivo.ParaVariant()},
                 {QStringLiteral("NOMARQ"), QFileInfo(arquivo).fileName()},
                 {QStringLiteral("CODFIL"), FilialAtual},
                 {QStringLiteral("SEQUEN"), sequen}});
        // Pushes the buffered bytes out while the transaction is still open, so that a full disk,
        // for example, is noticed before the database commits.
        if (!f.flush())
            throw EInOutError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
        t.Commit();
    } catch (...) {
        // Drops the temporary file, leaving a previous file of that name as it was; the original
        // exception then goes on to the caller.
        f.cancelWriting();
        DinRegistro->Close();
        progresso(0);
        throw;
    }
    DinRegistro->Close();
    progresso(0);
    if (!f.commit()) {
        // The file could not take its name: the database part is undone so that no deposit
        // is registered without its file.
        const QString erro = f.errorString();
        // The first transaction has already committed, so the undo needs its own. The cheques lose
        // their link before the deposit row is deleted, so none points to a missing deposit.
        TTransacaoEscopo t(*con);
        qrGeral->Close();
        qrGeral->SQL().Assign({QStringLiteral("UPDATE ZV_CHR SET FILDEP = NULL, SEQDEP = NULL"),
                               QStringLiteral(" WHERE FILDEP = :CODFIL AND SEQDEP = :SEQUEN")});
        qrGeral->ParamByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
        qrGeral->ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
        qrGeral->ExecSQL();
        qrGeral->SQL().Assign({QStringLiteral("DELETE FROM ZV_DEP WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")});
        qrGeral->ParamByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
        qrGeral->ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
        qrGeral->ExecSQL();
        t.Commit();
        throw EInOutError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(arquivo, erro));
    }
    return true;
}

// Adds in whole cents with the same CentavosCheque that the detail lines use, so the header of the
// Bradesco list equals the sum of its lines. A closed query gives 0.
qint64 TdmDepChe::TotalChequesMarcados()
{
    TZQuery* q = DinCheque;
    if (!q->Active())
        return 0;
    const int cMarca = q->IndiceCampo(QStringLiteral("VIRTUAL")), cValor = q->IndiceCampo(QStringLiteral("VLRCHE"));
    qint64 total = 0;
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, cMarca).toString() == QLatin1String("T"))
            total += CentavosCheque(CurrencyDeVariant(q->ValorLinha(i, cValor)));
    return total;
}

// The header carries the total and must come first, so the rows are walked twice: once to add,
// once to write. If Grava throws, QSaveFile is destroyed without a commit and discards what was
// written.
void TdmDepChe::GeraArquivoBradesco(const QString& arquivo, const QString& agenciaFilial)
{
    TZQuery* q = DinCheque;
    QSaveFile f(arquivo);
    Abre(f);
    Grava(f, CabecalhoBradesco(agenciaFilial, TotalChequesMarcados()));
    const int cMarca = q->IndiceCampo(QStringLiteral("VIRTUAL")), cValor = q->IndiceCampo(QStringLiteral("VLRCHE"));
    const int cCmc7 = q->IndiceCampo(QStringLiteral("CDCMC7"));
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, cMarca).toString() == QLatin1String("T"))
            Grava(f, LinhaBradesco(q->ValorLinha(i, cCmc7).toString(), CentavosCheque(CurrencyDeVariant(q->ValorLinha(i, cValor)))));
    if (!f.commit())
        throw EInOutError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}
