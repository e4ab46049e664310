// The checks before a purchase is written, as a buyer meets them: a stored purchase is
// opened by its keys, OK is clicked, and what the register shows is read back: the message
// list window (its text and buttons), the questions, the authorisations asked (through the
// authorisation seam), the tax summary and the products-not-linked list. Each case starts
// from a purchase that passes every check and breaks one or several rules in the database
// before it is opened; nothing may reach the database until the save runs.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFProdXFor.h"
#include "ZVFRESTRI.h"
#include "ZVTestDb.h"
#include "ZVTesteRegistroCompra.h"
#include "ZVTesteControles.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFrmMsg.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace ZVControles;

namespace {

void Permissoes(std::initializer_list<int> numeros)
{
    PermissoesSessao.fill(false);
    for (int n : numeros)
        PermissoesSessao[n - 1] = true;
}

// The purchase 001/    859001 of the supplier 001/   401, note 1/8591: one shirt of 100,00,
// every header field filled, one instalment, the apportionments complete, the product
// linked to the supplier. It passes every check.
const char* const CompraValida = R"SQL(
INSERT INTO zelvar.ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, TIPPAR, FLGEST, DATCMP, DATOPE,
                    VLRLIQ, CODMOE, QTDTOT, VLRTOT, VLRNOT, VLRIPI, SUBSTT, BASSUB, VLRRET, DESCON, VLRFRE, ATUCUS, CODCFO,
                    FILCTA, SEQCTA, TIPCTA, UFNOTA, ESPDOC, FINNFE, NUMVOL, CODSET, MOEJUR, INCOJU, INTPJU, INTPMU,
                    FILUSU, CODUSU, OBSERV, RATEIO_FRETE, TIPFRE, ATU_EM)
VALUES ('001', '    859001', '001', '   401', '1', NULL, '     8591', 'C', 'F', 'A', CURRENT_DATE - 2, CURRENT_DATE - 1,
        100.00, 1, 1, 100.00, 100.00, 0, 0, 0, 0, 0, 0, 'T', 2,
        '001', 10, 'G', 'SP', 'NFE', '1', 1, 2, 1, '1', '1', '1',
        '001', '1', 'Compra conferida', 'V', 9, '2026-11-21 10:00:00');
INSERT INTO zelvar.ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, QTDCOM, VLRMOV, VLRITE,
                    UNIVEN, UNICOM, VALCON, CODMOE, COM_DATOPE, ICMITE, ICMITEDIF, BASICM, BASICMDIF, VLRICM, VLRICMDIF,
                    ISEICM, ISEICMDIF, OUTICM, OUTICMDIF, VLRIPI, IPIITE, CODCFO, SITMOV, LANEST, CODORI, CODCST, CODCSTDIF,
                    ICMTIP, SITPIS, SITCOF, VLRPIS, VLRCOF, BASPIS, BASCOF, PERPIS, PERCOF, BASSUB, BASSUBDIF, VLR_ST,
                    VLR_STDIF, PERDIF, VLRDIF, REDITE, REDITEDIF)
VALUES ('001', '    859001', 1, '001', '005001', 1, 1, '0', 1, 1, 100.00, 100.00, 'UN', 'UN', 1, 1, CURRENT_DATE - 1,
        0, 0, 0, 0, 0, 0, 0, 0, 100.00, 100.00, 0, 0, 2, 'N', 'S', 0, '90', '90', '0', '70', '70', 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0);
INSERT INTO zelvar.ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, ATU_EM, FILUSU, CODUSU)
VALUES ('001', '    859001', ' 1', ' 0', CURRENT_DATE + 30, 100.00, 'A', '2026-11-21 10:00:00', '001', '1');
INSERT INTO zelvar.ZV_CUS (CODFIL, SEQUEN, CODCUS, VLRRAT, TIPNOT) VALUES
    ('001', '    859001', 1, 60.00, 'C'), ('001', '    859001', 2, 40.00, 'C');
INSERT INTO zelvar.ZV_CTR (CODFIL, SEQUEN, CODCTR, VLRRAT, TIPNOT) VALUES ('001', '    859001', 1, 100.00, 'C');
INSERT INTO zelvar.ZV_COMXCTA (CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA, TIPNOT, VLRRAT) VALUES
    ('001', '    859001', '001', 10, 'G', 'C', 100.00);
INSERT INTO zelvar.ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR)
SELECT '001', '005001', 1, 1, '001', '   401'
 WHERE NOT EXISTS (SELECT 1 FROM zelvar.ZV_PXF WHERE FILMAT = '001' AND CODMAT = '005001' AND CODCOR = 1 AND CODTAM = 1
                      AND FILFOR = '001' AND CODFOR = '   401');
UPDATE zelvar.ZV_CLI SET ATUCUS = 'T', FLGTIP = 1, SIMPLE = 'F' WHERE FILCLI = '001' AND CODCLI = '   401';
UPDATE zelvar.ZV_PRO SET CODNCM = NULL, DECIMA = 'F' WHERE FILMAT = '001' AND CODMAT = '005001';
)SQL";

// What the tables the save writes hold: a change anywhere shows.
const char* const Fotografia =
    "SELECT md5(string_agg(t, '|' ORDER BY t)) FROM ("
    " SELECT 'COM' || c::text AS t FROM ZV_COM c UNION ALL SELECT 'ICO' || i::text FROM ZV_ICO i"
    " UNION ALL SELECT 'PAG' || p::text FROM ZV_PAG p UNION ALL SELECT 'CUS' || u::text FROM ZV_CUS u"
    " UNION ALL SELECT 'CTR' || r::text FROM ZV_CTR r UNION ALL SELECT 'CTA' || a::text FROM ZV_COMXCTA a"
    " UNION ALL SELECT 'AUT' || z::text FROM ZV_AUT z UNION ALL SELECT 'PXF' || x::text FROM ZV_PXF x) w";

// One modal window met during a save, as the test saw it.
struct Janela {
    QString tipo;     // "lista", "resumo", "produtos"
    QString texto;    // the list's text (lines joined by "|"), the summary's rows
    bool cancelar = false; // the Cancelar button was offered
};

