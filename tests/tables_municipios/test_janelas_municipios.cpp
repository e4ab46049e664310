// The municipality register with its districts and streets, driven offscreen: a
// municipality created with its IBGE code, found again by its code and by the search, a
// district and two streets added and saved, a street outside the range refused, and a
// conflicting range answered No and then Yes; the rows checked in ZV_MUN, ZV_BAI, ZV_LOG.
#include "ZVCGrade.h"
#include "ZVDCDBAI.h"
#include "ZVDCDLOG.h"
#include "ZVDMUNIC.h"
#include "ZVFAchaBase.h"
#include "ZVFCDBAI.h"
#include "ZVFCDLOG.h"
#include "ZVFMUNIC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace ZVControles;

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

// The cell typed as a person does: its editor opened, the text put in, the cell left.
void DigitaCelula(TZGrade* g, int linha, const char* campo, const QString& texto)
{
    QWidget* editor = EditaCelula(g, linha, QString::fromLatin1(campo));
    ASSERT_NE(editor, nullptr) << campo;
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        e->setText(texto);
    else if (auto* c = qobject_cast<QComboBox*>(editor)) {
        const int i = c->findText(texto);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(texto);
    }
    ConfirmaCelula(g, editor);
}

void EscolheTexto(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    Escolhe(c, i);
    QApplication::processEvents();
}
} // namespace

class JanelasMunicipios : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        // District codes are drawn per branch.
        FilialAtual = QStringLiteral("001");
        caixas.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        j = new TfrmMunicipios(nullptr);
        Ativa(j);
    }
    void TearDown() override
    {
        respostas = {idNo, idNo, idNo};
        if (frmLogradouro)
            frmLogradouro->close();
        if (frmBairro)
            frmBairro->close();
        if (j)
            j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRoteiroPesquisas(nullptr);
        DefineRespostaMensagens(nullptr);
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    QStringList Textos() const
    {
        QStringList r;
        for (const auto& c : caixas)
            r << c.mensagem;
        return r;
    }
    // A new municipality typed in the window.
    void DigitaNovo(const QString& cepini, const QString& codcep, const QString& uf, const QString& ibge, const QString& nome)
    {
        j->btNovo->click();
        QApplication::processEvents();
        ASSERT_TRUE(j->Editando());
        EXPECT_FALSE(j->cb_Ibg->isEnabled());
        DigitaESai(j->dbCEPINI, cepini);
        DigitaESai(j->DBCEPFin, codcep);
        EscolheTexto(j->dbUF, uf);
        Sai(j->dbUF);
        QApplication::processEvents();
        EXPECT_TRUE(j->cb_Ibg->isEnabled());
        EscolheTexto(j->cb_Ibg, ibge);
        DigitaESai(j->dbCidade, nome);
    }

    QPointer<TfrmMunicipios> j;
    QList<TMensagemMostrada> caixas;
    QList<int> respostas;
};

