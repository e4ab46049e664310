#pragma once
// What the tests of the current-account windows share: entries of two customers of one name
// ("POSTO TESTE", 001/7701 and 002/7702) and of a third one, re-made before every test, the
// session of user 001/1 (known to the database's change log), the messages answered and
// recorded, and driving a grid cell as a person does.
#include "ZVCGrade.h"
#include "ZVFAchaBase.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

// QString in the failure messages (the same definition as the other tests of this folder).
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace ZVContaCorrenteTeste {

// Entries (key 001 or 002 + the sequence given), in operation-date order, all in January 2020
// and of user 001/1:
//   770101  7701 A  -100.00  type 1  ECF 001  plates AAA1111
//   770102  7701 A   -80.00  type 1  no ECF, no contract
//   770103  7702 A   -60.00  type 1  contract CT-9           (branch 002)
//   770104  7701 P    40.00  type 1  not billed (a paid credit)
//   770105  7701 A   -50.00  type 1  ECF 001, billed
//   770106  7701 S   -30.00  type 1  ATULIM F
//   770107  7701 P   -20.00  type 1  billed
//   770108  7701 F    70.00  type 1  billed (the invoice's entry)
//   770109  7703 A   -15.00  type 2  another customer
// Entry 770102 was paid in at a point of sale: cash operation 2 of transaction 7701 of ECF 001.
inline const char* Fixture()
{
    return R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_encoding = 'UTF8';
DELETE FROM TL_CCC WHERE SEQCCC LIKE '    7701%';
DELETE FROM ZV_CCC WHERE SEQUEN LIKE '    7701%';
DROP TRIGGER IF EXISTS TT_RECUSA_CCC ON ZV_CCC;
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, SIGNAT) VALUES
    ('001', '  7701', 'POSTO TESTE', 'UM', 0), ('002', '  7702', 'POSTO TESTE', 'DOIS', 0),
    ('001', '  7703', 'OUTRO CLIENTE', 'TRES', 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, FILFAT, SEQFAT, CHKFAT, ATULIM,
                    NUMDOC, COMPLE, PLACAS, NUMECF, CONTRA, FILUSU, CODUSU) VALUES
    ('001', '    770101', '001', '  7701', 1, -100, '2020-01-02 08:00', 'A', NULL, NULL, 'T', 'T', 'DOC1', 'UM', 'AAA1111', '001', NULL, '001', '  1'),
    ('001', '    770102', '001', '  7701', 1, -80, '2020-01-03 08:00', 'A', NULL, NULL, 'T', 'T', 'DOC2', 'DOIS', NULL, NULL, NULL, '001', '  1'),
    ('002', '    770103', '002', '  7702', 1, -60, '2020-01-04 08:00', 'A', NULL, NULL, 'T', 'T', 'DOC3', 'TRES', NULL, NULL, 'CT-9', '001', '  1'),
    ('001', '    770104', '001', '  7701', 1, 40, '2020-01-05 08:00', 'P', NULL, NULL, 'F', 'T', 'DOC4', 'QUATRO', NULL, NULL, NULL, '001', '  1'),
    ('001', '    770105', '001', '  7701', 1, -50, '2020-01-06 08:00', 'A', '001', '    779999', 'T', 'T', 'DOC5', 'CINCO', NULL, '001', NULL, '001', '  1'),
    ('001', '    770106', '001', '  7701', 1, -30, '2020-01-07 08:00', 'S', NULL, NULL, 'T', 'F', 'DOC6', 'SEIS', NULL, NULL, NULL, '001', '  1'),
    ('001', '    770107', '001', '  7701', 1, -20, '2020-01-08 08:00', 'P', '001', '    779999', 'T', 'T', 'DOC7', 'SETE', NULL, NULL, NULL, '001', '  1'),
    ('001', '    770108', '001', '  7701', 1, 70, '2020-01-09 08:00', 'F', '001', '    779999', 'T', 'T', 'DOC8', 'OITO', NULL, '000', NULL, '001', '  1'),
    ('001', '    770109', '001', '  7703', 2, -15, '2020-01-10 08:00', 'A', NULL, NULL, 'T', 'T', 'DOC9', 'NOVE', NULL, NULL, NULL, '001', '  1');
DELETE FROM ZV_OPE WHERE CODFIL = '001' AND NUMECF = '001' AND TRN_ID = 7701;
INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR) VALUES ('001', '001', 7701, '2020-01-03 08:00') ON CONFLICT DO NOTHING;
INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, DATOPE, FILCCC, SEQCCC)
VALUES ('001', '001', 7701, 2, -80, '2020-01-03 08:00', '001', '    770102');
)SQL";
}

