// "Cobrança Bancária" driven offscreen as the office uses it on a fresh database per test:
// the remittance of the demo titles of banks 001 (main and fine files), 033 (Santander's rule)
// and 341, confirmed or not, read back in ZV_IXT, ZV_CTBXCCB.SEQREM and TD_BCO.PRXREM; the
// refusals; a component failure that rolls everything back and leaves the window without
// component; the slips of the titles not cancelled; a return written from the remittance read,
// shown and stored, and settled by the database; and the window opened from the title window.
#include "ZVCGrade.h"
#include "ZVCobreBem.h"
#include "ZVDCOBREBEM.h"
#include "ZVDMANTIT.h"
#include "ZVFCOBREBEM.h"
#include "ZVFMANTIT.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace ZVControles;

namespace {

QStringList LeLinhas(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void GravaLinhas(const QString& arquivo, const QStringList& linhas)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

QString Trecho(const QString& l, int de, int ate) { return l.mid(de - 1, ate - de + 1); }

// The bank's answer to a FEBRABAN 240 remittance: the header marked as a return, every P
// segment answered by a T (occurrence `ocorrencia`, reasons `motivos` at 214) and its Q by a U
// paying the full value on `pago`; R segments dropped; trailers recounted.
QStringList RetornoDaRemessa(const QStringList& remessa, const QDate& pago, const QString& ocorrencia = QStringLiteral("06"),
                             const QString& motivos = QString())
{
    QStringList r;
    QString p;
    const QString dia = pago.toString(QStringLiteral("ddMMyyyy"));
    for (const QString& l : remessa) {
        const QChar tipo = l[7];
        if (tipo == QLatin1Char('0'))
            r << l.left(142) + QLatin1Char('2') + l.mid(143);
        else if (tipo == QLatin1Char('1'))
            r << l.left(8) + QLatin1Char('T') + l.mid(9);
        else if (tipo == QLatin1Char('3') && l[13] == QLatin1Char('P'))
            p = l;
        else if (tipo == QLatin1Char('3') && l[13] == QLatin1Char('Q')) {
            const QString seq = QString::number(r.size() - 1).rightJustified(5, QLatin1Char('0'));
            QString t = Trecho(p, 1, 8) + seq + QStringLiteral("T ") + ocorrencia + Trecho(p, 18, 58) + Trecho(p, 63, 77)
                + Trecho(p, 78, 85) + Trecho(p, 86, 100) + Trecho(p, 1, 3) + QStringLiteral("00000 ") + Trecho(p, 196, 220)
                + QStringLiteral("09") + Trecho(l, 18, 33) + Trecho(l, 34, 73) + QStringLiteral("0000000000")
                + QString(15, QLatin1Char('0')) + QStringLiteral("0000000000") + QString(17, QLatin1Char(' '));
            if (!motivos.isEmpty())
                t = t.left(213) + motivos.leftJustified(10, QLatin1Char(' ')) + t.mid(223);
            const QString u = Trecho(p, 1, 8) + QString::number(r.size()).rightJustified(5, QLatin1Char('0'))
                + QStringLiteral("U ") + ocorrencia + QString(60, QLatin1Char('0')) + Trecho(p, 86, 100) + Trecho(p, 86, 100)
                + QString(30, QLatin1Char('0')) + dia + dia + QStringLiteral("    00000000") + QString(15, QLatin1Char('0'))
                + QString(30, QLatin1Char(' ')) + QStringLiteral("000") + QString(27, QLatin1Char(' '));
            r << t << u;
        } else if (tipo == QLatin1Char('5'))
            r << l.left(17) + QString::number(r.size()).rightJustified(6, QLatin1Char('0')) + l.mid(23);
        else if (tipo == QLatin1Char('9'))
            r << l.left(23) + QString::number(r.size() + 1).rightJustified(6, QLatin1Char('0')) + l.mid(29);
    }
    return r;
}

// The component the window creates: ours, scripted to fail where the test says, slips to a PDF.
QStringList g_falhas;
TCobreBemRoteiro* g_componente = nullptr;
QString g_pdf;

class CobrancaComponente : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        static QString usado;
        if (usado == s_banco) {
            TearDownTestSuite();
            SetUpTestSuite();
        }
        usado = s_banco;
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("JOAO");
        PermissoesSessao.fill(true);
        g_falhas.clear();
        g_componente = nullptr;
        g_pdf = pasta.filePath(QStringLiteral("boletos.pdf"));
        DefineFabricaCobreBem([] {
            auto c = std::make_unique<TCobreBemRoteiro>();
            c->Falhas = g_falhas;
            c->PadroesBoleto.PadroesBoletoImpresso.ArquivoSaida = g_pdf;
            g_componente = c.get();
            return std::unique_ptr<TCobreBemConta>(std::move(c));
        });
    }
    void TearDown() override
    {
        respostas.clear();
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        DefineFabricaCobreBem(nullptr);
        DefineRespostaMensagens(nullptr);
    }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    static void Sql(const QString& sql)
    {
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public;") + sql);
    }
    void Abre(int modo)
    {
        ModoCobreBem = modo;
        dm = std::make_unique<TdmCobreBem>(nullptr, Conexao());
        janela = new TfrmCobreBem(nullptr, dm.get());
        Ativa(janela);
    }
    // Branch 001 and the holder chosen in their lists, the list searched.
    void Escolhe(const QString& portador, const QString& arquivo = QString())
    {
        ZVControles::Escolhe(janela->cbFilial, janela->cbFilial->findData(QStringLiteral("001")));
        if (!arquivo.isEmpty())
            Substitui(janela->ComboDir, arquivo);
        QComboBox* c = janela->lcPortador;
        c->showPopup();
        c->setCurrentIndex(c->findText(portador));
        c->hidePopup();
        QApplication::processEvents();
        janela->tbPesquisa->click();
    }
    // The pending instructions of the demo titles of a bank ("919001P,919002E": P pending, E sent).
    static QString Instrucoes(const QString& banco)
    {
        return Valor(QStringLiteral("SELECT STRING_AGG(TRIM(IXT.SEQTIT) || CASE WHEN IXT.DATENV IS NULL THEN 'P' ELSE 'E' END, ','"
                                    "                  ORDER BY IXT.SEQTIT, IXT.SEQUEN)"
                                    "  FROM ZV_IXT IXT JOIN ZV_TIT TIT ON TIT.CODFIL = IXT.CODFIL AND TIT.SEQUEN = IXT.SEQTIT"
                                    " WHERE TIT.CODBCO = '%1' AND TIT.SEQUEN LIKE '    919%'")
                         .arg(banco));
    }
    // The agreement's SEQREM and the bank's PRXREM ("5|2").
    static QString Contadores(const QString& banco)
    {
        return Valor(QStringLiteral("SELECT CNV.SEQREM || '|' || COALESCE(BCO.PRXREM::text, '-')"
                                    "  FROM ZV_CTBXCCB CNV JOIN TD_BCO BCO ON BCO.CBANCO = CNV.CODBCO"
                                    " WHERE CNV.CODBCO = '%1' AND CNV.CTACRR IN ('91801', '919033', '34100')")
                         .arg(banco));
    }
    void MarcaSo(const QStringList& chaves)
    {
        for (int i = 0; i < janela->TreeView->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = janela->TreeView->topLevelItem(i);
            item->setCheckState(0, chaves.contains(item->data(0, Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
        }
    }

    std::unique_ptr<TdmCobreBem> dm;
    QPointer<TfrmCobreBem> janela;
    QStringList mensagens;
    QList<int> respostas;
    QTemporaryDir pasta;
};

} // namespace

// Each bank's remittance confirmed: the file(s) written by the component, the instructions of
// the list marked sent, the agreement's sequence and the bank's counter advanced; bank 001
// writes the titles without fine to the typed file and those with a fine to "Multa_" + name.
TEST_F(CobrancaComponente, RemessaConfirmadaPorBanco)
{
    struct Caso {
        const char *banco, *portador;
        QStringList arquivos;    // file -> its titles' control numbers, "|"-joined
        const char* seqrem;      // the agreement's sequence after
    } casos[] = {
        {"001", "BB Cobrança CobreBem", {"REM001.TXT=001/    919001", "Multa_REM001.TXT=001/    919002"}, "6"},
        {"033", "Santander Cobrança CobreBem", {"REM033.TXT=001/    919033"}, "8"},
        {"341", "Itaú Cobrança CobreBem", {"REM341.TXT=001/    919341"}, "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        const QString banco = QString::fromLatin1(c.banco);
        const QString antes = Contadores(banco);
        Abre(0);
        Escolhe(QString::fromUtf8(c.portador), pasta.filePath(c.arquivos.first().section('=', 0, 0)));
        ASSERT_TRUE(dm->qrTitulos->Active()) << mensagens.join('\n').toStdString();
        EXPECT_EQ(janela->lbNomeBanco->text().isEmpty(), false);
        if (banco == QLatin1String("033")) {
            // Entries and other codes checked together: Santander refuses, naming the entry node.
            mensagens.clear();
            janela->sbExportar->click();
            EXPECT_EQ(mensagens, QStringList{"Aviso: Para banco Santander, os pedidos de inclusão de títulos(01) deverão ser enviados "
                                             "separadamente."});
            janela->cbTipRemessa->setCurrentIndex(1);
            MarcaSo({QStringLiteral("01")});
        }
        ASSERT_EQ(dm->qrTitulos->RecordCount(), banco == QLatin1String("001") ? 2 : 1);
        mensagens.clear();
        respostas = {idYes};
        janela->sbExportar->click();
        EXPECT_EQ(mensagens, QStringList{"Aviso: O arquivo foi criado corretamente?"});
        EXPECT_TRUE(janela->isEnabled());
        for (const QString& a : c.arquivos) {
            const QStringList linhas = LeLinhas(pasta.filePath(a.section('=', 0, 0)));
            QStringList controles;
            for (const QString& l : linhas)
                if (l.size() == 240 && l.mid(13, 1) == QLatin1String("P"))
                    controles << l.mid(195, 25).trimmed();
            EXPECT_EQ(controles.join('|'), a.section('=', 1)) << a.toStdString();
            if (banco == QLatin1String("033")) {
                EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.mid(13, 1) == "R"; }));
            }
        }
        EXPECT_FALSE(Instrucoes(banco).contains('P')) << Instrucoes(banco).toStdString();
        const QString prxrem = antes.section('|', 1) == QLatin1String("-") ? QStringLiteral("1")
                                                                            : QString::number(antes.section('|', 1).toInt() + 1);
        EXPECT_EQ(Contadores(banco), QString::fromLatin1(c.seqrem) + "|" + prxrem) << antes.toStdString();
        // The list and the agreement row are read again: nothing pending, the new sequence shown.
        EXPECT_EQ(dm->qrTitulos->RecordCount(), 0);
        EXPECT_EQ(janela->dbSEQREM->text(), QString::fromLatin1(c.seqrem));
        janela->close();
        delete janela.data();
        dm.reset();
    }
}

