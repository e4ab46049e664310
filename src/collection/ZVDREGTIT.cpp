/*
 * Writes logged remittance files to disk again from the lines kept in the database. Pesquisa turns
 * the filter into a query and leaves its rows open in qrDin_Busca; Marca and Marcado set and read
 * the mark on those rows. Regera then walks them and opens qrDin_Regerar once per marked row to
 * copy its lines. It needs an open result from Pesquisa and returns -1 without one. One shared
 * instance is made on demand and registered at startup.
 */
#include "ZVDREGTIT.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

TdmRegerarTitulo* dmRegerarTitulo = nullptr;

TdmRegerarTitulo* CriaDmRegerarTitulo()
{
    if (!dmRegerarTitulo)
        dmRegerarTitulo = new TdmRegerarTitulo();
    return dmRegerarTitulo;
}

// The lambda ignores the owner it receives and hands out the shared instance, so creation through
// the registry and through CriaDmRegerarTitulo gives the same object.
static TRegistraCriacaoInicial s_registro(300, "dmRegerarTitulo", [](QObject*) -> QObject* { return CriaDmRegerarTitulo(); });

TdmRegerarTitulo::TdmRegerarTitulo(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmRegerarTitulo"));
    qrDin_Busca = new TZQuery(m_conexao, this);
    qrDin_Busca->Name = QStringLiteral("qrDin_Busca");
    // The mark is edited on rows whose VIRTUAL is a literal of the SELECT and no column of ZV_ENV,
    // so the edits have to stay in the cache.
    qrDin_Busca->CachedUpdates = true;
    qrUsuario = new TZQuery(m_conexao, this);
    qrUsuario->Name = QStringLiteral("qrUsuario");
    qrUsuario->SQL().Assign({QStringLiteral("SELECT FILUSU, CODUSU, APEUSU FROM ZV_USU ORDER BY APEUSU")});
    qrDin_Regerar = new TZQuery(m_conexao, this);
    qrDin_Regerar->Name = QStringLiteral("qrDin_Regerar");
    // SEQIEN restores the order of the lines in the file. Regera fills both parameters and reads
    // the text under the alias LINHA.
    qrDin_Regerar->SQL().Assign({QStringLiteral("SELECT CODFIL, SEQENV, SEQIEN, L1_240 AS LINHA "),
                                 QStringLiteral("  FROM ZV_IEN"),
                                 QStringLiteral(" WHERE CODFIL = :CODFIL AND SEQENV = :SEQENV"),
                                 QStringLiteral(" ORDER BY SEQIEN")});
}

// Clears the global only when it points to this object: destroying a separately built instance
// leaves the shared one in place, and after the shared one dies the next CriaDmRegerarTitulo
// builds a new one.
TdmRegerarTitulo::~TdmRegerarTitulo()
{
    if (dmRegerarTitulo == this)
        dmRegerarTitulo = nullptr;
}

QString TdmRegerarTitulo::NumeroArquivo(const QString& digitado)
{
    return PreencheEsquerda(digitado.trimmed(), QLatin1Char(' '), 10);
}

QString TdmRegerarTitulo::NomeArquivo(const QString& caminho)
{
    // lastIndexOf gives -1 when a separator is absent, so a bare name starts at position 0 and
    // comes back whole. With both kinds present the later one wins: "C:\rem/A1.TXT" gives
    // "A1.TXT".
    const int i = std::max(caminho.lastIndexOf(QLatin1Char('\\')), caminho.lastIndexOf(QLatin1Char('/')));
    return caminho.mid(i + 1);
}

void TdmRegerarTitulo::Fecha()
{
    qrDin_Busca->Close();
    qrDin_Regerar->Close();
}

