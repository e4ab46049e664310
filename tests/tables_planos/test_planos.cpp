// "Tabela de Planos" driven offscreen as the finance staff keep the payment plans, over the
// demo's plans CREDEXCL (001/922, applicability 6, one branch row) and CARTAO2X (001/923,
// two branch rows, cards 1 and 2), the plans' counter of branch 001 at 930 and branch 003
// with the table code -3. Every save is checked in ZV_PLA, ZV_FILXPLA and ZV_PLAXCAR.
#include "ZVDCDPLA.h"
#include "ZVFCDPLA.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteDatas.h"
#include "ZVTestePrograma.h"
#include "ZVUCDPLA.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
QString M(std::initializer_list<const char*> mensagens)
{
    QString r;
    for (const char* m : mensagens)
        r += QStringLiteral("\n\r") + S(m);
    return r;
}

// An item picked from the open list with the mouse, the list's field focused first.
void Pega(QComboBox* c, int indice)
{
    c->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    c->setCurrentIndex(indice);
    emit c->activated(indice);
    QApplication::processEvents();
}

// The grid cell's list editor opened, the item starting with the text picked, the cell left.
void PegaNaCelula(TZGrade* g, int linha, const QString& campo, const QString& inicio)
{
    QWidget* editor = EditaCelula(g, linha, campo);
    auto* c = qobject_cast<QComboBox*>(editor);
    ASSERT_NE(c, nullptr);
    c->setCurrentIndex(c->findText(inicio, Qt::MatchStartsWith));
    ConfirmaCelula(g, editor);
}

TEST(PlanosPagamentoRegras, CodigoExternoEFiliais)
{
    // Branch table code 0 and plan 7; a negative code counts down from 1000.
    EXPECT_EQ(CodigoExternoPlano(0, 7), QStringLiteral("0000001007"));
    EXPECT_EQ(CodigoExternoPlano(-3, 931), QStringLiteral("0000997931"));
    EXPECT_EQ(CompletaCodigoExternoPlano(QStringLiteral(" 123 ")), QStringLiteral("0000000123"));
    EXPECT_EQ(CompletaCodigoExternoPlano(QStringLiteral("  ")), QString());

    struct Caso {
        QVector<TLinhaFilialPlano> linhas;
        const char* mensagem;
        QVector<int> vazias;
    };
    const QVariant nada;
    const Caso casos[] = {
        {{{1, "001"}, {nada, nada}, {2, "001"}}, "", {1}},
        {{{1, "001"}, {1, "001"}}, "Item duplicado na lista. Favor removê-lo.", {}},
        {{{nada, "001"}}, "Há itens em Filiais/Unidades que não possuem Unidade de Negócio definida.", {}},
        {{{1, nada}}, "Há itens em Filiais/Unidades que não possuem Filial definida.", {}},
    };
    for (const Caso& c : casos) {
        QVector<int> vazias;
        EXPECT_EQ(ConfereFiliaisPlano(c.linhas, vazias), S(c.mensagem));
        EXPECT_EQ(vazias, c.vazias) << c.mensagem;
    }
}