// "No" keeps only the our-numbers kept on the titles: instructions pending, counters unchanged.
TEST_F(CobrancaComponente, RemessaNaoConfirmada)
{
    const QString antes = Contadores(QStringLiteral("341"));
    Abre(0);
    Escolhe(QStringLiteral("Itaú Cobrança CobreBem"), pasta.filePath(QStringLiteral("REM.TXT")));
    respostas = {idNo};
    janela->sbExportar->click();
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("REM.TXT"))));
    EXPECT_EQ(Instrucoes(QStringLiteral("341")), QStringLiteral("919341P"));
    EXPECT_EQ(Contadores(QStringLiteral("341")), antes);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOSNUM2 FROM ZV_TIT WHERE SEQUEN = '    919341'")), QStringLiteral("91934101"));
    EXPECT_EQ(dm->qrTitulos->RecordCount(), 1);
}

// Bank 001 with only fine titles: the main file is not written, the fine file carries them all.
TEST_F(CobrancaComponente, BancoDoBrasilSoComMulta)
{
    Sql("UPDATE ZV_TIT SET VLRMUL = 10.00, TIPMUL = '$' WHERE SEQUEN = '    919001';");
    Abre(0);
    Escolhe(QStringLiteral("BB Cobrança CobreBem"), pasta.filePath(QStringLiteral("REM.TXT")));
    respostas = {idYes};
    janela->sbExportar->click();
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: O arquivo foi criado corretamente?"));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("REM.TXT"))));
    QStringList controles;
    for (const QString& l : LeLinhas(pasta.filePath(QStringLiteral("Multa_REM.TXT"))))
        if (l.mid(13, 1) == QLatin1String("P"))
            controles << l.mid(195, 25).trimmed();
    EXPECT_EQ(controles, QStringList({"001/    919001", "001/    919002"}));
    EXPECT_EQ(Instrucoes(QStringLiteral("001")), QStringLiteral("919001E,919002E"));
}