TEST_F(JanelasMunicipios, MunicipioBairroELogradouros)
{
    // Idle: the code and "&Novo" only.
    EXPECT_TRUE(j->dbCodigo->isEnabled());
    EXPECT_FALSE(j->PanelDados->isEnabled());
    EXPECT_FALSE(j->btOk->isEnabled());
    const qint64 antes = Valor("SELECT last_value FROM sqmun").toLongLong();

    DigitaNovo("69300", "69339", "RR", "Boa Vista", "BOA VISTA");
    // The IBGE list of the state, ordered by the name without accents.
    EXPECT_EQ(j->cb_Ibg->itemText(0), QStringLiteral("Alto Alegre"));
    EXPECT_EQ(j->cb_Ibg->itemText(1), QStringLiteral("Amajari"));
    EXPECT_EQ(j->dbEstado->currentText(), QStringLiteral("Roraima"));
    EXPECT_TRUE(j->dbCodigo->text().isEmpty());
    Tecla(j->dbCidade, Qt::Key_F12);
    ASSERT_TRUE(j->Gravado()) << Textos().join(" | ").toStdString();
    EXPECT_EQ(Textos(), QStringList{S("Gravação efetuada com sucesso.")});
    EXPECT_FALSE(j->Editando());
    const QString codigo = Valor("SELECT CODIGO FROM ZV_MUN WHERE NOMCID = 'BOA VISTA'").toString();
    EXPECT_EQ(codigo.size(), 6);
    EXPECT_GT(codigo.trimmed().toLongLong(), antes);
    EXPECT_EQ(Valor("SELECT SIGEST || ' ' || CEPINI || '-' || CODCEP || ' ' || CODIBG FROM ZV_MUN WHERE NOMCID = 'BOA VISTA'")
                  .toString(),
              QStringLiteral("RR 69300-69339 1400100"));

    // Found by its code typed without the blanks; the UF changed keeps the IBGE code.
    caixas.clear();
    DigitaESai(j->dbCodigo, codigo.trimmed());
    ASSERT_TRUE(j->Editando()) << Textos().join(" | ").toStdString();
    EXPECT_EQ(j->dbCidade->text(), QStringLiteral("BOA VISTA"));
    EXPECT_EQ(j->cb_Ibg->currentText(), QStringLiteral("Boa Vista"));
    EXPECT_TRUE(j->btExcluir->isEnabled());
    EXPECT_TRUE(j->btBairros->isEnabled());

    // "&Bairros" (F7): a new list, one district typed and saved with its code from
    // PROXIMOCODIGO.
    Tecla(j->dbCidade, Qt::Key_F7);
    ASSERT_TRUE(frmBairro && frmBairro->isVisible());
    TfrmBairro* b = frmBairro;
    EXPECT_EQ(b->lbCidade->text(), QStringLiteral("BOA VISTA - RR"));
    Tecla(b->edFiltro, Qt::Key_F10);
    ASSERT_TRUE(b->btOk->isEnabled());
    ASSERT_EQ(b->Dm()->qr_Bairro->RecordCount(), 1);
    const QString codbai = b->Dm()->qr_Bairro->FieldByName("CODBAI").AsString();
    EXPECT_FALSE(codbai.trimmed().isEmpty());
    // Saving a nameless district is refused.
    b->btOk->click();
    EXPECT_EQ(caixas.last().mensagem, QStringLiteral("O nome do bairro precisa estar preenchido"));
    DigitaCelula(b->grBairro, 0, "NOMBAI", QStringLiteral("CAUAME NOVO"));
    ASSERT_TRUE(b->btOkClick()) << Textos().join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT CODBAI || '|' || CODMUN FROM ZV_BAI WHERE NOMBAI = 'CAUAME NOVO'").toString(), codbai + "|" + codigo);

    // The filter matches inside the name; a filter matching nothing says so.
    caixas.clear();
    Substitui(b->edFiltro, QStringLiteral("xyz"));
    Tecla(b->edFiltro, Qt::Key_F4);
    EXPECT_EQ(Textos(), QStringList{S("Nenhum registro satisfaz a condição")});
    EXPECT_FALSE(b->grBairro->isEnabled());
    Substitui(b->edFiltro, QStringLiteral("me no"));
    EXPECT_EQ(b->edFiltro->text(), QStringLiteral("ME NO"));
    Tecla(b->edFiltro, Qt::Key_F4);
    ASSERT_TRUE(b->grBairro->isEnabled());
    ASSERT_EQ(b->Dm()->qr_Bairro->RecordCount(), 1);

    // "&Logradouros.": two streets, the first starting with the municipality's CEPINI.
    b->btLogradouros->click();
    ASSERT_TRUE(frmLogradouro && frmLogradouro->isVisible());
    TfrmLogradouro* l = frmLogradouro;
    EXPECT_EQ(l->lbBairro->text(), QStringLiteral("CAUAME NOVO"));
    Tecla(l->edFiltro, Qt::Key_F10);
    TZQuery* ruas = l->Dm()->qr_Logradouro;
    ASSERT_EQ(ruas->RecordCount(), 1);
    EXPECT_EQ(ruas->FieldByName("CODCEP").AsString(), QStringLiteral("69300"));
    DigitaCelula(l->grLogradouro, 0, "TIPLOG", QStringLiteral("AV"));
    DigitaCelula(l->grLogradouro, 0, "NOMLOG", QStringLiteral("CAPITAO ENE GARCEZ"));
    // Left with the five digits: refused for not having eight.
    caixas.clear();
    EXPECT_FALSE(l->btOkClick());
    EXPECT_EQ(Textos(), QStringList{S("O CEP do logradouro precisa ter oito dígitos")});
    DigitaCelula(l->grLogradouro, 0, "CODCEP", QStringLiteral("69301000"));
    l->btIncluir->click();
    ASSERT_EQ(ruas->RecordCount(), 2);
    DigitaCelula(l->grLogradouro, 1, "TIPLOG", QStringLiteral("R"));
    DigitaCelula(l->grLogradouro, 1, "NOMLOG", QStringLiteral("DAS FLORES"));
    // Outside the range: refused, the CEP editable for the correction.
    DigitaCelula(l->grLogradouro, 1, "CODCEP", QStringLiteral("69400000"));
    caixas.clear();
    EXPECT_FALSE(l->btOkClick());
    EXPECT_EQ(Textos(), QStringList{S("O CEP não corresponde a faixa de CEPs do Município.")});
    EXPECT_FALSE(ruas->FieldByName("CODCEP").ReadOnly);
    DigitaCelula(l->grLogradouro, 1, "CODCEP", QStringLiteral("69339999"));
    ASSERT_TRUE(l->btOkClick()) << Textos().join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT string_agg(CODCEP || ' ' || TIPLOG || ' ' || NOMLOG, ', ' ORDER BY CODCEP) FROM ZV_LOG "
                    "WHERE CODBAI = '" + codbai + "' AND CODTAB IS NOT NULL")
                  .toString(),
              QStringLiteral("69301000 AV CAPITAO ENE GARCEZ, 69339999 R DAS FLORES"));

    // Listed again: a stored street's CEP cannot be changed; a name changed is written by key.
    Tecla(l->edFiltro, Qt::Key_F4);
    ASSERT_EQ(ruas->RecordCount(), 2);
    EXPECT_TRUE(ruas->FieldByName("CODCEP").ReadOnly);
    DigitaCelula(l->grLogradouro, 1, "COMPLE", QStringLiteral("ATE 100"));
    ASSERT_TRUE(l->btOkClick());
    EXPECT_EQ(Valor("SELECT COMPLE FROM ZV_LOG WHERE CODCEP = '69339999'").toString(), QStringLiteral("ATE 100"));
    // Deleted in the list and cancelled: nothing reaches the database.
    Tecla(l->edFiltro, Qt::Key_F4);
    respostas = {idYes, idYes};
    l->btExcluir->click();
    EXPECT_EQ(ruas->RecordCount(), 1);
    Tecla(l->grLogradouro, Qt::Key_Escape);
    EXPECT_FALSE(l->btOk->isEnabled());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LOG WHERE CODBAI = '" + codbai + "'").toInt(), 2);
    l->close();
    EXPECT_FALSE(l->isVisible());
    b->close();
    EXPECT_FALSE(b->isVisible());

    // Another UF: its IBGE list, the IBGE code chosen kept; undone, nothing written.
    EscolheTexto(j->dbUF, QStringLiteral("AP"));
    Sai(j->dbUF);
    QApplication::processEvents();
    EXPECT_EQ(j->cb_Ibg->itemText(0), S("Amapá"));
    EXPECT_EQ(j->Dm()->qrDinMun->FieldByName("CODIBG").AsString().trimmed(), QStringLiteral("1400100"));
    respostas = {idYes};
    Tecla(j->dbCEPINI, Qt::Key_Escape);
    EXPECT_FALSE(j->Editando());
    EXPECT_EQ(Valor("SELECT SIGEST || CODIBG FROM ZV_MUN WHERE NOMCID = 'BOA VISTA'").toString(), QStringLiteral("RR1400100"));
}