// Every refusal returns before Fecha is reached, which is what keeps the earlier result open. A
// search that finds nothing comes after it, so the earlier result is gone by then.
int TdmRegerarTitulo::Pesquisa(const TFiltroRemessas& f, const QString& pasta)
{
    if (pasta.trimmed().isEmpty() || !QDir(pasta).exists()) {
        MostraMensagem(QStringLiteral("Caminho inválido ou inexistente."), QStringLiteral("Aviso"), 1);
        return RecusaPasta;
    }
    if (!f.unico && f.periodo) {
        // The final date is taken at midnight, so today passes at any hour and tomorrow is
        // refused.
        if (QDateTime(f.final, QTime(0, 0)) > QDateTime::currentDateTime()) {
            MostraMensagem(QStringLiteral("Data final não pode ser maior que a de hoje"), QStringLiteral("Erro"), 0);
            return 0;
        }
        if (f.inicial > f.final) {
            MostraMensagem(QStringLiteral("Data inicial não pode ser maior que a data final"), QStringLiteral("Erro"), 0);
            return 0;
        }
    }
    // Each row starts unmarked with 'F'. WHERE 1=1 lets every filter be appended as an AND; with
    // no option chosen the query has no restriction beyond the join.
    QStringList sql = {QStringLiteral("SELECT 'F' AS VIRTUAL, ENV.* ,  USU.APEUSU"),
                       QStringLiteral("  FROM ZV_ENV ENV"),
                       QStringLiteral(" INNER JOIN ZV_USU USU ON ENV.FILUSU = USU.FILUSU AND ENV.CODUSU = USU.CODUSU"),
                       QStringLiteral(" WHERE 1=1")};
    QVariantMap par;
    if (f.unico) {
        sql << QStringLiteral("   AND ENV.CODFIL = :FILUNI  ") << QStringLiteral("   AND ENV.SEQUEN = :SEQUNI  ");
        par.insert(QStringLiteral("FILUNI"), f.filialUnico);
        // SEQUEN is compared as text, so the typed number needs the same padding: "123" is
        // searched as seven blanks and "123".
        par.insert(QStringLiteral("SEQUNI"), NumeroArquivo(f.sequen));
    } else {
        if (f.filial) {
            sql << QStringLiteral("   AND ENV.CODFIL = :CODFIL  ");
            par.insert(QStringLiteral("CODFIL"), f.codfil);
        }
        if (f.periodo) {
            sql << QStringLiteral("   AND ENV.DATOPE BETWEEN :INICIO AND :FIM");
            par.insert(QStringLiteral("INICIO"), QDateTime(f.inicial, QTime(0, 0)));
            // The end reaches 23:59:59 because DATOPE is compared with a time; midnight would drop
            // the files of the last day.
            par.insert(QStringLiteral("FIM"), QDateTime(f.final, QTime(23, 59, 59)));
        }
        if (f.usuario) {
            sql << QStringLiteral("   AND ENV.FILUSU = :FILUSU  ") << QStringLiteral("   AND ENV.CODUSU = :CODUSU  ");
            par.insert(QStringLiteral("FILUSU"), f.filusu);
            par.insert(QStringLiteral("CODUSU"), f.codusu);
        }
    }
    sql << QStringLiteral(" ORDER BY DATOPE");
    Fecha();
    qrDin_Busca->SQL().Assign(sql);
    for (auto it = par.cbegin(); it != par.cend(); ++it)
        qrDin_Busca->ParamByName(it.key()).SetValue(it.value());
    qrDin_Busca->Open();
    if (qrDin_Busca->IsEmpty()) {
        qrDin_Busca->Close();
        MostraMensagem(QStringLiteral("Nenhum arquivo de remessa satisfaz a condição"), QStringLiteral("Erro"), 1);
        return 0;
    }
    // Only the mark is edited: every other column of the result is read-only.
    for (int i = 0; i < qrDin_Busca->FieldCount(); ++i)
        qrDin_Busca->Fields(i).ReadOnly = qrDin_Busca->Fields(i).FieldName().compare(QLatin1String("VIRTUAL"), Qt::CaseInsensitive) != 0;
    return qrDin_Busca->RecordCount();
}

void TdmRegerarTitulo::Marca(int linha, bool marcado)
{
    // Rows count from 0 here and record numbers from 1, so row 0 is record 1. The cursor stays on
    // the marked row afterwards.
    qrDin_Busca->SetRecNo(linha + 1);
    qrDin_Busca->Edit();
    qrDin_Busca->FieldByName(QStringLiteral("VIRTUAL")).SetValue(marcado ? QStringLiteral("T") : QStringLiteral("F"));
    qrDin_Busca->Post();
}