class PlanosPagamento : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        caixas.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        dm = std::make_unique<TdmPlanos>();
        AbreJanela();
    }
    void TearDown() override
    {
        FechaJanela();
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    void AbreJanela()
    {
        j = new TfrmPlanos(nullptr, dm.get());
        Ativa(j);
    }
    void FechaJanela()
    {
        if (j) {
            respostas = {idNo};
            j->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    QString Ultima() const { return caixas.isEmpty() ? QString() : caixas.last().mensagem; }

    // A new plan filled through its controls with everything a save asks for.
    void NovoPlanoCompleto(const QString& apelido)
    {
        j->BtnNovo->click();
        DigitaESai(j->DBDESPGT, QStringLiteral("  Plano de teste  "));
        DigitaESai(j->DBAPEPGT, apelido);
        Pega(j->DBNivUsuPla, 1);
        Pega(j->DBCODCOB, j->DBCODCOB->findData(QStringLiteral("2")));
        Pega(j->DBAPLICA, j->DBAPLICA->findData(QStringLiteral("0")));
        Pega(j->DBPREINF, 0);
        Pega(j->DBFORMUL, 1);
        Pega(j->DBCOMSOB, 0);
        Pega(j->DBFLGJUR, 0);
        Pega(j->DBCODMOE, j->DBCODMOE->findData(QStringLiteral("1")));
        Pega(j->cbBaixaGrid, 0);
        Pega(j->cbProtestoGrid, 3);
        for (QLineEdit* e : {j->DBPRIMIN, j->DBPRIMAX, j->DBPRIIDE})
            DigitaESai(e, QStringLiteral("100"));
        DigitaData(j->DBDATMIN, QStringLiteral("01012026"));
        DigitaData(j->DBDATMAX, QStringLiteral("31122026"));
    }
    void Campo(const char* campo, const QVariant& valor)
    {
        TZQuery* p = dm->Planos;
        if (p->State() == TZDataSetState::dsBrowse)
            p->Edit();
        p->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    }
    // Leaves "Plano:" standing on a plan: it opens for editing.
    void AbrePlano(const QString& apelido)
    {
        j->Localiza->setFocus(Qt::TabFocusReason);
        Pega(j->Localiza, j->Localiza->findText(apelido));
        Sai(j->Localiza);
        QApplication::processEvents();
    }

    std::unique_ptr<TdmPlanos> dm;
    QPointer<TfrmPlanos> j;
    QList<TMensagemMostrada> caixas;
    QList<int> respostas;
};

// A new plan left at its defaults: every failing check in order in one "Aviso" box, the
// protest instruction after them; nothing written, and the key drawn anyway.
TEST_F(PlanosPagamento, PlanoNovoComPadroesRecusado)
{
    const int antes = Valor("SELECT COUNT(*) FROM ZV_PLA").toInt();
    const int ultimo = Valor("SELECT ULTCOD FROM ZV_COD WHERE FILCOD = '001' AND CODTAB = 'PLA'").toInt();
    j->BtnNovo->click();
    j->OkBtn->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(caixas[0].tipo, 1);
    EXPECT_EQ(caixas[0].mensagem,
              M({"Preencha o Preço informado!", "Informe o nível autorizado!", "Informe a descrição do plano!",
                 "Informe o tipo de cobrança do plano!", "Informe fórmula da comissão!",
                 "Informe sobre que valor será gerada a comissão!", "Informe se o juro é Simples ou Composto!",
                 "Quando Número de Parcelas igual a 1, o 1º Recebimento (%) deve ser de 100% e vice-versa!",
                 "Informe o apelido do plano!", "Informe a data de validade mínima!", "Informe a data de validade máxima!",
                 "Informe a moeda das parcelas!", "Informe a aplicabilidade do plano!",
                 "Dados inválidos para o percentual do 1º recebimento!", "Informe a Instrução da Baixa!",
                 "Informe Instrução de Protesto."}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PLA").toInt(), antes);
    EXPECT_TRUE(j->Editando());
    EXPECT_EQ(dm->Planos->FieldByName("CODPGT").AsString().trimmed(), QString::number(ultimo + 1));
    // Pressed again: another number.
    j->OkBtn->click();
    EXPECT_EQ(dm->Planos->FieldByName("CODPGT").AsString().trimmed(), QString::number(ultimo + 2));
    EXPECT_EQ(dm->Planos->FieldByName("INDDES").AsCurrency(), Currency(100));
    EXPECT_EQ(dm->Planos->FieldByName("JURTOT").AsString(), QStringLiteral("T"));
}

// One change to a complete plan per case: the box holds exactly the messages expected (empty:
// the plan is saved), the "regardless" rules applying to greyed controls and the others not.
TEST_F(PlanosPagamento, ChecagensDoPlanoEmTabela)
{
    struct Caso {
        const char* nome;
        std::function<void(PlanosPagamento&)> muda;
        QString esperado;
    };
    const Caso casos[] = {
        {"completo", [](PlanosPagamento&) {}, QString()},
        {"proporcional sem desconto ideal", [](PlanosPagamento& t) { t.j->DBPropor->click(); },
         M({"Para planos com proporcionalidade de desconto/acrescimo, é necessário informar algum valor para o mesmo."})},
        {"sem juros no total com uma parcela", [](PlanosPagamento& t) { t.j->DBJURTOT->click(); },
         M({"Plano SEM juros sobre o total da nota devem ter mais que uma (1) parcela (Condições/Número de Parcelas)!"})},
        {"contrato sem meses",
         [](PlanosPagamento& t) {
             Pega(t.j->DBTIPPLA, 1);
             Pega(t.j->DBMOECOR, t.j->DBMOECOR->findData(QStringLiteral("2")));
         },
         M({"O nº de meses deve ser no mínimo igual a um (1) para Contratos!"})},
        {"validade invertida", [](PlanosPagamento& t) { DigitaData(t.j->DBDATMAX, QStringLiteral("31122025")); },
         M({"A data de validade máxima deve ser maior que a mínima!"})},
        {"validade de um dia", [](PlanosPagamento& t) { DigitaData(t.j->DBDATMAX, QStringLiteral("01012026")); }, QString()},
        {"bruto com comissões diferentes",
         [](PlanosPagamento& t) {
             Pega(t.j->DBCOMSOB, 1);
             DigitaESai(t.j->DBPERENT, QStringLiteral("2"));
         },
         M({"Comissão SOBRE valor bruto, não pode ter percentagem de ENTRADA diferente da percentagem das DEMAIS parcelas!"})},
        {"faixas de parcelas e prazo",
         [](PlanosPagamento& t) {
             DigitaESai(t.j->DBPARMAX, QStringLiteral("3"));
             DigitaESai(t.j->DBPARIDE, QStringLiteral("2"));
             DigitaESai(t.j->DBPRIMIN, QStringLiteral("50"));
             DigitaESai(t.j->DBMEDMAX, QStringLiteral("5"));
         },
         M({"Dados inválidos para o atraso do Cliente!", "Para mais de uma 1 parcela, informe o Prazo Médio!"})},
        {"boleto e índice", [](PlanosPagamento& t) {
             DigitaESai(t.j->DBACRBOL, QStringLiteral("-1"));
             DigitaESai(t.j->DBINDDES, QStringLiteral("150"));
         },
         M({"Dados inválidos para Valor de acréscimo para venda com boleto!",
            "Percentual de Redução do Desconto não pode ser maior que 100%"})},
        {"índice vazio", [](PlanosPagamento& t) { DigitaESai(t.j->DBINDDES, QString()); },
         M({"Informe o Percentual de Redução do Desconto."})},
        // Greyed by applicability 4: the minima are not asked for, the ideal ones still are.
        {"aplicabilidade 4",
         [](PlanosPagamento& t) {
             Pega(t.j->DBAPLICA, t.j->DBAPLICA->findData(QStringLiteral("4")));
             Sai(t.j->DBAPLICA);
             t.Campo("PRAMIN", QVariant());
             t.Campo("PRAIDE", QVariant());
         },
         M({"Informe o valor ideal do 1º Recebimento (dias)!"})},
        {"aplicabilidade 6 já usada",
         [](PlanosPagamento& t) { Pega(t.j->DBAPLICA, t.j->DBAPLICA->findData(QStringLiteral("6"))); },
         S("\n\rAplicabilidade \"Exclusivo de um plano\" já utilizada no plano \"CREDEXCL - Plano exclusivo do crediário\"!")},
        {"código externo de outro plano", [](PlanosPagamento& t) { DigitaESai(t.j->DBcodext, QStringLiteral("2922")); },
         M({"Código externo já usado em outro plano!"})},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString apelido = QStringLiteral("CASO%1").arg(++n);
        NovoPlanoCompleto(apelido);
        c.muda(*this);
        caixas.clear();
        j->OkBtn->click();
        const QString texto = caixas.isEmpty() ? QString() : caixas[0].mensagem;
        EXPECT_EQ(texto, c.esperado);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PLA WHERE APEPGT = '" + apelido + "'").toInt(), c.esperado.isEmpty() ? 1 : 0);
        FechaJanela();
        AbreJanela();
    }
}

// A plan typed through its tabs with two branch rows and two cards (one picked twice),
// saved, read back from the database and reopened by its nickname.
TEST_F(PlanosPagamento, NovoPlanoComFiliaisECartoesGravadoEReaberto)
{
    NovoPlanoCompleto(QStringLiteral("DOISX"));
    DigitaESai(j->DBPARMAX, QStringLiteral("2"));
    DigitaESai(j->DBPARIDE, QStringLiteral("2"));
    DigitaESai(j->DBPZOMAX, QStringLiteral("30"));
    DigitaESai(j->DBPZOIDE, QStringLiteral("15"));
    DigitaESai(j->DBPRIMIN, QStringLiteral("33,3333"));
    DigitaESai(j->DBPRIIDE, QStringLiteral("50,125"));
    DigitaESai(j->DBcodext, QStringLiteral("77"));
    j->Fichario->setCurrentWidget(j->tsMeios);
    j->USATEF->click();
    EXPECT_TRUE(j->gbCartoes->isVisible());
    const QStringList cartoes{QStringLiteral("Visa"), QStringLiteral("Mastercard"), QStringLiteral("Visa")};
    for (const QString& c : cartoes) {
        j->btIncluiParcela->click();
        Pega(j->DBCARTAO, j->DBCARTAO->findText(c));
    }
    EXPECT_EQ(Ultima(), S("Cartão já informado."));
    EXPECT_EQ(caixas.last().titulo, S("Atenção"));
    EXPECT_EQ(dm->qrPlanoCartao->RecordCount(), 2);
    dm->qrPlanoCartao->First();
    ClicaCelula(j->gdCartoes, Celula(j->gdCartoes, 0, QStringLiteral("FLGCRE")));

    j->Fichario->setCurrentWidget(j->tsFiliais);
    const QList<std::pair<QString, QString>> filiais{{QStringLiteral("001"), QStringLiteral("Loja")},
                                                     {QString(), QString()},
                                                     {QStringLiteral("002"), S("Administração")}};
    for (const auto& [filial, unidade] : filiais) {
        j->btIncluiFILXPLA->click();
        const int linha = dm->qrFILXPLA->LinhaAtual();
        if (!filial.isEmpty()) {
            PegaNaCelula(j->gridFILXPLA, linha, QStringLiteral("FILSEL"), filial);
            PegaNaCelula(j->gridFILXPLA, linha, QStringLiteral("CODCTR"), unidade);
        }
    }
    caixas.clear();
    j->OkBtn->click();
    ASSERT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_FALSE(j->Editando());

    const QString chave = QStringLiteral("(FILPGT, CODPGT) = (SELECT FILPGT, CODPGT FROM ZV_PLA WHERE APEPGT = 'DOISX')");
    EXPECT_EQ(Valor("SELECT DESPGT || '|' || APEPGT || '|' || CODEXT || '|' || PARMAX || '|' || PRIMIN || '|' || PRIIDE || "
                    "'|' || SIGNAT || '|' || USATEF || '|' || INDDES || '|' || ENTVLR || FATURA || TOTLIM FROM ZV_PLA WHERE "
                    + chave)
                  .toString(),
              QStringLiteral("Plano de teste|DOISX|0000000077|2|33.3333|50.1250|2|T|100.0000|FF0.00"));
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODFIL || FILSEL || '/' || CODCTR, ' ' ORDER BY FILSEL) FROM ZV_FILXPLA WHERE " + chave)
                  .toString(),
              QStringLiteral("001001/1 001002/2"));
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODFIL || CARTAO || FLGCRE || FLGDEB, ' ' ORDER BY CARTAO) FROM ZV_PLAXCAR WHERE " + chave)
                  .toString(),
              QStringLiteral("0011TF 0012FF"));

    // Reopened by its nickname: the rows and the boxes come back.
    AbrePlano(QStringLiteral("DOISX"));
    ASSERT_TRUE(j->Editando());
    EXPECT_EQ(j->DBDESPGT->text(), QStringLiteral("Plano de teste"));
    EXPECT_EQ(dm->qrFILXPLA->RecordCount(), 2);
    EXPECT_EQ(dm->qrPlanoCartao->RecordCount(), 2);
    EXPECT_TRUE(j->USATEF->isChecked());
    // Saved again: the external code stays, SIGNAT advances.
    j->OkBtn->click();
    EXPECT_EQ(Valor("SELECT CODEXT || '/' || SIGNAT FROM ZV_PLA WHERE " + chave).toString(), QStringLiteral("0000000077/3"));
}