class ValidacaoCompra : public TesteRegistroCompra {
protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.value(m.mensagem, respostaPadrao);
        });
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        DefineAutorizadorPermissoes([this](QString& filial, QString& codigo, QString& permissoes, int permissao, bool supervisor) {
            autorizacoes << QStringLiteral("%1%2").arg(permissao).arg(supervisor ? "S" : "U");
            filial = QStringLiteral("001");
            codigo = QStringLiteral("7");
            permissoes = permissoesAutorizador;
            return resultadosAutorizacao.isEmpty() ? 0 : resultadosAutorizacao.takeFirst();
        });
        DefineAutorizador([this](QString& filial, QString& codigo, int permissao, bool supervisor) {
            autorizacoes << QStringLiteral("%1%2").arg(permissao).arg(supervisor ? "S" : "U");
            filial = QStringLiteral("001");
            codigo = QStringLiteral("7");
            return resultadosAutorizacao.isEmpty() ? 0 : resultadosAutorizacao.takeFirst();
        });
        DefineGravacaoCompra([this](TfrmRegCompras&) {
            impressaoNaGravacao = dm->db_Impressao->Connected();
            return ++gravacoes, 0;
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("1");
        m_ini.reset(new QTemporaryDir);
        qputenv("TMPDIR", m_ini->path().toUtf8());
        VerificaDataFilial(FilialAtual, true, QDateTime());
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
        Prepara();
    }
    // A case of a table starts here: the valid purchase as stored, nothing asked or seen yet.
    void Prepara()
    {
        ExecutaComoSuperusuario(s_banco, QStringLiteral("DELETE FROM zelvar.ZV_ICO WHERE SEQUEN = '    859001';"
                                                        "DELETE FROM zelvar.ZV_PAG WHERE SEQUEN = '    859001';"
                                                        "DELETE FROM zelvar.ZV_CUS WHERE SEQUEN = '    859001';"
                                                        "DELETE FROM zelvar.ZV_CTR WHERE SEQUEN = '    859001';"
                                                        "DELETE FROM zelvar.ZV_COMXCTA WHERE SEQUEN = '    859001';"
                                                        "DELETE FROM zelvar.ZV_COM WHERE SEQUEN = '    859001';"));
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(CompraValida));
        Permissoes({35, 39, 259, 115});
        mensagens.clear();
        respostas.clear();
        respostaPadrao = idYes;
        autorizacoes.clear();
        resultadosAutorizacao.clear();
        permissoesAutorizador = QString(1000, QLatin1Char('S'));
        janelas.clear();
        cancelaLista = cancelaResumo = fechaResumo = cancelaProdutos = false;
        gravacoes = 0;
        impressaoNaGravacao = false;
    }
    // The window closed without saving.
    void Fecha()
    {
        if (janela) {
            respostas[QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?")] = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (TZQuery* aut = ListaAutorizacoes(false))
            aut->Close();
    }
    void TearDown() override
    {
        Fecha();
        DefineGravacaoCompra(nullptr);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineAutorizadorPermissoes(nullptr);
        DefineAutorizador(nullptr);
        DefineLotesItensGravacao(nullptr);
    }
    // The purchase opened by its keys, typed as the buyer does.
    void Abre(const char* nota = "8591")
    {
        janela = new TfrmRegCompras(nullptr, dm.get());
        janela->resize(1200, 760);
        Ativa(janela);
        DigitaESai(janela->DBCODFOR, QStringLiteral("401"));
        DigitaESai(janela->edNroSerie, QStringLiteral("1"));
        DigitaESai(janela->edNroNota, QString::fromLatin1(nota));
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        mensagens.clear();
    }
    // OK clicked; every modal window met is noted and answered: the message list with
    // `botaoLista` (O&K unless told), the tax summary with `botaoResumo`, the products list
    // with `botaoProdutos`.
    void Ok()
    {
        janelas.clear();
        QTimer vigia;
        vigia.setInterval(15);
        QObject::connect(&vigia, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (auto* m = qobject_cast<TFrmMensagem*>(w)) {
                QString t = m->re_Mensagem->toPlainText();
                t.remove(QLatin1Char('\r'));
                janelas << Janela{QStringLiteral("lista"), t.split(QLatin1Char('\n')).join(QLatin1Char('|')), m->bt_Cancelar->isVisible()};
                (cancelaLista ? m->bt_Cancelar : m->bt_Confirmar)->click();
            } else if (auto* r = qobject_cast<TfrmResumoTrib*>(w)) {
                QStringList linhas;
                TZQuery* q = r->qr_Espelho;
                for (int i = 0; i < q->RecordCount(); ++i) {
                    QStringList l;
                    for (const char* c : {"CODCFO", "ICMITE", "BASICM", "VLRICM", "VLRMOV", "QTDMOV"})
                        l << q->ValorLinha(i, q->IndiceCampo(QString::fromLatin1(c))).toString();
                    linhas << l.join(QLatin1Char(';'));
                }
                janelas << Janela{QStringLiteral("resumo"), linhas.join(QLatin1Char('|')) + QStringLiteral(" rodapé ")
                                                                + r->gd_resumo->TextoRodape(QStringLiteral("VLRMOV")),
                                  true};
                if (fechaResumo)
                    r->close();
                else
                    Tecla(r->gd_resumo, cancelaResumo ? Qt::Key_F6 : Qt::Key_F12);
            } else if (auto* p = qobject_cast<TfrmProdXFor*>(w)) {
                QStringList linhas;
                TZQuery* q = p->grProdutos->DataSet();
                for (int i = 0; i < q->RecordCount(); ++i)
                    linhas << q->ValorLinha(i, q->IndiceCampo(QStringLiteral("DESMAT"))).toString();
                janelas << Janela{QStringLiteral("produtos"), linhas.join(QLatin1Char('|')), true};
                (cancelaProdutos ? p->btCancelar : p->btOk)->click();
            }
        });
        vigia.start();
        janela->btOk->click();
        vigia.stop();
    }
    QStringList Tipos() const
    {
        QStringList t;
        for (const Janela& j : janelas)
            t << j.tipo;
        return t;
    }
    const Janela* Lista() const
    {
        for (const Janela& j : janelas)
            if (j.tipo == QLatin1String("lista"))
                return &j;
        return nullptr;
    }
    // The tab of a page clicked on its tab bar.
    // The cell's text replaced by what is typed (a date as its digits) and taken in.
    // A cell typed over and confirmed; the cell is not left.
    static void DigitaCelula(TZGrade* g, int linha, const char* campo, const QString& texto)
    {
        TesteRegistroCompra::DigitaCelula(g, linha, campo, texto, false);
    }
    // A new purchase 1/8599 typed whole as the buyer does: state SP, CFOP 1102, species,
    // one volume, net value 110,01 with a freight of 10,01, one instalment of the whole, two
    // pens of 60,00 and 40,00 (CST 90, ICMS 18 %, PIS/COFINS 70) of the ICMS kind given.
    void DigitaCompraNova(const QString& tipoICMS)
    {
        respostas[QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?")] = idNo;
        Abre("8599");
        ASSERT_EQ(ModoCompra, "I");
        // Fiscal data: the note's state and CFOP chosen in their lists, species and volumes typed.
        ClicaAba(janela->pcdados, janela->tsFiscais);
        {
            QComboBox* uf = janela->DBComboUFNOTA;
            const int i = uf->findText(QStringLiteral("São Paulo"), Qt::MatchStartsWith);
            ASSERT_GE(i, 0);
            Escolhe(uf, i);
            QApplication::processEvents();
            QComboBox* cfop = janela->DBNATURE;
            QMouseEvent aperta(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(cfop, &aperta);
            QApplication::processEvents();
            cfop->hidePopup();
            const int k = cfop->findText(QStringLiteral("1102"), Qt::MatchStartsWith);
            ASSERT_GE(k, 0);
            Escolhe(cfop, k);
            QApplication::processEvents();
        }
        DigitaESai(janela->edEspecie, QStringLiteral("NFE"));
        DigitaESai(janela->edNumVol, QStringLiteral("1"));
        // The net value and the freight on the totals page.
        ClicaAba(janela->pcNegocios, janela->tsTotais);
        DigitaESai(janela->edValorLiq, QStringLiteral("110,01"));
        DigitaESai(janela->EDVLRFRE, QStringLiteral("10,01"));
        ASSERT_EQ(dm->qrDin_Compra->FieldByName("VLRFRE").AsFloat(), 10.01) << mensagens.join('|').toStdString();
        // One instalment of the whole.
        ClicaAba(janela->pcNegocios, janela->tsParcelamentos);
        const auto lista = [](TZGrade* g, int linha, const char* campo, const QString& inicio) {
            QWidget* editor = EditaCelula(g, linha, QString::fromLatin1(campo));
            auto* c = qobject_cast<QComboBox*>(editor);
            ASSERT_NE(c, nullptr) << campo;
            int k = -1;
            for (int i = 0; i < c->count() && k < 0; ++i)
                if (c->itemText(i).startsWith(inicio))
                    k = i;
            QStringList itens;
            for (int i = 0; i < c->count(); ++i)
                itens << c->itemText(i);
            ASSERT_GE(k, 0) << campo << " " << inicio.toStdString() << " in " << itens.join('|').toStdString();
            Escolhe(c, k);
            ConfirmaCelula(g, c);
        };
        janela->btIncluiParcela->click();
        const QDate vencimento = dm->qrDin_Compra->FieldByName("DATCMP").AsDate().addDays(30);
        DigitaCelula(janela->GridParcelas, 0, "DATVEN", vencimento.toString(QStringLiteral("ddMMyyyy")));
        DigitaCelula(janela->GridParcelas, 0, "VLRPAR", QStringLiteral("110,01"));
        // The two pens, their taxes chosen in the cells' lists.
        ClicaAba(janela->Fichario, janela->FichaProdutos);
        ASSERT_EQ(janela->Fichario->currentWidget(), janela->FichaProdutos) << mensagens.join('|').toStdString();
        TZGrade* g = janela->gd_Produtos;
        for (const char* unitario : {"60", "40"}) {
            janela->btIncluiItem->click();
            const int linha = dm->qr_Produto->RecNo() - 1;
            DigitaCelula(g, linha, "REFPRO", QStringLiteral("RC857"));
            Tecla(g, Qt::Key_Tab);
            DigitaCelula(g, linha, "QTDCOM", QStringLiteral("1"));
            DigitaCelula(g, linha, "VLRITE_UNI", QString::fromLatin1(unitario));
            lista(g, linha, "DESORI", QStringLiteral("0"));
            lista(g, linha, "CODCST", QStringLiteral("90"));
            lista(g, linha, "CODCSTDIF", QStringLiteral("90"));
            lista(g, linha, "DESDOM", tipoICMS);
            DigitaCelula(g, linha, "ICMITE", QStringLiteral("18"));
            lista(g, linha, "SITPIS", QStringLiteral("70"));
            lista(g, linha, "SITCOF", QStringLiteral("70"));
        }
        ASSERT_EQ(dm->qr_Produto->RecordCount(), 2) << mensagens.join('|').toStdString();
    }
    QString Foto() { return Conexao()->ExecSQLScalar(QString::fromLatin1(Fotografia)).toString(); }

    QStringList autorizacoes;
    int respostaPadrao = idYes; // the answer to a question not in `respostas`
    QList<int> resultadosAutorizacao;
    QString permissoesAutorizador = QString(1000, QLatin1Char('S'));
    QList<Janela> janelas;
    bool cancelaLista = false, cancelaResumo = false, fechaResumo = false, cancelaProdutos = false;
    int gravacoes = 0;
    bool impressaoNaGravacao = false;
};

// Purchases with one and with several failing rules: the list window shows the errors (and
// then the inconsistencies) in their order with only O&K; nothing is written and the save
// is not reached.
TEST_F(ValidacaoCompra, ListasDeErrosEInconsistencias)
{
    struct Caso {
        const char* nome;
        const char* sql;
        const char* lista; // the window's lines joined by "|"; empty: no window
    };
    const Caso casos[] = {
        {"válida", "", ""},
        {"cabeçalho incompleto",
         "UPDATE zelvar.ZV_COM SET NUMVOL = NULL, CODSET = NULL, ESPDOC = ' ', UFNOTA = NULL WHERE SEQUEN = '    859001'",
         "Informe o número de volumes.|Informe o Setor!|Informe a Unidade Federativa da Nota!|"
         "CFOP da nota inválido! Código deve ter o prefixo 2 por se tratar de operação interestadual!|Informe a Espécie!|"
         "CFOP inválido para o item nº 1. Código deve ter o prefixo 2 por se tratar de operação interestadual! "},
        {"CFOP de saída", "UPDATE zelvar.ZV_COM SET CODCFO = 1 WHERE SEQUEN = '    859001'",
         "CFOP da nota inválido! Código não deve ter o prefixo 5, 6 ou 7!"},
        {"CFOP estadual em nota de outro estado", "UPDATE zelvar.ZV_COM SET UFNOTA = 'PR' WHERE SEQUEN = '    859001'",
         "CFOP da nota inválido! Código deve ter o prefixo 2 por se tratar de operação interestadual!|"
         "CFOP inválido para o item nº 1. Código deve ter o prefixo 2 por se tratar de operação interestadual! "},
        {"chave curta e datas",
         "UPDATE zelvar.ZV_COM SET CHAVEA = '3526111234567800019055001000000001100000000', DATCMP = CURRENT_DATE,"
         " DATOPE = CURRENT_DATE - 1 WHERE SEQUEN = '    859001'",
         "Chave NF-e inválida! A chave deve ter 44 caracteres e foram informados 43 caracteres!|"
         "Data de compra superior à data de entrada!"},
        {"IPI do cabeçalho sem IPI nos itens", "UPDATE zelvar.ZV_COM SET VLRIPI = 1234.5 WHERE SEQUEN = '    859001'",
         "O total líquido informado (100,00) difere em (1.234,50).|Valor Total do IPI difere em (1.234,50) da soma Valor IPI dos itens."},
        {"unidade de negócio desativada e centro de custo sem valor",
         "UPDATE zelvar.ZV_CTR SET CODCTR = 3 WHERE SEQUEN = '    859001';"
         "UPDATE zelvar.ZV_CUS SET VLRRAT = 39.98 WHERE SEQUEN = '    859001' AND CODCUS = 2",
         "Unidade de Negócio selecionada está  desativada: \"Logística\".|"
         "O Valor Líquido (R$ 100,00) não confere com o Total de Centro de Custo(R$ 99,98)."},
        {"item sem fator, sem CST e com PIS de crédito",
         "UPDATE zelvar.ZV_ICO SET VALCON = 0, CODCST = NULL, SITPIS = '50' WHERE SEQUEN = '    859001'",
         "CST Tributado. Valor de PIS deve ser superior a 0 para o item nº 1.|"
         "CST Tributado. Base de PIS deve ser superior a 0 para o item nº 1.|"
         "CST Tributado. Percentual de PIS deve ser superior a 0 para o item nº 1.|"
         "É necessário informar Base de Cálculo de Crédito de PIS/Cofins. Item nº 1.|"
         "Informe corretamente o fator de conversão para o item nº 1.|Informe o CST para o item nº 1."},
        {"PIS de crédito de pessoa física",
         "UPDATE zelvar.ZV_ICO SET SITPIS = '50' WHERE SEQUEN = '    859001';"
         "UPDATE zelvar.ZV_CLI SET FLGTIP = 0 WHERE CODCLI = '   401'",
         "CST de PIS com direito a crédito não pode ser usado para fornecedor pessoa física. Item nº 1.|"
         "É necessário informar Base de Cálculo de Crédito de PIS/Cofins. Item nº 1."},
        {"fatura sem moeda dos juros, correção, juros e multa",
         "UPDATE zelvar.ZV_COM SET MOEJUR = NULL, INCOJU = NULL, INTPJU = ' ', INTPMU = NULL WHERE SEQUEN = '    859001'",
         "Informe a moeda referente aos juros.|Informe o tipo de correção para esta compra.|"
         "Informe o tipo de juros para esta compra.|Informe o tipo de multa para esta compra."},
        {"nota complementar",
         "UPDATE zelvar.ZV_COM SET FINNFE = '2', RATEIO_FRETE = 'P' WHERE SEQUEN = '    859001'",
         "Informe zero para o número de volumes.|Tipo deve ser \"Nota Fiscal\".|Rateio de frete deve ser por valor.|"
         "Nota de referência é obrigatório para finalidade complementar.|"
         "Informe zero na quantidade comprada para o item nº 1."},
        {"sem rateio por centros de custo", "DELETE FROM zelvar.ZV_CUS WHERE SEQUEN = '    859001'",
         "Informe o Centro de Custo!|Efetue o Rateio por Centros de Custos.|"
         "O Valor Líquido (R$ 100,00) não confere com o Total de Centro de Custo(R$ 0,00)."},
        {"centro de custo e conta com valor zero",
         "UPDATE zelvar.ZV_CUS SET VLRRAT = 0 WHERE SEQUEN = '    859001' AND CODCUS = 2;"
         "UPDATE zelvar.ZV_CUS SET VLRRAT = 100 WHERE SEQUEN = '    859001' AND CODCUS = 1;"
         "UPDATE zelvar.ZV_COMXCTA SET VLRRAT = 0 WHERE SEQUEN = '    859001'",
         "Há valor inválido no Centro de Custos.|Há valor inválido no Contas Contábeis.|"
         "O Valor Líquido (R$ 100,00) não confere com o Total das Contas Contábeis(R$ 0,00)."},
        {"total esperado com bonificação e desconto vazio",
         "UPDATE zelvar.ZV_COM SET VLRBON = 1.25, DESCON = NULL WHERE SEQUEN = '    859001'",
         "O total líquido informado (100,00) difere em (-1,25)."},
        {"erro e inconsistência juntos: só O&K",
         "UPDATE zelvar.ZV_ICO SET CODCST = '20', CODCSTDIF = '20', QTDCOM = 1.5, QTDMOV = 1.5 WHERE SEQUEN = '    859001'",
         "Quantidade comprada não pode ter decimais no item nº 1.|"
         "Deve ser informado Percentual de Redução de Base de ICMS quando o CST for \"20\" ou \"70\", verificar item nº 1.|"
         "Deve ser informado Percentual de Redução de Base de ICMS de impostos diferenciados quando o CST for \"20\" ou \"70\","
         " verificar item nº 1."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        if (*c.sql)
            Sql(QString::fromUtf8(c.sql));
        Abre();
        const QString antes = Foto();
        Ok();
        const QString esperado = QString::fromUtf8(c.lista);
        if (esperado.isEmpty()) {
            EXPECT_EQ(Lista(), nullptr) << Lista()->texto.toStdString();
            EXPECT_EQ(gravacoes, 1);
        } else {
            ASSERT_NE(Lista(), nullptr) << mensagens.join('|').toStdString();
            EXPECT_EQ(Lista()->texto.toStdString(), esperado.toStdString());
            EXPECT_FALSE(Lista()->cancelar);
            EXPECT_EQ(Tipos(), QStringList{"lista"});
            EXPECT_EQ(gravacoes, 0);
            EXPECT_TRUE(autorizacoes.isEmpty()) << autorizacoes.join(',').toStdString();
        }
        EXPECT_EQ(Foto(), antes);
        Fecha();
    }
}

// Inconsistencies alone: the window explains permission 360 and offers Cancelar; Cancelar
// stops without asking, O&K asks a supervisor and his answer decides.
TEST_F(ValidacaoCompra, InconsistenciasPedemPermissao360)
{
    const QString sql = QStringLiteral("UPDATE zelvar.ZV_ICO SET CODCST = '60', BASSUB = 5 WHERE SEQUEN = '    859001'");
    const QString texto = QStringLiteral("Os erros abaixo podem ser gravados mediante permissão |"
                                         "|360 - \"Permitir gravar compra mesmo com inconsistências\".|"
                                         "|Deseja gravar esta nota com estas inconsistências?|"
                                         "|Não pode haver Valor ou Base de Substituição Tributária quando o CST for 60, verificar item nº 1.");
    struct Caso {
        const char* nome;
        bool cancela;
        int autorizacao;
        int gravacoes;
        QStringList autorizacoes;
    };
    const Caso casos[] = {{"Cancelar", true, 0, 0, {}}, {"recusada", false, 1, 0, {"360S"}}, {"autorizada", false, 0, 1, {"360S"}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Sql(sql);
        Abre();
        cancelaLista = c.cancela;
        resultadosAutorizacao = {c.autorizacao};
        Ok();
        ASSERT_NE(Lista(), nullptr);
        EXPECT_EQ(Lista()->texto.toStdString(), texto.toStdString());
        EXPECT_TRUE(Lista()->cancelar);
        EXPECT_EQ(autorizacoes, c.autorizacoes);
        EXPECT_EQ(gravacoes, c.gravacoes);
        if (c.gravacoes) {
            EXPECT_EQ(janela->CodigoAutorizador, "7");
            EXPECT_EQ(Tipos(), (QStringList{"lista", "resumo"}));
        }
        Fecha();
    }
}

// One missing cent of an apportionment goes to its first row; two cents are reported.
TEST_F(ValidacaoCompra, CentavoDoRateio)
{
    Sql(QStringLiteral("UPDATE zelvar.ZV_CUS SET VLRRAT = 39.99 WHERE SEQUEN = '    859001' AND CODCUS = 2"));
    Abre();
    const QString antes = Foto();
    Ok();
    EXPECT_EQ(Lista(), nullptr) << Lista()->texto.toStdString();
    EXPECT_EQ(gravacoes, 1);
    TZQuery* cus = dm->qrDin_CentroDeCusto;
    QStringList valores;
    for (int i = 0; i < cus->RecordCount(); ++i)
        valores << cus->ValorLinha(i, cus->IndiceCampo("CODCUS")).toString() + "=" + QString::number(cus->ValorLinha(i, cus->IndiceCampo("VLRRAT")).toDouble(), 'f', 2);
    EXPECT_EQ(valores, (QStringList{"1=60.01", "2=39.99"}));
    EXPECT_EQ(Foto(), antes) << "the cent stays in the window until the save";
}

// The tax summary: the items' ICMS by rate and CFOP; the save goes on only with O&K.
TEST_F(ValidacaoCompra, ResumoTributario)
{
    struct Caso {
        const char* nome;
        bool cancela, fecha;
        int gravacoes;
    };
    for (const Caso& c : {Caso{"O&K", false, false, 1}, Caso{"Cancelar", true, false, 0}, Caso{"fechada", false, true, 0}}) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Abre();
        cancelaResumo = c.cancela;
        fechaResumo = c.fecha;
        Ok();
        ASSERT_EQ(Tipos(), QStringList{"resumo"}) << mensagens.join('|').toStdString();
        EXPECT_EQ(janelas[0].texto.toStdString(), "1102;0;0;0;100;1 rodapé 100,00");
        EXPECT_EQ(gravacoes, c.gravacoes);
        // The printing connection serves the whole save and is gone once OK is done.
        EXPECT_EQ(impressaoNaGravacao, c.gravacoes == 1);
        EXPECT_FALSE(dm->db_Impressao->Connected());
        Fecha();
    }
}

// The summary groups by the unrounded rate (18.004 and 17.996 give two rows shown as 18)
// and drops an item whose CFOP is not in TD_CFO; the source is made by code, so a CFOP
// code never reaches the SQL as typed text.
TEST_F(ValidacaoCompra, ResumoAgrupaPelaAliquotaSemArredondar)
{
    const QString origem = QStringLiteral(
        " SELECT 18.004 as ICMITE,\r\n2 as CODCFO,\r\n100 as BASICM,\r\n18 as VLRICM,\r\n0 as ISEICM,\r\n0 as OUTICM,\r\n100 as VLRMOV,\r\n1 as QTDMOV\r\nFROM DUAL\r\n"
        " UNION ALL\r\n SELECT 17.996 as ICMITE,\r\n2 as CODCFO,\r\n50 as BASICM,\r\n9 as VLRICM,\r\n0 as ISEICM,\r\n0 as OUTICM,\r\n50 as VLRMOV,\r\n2 as QTDMOV\r\nFROM DUAL\r\n"
        " UNION ALL\r\n SELECT 18.004 as ICMITE,\r\n999999 as CODCFO,\r\n70 as BASICM,\r\n7 as VLRICM,\r\n0 as ISEICM,\r\n0 as OUTICM,\r\n70 as VLRMOV,\r\n1 as QTDMOV\r\nFROM DUAL\r\n");
    TfrmResumoTrib* r = frmResumoTrib();
    r->qr_Espelho->SetConnection(Conexao());
    QStringList linhas;
    QString rodape;
    r->AoMostrar = [&](TfrmResumoTrib& d) {
        TZQuery* q = d.qr_Espelho;
        for (int i = 0; i < q->RecordCount(); ++i)
            linhas << q->ValorLinha(i, q->IndiceCampo("ICMITE")).toString() + ";" + q->ValorLinha(i, q->IndiceCampo("VLRMOV")).toString();
        rodape = d.gd_resumo->TextoRodape("BASICM");
        Tecla(d.gd_resumo, Qt::Key_F12);
    };
    EXPECT_TRUE(r->MostraResumo(origem));
    r->AoMostrar = nullptr;
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{"18;100", "18;50"}));
    EXPECT_EQ(rodape, "150,00");
}

// Through the register: two items at 18.004 % and 17.996 % give two summary rows, both shown
// as 18 % (the grouping is by the unrounded rate), each with its own base, tax and value.
TEST_F(ValidacaoCompra, ResumoDosItensPelaAliquotaSemArredondar)
{
    Sql(QStringLiteral("UPDATE zelvar.ZV_ICO SET VLRMOV = 60, VLRITE = 60, ICMITE = 18.004, ICMITEDIF = 18.004, BASICM = 60,"
                       " BASICMDIF = 60, VLRICM = 10.8, VLRICMDIF = 10.8, OUTICM = 0, OUTICMDIF = 0 WHERE SEQUEN = '    859001';"
                       "INSERT INTO zelvar.ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, QTDCOM,"
                       " VLRMOV, VLRITE, UNIVEN, UNICOM, VALCON, CODMOE, COM_DATOPE, ICMITE, ICMITEDIF, BASICM, BASICMDIF, VLRICM,"
                       " VLRICMDIF, ISEICM, ISEICMDIF, OUTICM, OUTICMDIF, VLRIPI, IPIITE, CODCFO, SITMOV, LANEST, CODORI, CODCST,"
                       " CODCSTDIF, ICMTIP, SITPIS, SITCOF, VLRPIS, VLRCOF, BASPIS, BASCOF, PERPIS, PERCOF, BASSUB, BASSUBDIF,"
                       " VLR_ST, VLR_STDIF, PERDIF, VLRDIF, REDITE, REDITEDIF)"
                       " SELECT CODFIL, SEQUEN, 2, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, 2, 2, 40, 40, UNIVEN, UNICOM, VALCON,"
                       " CODMOE, COM_DATOPE, 17.996, 17.996, 40, 40, 7.2, 7.2, 0, 0, 0, 0, VLRIPI, IPIITE, CODCFO, SITMOV, LANEST,"
                       " CODORI, CODCST, CODCSTDIF, ICMTIP, SITPIS, SITCOF, VLRPIS, VLRCOF, BASPIS, BASCOF, PERPIS, PERCOF,"
                       " BASSUB, BASSUBDIF, VLR_ST, VLR_STDIF, PERDIF, VLRDIF, REDITE, REDITEDIF"
                       "   FROM zelvar.ZV_ICO WHERE SEQUEN = '    859001' AND NUMITE = 1;"
                       "UPDATE zelvar.ZV_COM SET QTDTOT = 3 WHERE SEQUEN = '    859001'"));
    Abre();
    ASSERT_EQ(dm->qr_Produto->RecordCount(), 2);
    Ok();
    ASSERT_EQ(Tipos(), QStringList{"resumo"}) << (Lista() ? Lista()->texto.toStdString() : mensagens.join('|').toStdString());
    QStringList linhas = janelas[0].texto.section(" rodapé ", 0, 0).split('|');
    linhas.sort();
    EXPECT_EQ(linhas.join('|').toStdString(), "1102;18;40;7.2;40;2|1102;18;60;10.8;60;1");
    EXPECT_EQ(janelas[0].texto.section(" rodapé ", 1).toStdString(), "100,00");
    EXPECT_EQ(gravacoes, 1);
}

// A purchase and its supplier that disagree on updating costs: a pending authorisation row
// for the save and a supervisor with permission 233; a refusal stops with nothing written.
TEST_F(ValidacaoCompra, CustosDaCompraEDoFornecedor)
{
    struct Caso {
        const char* nome;
        const char* compra;
        const char* fornecedor;
        int autorizacao, gravacoes;
        const char* pendente;
    };
    const Caso casos[] = {
        {"compra sim, fornecedor não: recusada", "T", "F", 1, 0, "Custos serão atualizados para a compra porém não para o fornecedor."},
        {"compra não, fornecedor sim: autorizada", "F", "T", 0, 1, "Custos serão atualizados para o fornecedor porém não para a compra."},
        {"de acordo", "F", "F", 0, 1, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Sql(QStringLiteral("UPDATE zelvar.ZV_COM SET ATUCUS = '%1' WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_CLI SET ATUCUS = '%2' WHERE CODCLI = '   401'")
                .arg(QLatin1String(c.compra), QLatin1String(c.fornecedor)));
        Abre();
        const QString antes = Foto();
        resultadosAutorizacao = {c.autorizacao};
        Ok();
        const bool pendente = *c.pendente;
        EXPECT_EQ(autorizacoes, pendente ? QStringList{"233S"} : QStringList{});
        EXPECT_EQ(gravacoes, c.gravacoes);
        EXPECT_EQ(janela->AutorizaCustoPendente, pendente);
        TZQuery* aut = ListaAutorizacoes(false);
        ASSERT_NE(aut, nullptr);
        ASSERT_EQ(aut->RecordCount(), pendente ? 1 : 0);
        if (pendente) {
            EXPECT_EQ(aut->FieldByName("MSGERR").AsString(), QString::fromUtf8(c.pendente));
            EXPECT_EQ(aut->FieldByName("COMPLE").AsString(), QString::fromUtf8(c.pendente));
            EXPECT_EQ(aut->FieldByName("TIPAUT").AsInteger(), 68);
            EXPECT_EQ(aut->FieldByName("MODULO").AsString(), "VQ");
            // Stamped with the supervisor who gave 233 once he did, never with a later one.
            EXPECT_EQ(aut->FieldByName("FILUSU").AsString().trimmed(), c.gravacoes ? "001" : "");
            EXPECT_EQ(aut->FieldByName("CODUSU").AsString().trimmed(), c.gravacoes ? "7" : "");
        }
        EXPECT_EQ(Foto(), antes);
        Fecha();
    }
}

// An OK given up after a supervisor authorised (here at the tax summary) leaves nobody
// behind: the next OK, which asks for no authorisation, hands the save no authoriser.
TEST_F(ValidacaoCompra, AutorizadorNaoFicaDeUmaGravacaoDesistida)
{
    Sql(QStringLiteral("UPDATE zelvar.ZV_COM SET ATUCUS = 'T' WHERE SEQUEN = '    859001';"
                       "UPDATE zelvar.ZV_CLI SET ATUCUS = 'F' WHERE CODCLI = '   401'"));
    Abre();
    cancelaResumo = true;
    Ok();
    EXPECT_EQ(autorizacoes, QStringList{"233S"});
    EXPECT_EQ(Tipos(), QStringList{"resumo"});
    EXPECT_EQ(gravacoes, 0);
    EXPECT_EQ(janela->CodigoAutorizador, "7");
    // The buyer agrees with the supplier and saves again.
    ASSERT_TRUE(janela->cbAtuCus->isChecked());
    janela->cbAtuCus->click();
    QApplication::processEvents();
    ASSERT_EQ(dm->qrDin_Compra->FieldByName("ATUCUS").AsString(), "F");
    autorizacoes.clear();
    cancelaResumo = false;
    Ok();
    EXPECT_TRUE(autorizacoes.isEmpty()) << autorizacoes.join(',').toStdString();
    EXPECT_EQ(gravacoes, 1);
    EXPECT_FALSE(janela->AutorizaCustoPendente);
    EXPECT_EQ(janela->FilialAutorizador, "");
    EXPECT_EQ(janela->CodigoAutorizador, "");
    EXPECT_EQ(janela->PermissoesAutorizador, "");
}

// Products not linked to the supplier: listed once each; with permission 115 confirming
// links them; without it a supervisor is asked again until the buyer gives up, and the save
// goes on either way.
TEST_F(ValidacaoCompra, ProdutosSemVinculoComFornecedor)
{
    const QString novamente = QStringLiteral("Gostaria de informar senha novamente?\n\r\n\r(Se responder que não, os dados do pedido "
                                             "serão gravados,\n\re somente os produto relacionados ao Fornecedor não serão).");
    struct Caso {
        const char* nome;
        bool p115, cancela;
        QList<int> resultados;
        QString permissoes;
        bool vincula;
        QStringList autorizacoes;
        int perguntas;
    };
    const QString sem115 = QString(114, QLatin1Char('S')) + QLatin1Char('N');
    const Caso casos[] = {
        {"com a permissão", true, false, {}, {}, true, {}, 0},
        {"Cancelar", false, true, {}, {}, false, {}, 0},
        {"recusada, de novo autorizada", false, false, {1, 0}, QString(200, QLatin1Char('S')), true, {"115S", "115S"}, 1},
        {"autorizador sem a 115, desiste", false, false, {0}, sem115, false, {"115S"}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Permissoes(c.p115 ? std::initializer_list<int>{35, 39, 259, 115} : std::initializer_list<int>{35, 39, 259});
        Sql(QStringLiteral("DELETE FROM zelvar.ZV_PXF WHERE FILFOR = '001' AND CODFOR = '   401' AND CODMAT = '005001'"));
        Abre();
        cancelaProdutos = c.cancela;
        resultadosAutorizacao = c.resultados;
        if (!c.permissoes.isEmpty())
            permissoesAutorizador = c.permissoes;
        respostas[novamente] = c.vincula ? idYes : idNo;
        Ok();
        EXPECT_EQ(Tipos(), (QStringList{"resumo", "produtos"})) << mensagens.join('|').toStdString();
        if (Tipos().size() == 2) {
            EXPECT_EQ(janelas[1].texto, "CAMISA POLO");
        }
        EXPECT_EQ(janela->VinculaProdutosFornecedor, c.vincula);
        EXPECT_EQ(autorizacoes, c.autorizacoes);
        EXPECT_EQ(mensagens.count("Confirmação: " + novamente), c.perguntas) << mensagens.join('|').toStdString();
        EXPECT_EQ(gravacoes, 1);
        Fecha();
    }
}

// An ST value on the header with no substituted item: an error, but a question when an
// item has CST 90 (only Yes goes on).
TEST_F(ValidacaoCompra, SubstituicaoSemItemSubstituido)
{
    const QString pergunta = QStringLiteral("Esta nota possui valor de Substituição Tributária, porém nenhum produto foi informado "
                                            "como substituído. Continuar?");
    struct Caso {
        const char* nome;
        const char* cst;
        int resposta;
        bool lista;
        int gravacoes;
    };
    const Caso casos[] = {{"CST 00: erro", "00", idYes, true, 0},
                          {"CST 90, Sim", "90", idYes, false, 1},
                          {"CST 90, Não", "90", idNo, false, 0},
                          {"CST 90, Cancelar", "90", idCancel, false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Sql(QStringLiteral("UPDATE zelvar.ZV_COM SET SUBSTT = 5, VLRLIQ = 105 WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_CUS SET VLRRAT = 45 WHERE SEQUEN = '    859001' AND CODCUS = 2;"
                           "UPDATE zelvar.ZV_CTR SET VLRRAT = 105 WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_COMXCTA SET VLRRAT = 105 WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_PAG SET VLRPAR = 105 WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_ICO SET CODCSTDIF = '%1', CODCST = '%1' WHERE SEQUEN = '    859001'")
                .arg(QLatin1String(c.cst)));
        Abre();
        respostas[pergunta] = c.resposta;
        Ok();
        EXPECT_EQ(mensagens.contains("Aviso: " + pergunta), !c.lista) << mensagens.join('|').toStdString();
        ASSERT_EQ(Lista() != nullptr, c.lista) << (Lista() ? Lista()->texto.toStdString() : std::string());
        if (c.lista) {
            EXPECT_EQ(Lista()->texto.toStdString(), "Esta nota possui valor de Substituição Tributária, porém nenhum produto foi informado como "
                                      "substituído.");
        }
        EXPECT_EQ(gravacoes, c.gravacoes);
        Fecha();
    }
}

// A retained ST value on the header with no item that retains it: an error, but a question
// when an item has CST 90 (only Yes goes on).
TEST_F(ValidacaoCompra, RetencaoSemItemQueRetem)
{
    const QString texto = QStringLiteral("Esta nota possui valor de Retenção de Substituição Tributária, porém nenhum produto foi "
                                         "informado como Retém ST na Fonte.");
    struct Caso {
        const char* nome;
        const char* cst;
        int resposta;
        bool lista;
        int gravacoes;
    };
    const Caso casos[] = {{"CST 00: erro", "00", idYes, true, 0}, {"CST 90, Sim", "90", idYes, false, 1}, {"CST 90, Não", "90", idNo, false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Sql(QStringLiteral("UPDATE zelvar.ZV_COM SET VLRRET = 5 WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_ICO SET CODCSTDIF = '%1', CODCST = '%1' WHERE SEQUEN = '    859001'")
                .arg(QLatin1String(c.cst)));
        Abre();
        respostas[texto + QStringLiteral(" Continuar?")] = c.resposta;
        Ok();
        EXPECT_EQ(mensagens.contains("Aviso: " + texto + " Continuar?"), !c.lista) << mensagens.join('|').toStdString();
        ASSERT_EQ(Lista() != nullptr, c.lista) << (Lista() ? Lista()->texto.toStdString() : std::string());
        if (c.lista) {
            EXPECT_EQ(Lista()->texto.toStdString(), texto.toStdString());
        }
        EXPECT_EQ(gravacoes, c.gravacoes);
        Fecha();
    }
}

// The header's ST totals against the substituted items: the base is asked about first, the
// value only when the base agrees; a difference under half a cent passes, and an item whose
// CST differs from its own ST CST silences both questions. Only Yes goes on.
TEST_F(ValidacaoCompra, TotaisDeSubstituicaoContraOsItens)
{
    const QString base = QStringLiteral("Confirmação: Existe diferença de R$ %1 entre o total informado da Base de Substituição");
    const QString valor = QStringLiteral("Confirmação: Existe diferença de R$ %1 entre o total informado do Valor de Substituição");
    struct Caso {
        const char* nome;
        const char* itens;   // SET of the item row
        const char* bassub;  // the header's ST base
        int resposta;
        QString pergunta;    // the question's start; empty: none
        int gravacoes;
    };
    const Caso casos[] = {
        {"base diferente, Sim", "BASSUBDIF = 50, VLR_STDIF = 5", "0", idYes, base.arg("50,00"), 1},
        {"base diferente, Não", "BASSUBDIF = 50, VLR_STDIF = 5", "0", idNo, base.arg("50,00"), 0},
        {"base confere, valor não", "BASSUBDIF = 50, VLR_STDIF = 5", "50", idYes, valor.arg("5,00"), 1},
        {"menos de meio centavo", "BASSUBDIF = 50.004, VLR_STDIF = 0.004", "50", idNo, QString(), 1},
        {"item com CST de ST diferente", "BASSUBDIF = 50, VLR_STDIF = 5, VLR_ST = 5, CODCST = '00'", "0", idNo, QString(), 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Sql(QStringLiteral("UPDATE zelvar.ZV_ICO SET %1 WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_COM SET BASSUB = %2 WHERE SEQUEN = '    859001'")
                .arg(QLatin1String(c.itens), QLatin1String(c.bassub)));
        Abre();
        respostaPadrao = c.resposta;
        Ok();
        EXPECT_EQ(Lista(), nullptr) << Lista()->texto.toStdString();
        QStringList perguntas;
        for (const QString& m : mensagens)
            if (m.contains(QStringLiteral("entre o total informado")))
                perguntas << m;
        if (c.pergunta.isEmpty()) {
            EXPECT_TRUE(perguntas.isEmpty()) << perguntas.join('|').toStdString();
        } else {
            ASSERT_EQ(perguntas.size(), 1) << mensagens.join('|').toStdString();
            EXPECT_TRUE(perguntas[0].startsWith(c.pergunta)) << perguntas[0].toStdString();
            EXPECT_TRUE(perguntas[0].endsWith(QStringLiteral("Deseja gravar mesmo assim?"))) << perguntas[0].toStdString();
        }
        EXPECT_EQ(gravacoes, c.gravacoes);
        Fecha();
    }
}

// An invalid cost-variation kind in ZV_CFG ends the save with its message.
TEST_F(ValidacaoCompra, TipoDeVariacaoDeCustoInvalido)
{
    Sql(QStringLiteral("UPDATE zelvar.ZV_CFG SET VARCUS = 'X'"));
    Abre();
    const QString antes = Foto();
    Ok();
    EXPECT_EQ(mensagens, QStringList{"Erro: Valor de enumerador \"X\" inválido para TEnumVariacaoCustoTipo."});
    EXPECT_TRUE(janelas.isEmpty());
    EXPECT_EQ(gravacoes, 0);
    EXPECT_EQ(Foto(), antes);
}

// A purchase whose first product row has no reference still has products: its later rows
// are checked (and so written), and it is not refused as empty.
TEST_F(ValidacaoCompra, PrimeiraLinhaSemReferenciaNaoEscondeAsOutras)
{
    Sql(QStringLiteral("UPDATE zelvar.ZV_GRA SET REFPRO = NULL WHERE FILMAT = '001' AND CODMAT = '005001' AND CODCOR = 1"
                       " AND CODTAM = 2;"
                       "UPDATE zelvar.ZV_ICO SET NUMITE = 2, VALCON = 0 WHERE SEQUEN = '    859001';"
                       "INSERT INTO zelvar.ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, QTDCOM,"
                       " VLRMOV, VLRITE, VALCON, CODMOE, CODCFO, CODORI, CODCST, CODCSTDIF, ICMTIP, SITPIS, SITCOF)"
                       " VALUES ('001', '    859001', 1, '001', '005001', 1, 2, '0', 0, 0, 0, 0, 1, 1, 2, 0, '90', '90', '0', '70', '70')"));
    Abre();
    ASSERT_EQ(dm->qr_Produto->RecordCount(), 2);
    Ok();
    ASSERT_NE(Lista(), nullptr);
    const QString texto = Lista()->texto;
    EXPECT_FALSE(texto.contains("Deve haver pelo menos um item de compra")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Informe corretamente o fator de conversão para o item nº 1."))) << texto.toStdString();
    // The blank row is numbered after the filled one and its own messages name it so.
    EXPECT_TRUE(texto.contains(QStringLiteral("Informe corretamente a quantidade comprada para o item nº 2."))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("quantidade comprada para o item nº 1."))) << texto.toStdString();
    TZQuery* p = dm->qr_Produto;
    QStringList numeros;
    for (int i = 0; i < p->RecordCount(); ++i)
        numeros << p->ValorLinha(i, p->IndiceCampo("NUMITE")).toString() + "=" + p->ValorLinha(i, p->IndiceCampo("REFPRO")).toString().trimmed();
    numeros.sort();
    EXPECT_EQ(numeros.size(), 2);
    EXPECT_NE(numeros.value(0).section('=', 0, 0), numeros.value(1).section('=', 0, 0)) << numeros.join(',').toStdString();
    EXPECT_EQ(gravacoes, 0);
}

// A new purchase typed whole, with a freight of 10,01 over two pens of 60,00 and 40,00: OK
// spreads the freight over the items before the save, by value, the cent cut off the shares
// going to the first item.
TEST_F(ValidacaoCompra, FreteDeUmaCompraNovaRateadoAoGravar)
{
    DigitaCompraNova(QStringLiteral("0 - Tributado"));
    if (HasFatalFailure())
        return;
    mensagens.clear();
    Ok();
    EXPECT_EQ(Lista(), nullptr) << Lista()->texto.toStdString();
    EXPECT_EQ(gravacoes, 1) << mensagens.join('|').toStdString();
    TZQuery* p = dm->qr_Produto;
    QStringList fretes;
    for (int i = 0; i < p->RecordCount(); ++i)
        fretes << p->ValorLinha(i, p->IndiceCampo("VLRMOV")).toString() + "=" + p->ValorLinha(i, p->IndiceCampo("ICO_VLRFRE")).toString();
    EXPECT_EQ(fretes.join(',').toStdString(), "60=6.01,40=4");
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("RATEIO_FRETE").AsString(), "V");
}

// The questions only a never-saved purchase asks: a substituted item on a note without an
// ST value asks whether to save anyway (No stops, nothing saved; Yes goes on to the save);
// plain taxed items ask nothing.
TEST_F(ValidacaoCompra, AvisosDeUmaCompraNova)
{
    const QString pergunta = QStringLiteral("Confirmação: Esta nota não possui valor de Substituição Tributária, porém um produto "
                                            "foi informado como substituído.\r\nDeseja gravar mesmo assim?");
    struct Caso {
        const char* nome;
        const char* tipo;
        int resposta;
        bool perguntou;
        int gravacoes;
    };
    const Caso casos[] = {{"tributado", "0 - Tributado", idNo, false, 1},
                          {"substituído, Não", "3 - Substituído", idNo, true, 0},
                          {"substituído, Sim", "3 - Substituído", idYes, true, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        DigitaCompraNova(QString::fromUtf8(c.tipo));
        if (HasFatalFailure())
            return;
        respostas[pergunta.section(QStringLiteral(": "), 1)] = c.resposta;
        mensagens.clear();
        Ok();
        EXPECT_EQ(Lista(), nullptr) << Lista()->texto.toStdString();
        EXPECT_EQ(mensagens.contains(pergunta), c.perguntou) << mensagens.join('|').toStdString();
        EXPECT_EQ(gravacoes, c.gravacoes);
        Fecha();
    }
}

// A new purchase whose item's quantity is typed: the current item stays in edit and the
// services tab, which has no service, keeps a new empty service ready. OK does not take that
// empty row for a service: nothing of it is checked, numbered or kept.
TEST_F(ValidacaoCompra, LinhaVaziaDosServicosNaoEhItem)
{
    respostas[QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?")] = idNo;
    Abre("8599");
    ClicaAba(janela->pcNegocios, janela->tsTotais);
    DigitaESai(janela->edValorLiq, QStringLiteral("100,00"));
    ClicaAba(janela->Fichario, janela->FichaProdutos);
    ASSERT_EQ(janela->Fichario->currentWidget(), janela->FichaProdutos) << mensagens.join('|').toStdString();
    janela->btIncluiItem->click();
    TZGrade* g = janela->gd_Produtos;
    for (const auto& [campo, texto] : {std::pair{"REFPRO", "RC857"}, std::pair{"QTDCOM", "1"}}) {
        DigitaCelula(g, dm->qr_Produto->RecNo() - 1, campo, QString::fromLatin1(texto));
        Tecla(g, Qt::Key_Tab);
    }
    EXPECT_EQ(dm->qr_Produto->RecordCount(), 1);
    EXPECT_EQ(dm->qr_Produto->State(), TZDataSetState::dsEdit);
    EXPECT_EQ(dm->qr_Servicos->State(), TZDataSetState::dsInsert);
    EXPECT_EQ(dm->qr_Servicos->RecordCount(), 1);
    Ok();
    ASSERT_NE(Lista(), nullptr) << mensagens.join('|').toStdString();
    for (const QString& l : Lista()->texto.split('|')) {
        EXPECT_FALSE(l.startsWith(QStringLiteral("Serviços"))) << l.toStdString();
        EXPECT_FALSE(l.contains(QStringLiteral("item nº 2"))) << l.toStdString();
    }
    EXPECT_FALSE(janela->SemProdutosGravacao);
    EXPECT_TRUE(janela->SemServicosGravacao);
    EXPECT_EQ(dm->qr_Servicos->RecordCount(), 0);
    EXPECT_FALSE(dm->qr_Servicos->UpdatesPending());
    EXPECT_EQ(dm->qr_Produto->RecordCount(), 1);
    EXPECT_EQ(gravacoes, 0);
}

// A service row beside the product: its own rules, named "Serviços - " and numbered after the
// products; a valid one passes and joins the tax summary.
TEST_F(ValidacaoCompra, RegrasDaLinhaDeServico)
{
    struct Caso {
        const char* nome;
        const char* sql;   // run on the service row (NUMITE 2)
        const char* lista; // the window's lines joined by "|"; empty: no window
    };
    const Caso casos[] = {
        {"válido", "", ""},
        {"sem quantidade", "QTDCOM = 0", "Serviços - Informe corretamente a quantidade comprada para o item nº 2."},
        {"ISS zerado", "BASISS = 0, PERISS = 0, VLRISS = 0",
         "Serviços - Valor de Base de ISS deve ser informado para o item nº 2.|"
         "Serviços - Valor de % de ISS deve ser informado para o item nº 2.|"
         "Serviços - Valor de ISS deve ser informado para o item nº 2."},
        {"ISS vazio e negativo", "BASISS = NULL, VLRISS = -1",
         "Serviços - Valor de ISS não pode ser negativo para o item nº 2.|"
         "Serviços - Valor de Base de ISS não pode ser nulo para o item nº 2.|"
         "Serviços - Valor de Base de ISS deve ser informado para o item nº 2."},
        {"sem CFOP, CST, origem e tributação", "CODCFO = NULL, CODCST = NULL, CODORI = NULL, ICMTIP = NULL",
         "Serviços - Informe a CFOP para o item nº 2.|Informe o CST para o item nº 2.|Informe a Origem para o item nº 2.|"
         "Informe o Tipo de Tributação para o item nº 2."},
        {"base de ICMS sem alíquota", "BASICM = 10", "Informe o valor para %ICMS para o item nº 2."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        // The installation service (INSTALACAO, taxed by the branch's city) of 50,00 with its
        // ISS; every amount that must agree with the net value is 150,00.
        Sql(QStringLiteral("INSERT INTO zelvar.ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV,"
                           " QTDCOM, VLRMOV, VLRITE, UNIVEN, UNICOM, VALCON, CODMOE, COM_DATOPE, ICMITE, ICMITEDIF, BASICM, BASICMDIF,"
                           " VLRICM, VLRICMDIF, ISEICM, ISEICMDIF, OUTICM, OUTICMDIF, VLRIPI, IPIITE, CODCFO, SITMOV, LANEST, CODORI,"
                           " CODCST, CODCSTDIF, ICMTIP, SITPIS, SITCOF, VLRPIS, VLRCOF, BASPIS, BASCOF, PERPIS, PERCOF, BASISS,"
                           " PERISS, VLRISS)"
                           " VALUES ('001', '    859001', 2, '001', '000104', 0, 0, '1', 1, 1, 50, 50, 'UN', 'UN', 1, 1,"
                           " CURRENT_DATE - 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 'N', 'N', 0, '90', '90', '0', '70', '70',"
                           " 0, 0, 0, 0, 0, 0, 50, 2, 1);"
                           "UPDATE zelvar.ZV_COM SET QTDTOT = 2, VLRLIQ = 150 WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_PAG SET VLRPAR = 150 WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_CUS SET VLRRAT = 90 WHERE SEQUEN = '    859001' AND CODCUS = 1;"
                           "UPDATE zelvar.ZV_CUS SET VLRRAT = 60 WHERE SEQUEN = '    859001' AND CODCUS = 2;"
                           "UPDATE zelvar.ZV_CTR SET VLRRAT = 150 WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_COMXCTA SET VLRRAT = 150 WHERE SEQUEN = '    859001'"));
        if (*c.sql)
            Sql(QStringLiteral("UPDATE zelvar.ZV_ICO SET %1 WHERE SEQUEN = '    859001' AND NUMITE = 2").arg(QString::fromUtf8(c.sql)));
        Abre();
        ASSERT_EQ(dm->qr_Servicos->RecordCount(), 1);
        const QString antes = Foto();
        Ok();
        const QString esperado = QString::fromUtf8(c.lista);
        if (esperado.isEmpty()) {
            EXPECT_EQ(Lista(), nullptr) << Lista()->texto.toStdString();
            EXPECT_EQ(Tipos(), QStringList{"resumo"}) << mensagens.join('|').toStdString();
            EXPECT_EQ(gravacoes, 1);
            EXPECT_FALSE(janela->SemServicosGravacao);
        } else {
            ASSERT_NE(Lista(), nullptr) << mensagens.join('|').toStdString();
            EXPECT_EQ(Lista()->texto.toStdString(), esperado.toStdString());
            EXPECT_EQ(gravacoes, 0);
        }
        EXPECT_EQ(Foto(), antes);
        Fecha();
    }
}

// A note holds at most 990 product items: 990 pass that rule, 991 do not.
TEST_F(ValidacaoCompra, NotaDeNoMaximo990Itens)
{
    const QString limite = QStringLiteral("A nota deve conter no máximo 990 itens.");
    for (const int itens : {990, 991}) {
        SCOPED_TRACE(itens);
        Prepara();
        // The first item repeated under the next numbers.
        Sql(QStringLiteral("DROP TABLE IF EXISTS ico; CREATE TEMP TABLE ico AS SELECT * FROM zelvar.ZV_ICO WHERE SEQUEN = '    859001' AND NUMITE = 1;"
                           "DO $$ BEGIN FOR n IN 2..%1 LOOP"
                           " UPDATE ico SET NUMITE = n; INSERT INTO zelvar.ZV_ICO SELECT * FROM ico;"
                           " END LOOP; END $$;")
                .arg(itens));
        Abre();
        ASSERT_EQ(dm->qr_Produto->RecordCount(), itens);
        Ok();
        ASSERT_NE(Lista(), nullptr);
        EXPECT_EQ(Lista()->texto.contains(limite), itens > 990) << Lista()->texto.left(300).toStdString();
        EXPECT_EQ(gravacoes, 0);
        Fecha();
    }
}

// The replacement cost of each item, kept for the save when the purchase updates costs and a
// cost variation is set: the product's (kind "G", ZV_GRA) or the branch's (kind "C", ZV_SAL).
TEST_F(ValidacaoCompra, CustoDeReposicaoPorTipoDeVariacao)
{
    struct Caso {
        const char* nome;
        const char* varcus;
        int variacao;
        const char* atucus;
        QStringList lista;
    };
    const Caso casos[] = {{"do produto", "G", 10, "T", {"1;001;005001;1;1;12.5"}},
                          {"da filial", "C", 10, "T", {"1;001;005001;1;1;11.25"}},
                          {"sem variação", "G", 0, "T", {}},
                          {"sem atualizar custos", "C", 10, "F", {}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Sql(QStringLiteral("DELETE FROM zelvar.ZV_SUB WHERE CODSUB = 8591;"
                           "INSERT INTO zelvar.ZV_SUB (CODSUB, NOMEXT, CODITE, ORDSUB) VALUES (8591, 'P', '1', 1);"
                           "DELETE FROM zelvar.TD_SUB WHERE CODTAB = 8591;"
                           "INSERT INTO zelvar.TD_SUB (CODTAB, NOMSUB) VALUES (8591, 'Tamanho');"
                           "UPDATE zelvar.ZV_GRA SET CUSREP = 12.5 WHERE FILMAT = '001' AND CODMAT = '005001' AND CODCOR = 1 AND CODTAM = 1;"
                           "DELETE FROM zelvar.ZV_SAL WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '005001' AND CODCOR = 1"
                           " AND CODTAM = 1 AND CODMUL = 0;"
                           "INSERT INTO zelvar.ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, REPCMP)"
                           " VALUES ('001', '001', '005001', 1, 1, 0, 11.25);"
                           "UPDATE zelvar.ZV_CFG SET VARCUS = '%1', VARIACAO_CUSTO = %2;"
                           "UPDATE zelvar.ZV_COM SET ATUCUS = '%3' WHERE SEQUEN = '    859001';"
                           "UPDATE zelvar.ZV_CLI SET ATUCUS = '%3' WHERE CODCLI = '   401'")
                .arg(QLatin1String(c.varcus))
                .arg(c.variacao)
                .arg(QLatin1String(c.atucus)));
        Abre();
        Ok();
        EXPECT_EQ(Lista(), nullptr) << Lista()->texto.toStdString();
        EXPECT_EQ(gravacoes, 1);
        EXPECT_EQ(janela->CustosReposicaoGravacao.join(',').toStdString(), c.lista.join(',').toStdString());
        Fecha();
    }
}

// A new purchase typed with only its net value and its item's reference: one window lists
// every header field and item column still missing; nothing is written.
TEST_F(ValidacaoCompra, CompraNovaSoComAReferencia)
{
    respostas[QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?")] = idNo;
    Abre("8599");
    EXPECT_EQ(ModoCompra, "I");
    // The items wait for the note's net value: typed on the totals page, then the products
    // tab clicked.
    ClicaAba(janela->pcNegocios, janela->tsTotais);
    janela->edValorLiq->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    janela->edValorLiq->selectAll();
    Teclas(janela->edValorLiq, QStringLiteral("100,00"));
    Tecla(janela->edValorLiq, Qt::Key_Tab);
    ClicaAba(janela->Fichario, janela->FichaProdutos);
    ASSERT_EQ(janela->Fichario->currentWidget(), janela->FichaProdutos) << mensagens.join('|').toStdString();
    janela->btIncluiItem->click();
    TZGrade* g = janela->gd_Produtos;
    QWidget* editor = EditaCelula(g, dm->qr_Produto->RecNo() - 1, QStringLiteral("REFPRO"));
    ASSERT_NE(editor, nullptr);
    auto* ed = qobject_cast<QLineEdit*>(editor);
    if (!ed)
        ed = editor->findChild<QLineEdit*>();
    ASSERT_NE(ed, nullptr);
    Teclas(ed, QStringLiteral("RC857"));
    ConfirmaCelula(g, editor);
    Tecla(g, Qt::Key_Tab);
    const QString antes = Foto();
    Ok();
    ASSERT_NE(Lista(), nullptr) << mensagens.join('|').toStdString();
    // A new purchase starts in the first sector of its list, so the sector is not asked for.
    EXPECT_EQ(Lista()->texto.toStdString(),
              "Informe o número de volumes.|Informe a Unidade Federativa da Nota!|"
              "Informe a CFOP da Nota em Dados Fiscais!|Informe a Espécie!|Informe as condições de pagamento da compra.|"
              "O total líquido informado (100,00) difere em (-100,00).|"
              "CST de impostos diferenciados não pode estar em branco para o item nº 1.|"
              "CST Tributado. Valor de PIS deve ser superior a 0 para o item nº 1.|"
              "CST Tributado. Base de PIS deve ser superior a 0 para o item nº 1.|"
              "CST Tributado. Percentual de PIS deve ser superior a 0 para o item nº 1.|"
              "CST Tributado. Valor de COFINS deve ser superior a 0 para o item nº 1.|"
              "CST Tributado. Base de COFINS deve ser superior a 0 para o item nº 1.|"
              "CST Tributado. Percentual de COFINS deve ser superior a 0 para o item nº 1.|"
              "Informe corretamente a quantidade comprada para o item nº 1.|Informe a CFOP para o item nº 1.|"
              "Informe a Origem para o item nº 1.|Informe o CST para o item nº 1.|Informe o CST para o item nº 1.|"
              "Informe o Tipo de Tributação para o item nº 1.");
    EXPECT_EQ(Tipos(), QStringList{"lista"});
    EXPECT_EQ(gravacoes, 0);
    EXPECT_EQ(Foto(), antes);
}

// The due dates of a new invoice's instalments, typed in their grid: they must not go back
// from one instalment to the next (equal dates pass) and none may fall before the purchase.
TEST_F(ValidacaoCompra, VencimentosDasParcelasDeUmaCompraNova)
{
    const QString ordem = QStringLiteral("As datas de vencimento no parcelamento das compras não estão em ordem crescente.");
    const QString antes1 = QStringLiteral("Vencimento da 1ª parcela é inferior à data da compra.");
    struct Caso {
        const char* nome;
        int dia1, dia2; // days from the purchase date
        QStringList mensagens;
    };
    const Caso casos[] = {{"em ordem", 10, 20, {}},
                          {"mesma data", 10, 10, {}},
                          {"a segunda antes da primeira", 20, 10, {ordem}},
                          {"a primeira antes da compra", -1, 10, {antes1}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        respostas[QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?")] = idNo;
        Abre("8599");
        ASSERT_EQ(ModoCompra, "I");
        ClicaAba(janela->pcNegocios, janela->tsTotais);
        DigitaESai(janela->edValorLiq, QStringLiteral("100,00"));
        ASSERT_TRUE(janela->rbNFFatura->isChecked());
        ClicaAba(janela->pcNegocios, janela->tsParcelamentos);
        const QDate compra = dm->qrDin_Compra->FieldByName("DATCMP").AsDate();
        ASSERT_TRUE(compra.isValid());
        TZGrade* g = janela->GridParcelas;
        TZQuery* pag = dm->PagCompra;
        for (const int dia : {c.dia1, c.dia2}) {
            janela->btIncluiParcela->click();
            const int linha = pag->RecNo() - 1;
            const QDate d = compra.addDays(dia);
            DigitaCelula(g, linha, "DATVEN", d.toString(QStringLiteral("ddMMyyyy")));
            ASSERT_EQ(pag->FieldByName("DATVEN").AsDate(), d);
            DigitaCelula(g, linha, "VLRPAR", QStringLiteral("50,00"));
        }
        ASSERT_EQ(pag->RecordCount(), 2);
        Ok();
        ASSERT_NE(Lista(), nullptr) << mensagens.join('|').toStdString();
        QStringList vistas;
        for (const QString& l : Lista()->texto.split('|'))
            if (l.contains(QStringLiteral("parcela")) || l.contains(QStringLiteral("vencimento")))
                vistas << l;
        EXPECT_EQ(vistas, c.mensagens) << Lista()->texto.toStdString();
        EXPECT_EQ(gravacoes, 0);
        Fecha();
    }
}

// The purchase's account becomes the one of its largest accounting row (the first of equal
// ones), in the window until the save.
TEST_F(ValidacaoCompra, ContaDaCompraEhADoMaiorRateio)
{
    struct Caso {
        const char* nome;
        int conta10, conta11, esperada;
    };
    for (const Caso& c : {Caso{"a maior é a segunda", 40, 60, 11}, Caso{"iguais: a primeira", 50, 50, 10}}) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Sql(QStringLiteral("UPDATE zelvar.ZV_COMXCTA SET VLRRAT = %1 WHERE SEQUEN = '    859001';"
                           "INSERT INTO zelvar.ZV_COMXCTA (CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA, TIPNOT, VLRRAT)"
                           " VALUES ('001', '    859001', '001', 11, 'G', 'C', %2)")
                .arg(c.conta10)
                .arg(c.conta11));
        Abre();
        ASSERT_EQ(dm->ContasContabeis->RecordCount(), 2);
        const QString antes = Foto();
        Ok();
        EXPECT_EQ(Lista(), nullptr) << Lista()->texto.toStdString();
        EXPECT_EQ(gravacoes, 1);
        EXPECT_EQ(dm->qrDin_Compra->FieldByName("SEQCTA").AsInteger(), c.esperada);
        EXPECT_EQ(dm->qrDin_Compra->FieldByName("FILCTA").AsString(), "001");
        EXPECT_EQ(Foto(), antes);
        Fecha();
    }
}

} // namespace
