#pragma once
// The note cancellation's tests: the demo notes of db/demo/900 put back as they were loaded
// (issued 3 or 30 hours ago) before every test, branch 001 in SP and 002 in PR without a
// financial window, the session of the database's own user (also its nickname, with a
// difference account) and the stand-ins of the branch middleware and of the NF-e issuing
// program, to which branch 001 points.
#include "ZVDCANNT.h"
#include "ZVFCANNT.h"
#include "ZVFAchaBase.h"
#include "ZVFckaut.h"
#include "ZVFLCNOT.h"
#include "ZVFRAOPE.h"
#include "ZVTEmissorNFe.h"
#include "ZVTServidorMiddleware.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVURetornoNFE.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace ZVCancelamento {

// Issue times are counted from the server's clock, so the ages hold whenever the tests run. The
// closed day of ECF 009 must be inserted after the notes are updated, because it copies the date
// of 900108: at 01:00, three hours back falls on the previous day. The DELETE lines remove rows
// that tests add, such as authorisations and received instalments. The script can be repeated,
// which lets a test restore between its cases.
inline const char* kRestaura = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_min_messages = warning;
UPDATE ZV_VEN V
   SET FLGEST = N.FLGEST, FLGNFE = N.FLGNFE, CHAVEA = N.CHAVEA, SEQFAT = NULL,
       DATHOR = LOCALTIMESTAMP(0) - N.HORAS * INTERVAL '1 hour',
       IMPEST = NULL, MOTCAN = NULL, PROCAN = NULL, DATCAN = NULL, DUMMY = NULL
  FROM (VALUES
    ('    900101', 'A', '1', '35261261987453000148559000000900011900010010', 3),
    ('    900102', 'A', '1', '35261261987453000148559000000900021900020020', 30),
    ('    900103', 'A', '1', '35261261987453000148658000000900031900030030', 3),
    ('    900104', 'A', '0', NULL, 3),
    ('    900105', 'A', NULL, NULL, 3),
    ('    900106', 'A', NULL, NULL, 3),
    ('    900107', 'A', '1', '35261261987453000148559000000900071900070070', 3),
    ('    900108', 'A', '1', '35261261987453000148559000000900081900080080', 3),
    ('    900109', 'Q', '1', '35261261987453000148559000000900091900090090', 3),
    ('    900110', 'A', '1', '35261261987453000148559000000900101900100100', 3),
    ('    900111', 'A', '1', '35261261987453000148559000000900111900110110', 3),
    ('    900112', 'A', '1', '35261261987453000148559000000900111900110120', 3),
    ('    900113', 'A', '1', '41261261987453000229559000000900131900130130', 30),
    ('    900114', 'A', '1', '35261261987453000148559000000900141900140140', 3),
    ('    900115', 'C', '3', '35261261987453000148559000000900151900150150', 3)
  ) AS N(SEQUEN, FLGEST, FLGNFE, CHAVEA, HORAS)
 WHERE V.CODFIL IN ('001', '002') AND V.SEQUEN = N.SEQUEN;
DELETE FROM TR_ECF WHERE CODFIL = '001' AND NUMECF = '009';
INSERT INTO TR_ECF (CODFIL, NUMECF, DATOPE, DIAFEC)
SELECT '001', '009', DATHOR::pg_catalog.date, 'S' FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '    900108';
UPDATE ZV_VEN SET CODNAT = 1 WHERE CODFIL = '001' AND SEQUEN = '    900106';
DELETE FROM ZV_AUT WHERE SEQVEN LIKE '    9001%';
DELETE FROM ZV_IOR WHERE NUMPED = '00900110' AND NUMITE > 1;
DELETE FROM ZV_IVE WHERE SEQUEN = '    900108';
DELETE FROM ZV_OPE WHERE NUMECF = '000';
DELETE FROM ZV_REC WHERE SEQUEN LIKE '    9001%';
UPDATE TD_FIL SET UFLOJA = CASE CODFIL WHEN '001' THEN 'SP' ELSE 'PR' END, FINMIN = NULL, FINMAX = NULL,
       IP_MIDDLE = NULL, PORTA_MIDDLE = NULL, CGCFIL = CASE CODFIL WHEN '001' THEN '61987453000148' ELSE CGCFIL END
 WHERE CODFIL IN ('001', '002');
UPDATE ZV_CFG SET SISDFE = 0;
UPDATE GX_CFG SET GX_CFGMIDDLEWARE_HOST = NULL, GX_CFGMIDDLEWARE_PORT = NULL;
)SQL";