bool TdmRegerarTitulo::Marcado(int linha) const
{
    return qrDin_Busca->ValorLinha(linha, qrDin_Busca->IndiceCampo(QStringLiteral("VIRTUAL"))).toString()
        == QLatin1String("T");
}

int TdmRegerarTitulo::Regera(const QString& pasta)
{
    // Only a blank folder is refused here. Pesquisa also tests that it exists; in this method a
    // missing one surfaces as the exception when the file cannot be created.
    if (pasta.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("O campo Local de gravação é obrigatório."), QStringLiteral("Aviso"), 1);
        return RecusaPasta;
    }
    if (!qrDin_Busca->Active())
        return -1;
    QString dir = pasta;
    if (!dir.endsWith(QLatin1Char('\\')) && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // The current record is kept so that the cursor can be put back after the run.
    const int atual = qrDin_Busca->RecNo();
    const int cFil = qrDin_Busca->IndiceCampo(QStringLiteral("CODFIL")), cSeq = qrDin_Busca->IndiceCampo(QStringLiteral("SEQUEN"));
    const int cArq = qrDin_Busca->IndiceCampo(QStringLiteral("NOMARQ"));
    int feitos = 0;
    for (int i = 0; i < qrDin_Busca->RecordCount(); ++i) {
        if (!Marcado(i))
            continue;
        // The query is closed and opened again for each marked file so that the new CODFIL and
        // SEQENV take effect.
        qrDin_Regerar->Close();
        qrDin_Regerar->ParamByName(QStringLiteral("CODFIL")).SetValue(qrDin_Busca->ValorLinha(i, cFil));
        qrDin_Regerar->ParamByName(QStringLiteral("SEQENV")).SetValue(qrDin_Busca->ValorLinha(i, cSeq));
        qrDin_Regerar->Open();
        // Tested before the target is opened: a file without logged lines is skipped, does not
        // truncate an existing one and is not counted.
        if (qrDin_Regerar->IsEmpty()) {
            MostraMensagem(QStringLiteral("Registros não encontrados."), QStringLiteral("Aviso"), 1);
            continue;
        }
        // Only the name of the logged path is kept: "C:\rem\A1.TXT" with the folder "D:/novo"
        // becomes "D:/novo/A1.TXT".
        const QString alvo = dir + NomeArquivo(qrDin_Busca->ValorLinha(i, cArq).toString());
        if (QFile::exists(alvo)
            && MostraMensagem(QStringLiteral("O arquivo \"") + alvo + QStringLiteral("\" já existe. Deseja sobrepor ?"),
                              QStringLiteral("Pergunta"), 3)
                != idYes) {
            MostraMensagem(QStringLiteral("Remova o arquivo do local indicado ou altere o local de gravação."),
                           QStringLiteral("Aviso"), 1);
            // Refusing to overwrite ends the whole run, not just this file. Files written earlier
            // in the loop remain on disk.
            qrDin_Busca->SetRecNo(atual);
            Fecha();
            return -1;
        }
        QFile f(alvo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EInOutError(QStringLiteral("Erro ao criar o arquivo %1: %2").arg(alvo, f.errorString()));
        for (qrDin_Regerar->First(); !qrDin_Regerar->Eof(); qrDin_Regerar->Next()) {
            // Latin-1 gives one byte per character, so fixed columns keep their positions. The
            // file is opened without text mode, which would expand the line feed of the explicit
            // CR LF again on Windows.
            const QByteArray b = qrDin_Regerar->FieldByName(QStringLiteral("LINHA")).AsString().toLatin1() + QByteArrayLiteral("\r\n");
            if (f.write(b) != b.size())
                throw EInOutError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(alvo, f.errorString()));
        }
        f.close();
        ++feitos;
    }
    qrDin_Regerar->Close();
    if (feitos >= 2)
        MostraMensagem(QString::number(feitos) + QStringLiteral(" arquivos regerados."), QStringLiteral("Aviso"), 1);
    else if (feitos == 1)
        MostraMensagem(QStringLiteral("1 arquivo regerado."), QStringLiteral("Aviso"), 1);
    else
        MostraMensagem(QStringLiteral("Nenhum item escolhido para regerar arquivo."), QStringLiteral("Aviso"), 1);
    qrDin_Busca->SetRecNo(atual);
    return feitos;
}