// The external code made from the user's branch: table code 1 of branch 001 and -3 of 003.
TEST_F(PlanosPagamento, CodigoExternoGeradoPelaFilialDoUsuario)
{
    for (const auto& [filial, prefixo] : {std::pair{"001", "0000002"}, std::pair{"003", "0000997"}}) {
        FilialUsuario = QString::fromLatin1(filial);
        NovoPlanoCompleto(QStringLiteral("EXT") + filial);
        caixas.clear();
        j->OkBtn->click();
        ASSERT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
        EXPECT_EQ(Valor(QStringLiteral("SELECT CODEXT FROM ZV_PLA WHERE APEPGT = 'EXT%1'").arg(filial)).toString(),
                  QString::fromLatin1(prefixo) + dm->Planos->FieldByName("CODPGT").AsString().trimmed());
    }
}

// Branch rows that stop the save: their own information box alone, nothing written.
TEST_F(PlanosPagamento, LinhasDeFiliaisQueParamAGravacao)
{
    struct Caso {
        QList<std::pair<QVariant, QVariant>> linhas;
        const char* mensagem;
    };
    const Caso casos[] = {
        {{{"001", 1}, {"001", 1}}, "Item duplicado na lista. Favor removê-lo."},
        {{{"001", QVariant()}}, "Há itens em Filiais/Unidades que não possuem Unidade de Negócio definida."},
        {{{QVariant(), 2}}, "Há itens em Filiais/Unidades que não possuem Filial definida."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        NovoPlanoCompleto(QStringLiteral("FILIAIS"));
        DigitaESai(j->DBDESPGT, QString());
        for (const auto& [filial, unidade] : c.linhas) {
            j->btIncluiFILXPLA->click();
            dm->qrFILXPLA->FieldByName("FILSEL").SetValue(filial);
            dm->qrFILXPLA->FieldByName("CODCTR").SetValue(unidade);
        }
        caixas.clear();
        j->OkBtn->click();
        ASSERT_EQ(caixas.size(), 1);
        EXPECT_EQ(caixas[0].mensagem, S(c.mensagem));
        EXPECT_EQ(caixas[0].titulo, QStringLiteral("Aviso"));
        EXPECT_EQ(caixas[0].tipo, 2);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PLA WHERE APEPGT = 'FILIAIS'").toInt(), 0);
        FechaJanela();
        AbreJanela();
    }
}

// Moving the branch grid onto a row left with neither branch nor unit removes it; the row
// typed after it is saved alone.
TEST_F(PlanosPagamento, LinhaDeFilialVaziaSaiAoMudarDeLinha)
{
    NovoPlanoCompleto(QStringLiteral("LINHAS"));
    j->Fichario->setCurrentWidget(j->tsFiliais);
    j->btIncluiFILXPLA->click();
    j->btIncluiFILXPLA->click();
    PegaNaCelula(j->gridFILXPLA, 1, QStringLiteral("FILSEL"), QStringLiteral("002"));
    PegaNaCelula(j->gridFILXPLA, 1, QStringLiteral("CODCTR"), QStringLiteral("Loja"));
    ASSERT_EQ(dm->qrFILXPLA->RecordCount(), 2);
    Tecla(j->gridFILXPLA, Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_EQ(dm->qrFILXPLA->RecordCount(), 1);
    EXPECT_EQ(dm->qrFILXPLA->FieldByName("FILSEL").AsString(), QStringLiteral("002"));
    caixas.clear();
    j->OkBtn->click();
    ASSERT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_EQ(Valor("SELECT STRING_AGG(F.FILSEL || '/' || F.CODCTR, ' ') FROM ZV_FILXPLA F JOIN ZV_PLA P "
                    "ON P.FILPGT = F.FILPGT AND P.CODPGT = F.CODPGT WHERE P.APEPGT = 'LINHAS'")
                  .toString(),
              QStringLiteral("002/1"));
}

// Applicability 4 chosen and left on a plan with branch rows: the rows go at the save, the
// minima and maxima (and the ideal average term) are zeroed, the ideal instalments stay.
TEST_F(PlanosPagamento, AplicabilidadeQuatroRemoveFiliais)
{
    AbrePlano(QStringLiteral("CARTAO2X"));
    ASSERT_TRUE(j->Editando());
    ASSERT_EQ(dm->qrFILXPLA->RecordCount(), 2);
    Pega(j->DBAPLICA, j->DBAPLICA->findData(QStringLiteral("4")));
    Sai(j->DBAPLICA);
    EXPECT_FALSE(j->DBPARMIN->isEnabled());
    EXPECT_FALSE(j->Fichario->isTabEnabled(j->Fichario->indexOf(j->tsFiliais)));
    EXPECT_TRUE(j->DBPARIDE->isEnabled());
    DigitaESai(j->DBPRIIDE, QStringLiteral("100"));
    caixas.clear();
    j->OkBtn->click();
    ASSERT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_FILXPLA WHERE FILPGT = '001' AND CODPGT = '923'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT APLICA || '/' || PARMIN || '/' || PARMAX || '/' || PARIDE || '/' || PZOMAX || '/' || PZOIDE || "
                    "'/' || CODNAT FROM ZV_PLA WHERE FILPGT = '001' AND CODPGT = '923'")
                  .toString(),
              QStringLiteral("4/0/0/2/0/0/9220"));
}