TEST_F(JanelasMunicipios, FaixaEmConflitoNaoESimEBusca)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle; INSERT INTO ZV_MUN (CODIGO, NOMCID, SIGEST, CODIBG, CEPINI, CODCEP) "
        "VALUES ('   951', 'MACAPA', 'AP', 1600303, '68900', '68914') ON CONFLICT DO NOTHING"));
    const int antes = Valor("SELECT COUNT(*) FROM ZV_MUN").toInt();
    DigitaNovo("68910", "68920", "AP", "Santana", "SANTANA");
    respostas = {idNo};
    EXPECT_FALSE(j->btOkClick());
    ASSERT_FALSE(caixas.isEmpty());
    EXPECT_EQ(caixas.last().mensagem,
              S("Estes valores estão dentro da faixa de 68900 a 68914\rcadastrados para a cidade de MACAPA-AP [    951 ]\r"
                "Deseja gravar as alterações ?"));
    EXPECT_EQ(caixas.last().tipo, 4);
    // No: the new row is dropped, nothing written, the window still editing.
    EXPECT_TRUE(j->Editando());
    EXPECT_TRUE(j->Dm()->qrDinMun->IsEmpty());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MUN").toInt(), antes);

    Tecla(j->dbCEPINI, Qt::Key_Escape);
    EXPECT_FALSE(j->Editando());
    DigitaNovo("68910", "68920", "AP", "Santana", "SANTANA");
    respostas = {idYes};
    ASSERT_TRUE(j->btOkClick()) << Textos().join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT CEPINI || '-' || CODCEP || ' ' || CODIBG FROM ZV_MUN WHERE NOMCID = 'SANTANA'").toString(),
              QStringLiteral("68910-68920 1600600"));

    // The field checks in one box, nothing written.
    caixas.clear();
    j->btNovo->click();
    DigitaESai(j->dbCEPINI, QStringLiteral("68000"));
    DigitaESai(j->DBCEPFin, QStringLiteral("67999"));
    EXPECT_FALSE(j->btOkClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].mensagem, S("Informe uma Unidade da Federação.\rInforme o nome do Município.\r"
                                    "CEP inicial maior que CEP final.\rInforme um Município na Tabela do IBGE válido.\r"));
    EXPECT_TRUE(j->Editando());
    EXPECT_EQ(j->dbCEPINI->text(), QStringLiteral("68000"));
    caixas.clear();
    DigitaESai(j->DBCEPFin, QString());
    EXPECT_FALSE(j->btOkClick());
    EXPECT_EQ(Textos(), QStringList{S("Dados de CEP incompletos, verifique.")});
    respostas = {idYes};
    Tecla(j->dbCEPINI, Qt::Key_Escape);
    EXPECT_FALSE(j->Editando());

    // The search: cancelled loads nothing and says nothing; a chosen code is loaded.
    caixas.clear();
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.Tecla(Qt::Key_Escape); });
    Tecla(j->dbCodigo, Qt::Key_F4);
    EXPECT_FALSE(j->Editando());
    EXPECT_TRUE(caixas.isEmpty()) << Textos().join(" | ").toStdString();
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        d.Digita("EdNome", "MACAPA");
        d.Tecla(Qt::Key_F4);
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Return);
    });
    Tecla(j->dbCodigo, Qt::Key_F4);
    ASSERT_TRUE(j->Editando()) << Textos().join(" | ").toStdString();
    EXPECT_EQ(j->dbCidade->text(), QStringLiteral("MACAPA"));
    // An unknown code warns.
    Tecla(j->dbCEPINI, Qt::Key_Escape);
    caixas.clear();
    DigitaESai(j->dbCodigo, QStringLiteral("99999"));
    EXPECT_FALSE(j->Editando());
    EXPECT_EQ(Textos(), QStringList{S("Nenhum município foi selecionado!")});

    // Deleted after the question.
    DigitaESai(j->dbCodigo, QStringLiteral("951"));
    ASSERT_TRUE(j->Editando());
    respostas = {idYes};
    Tecla(j->dbCEPINI, Qt::Key_F6);
    EXPECT_FALSE(j->Editando());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MUN WHERE CODIGO = '   951'").toInt(), 0);
}