const QString Servico = QStringLiteral("TNFeAPI/CancelarNFeSefaz");
// It has 26 characters, above the minimum of 15 that the window asks for NF-e and NFC-e; the
// refusal tests use "Cliente desist", which has 14.
const QString Justificativa = QStringLiteral("Cliente desistiu da compra");

// Builds the same shape the message handler records, title, colon and text, so expected and shown
// boxes compare as plain strings.
inline QString Aviso(const QString& texto) { return QStringLiteral("Aviso: ") + texto; }
inline const QString& Sucesso()
{
    static const QString s = Aviso(QStringLiteral("Operação realizada com sucesso!"));
    return s;
}
// Takes the limit that was exceeded, not the age of the note: in SP a note of 25 hours brings the
// question with 24, in PR one of 169 hours brings it with 168.
inline QString PerguntaPrazo(int horas)
{
    return Aviso(QStringLiteral("ATENÇÃO: A nota foi emitida há mais de %1 horas.\r\nNa Unidade Federativa, o "
                                "cancelamento após esse período é passível de multa ou não é permitido. Consulte sua "
                                "legislação!\r\nDeseja realmente cancelar?")
                     .arg(horas));
}
inline const QString& PerguntaEstorno()
{
    static const QString s = Aviso(QStringLiteral("A venda selecionada já ultrapassou o prazo legal para "
                                                  "cancelamento.\nSerá gerado um estorno para a nota, que deverá ser "
                                                  "impresso no Zirediri posteriormente.\nDeseja continuar?"));
    return s;
}
// The motivo must be complete: a refusal by the branch middleware includes its "Erro ao cancelar
// nota" prefix, while one from the issuing program is given just as it answered.
inline QString Recusa(const QString& motivo)
{
    return Aviso(QStringLiteral("Não foi possível cancelar a NF-e no SEFAZ.\r\nMotivo: ") + motivo);
}
inline const QString& PerguntaDiaFechado()
{
    static const QString s = Aviso(QStringLiteral("A movimentação deste dia já está fechada.\nPara cancelar é "
                                                  "necessário senha de usuário autorizado a fazer esta operação.\n"
                                                  "Deseja cancelar esta nota agora?"));
    return s;
}