// F6 deactivates the plan: marker and caption follow, and the save writes a negative SIGNAT
// (an applicability-6 plan that is deactivated skips the uniqueness rule).
TEST_F(PlanosPagamento, PlanoDesativadoGravaSignatNegativo)
{
    AbrePlano(QStringLiteral("CREDEXCL"));
    ASSERT_TRUE(j->Editando());
    EXPECT_EQ(j->BtnDesativa->text(), QStringLiteral("&Desativa"));
    Tecla(j->DBDESPGT, Qt::Key_F6);
    EXPECT_TRUE(j->DesativadoPla->isVisibleTo(j));
    EXPECT_EQ(j->BtnDesativa->text(), QStringLiteral("&Ativa"));
    caixas.clear();
    Tecla(j->DBDESPGT, Qt::Key_F12);
    ASSERT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_EQ(Valor("SELECT SIGNAT FROM ZV_PLA WHERE FILPGT = '001' AND CODPGT = '922'").toInt(), -3);
    // Esc in browse mode closes the window.
    Tecla(j->Localiza, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
}

// A database failure in the card rows: nothing of the plan is left, the error is shown and
// the window keeps what was typed; once the cause is gone the same plan is saved.
TEST_F(PlanosPagamento, FalhaNosCartoesNaoDeixaNadaGravado)
{
    Executa("ALTER TABLE ZV_PLAXCAR ADD CONSTRAINT CK_PLAXCAR_TESTE CHECK (CARTAO <> 2) NOT VALID");
    NovoPlanoCompleto(QStringLiteral("FALHA"));
    j->Fichario->setCurrentWidget(j->tsFiliais);
    j->btIncluiFILXPLA->click();
    dm->qrFILXPLA->FieldByName("FILSEL").SetValue("001");
    dm->qrFILXPLA->FieldByName("CODCTR").SetValue(1);
    j->Fichario->setCurrentWidget(j->tsMeios);
    j->USACRE->click();
    j->btIncluiParcela->click();
    Pega(j->DBCARTAO, j->DBCARTAO->findText(QStringLiteral("Mastercard")));
    caixas.clear();
    j->OkBtn->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].tipo, 0);
    EXPECT_TRUE(caixas[0].mensagem.contains(QStringLiteral("ck_plaxcar_teste"), Qt::CaseInsensitive)) << Ultima().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PLA WHERE APEPGT = 'FALHA'").toInt(), 0);
    const QString codigo = dm->Planos->FieldByName("CODPGT").AsString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_FILXPLA WHERE CODPGT = '" + codigo + "'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PLAXCAR WHERE CODPGT = '" + codigo + "'").toInt(), 0);
    EXPECT_TRUE(j->Editando());
    EXPECT_EQ(j->DBAPEPGT->text(), QStringLiteral("FALHA"));
    EXPECT_EQ(dm->qrFILXPLA->RecordCount(), 1);
    EXPECT_EQ(dm->qrPlanoCartao->RecordCount(), 1);

    Executa("ALTER TABLE ZV_PLAXCAR DROP CONSTRAINT CK_PLAXCAR_TESTE");
    caixas.clear();
    j->OkBtn->click();
    ASSERT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_FILXPLA F JOIN ZV_PLA P ON P.FILPGT = F.FILPGT AND P.CODPGT = F.CODPGT "
                    "WHERE P.APEPGT = 'FALHA'")
                  .toInt(),
              1);
    EXPECT_EQ(Valor("SELECT STRING_AGG(X.CARTAO::TEXT, ',') FROM ZV_PLAXCAR X JOIN ZV_PLA P ON P.FILPGT = X.FILPGT AND "
                    "P.CODPGT = X.CODPGT WHERE P.APEPGT = 'FALHA'")
                  .toString(),
              QStringLiteral("2"));
}