// A bank-001 holder that needs the full file name still gets its two files: the fine titles go
// to "Multa_" + the name and never replace the main file of the same remittance.
TEST_F(CobrancaComponente, BancoDoBrasilComNomeCompletoDoArquivo)
{
    Sql("UPDATE ZV_CTB SET NUMAGE_NOSNUM = '9180' WHERE CODBCO = '001' AND NUMAGE = '9180' AND CTACRR = '91801';");
    Abre(0);
    Escolhe(QStringLiteral("BB Cobrança CobreBem"), pasta.filePath(QStringLiteral("REM.TXT")));
    respostas = {idYes};
    janela->sbExportar->click();
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: O arquivo foi criado corretamente?"));
    for (const auto& [arquivo, controle] : {std::pair{"REM.TXT", "001/    919001"}, std::pair{"Multa_REM.TXT", "001/    919002"}}) {
        QStringList controles;
        for (const QString& l : LeLinhas(pasta.filePath(QString::fromLatin1(arquivo))))
            if (l.mid(13, 1) == QLatin1String("P"))
                controles << l.mid(195, 25).trimmed();
        EXPECT_EQ(controles, QStringList{QString::fromLatin1(controle)}) << arquivo;
    }
    EXPECT_EQ(Instrucoes(QStringLiteral("001")), QStringLiteral("919001E,919002E"));
}