// A branch created after districts exist: its first district gets a code no other branch
// holds, and is saved at the first try; a code stored by hand is never handed out again.
TEST_F(JanelasMunicipios, PrimeiroBairroDeFilialNova)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle; INSERT INTO TD_FIL (CODFIL, NOMFIL) VALUES ('N65', 'FILIAL NOVA') "
        "ON CONFLICT DO NOTHING"));
    FilialAtual = QStringLiteral("N65");
    const int antes = Valor("SELECT COUNT(*) FROM ZV_BAI").toInt();
    ASSERT_GT(antes, 0);

    DigitaESai(j->dbCodigo, QStringLiteral("1"));
    ASSERT_TRUE(j->Editando()) << Textos().join(" | ").toStdString();
    Tecla(j->dbCidade, Qt::Key_F7);
    ASSERT_TRUE(frmBairro && frmBairro->isVisible());
    TfrmBairro* b = frmBairro;
    Tecla(b->edFiltro, Qt::Key_F10);
    const QString codbai = b->Dm()->qr_Bairro->FieldByName("CODBAI").AsString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_BAI WHERE TRIM(CODBAI) = '" + codbai.trimmed() + "'").toInt(), 0);
    DigitaCelula(b->grBairro, 0, "NOMBAI", QStringLiteral("JARDIM DA FILIAL NOVA"));
    ASSERT_TRUE(b->btOkClick()) << Textos().join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_BAI").toInt(), antes + 1);
    EXPECT_EQ(Valor("SELECT TRIM(CODBAI) FROM ZV_BAI WHERE NOMBAI = 'JARDIM DA FILIAL NOVA'").toString(), codbai.trimmed());

    // A code stored without the counter (loaded or typed) is skipped by every branch.
    const qint64 manual = codbai.trimmed().toLongLong() + 50;
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_BAI (CODBAI, NOMBAI, CODMUN) VALUES (LPAD('%1', 6), 'A MAO', '     1')")
                           .arg(manual));
    for (const char* filial : {"N65", "001"})
        EXPECT_GT(Valor(QStringLiteral("SELECT PROXIMOCODIGO('ZV_BAI', '%1') FROM DUAL").arg(QLatin1String(filial)))
                      .toLongLong(),
                  manual)
            << filial;
}