// The questions of the means of payment and the help text, as a user meets them.
TEST_F(PlanosPagamento, PerguntasEAvisosDaJanela)
{
    NovoPlanoCompleto(QStringLiteral("AVISOS"));
    j->Fichario->setCurrentWidget(j->tsMeios);
    caixas.clear();
    // Ticked by the user and answered No: cleared again.
    j->USACPP->setFocus();
    j->USACPP->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].titulo, S("Confirmação"));
    EXPECT_FALSE(j->USACPP->isChecked());
    // A finance company 0 disables "Débito em C/C" and clears it.
    Pega(j->cb_codfin, j->cb_codfin->findData(QStringLiteral("1")));
    EXPECT_TRUE(j->USADEB->isEnabled());
    j->USADEB->click();
    Pega(j->cb_codfin, j->cb_codfin->findData(QStringLiteral("0")));
    EXPECT_FALSE(j->USADEB->isEnabled());
    EXPECT_EQ(dm->Planos->FieldByName("USADEB").AsString(), QStringLiteral("F"));
    // Clearing "Contas Correntes" empties its type.
    j->USAC_C->click();
    Pega(j->cb_tipccc, j->cb_tipccc->findData(QStringLiteral("1")));
    j->USAC_C->click();
    EXPECT_FALSE(j->cb_tipccc->isEnabled());
    EXPECT_TRUE(dm->Planos->FieldByName("TIPCCC").IsNull());
    // Protest instruction 2: its notice and the days enabled; 3 disables them.
    caixas.clear();
    Pega(j->cbProtestoGrid, 2);
    EXPECT_TRUE(j->spDiasProtesto->isEnabled());
    ASSERT_FALSE(caixas.isEmpty());
    EXPECT_TRUE(caixas.last().mensagem.startsWith(S("Protestar em dias úteis")));
    Pega(j->cbProtestoGrid, 3);
    EXPECT_FALSE(j->spDiasProtesto->isEnabled());
    caixas.clear();
    j->btAvisoINDDES->click();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].mensagem.endsWith(S("3X por R$ 1.872,00\r\n4X por R$ 1.888,00")));
    EXPECT_TRUE(caixas[0].mensagem.contains(S("Exemplo: \r\n\r\nÀ VISTA - Índice de 100% do desconto\r\n")));
    // Desfaz asks before dropping the new plan; No keeps it.
    caixas.clear();
    j->BtnDesfaz->click();
    EXPECT_EQ(Ultima(), S("Foram inseridos dados. Deseja abandonar as alterações?"));
    EXPECT_TRUE(j->Editando());
    respostas = {idYes};
    Tecla(j->DBDESPGT, Qt::Key_Escape);
    EXPECT_FALSE(j->Editando());
}
} // namespace