inline QString Seq(int n) { return QStringLiteral("    7701%1").arg(n, 2, 10, QLatin1Char('0')); }

class Base : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(Fixture()));
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        PermissoesSessao.fill(false);
        // The connection is the schema owner's: it tells the database who changes entries,
        // as a user's own login does by its name.
        Conexao()->ExecSQLScalar(QStringLiteral("SELECT set_config('zv.usuario', '001  1', false)"));
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + QStringLiteral(": ") + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    }
    void TearDown() override
    {
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }

    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // Columns of an entry of the fixture, joined by '|'.
    static QString Lancamento(int n, const char* colunas)
    {
        return Valor(QStringLiteral("SELECT %1 FROM ZV_CCC WHERE SEQUEN = '%2'").arg(QString::fromLatin1(colunas), Seq(n)))
            .toString();
    }
    static void Executa(const QString& sql)
    {
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle; ") + sql);
    }
    // The row of an entry in a dataset (0-based), or -1.
    static int LinhaDe(TZQuery* q, int n)
    {
        const int c = q->IndiceCampo(QStringLiteral("SEQUEN"));
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, c).toString() == Seq(n))
                return i;
        return -1;
    }
    QString Mensagens() const { return mensagens.join(QStringLiteral(" | ")); }

    QStringList mensagens;
    QList<int> respostas;
};

// The cell's editor opened; a list item chosen by its stored value (or a text typed); then
// the cell left. False when no editor opened (the cell is locked).
inline bool DigitaNaCelula(TZGrade* g, int linha, const QString& campo, const QString& valor)
{
    QWidget* editor = ZVControles::EditaCelula(g, linha, campo);
    // The focus may not have reached the editor (a dialog just closed): the one open in the grid.
    if (!qobject_cast<QComboBox*>(editor) && !(qobject_cast<QLineEdit*>(editor) && g->isAncestorOf(editor)))
        for (QWidget* w : g->viewport()->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w))) {
                editor = w;
                break;
            }
    if (auto* lista = qobject_cast<QComboBox*>(editor)) {
        const TZEditorColuna* e = g->EditorColuna(campo);
        const QStringList& valores = e->valores.isEmpty() ? e->itens : e->valores;
        ZVControles::Escolhe(lista, valores.indexOf(valor));
    } else if (auto* l = qobject_cast<QLineEdit*>(editor); l && g->isAncestorOf(l)) {
        ZVControles::Substitui(l, valor);
        // A cell with a search button: the line is the focus of the editor that holds both.
        if (l->objectName() == QLatin1String("texto"))
            editor = l->parentWidget();
    } else {
        return false;
    }
    ZVControles::ConfirmaCelula(g, editor);
    return true;
}

// The cell is open for typing (or ticking) on its row.
inline bool CelulaAberta(TZGrade* g, int linha, const QString& campo)
{
    g->setCurrentIndex(ZVControles::Celula(g, linha, campo));
    QApplication::processEvents();
    const Qt::ItemFlags f = ZVControles::Celula(g, linha, campo).flags();
    return (f & Qt::ItemIsEditable) || (f & Qt::ItemIsUserCheckable);
}

} // namespace ZVContaCorrenteTeste