// The refusals before anything is written, in the order a person meets them.
TEST_F(CobrancaComponente, RecusasDaRemessa)
{
    Abre(0);
    mensagens.clear();
    janela->sbExportar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não existem dados para gerar remessa."});
    Escolhe(QStringLiteral("BB Cobrança CobreBem"));
    mensagens.clear();
    janela->sbExportar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: É necessário digitar um arquivo para a exportação."});
    EXPECT_EQ(janela->focusWidget(), janela->ComboDir);
    // "Filtrado" with nothing checked: an empty list.
    Substitui(janela->ComboDir, pasta.filePath(QStringLiteral("REM.TXT")));
    janela->cbTipRemessa->setCurrentIndex(1);
    EXPECT_TRUE(janela->gbCodigos->isVisible());
    MarcaSo({});
    EXPECT_EQ(dm->qrTitulos->RecordCount(), 0);
    mensagens.clear();
    janela->sbExportar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não existem dados para gerar remessa."});
    // "Todos" shows every code again; a Brazilian payer without document stops the remittance.
    janela->cbTipRemessa->setCurrentIndex(0);
    EXPECT_EQ(dm->qrTitulos->RecordCount(), 2);
    Sql("UPDATE ZV_CLI SET NUMDOC = NULL WHERE FILCLI = '001' AND CODCLI = '  9012';");
    janela->tbPesquisa->click();
    mensagens.clear();
    janela->sbExportar->click();
    EXPECT_EQ(mensagens, QStringList{"Validação: Cliente sem documento cadastrado."});
    EXPECT_EQ(janela->gdTitulos->CampoSelecionado().toUpper(), QStringLiteral("NUMDOC"));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("REM.TXT"))));
    // A holder that needs a full file name, given a folder: nothing is written or recorded.
    Sql("UPDATE ZV_CLI SET NUMDOC = '90110290110' WHERE FILCLI = '001' AND CODCLI = '  9012';"
        "UPDATE ZV_CTB SET NUMAGE_NOSNUM = '9180' WHERE CODBCO = '001' AND NUMAGE = '9180' AND CTACRR = '91801';");
    janela->close();
    delete janela.data();
    Abre(0);
    Escolhe(QStringLiteral("BB Cobrança CobreBem"), pasta.path());
    mensagens.clear();
    janela->sbExportar->click();
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join('\n').toStdString();
    EXPECT_EQ(mensagens[0], QStringLiteral("Aviso: Para este portador deve-se informar o nome completo do arquivo."));
    EXPECT_TRUE(mensagens[1].startsWith(QStringLiteral("Aviso: Não foi possível gerar arquivo de remessa.\r\n")));
    EXPECT_EQ(Instrucoes(QStringLiteral("001")), QStringLiteral("919001P,919002P"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(NOSNUM2) FROM ZV_TIT WHERE SEQUEN LIKE '    919%'")), QStringLiteral("0"));
}

// The component fails while writing: everything rolled back, the component released, and every
// later component operation of the window fails until it is opened again.
TEST_F(CobrancaComponente, FalhaDoComponenteDesfazTudo)
{
    g_falhas = {QStringLiteral("GravaArquivoRemessa")};
    const QString antes = Contadores(QStringLiteral("341"));
    Abre(3);
    Escolhe(QStringLiteral("Itaú Cobrança CobreBem"), pasta.filePath(QStringLiteral("REM.TXT")));
    mensagens.clear();
    janela->sbExportar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não foi possível gerar arquivo de remessa.\r\nFalha simulada em GravaArquivoRemessa."});
    EXPECT_FALSE(dm->ComponenteCriado());
    EXPECT_TRUE(janela->isEnabled());
    EXPECT_EQ(Instrucoes(QStringLiteral("341")), QStringLiteral("919341P"));
    EXPECT_EQ(Contadores(QStringLiteral("341")), antes);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COALESCE(NOSNUM2, '-') FROM ZV_TIT WHERE SEQUEN = '    919341'")), QStringLiteral("-"));
    mensagens.clear();
    respostas = {idYes};
    janela->sbExportar->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("componente de cobrança não está disponível"))) << mensagens[0].toStdString();
    mensagens.clear();
    janela->tbGeraBoletos->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Erro: "))) << mensagens[0].toStdString();
    EXPECT_TRUE(janela->tbGeraBoletos->isEnabled());
}