class TesteCancelamento : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        TRetornoNFE::PausaEspera = 10;
        const auto& c = ZVTestConfig::Get();
        Restaura();
        ExecutaComoSuperusuario(s_banco, QStringLiteral(
            "SET search_path = zelvar, oracle, pg_catalog, public;"
            "INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, FILDIF, SEQDIF, TIPDIF) VALUES ('001', '    99', %1, '001', "
            "'9001', 'N') ON CONFLICT (FILUSU, CODUSU) DO UPDATE SET APEUSU = EXCLUDED.APEUSU, FILDIF = '001', "
            "SEQDIF = '9001', TIPDIF = 'N';"
            "UPDATE TD_FIL SET PATNFE = %2 WHERE CODFIL = '001';")
                                              .arg(QuotedStr(c.owner), QuotedStr(pasta.path())));
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("    99");
        // Must equal the APEUSU written above, which carries the difference account; a test that
        // changes it to CAIXA gets the warning about a missing account.
        ApelidoUsuario = c.owner;
        SenhaBanco = c.ownerPassword;
        ServidorConexao = QStringLiteral("%1:%2").arg(c.host).arg(c.port);
        BaseConexao = s_banco;
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + QStringLiteral(": ") + m.mensagem;
            // Types below 3 are answered OK and take nothing from respostas, so only questions use
            // up the queue. With it empty the answer is No, so an unexpected question stops the
            // sequence and still shows in mensagens.
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        supervisores = 0;
        supervisorAutoriza = true;
        CriaFrmAutoriza()->AoMostrar = [this](TfrmAutoriza& f) {
            // Counted before the decision, so a supervisor who refuses counts too.
            ++supervisores;
            if (!supervisorAutoriza) {
                ZVControles::Tecla(&f, Qt::Key_Escape);
                return;
            }
            f.edNome->setText(QStringLiteral("GERENTE"));
            f.edSenha->setText(QStringLiteral("Tarvix25"));
            f.btnOk->click();
        };
        rastreios = 0;
        CriaFrmRastreioOperacoes()->AoMostrar = [this](TfrmRastreioOperacoes& d) {
            ++rastreios;
            if (confirmaRastreio) {
                d.btConfirma->click();
                // The second click is made only when the first left the dialog open.
                if (d.isVisible())
                    d.btConfirma->click();
            } else {
                d.reject();
            }
        };
        pesquisas = 0;
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            ++pesquisas;
            // Read when the search opens, not when the handler is installed, so a test may set,
            // change or clear roteiro at any point.
            if (roteiro)
                roteiro(d);
        });
        dm = std::make_unique<TDmCancelaNota>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        // No event loop runs between tests, so the deletion posted by closing the window has to be
        // delivered here. The QPointer is then null and the delete below does nothing; it frees
        // the window only if it survived. The data module goes afterwards because the window was
        // given a raw pointer to it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        // A test that stopped halfway may leave its transaction open on the connection.
        if (Conexao()->InTransaction())
            Conexao()->Rollback();
        // The lambdas hold this fixture's address, so a hook left set could run after the fixture
        // is gone.
        frmAutoriza->AoMostrar = nullptr;
        frmRastreioOperacoes->AoMostrar = nullptr;
        DefineRoteiroPesquisas(nullptr);
        DefineRespostaMensagens(nullptr);
        TRetornoNFE::PausaEspera = 3000;
    }

    // Also clears the middleware addresses and SISDFE, so a test that restores between cases must
    // call ApontaMiddleware() and set its options again. The recorded messages, answers and
    // counters are not touched.
    static void Restaura()
    {
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kRestaura));
        VerificaDataFilial(QStringLiteral("001"), true, QDateTime());
    }
    static void Sql(const QString& sql) { Conexao()->ExecSQL(sql); }
    // Reads on the session's own connection, which also sees its uncommitted writes; a value found
    // here proves a commit only together with InTransaction() being false.
    static QString Texto(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    static int Conta(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toInt(); }
    // The written columns of a note, joined with '|' (an empty column as '-').
    static QString Nota(const char* sequen)
    {
        // The four leading spaces of SEQUEN are added here, so callers pass "900101". An untouched
        // note reads "A|1|-|-|-|-|-". COALESCE is needed because one NULL would turn the whole
        // joined string into NULL.
        return Texto(QStringLiteral("SELECT COALESCE(FLGEST, '-') || '|' || COALESCE(FLGNFE, '-') || '|' || "
                                    "COALESCE(IMPEST, '-') || '|' || COALESCE(PROCAN, '-') || '|' || "
                                    "COALESCE(TO_CHAR(DATCAN, 'DD/MM/YYYY HH24:MI:SS'), '-') || '|' || "
                                    "COALESCE(DUMMY, '-') || '|' || COALESCE(MOTCAN, '-') FROM ZV_VEN "
                                    "WHERE SEQUEN = '    %1'")
                         .arg(QString::fromLatin1(sequen)));
    }
    void ApontaMiddleware(const TServidorMiddleware& m)
    {
        Sql(QStringLiteral("UPDATE TD_FIL SET IP_MIDDLE = '%1', PORTA_MIDDLE = '%2' WHERE CODFIL IN ('001', '002')")
                .arg(m.Ip(), m.Porta()));
    }

    // Close the previous window and deliver its deletion before calling this again: janela keeps
    // only the last one, and TearDown could not free the other.
    TFrmcannot* Cria()
    {
        janela = new TFrmcannot(nullptr, dm.get());
        ZVControles::Ativa(janela);
        return janela;
    }
    // The key typed field by field; leaving the number opens the note.
    void DigitaChave(const QString& filial, const QString& serie, const QString& ecf, const QString& numero)
    {
        using namespace ZVControles;
        Escolhe(janela->Edfilial, janela->Edfilial->findData(filial));
        Substitui(janela->cb_Serie->lineEdit(), serie);
        DigitaESai(janela->EdECF, ecf);
        // The number goes last, since leaving it with the branch, series or ECF missing brings a
        // warning instead of the note.
        DigitaESai(janela->Ednota, numero);
    }
    // The justification typed in the memo and confirmed with F12 there.
    void Confirma(const QString& justificativa = Justificativa)
    {
        // Old text is removed first, so a second confirmation does not append to it. Typing key by
        // key, instead of setting the text, exercises the memo's own input handling.
        QPlainTextEdit* m = janela->DBMOTCAN;
        m->setFocus();
        m->selectAll();
        ZVControles::Tecla(m, Qt::Key_Delete);
        ZVControles::Teclas(m, justificativa);
        ZVControles::Tecla(m, Qt::Key_F12);
    }

    QTemporaryDir pasta;
    std::unique_ptr<TDmCancelaNota> dm;
    // Becomes null by itself when Qt destroys the window, as after Esc, so TearDown can test it.
    QPointer<TFrmcannot> janela;
    QStringList mensagens;
    QList<int> respostas;
    int supervisores = 0;
    bool supervisorAutoriza = true;
    int rastreios = 0;
    bool confirmaRastreio = true;
    int pesquisas = 0;
    std::function<void(TfrmAchaBase&)> roteiro;
};

} // namespace ZVCancelamento