// Opening a stored plan and saving it untouched keeps every stored value: the current-account
// and other-plan choices with their boxes clear, and the new-plan defaults (discount index,
// fine kind) that only a new plan takes.
TEST_F(PlanosPagamento, PlanoAbertoEGravadoSemMudarMantemValores)
{
    Executa("UPDATE ZV_PLA SET USAC_C = 'F', TIPCCC = 2, USAOUT = 'F', PLAOUT = 922 "
            "WHERE FILPGT = '001' AND CODPGT = '923'");
    FechaJanela();
    AbreJanela();
    AbrePlano(QStringLiteral("CARTAO2X"));
    ASSERT_TRUE(j->Editando());
    EXPECT_TRUE(j->cb_tipccc->isEnabled());
    EXPECT_TRUE(j->CB_PLAOUT->isEnabled());
    caixas.clear();
    j->OkBtn->click();
    ASSERT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_EQ(Valor("SELECT TIPCCC || '/' || PLAOUT || '/' || INDDES || '/' || INTPMU || '/' || JURTOT || '/' || SOBNEG "
                    "FROM ZV_PLA WHERE FILPGT = '001' AND CODPGT = '923'")
                  .toString(),
              QStringLiteral("2/922/90.0000/%/T/F"));
}

// On a new plan an emptied discount or rebate limit holds 0 again, so the save neither asks for
// it nor writes an empty value.
TEST_F(PlanosPagamento, LimitesDeDescontoEsvaziadosVoltamAZero)
{
    NovoPlanoCompleto(QStringLiteral("ZERADO"));
    const QList<std::pair<QLineEdit*, const char*>> edits{{j->DBDE1MIN, "DE1MIN"}, {j->DBDE1MAX, "DE1MAX"},
                                                          {j->DBDE1IDE, "DE1IDE"}, {j->DBABAMIN, "ABAMIN"},
                                                          {j->DBABAMAX, "ABAMAX"}};
    for (const auto& [edit, campo] : edits) {
        DigitaESai(edit, QStringLiteral("5"));
        DigitaESai(edit, QString());
        const TZField& f = dm->Planos->FieldByName(QString::fromLatin1(campo));
        EXPECT_FALSE(f.IsNull()) << campo;
        EXPECT_EQ(f.AsCurrency(), Currency(0)) << campo;
    }
    caixas.clear();
    j->OkBtn->click();
    ASSERT_TRUE(caixas.isEmpty()) << Ultima().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PLA WHERE APEPGT = 'ZERADO' AND DE1MIN = 0 AND DE1MAX = 0 AND DE1IDE = 0 "
                    "AND ABAMIN = 0 AND ABAMAX = 0")
                  .toInt(),
              1);
}