// Slips of the listed titles that are not cancelled; the list keeps all its rows afterwards.
TEST_F(CobrancaComponente, BoletosDosTitulosNaoCancelados)
{
    // A cancelled title of bank 001 whose write-off waits to be sent.
    Sql("UPDATE ZV_TIT SET FLGEST = 'C' WHERE SEQUEN = '    919002';"
        "UPDATE ZV_IXT SET DATENV = LOCALTIMESTAMP(0) WHERE SEQTIT = '    919002';"
        "INSERT INTO ZV_IXT (CODFIL, SEQTIT, CODREM, REMBCO) VALUES ('001', '    919002', 2, '02');");
    Abre(1);
    EXPECT_FALSE(janela->sbExportar->isEnabled());
    EXPECT_TRUE(janela->tbGeraBoletos->isEnabled());
    EXPECT_FALSE(janela->ComboArq->isEnabled());
    EXPECT_EQ(janela->pcPaginas->currentWidget(), janela->tsRemessa);
    Escolhe(QStringLiteral("BB Cobrança CobreBem"));
    ASSERT_EQ(dm->qrTitulos->RecordCount(), 2);
    mensagens.clear();
    janela->tbGeraBoletos->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    ASSERT_TRUE(g_componente);
    EXPECT_TRUE(g_componente->Chamadas.contains(QStringLiteral("ImprimeBoletos")));
    ASSERT_EQ(g_componente->DocumentosCobranca.size(), 1);
    EXPECT_EQ(g_componente->DocumentosCobranca[0].NumeroControle, QStringLiteral("001/    919001"));
    EXPECT_TRUE(QFileInfo(g_pdf).size() > 0);
    EXPECT_EQ(dm->qrTitulos->RecordCount(), 2);
    // Outside a transaction of the window: the our-number stays on the title.
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOSNUM2 FROM ZV_TIT WHERE SEQUEN = '    919001'")), QStringLiteral("91900000001"));
}