// A contract plan left with applicability 4 becomes a sale: the contract-only edits go away.
TEST_F(PlanosPagamento, AplicabilidadeQuatroEscondeCamposDeContrato)
{
    AbrePlano(QStringLiteral("CARTAO2X"));
    ASSERT_TRUE(j->Editando());
    Pega(j->DBTIPPLA, j->DBTIPPLA->findData(QStringLiteral("1")));
    ASSERT_FALSE(j->DBMOECOR->isHidden());
    ASSERT_FALSE(j->DBNROMES->isHidden());
    Pega(j->DBAPLICA, j->DBAPLICA->findData(QStringLiteral("4")));
    Sai(j->DBAPLICA);
    EXPECT_EQ(dm->Planos->FieldByName("TIPPLA").AsInteger(), 0);
    EXPECT_TRUE(j->DBMOECOR->isHidden());
    EXPECT_TRUE(j->DBNROMES->isHidden());
}

// After every post the first receipt and the fine show their formats again.
TEST_F(PlanosPagamento, FormatosVoltamAposGravarLinha)
{
    TZQuery* p = dm->Planos;
    ASSERT_TRUE(p->Active());
    const QString primin = p->FieldByName("PRIMIN").DisplayFormat, vltxmu = p->FieldByName("VLTXMU").DisplayFormat;
    ASSERT_FALSE(primin.isEmpty());
    ASSERT_FALSE(vltxmu.isEmpty());
    p->FieldByName("PRIMIN").DisplayFormat.clear();
    p->FieldByName("VLTXMU").DisplayFormat.clear();
    p->Edit();
    p->FieldByName("DESPGT").SetValue(QStringLiteral("Outra descrição"));
    p->Post();
    EXPECT_EQ(p->FieldByName("PRIMIN").DisplayFormat, primin);
    EXPECT_EQ(p->FieldByName("VLTXMU").DisplayFormat, vltxmu);
    p->CancelUpdates();
}

class PlanosPagamentoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(PlanosPagamentoNoPrograma, AbrePeloMenuTabelas)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmPlanos, nullptr);
    QAction* item = principal->ItemMenu(S("Tabelas > Planos de Pagamento"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    QPointer<TfrmPlanos> j = qobject_cast<TfrmPlanos*>(principal->LocalizaFormulario(QStringLiteral("frmPlanos")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmPlanos);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_GE(j->Localiza->findText(QStringLiteral("CREDEXCL")), 0);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}