// The bank's return of a confirmed remittance read through the component and stored: the
// occurrences shown with their situation, the file stored under one number for header, batch
// and records, the titles settled by the database; a rejection adds its reason to TD_REJ and
// is counted; incomplete situations refuse the apply before anything is written.
TEST_F(CobrancaComponente, RetornoLidoEAplicado)
{
    Abre(0);
    Escolhe(QStringLiteral("BB Cobrança CobreBem"), pasta.filePath(QStringLiteral("REM.TXT")));
    respostas = {idYes};
    janela->sbExportar->click();
    janela->close();
    delete janela.data();
    dm.reset();
    // The main file's title is paid; the fine file's title is rejected for the payer's name.
    const QDate pago = QDate::currentDate();
    GravaLinhas(pasta.filePath(QStringLiteral("RET.TXT")),
                RetornoDaRemessa(LeLinhas(pasta.filePath(QStringLiteral("REM.TXT"))), pago));
    GravaLinhas(pasta.filePath(QStringLiteral("REJ.TXT")),
                RetornoDaRemessa(LeLinhas(pasta.filePath(QStringLiteral("Multa_REM.TXT"))), pago, QStringLiteral("03"),
                                 QStringLiteral("45")));

    Abre(2);
    EXPECT_EQ(janela->pcPaginas->currentWidget(), janela->tsRetorno);
    EXPECT_FALSE(janela->sbExportar->isEnabled());
    EXPECT_FALSE(janela->ComboDir->isEnabled());
    Escolhe(QStringLiteral("BB Cobrança CobreBem"));
    DigitaESai(janela->ComboArq, pasta.filePath(QStringLiteral("RET.TXT")));
    EXPECT_TRUE(janela->buLer->isEnabled());
    mensagens.clear();
    janela->buLer->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    TZQuery* r = dm->qrRetorno;
    ASSERT_EQ(r->RecordCount(), 1);
    r->First();
    EXPECT_EQ(r->FieldByName(QStringLiteral("IDEEMP")).AsString(), QStringLiteral("001/    919001"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("CODMOV")).AsInteger(), 6);
    EXPECT_EQ(r->FieldByName(QStringLiteral("VLRPAG")).AsFloat(), 200.0);
    EXPECT_EQ(r->FieldByName(QStringLiteral("DATCRE")).AsDate(), pago);
    EXPECT_TRUE(r->FieldByName(QStringLiteral("DESREJ")).AsString().isEmpty());
    // Reading again replaces the list.
    janela->buLer->click();
    EXPECT_EQ(r->RecordCount(), 1);
    const QString arquivo = Valor(QStringLiteral("SELECT LPAD((COALESCE(MAX(TO_NUMBER(TRIM(SEQUEN))), 0) + 1)::text, 10, ' ') FROM ZV_HTB"));
    mensagens.clear();
    janela->tbAplica->click();
    EXPECT_EQ(mensagens, QStringList{"Informação: Processo encerrado com êxito."});
    EXPECT_FALSE(r->Active());
    EXPECT_TRUE(janela->ComboArq->text().isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT H.CBANCO || '|' || (H.NOMEMP = UPPER(LEFT(F.RAZSOC, 30))) || '|' || L.CODLOT || '|' || COUNT(R.SEQREG)"
                                   "  FROM ZV_HTB H JOIN ZV_LTB L ON L.CODFIL = H.CODFIL AND L.SEQARQ = H.SEQUEN"
                                   "  JOIN ZV_RTB R ON R.CODFIL = H.CODFIL AND R.SEQARQ = H.SEQUEN"
                                   "  JOIN TD_FIL F ON F.CODFIL = H.CODFIL"
                                   " WHERE H.SEQUEN = '%1' GROUP BY H.CBANCO, H.NOMEMP, F.RAZSOC, L.CODLOT")
                        .arg(arquivo)),
              QStringLiteral("1|true|1|1"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT R.FLGEST || TIT.FLGEST FROM ZV_RTB R JOIN ZV_TIT TIT ON TIT.CODFIL = R.TITFIL"
                                   " AND TIT.SEQUEN = R.TITSEQ WHERE R.SEQARQ = '%1'")
                        .arg(arquivo)),
              QStringLiteral("PP"));

    // The rejection: with one of the nine situations missing the apply is refused.
    Sql("UPDATE TD_RET SET FLGNEW = NULL WHERE CODTAB = 30;");
    DigitaESai(janela->ComboArq, pasta.filePath(QStringLiteral("REJ.TXT")));
    janela->buLer->click();
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->FieldByName(QStringLiteral("FLGNEW")).AsString(), QStringLiteral("I"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("MOTOCO")).AsString(), QStringLiteral("45"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("DESREJ")).AsString(), QStringLiteral("Nome do sacado não informado\r\n"));
    EXPECT_TRUE(r->FieldByName(QStringLiteral("DATCRE")).IsNull());
    const QString htb = Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_HTB"));
    mensagens.clear();
    janela->tbAplica->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Aviso: Para aplicar o retorno do banco, todas as novas situações")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_HTB")), htb);
    EXPECT_TRUE(r->Active());
    Sql("UPDATE TD_RET SET FLGNEW = 'I' WHERE CODTAB = 30; DELETE FROM TD_REJ WHERE CODBCO = '001';");
    mensagens.clear();
    janela->tbAplica->click();
    EXPECT_EQ(mensagens, QStringList{"Informação: Processo encerrado com êxito.\r\n - Encontrados 1 registros rejeitados pelo banco."});
    EXPECT_EQ(Valor(QStringLiteral("SELECT CODREJ || '|' || DESREJ FROM TD_REJ WHERE CODBCO = '001'")),
              QStringLiteral("45|Nome do sacado não informado"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT FLGNEW || '|' || DESRET FROM ZV_RTB WHERE IDEEMP = '001/    919002'")),
              QStringLiteral("I|Nome do sacado não informado"));
}

// The return is read only where it can be: the stored return path enables "Ler arquivo" only in
// the modes that use the return path, and a holder whose agreement is gone reads nothing (the
// set-up warns and clears the window).
TEST_F(CobrancaComponente, RetornoSoNoModoEComConvenio)
{
    const QString arquivo = pasta.filePath(QStringLiteral("RET.TXT"));
    GravaLinhas(arquivo, {QStringLiteral("qualquer")});
    TIniFile(ObtemArquivoIni()).WriteString(QStringLiteral("_frmCobBanJOAO"), QStringLiteral("ArqRet"), arquivo);
    struct Caso {
        int modo;
        bool ler;
    } casos[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        Abre(c.modo);
        EXPECT_EQ(janela->ComboArq->text(), arquivo);
        EXPECT_EQ(janela->buLer->isEnabled(), c.ler);
        EXPECT_EQ(janela->tbAplica->isEnabled(), c.ler);
        janela->close();
        delete janela.data();
        dm.reset();
        TIniFile(ObtemArquivoIni()).WriteString(QStringLiteral("_frmCobBanJOAO"), QStringLiteral("ArqRet"), arquivo);
    }
    Abre(2);
    Escolhe(QStringLiteral("Itaú Cobrança CobreBem"));
    Sql("DELETE FROM ZV_CTBXCCB WHERE CODBCO = '341';");
    ASSERT_TRUE(janela->buLer->isEnabled());
    mensagens.clear();
    janela->buLer->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Configure corretamente a conta bancária para o portador selecionado."});
    ASSERT_TRUE(g_componente);
    EXPECT_FALSE(g_componente->Chamadas.contains(QStringLiteral("CarregaArquivosRetorno")));
    EXPECT_FALSE(dm->qrRetorno->Active());
    EXPECT_TRUE(janela->ComboArq->text().isEmpty());
}

// The title window's CNAB button opens the window in the mode of its item.
TEST_F(CobrancaComponente, AbertaPelaJanelaDeTitulos)
{
    TdmManTitulo dmTitulos(nullptr, Conexao());
    auto* titulos = new TfrmManTitulo(nullptr, &dmTitulos);
    Ativa(titulos);
    struct Caso {
        const char* item;
        int modo;
    } casos[] = {{"Arquivo", 2}, {"Remessa", 0}, {"Boleto", 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        if (c.modo != 2) {
            // Both marks: searched, validated and saved.
            titulos->chkNumero->setChecked(true);
            titulos->edNumero->setText(QStringLiteral("919101"));
            titulos->ckEnvioPendente->setChecked(true);
            titulos->sbPesquisar->click();
            titulos->sbValidar->click();
            titulos->sbOk->click();
            ASSERT_TRUE(titulos->Validado() && titulos->Gravado()) << mensagens.join('\n').toStdString();
        }
        QString pagina;
        bool remessa = true, boletos = true;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* j = qobject_cast<TfrmCobreBem*>(w); j && j->isVisible()) {
                    pagina = j->pcPaginas->tabText(j->pcPaginas->currentIndex());
                    remessa = j->sbExportar->isEnabled();
                    boletos = j->tbGeraBoletos->isEnabled();
                    j->close();
                }
        });
        for (QAction* a : titulos->btCobreBem->menu()->actions())
            if (a->objectName() == QString::fromLatin1(c.item))
                a->trigger();
        EXPECT_EQ(ModoCobreBem, c.modo);
        EXPECT_EQ(pagina, c.modo == 2 ? QStringLiteral("Retorno") : QStringLiteral("Remessa"));
        EXPECT_EQ(remessa, c.modo == 0);
        EXPECT_EQ(boletos, c.modo == 1);
        EXPECT_FALSE(titulos->Validado());
    }
    titulos->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
