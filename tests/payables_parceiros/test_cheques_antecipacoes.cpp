// "Cheques Avulsos" and "Antecipações" opened from the started program's menu and used as the
// clerk does; the documents and current-account entries are read back from the database.
#include "ZVDANTPAG.h"
#include "ZVDCHFOR.h"
#include "ZVDPGTCH.h"
#include "ZVFANTPAG.h"
#include "ZVFCHFOR.h"
#include "ZVFPGTCH.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVFAchaBase.h"

#include <QScopeGuard>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

QVariant Valor(const QString& sql) { return ConexaoPadrao()->ExecSQLScalar(sql); }

// The database refuses a current-account entry of -666 (an insert that fails after the
// document was written).
const char* const Falha = R"SQL(
CREATE OR REPLACE FUNCTION zelvar.TESTE_RECUSA_CCC() RETURNS TRIGGER AS $$
BEGIN
    IF NEW.VLRLAN = -666 THEN RAISE EXCEPTION 'entrada recusada pelo teste'; END IF;
    RETURN NEW;
END $$ LANGUAGE plpgsql;
CREATE TRIGGER TG_TESTE_RECUSA_CCC BEFORE INSERT ON zelvar.ZV_CCC FOR EACH ROW EXECUTE FUNCTION zelvar.TESTE_RECUSA_CCC();
)SQL";

void Tecla(QWidget* w, int tecla)
{
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class ChequesAvulsosNoPrograma : public ZVPrograma::TTesteNoPrograma {
protected:
    TfrmChequeFornecedor* Abre(QStringList& caixas)
    {
        principal->ItemMenu(N("A Pagar > Cheques Avulsos"))->trigger();
        ZVPrograma::Espera(50);
        return qobject_cast<TfrmChequeFornecedor*>(principal->LocalizaFormulario(N("frmChequeFornecedor")));
        Q_UNUSED(caixas);
    }
    // Partner 001/57 typed as "57", the first account type and account, the cheque kind.
    void Preenche(TfrmChequeFornecedor* j, const char* valor)
    {
        j->edMarcaFil->setCurrentIndex(j->edMarcaFil->findData(N("001")));
        j->ComboDlgMarca->setFocus();
        j->ComboDlgMarca->setText(N("57"));
        j->ComboDlgMarca->setModified(true);
        emit j->ComboDlgMarca->editingFinished();
        j->cb_tipccc->setCurrentIndex(j->cb_tipccc->findData(N("1")));
        j->cb_doc->setCurrentIndex(j->cb_doc->findText(N("CHEQUE - A COMPENSAR")));
        j->cbconta->setCurrentIndex(0);
        j->edvalor->setText(N(valor));
    }
};

TEST_F(ChequesAvulsosNoPrograma, ValidaGravaEImprime)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    const auto semRoteiro = qScopeGuard([] { DefineRoteiroPesquisas(nullptr); });
    ConexaoPadrao()->ExecSQL(N("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, DATOPE, GLOBAL) VALUES "
                               "('001', '    57', 'FORNECEDOR D''AVULSO', 'AVULSO', TIMESTAMP '2026-10-01', 'I')"));
    TfrmChequeFornecedor* j = Abre(caixas);
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->windowTitle(), N("Cheques Avulsos"));

    // The change-cheque kind is never offered.
    for (int i = 0; i < j->cb_doc->count(); ++i)
        EXPECT_FALSE(j->cb_doc->itemText(i).toUpper().contains(N("TROCO"))) << j->cb_doc->itemText(i).toStdString();
    ASSERT_GE(j->cb_doc->findText(N("CHEQUE - A COMPENSAR")), 0);
    ASSERT_GT(j->cbconta->count(), 0);

    // An empty form: every check at once, LF CR after each; nothing written.
    const qlonglong docs = Valor(N("SELECT COUNT(*) FROM ZV_DOP")).toLongLong();
    j->edvalor->clear();
    EXPECT_FALSE(j->btOkClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas.last(), N("Informe a Filial do Cliente.\n\rInforme o Código do Cliente.\n\r"
                               "Informe o Tipo de Conta Corrente.\n\rInforme o Tipo de Documento.\n\r"
                               "Informe a Conta Bancária.\n\rInforme o valor.\n\r"));

    // The code typed as 57 comes back as the six-character code; a zero value is refused and
    // the form keeps its contents.
    Preenche(j, "0,00");
    EXPECT_EQ(j->ComboDlgMarca->text(), N("    57"));
    EXPECT_EQ(j->DBNOMMAR->text(), N("FORNECEDOR D'AVULSO"));
    caixas.clear();
    EXPECT_FALSE(j->btOkClick());
    EXPECT_EQ(caixas, QStringList{N("Informe um valor válido.\n\r")});
    EXPECT_EQ(j->ComboDlgMarca->text(), N("    57"));
    EXPECT_EQ(Valor(N("SELECT COUNT(*) FROM ZV_DOP")).toLongLong(), docs);

    // Saved without printing: the document and the debit in one go, the form cleared.
    const QString conta = j->cbconta->currentData().toString();
    j->edvalor->setText(N("1.234,56"));
    caixas.clear();
    j->Gerarsemimpresso1->trigger();
    EXPECT_EQ(caixas, QStringList{N("Dados gravados com sucesso!")});
    EXPECT_TRUE(j->ComboDlgMarca->text().isEmpty());
    EXPECT_TRUE(j->DBNOMMAR->text().isEmpty());
    EXPECT_EQ(j->cb_doc->currentIndex(), -1);
    const QString seq = Valor(N("SELECT SEQUEN FROM ZV_DOP WHERE FILCLI = '001' AND CODCLI = '    57'")).toString();
    ASSERT_FALSE(seq.isEmpty());
    EXPECT_EQ(seq.size(), 10);
    const QString dop = N("SELECT CODFIL||'|'||FILUSU||'|'||CODUSU||'|'||FILCTA||SEQCTA||TIPCTA||'|'||FILDES||'|'||"
                          "NUMIMP||'|'||VLRDOC||'|'||FLGEST||'|'||COALESCE(NUMDOC, '-')||'|'||DOMDOP||'|'||STDDOP "
                          "FROM ZV_DOP WHERE CODFIL = '001' AND SEQUEN = '%1'")
                            .arg(seq);
    EXPECT_EQ(Valor(dop).toString(),
              N("001|%1|%2|%3|001|0|1234.56|A|-|908001|1").arg(FilialUsuario, CodigoUsuario, conta));
    const QString ccc = N("SELECT CODFIL||'|'||TIPCCC||'|'||VLRLAN||'|'||STATUS||'|'||EXPORT||'|'||PORORI||'|'||NUMDOC"
                          " FROM ZV_CCC WHERE FILDOP = '001' AND SEQDOP = '%1'")
                            .arg(seq);
    EXPECT_EQ(Valor(ccc).toString(), N("001|1|-1234.56|A|F|0|CHEQUE AVULSO"));
    // The next key the payment window's trigger gives is past the loose cheque's.
    const qlonglong seguinte = Valor(N("SELECT NEXTVAL('SQDOP')")).toLongLong();
    EXPECT_GT(seguinte, seq.trimmed().toLongLong());

    // A database error: the message, nothing of the two rows, the user's edits still there.
    ExecutaComoSuperusuario(Banco(), N(Falha));
    Preenche(j, "666,00");
    caixas.clear();
    EXPECT_FALSE(j->btOkClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas.last().startsWith(N("Erro na gravação dos dados.\n\r"))) << caixas.last().toStdString();
    EXPECT_EQ(Valor(N("SELECT COUNT(*) FROM ZV_DOP WHERE VLRDOC = 666")).toLongLong(), 0);
    EXPECT_FALSE(ConexaoPadrao()->InTransaction());
    EXPECT_EQ(j->ComboDlgMarca->text(), N("    57"));

    // Esc on a completely filled form clears it.
    Preenche(j, "10,00");
    Tecla(j, Qt::Key_Escape);
    EXPECT_TRUE(j->ComboDlgMarca->text().isEmpty());
    EXPECT_NE(principal->LocalizaFormulario(N("frmChequeFornecedor")), nullptr);

    // "&Com impressão": saved, then the printing window preset to this account, kind, branch
    // and user's documents not yet printed; with a city the search lists the new cheque.
    Preenche(j, "80,00");
    caixas.clear();
    j->Gerarcomimpresso1->trigger();
    ZVPrograma::Espera(50);
    EXPECT_EQ(caixas.value(0), N("Dados gravados com sucesso!"));
    auto* imp = qobject_cast<TfrmChequesPagos*>(principal->LocalizaFormulario(N("frmChequesPagos")));
    ASSERT_NE(imp, nullptr);
    EXPECT_TRUE(imp->ckdoc->isChecked());
    EXPECT_TRUE(imp->ckusu->isChecked());
    EXPECT_TRUE(imp->ckdtpgt->isChecked());
    EXPECT_EQ(imp->cbTipoConta->currentData().toString(), N("908001"));
    EXPECT_EQ(imp->cbFilial->currentData().toString(), FilialAtual);
    const QStringList escolhida = imp->lcConta->currentData().toStringList();
    EXPECT_EQ(escolhida.value(0) + escolhida.value(1), conta.left(13));
    imp->edCidade->setText(N("CURITIBA"));
    caixas.clear();
    imp->btOKClick();
    ASSERT_TRUE(imp->dm->qrDinCheques->Active()) << caixas.join(" | ").toStdString();
    bool achou = false;
    for (imp->dm->qrDinCheques->First(); !imp->dm->qrDinCheques->Eof(); imp->dm->qrDinCheques->Next())
        achou = achou || imp->dm->qrDinCheques->FieldByName(N("VLRDOC")).AsFloat() == 80.0;
    EXPECT_TRUE(achou);
    imp->btCancelarClick();
    imp->close();

    // A refused save with printing: the error box, nothing saved, the printing window opens.
    j->btDesfazClick();
    j->cbconta->setCurrentIndex(0);
    j->cb_doc->setCurrentIndex(j->cb_doc->findText(N("CHEQUE - A COMPENSAR")));
    const qlonglong antes = Valor(N("SELECT COUNT(*) FROM ZV_DOP")).toLongLong();
    caixas.clear();
    j->Gerarcomimpresso1->trigger();
    ZVPrograma::Espera(50);
    EXPECT_TRUE(caixas.value(0).startsWith(N("Informe a Filial do Cliente."))) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor(N("SELECT COUNT(*) FROM ZV_DOP")).toLongLong(), antes);
    imp = qobject_cast<TfrmChequesPagos*>(principal->LocalizaFormulario(N("frmChequesPagos")));
    ASSERT_NE(imp, nullptr);
    EXPECT_TRUE(imp->ckdoc->isChecked());
    imp->close();

    // Esc on an incomplete form closes the window.
    j->btDesfazClick();
    Tecla(j, Qt::Key_Escape);
    ZVPrograma::Espera(50);
    EXPECT_EQ(principal->LocalizaFormulario(N("frmChequeFornecedor")), nullptr);
}

TEST(ChequesAvulsosRegras, ValorDigitado)
{
    const struct {
        const char* texto;
        bool valido;
    } casos[] = {{"0,00", false}, {"0,01", true}, {"-5,00", false}, {"1.234,56", true}, {"000", false}, {"abc", false}};
    for (const auto& c : casos)
        EXPECT_EQ(ValorDigitadoValido(N(c.texto)), c.valido) << c.texto;
}

class AntecipacoesNoPrograma : public ZVPrograma::TTesteNoPrograma {
protected:
    TfrmAntecipacoes* Abre()
    {
        principal->ItemMenu(N("A Pagar > Antecipações"))->trigger();
        ZVPrograma::Espera(50);
        return qobject_cast<TfrmAntecipacoes*>(principal->LocalizaFormulario(N("frmAntecipacoes")));
    }
    void Preenche(TfrmAntecipacoes* j, const char* codigo, const char* valor)
    {
        j->edParceiroFilial->setCurrentIndex(j->edParceiroFilial->findData(N("001")));
        j->edParceiroCodigo->setText(N(codigo));
        j->edParceiroCodigo->setModified(true);
        emit j->edParceiroCodigo->editingFinished();
        j->cbTipoCC->setCurrentIndex(j->cbTipoCC->findData(N("2")));
        j->cbPortador->setCurrentIndex(j->cbPortador->findData(N("122")));
        j->edValor->setText(N(valor));
        j->mmObservacao->setPlainText(N("adiantamento d'agosto"));
    }
};

TEST_F(AntecipacoesNoPrograma, ValidaPerguntaEGrava)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idNo));
    // A search dialog that would be shown is cancelled (the unknown partner below).
    DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    const auto semRoteiro = qScopeGuard([] { DefineRoteiroPesquisas(nullptr); });
    TfrmAntecipacoes* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // Only active bank bearers are offered.
    EXPECT_GE(j->cbPortador->findData(N("122")), 0);
    EXPECT_LT(j->cbPortador->findData(N("1")), 0);
    EXPECT_LT(j->cbPortador->findData(N("4")), 0);

    const qlonglong entradas = Valor(N("SELECT COUNT(*) FROM ZV_CCC")).toLongLong();
    j->edValor->clear();
    EXPECT_FALSE(j->btOkClick());
    EXPECT_EQ(caixas, QStringList{N("Informe a Filial do Parceiro.\nInforme o Código do Parceiro.\n"
                                    "Informe o Tipo de Conta Corrente.\nInforme o Portador.\nInforme o Valor.\n")});

    // 0,00 and a minus sign are refused.
    for (const char* v : {"0,00", "-10,00"}) {
        Preenche(j, "1", v);
        caixas.clear();
        EXPECT_FALSE(j->btOkClick());
        EXPECT_EQ(caixas, QStringList{N("Informe um valor válido.\n")}) << v;
    }

    // A partner that does not exist is refused.
    Preenche(j, "999998", "10,00");
    caixas.clear();
    EXPECT_FALSE(j->btOkClick());
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas.last().startsWith(N("Parceiro não cadastrado."))) << caixas.last().toStdString();

    // A deactivated partner: the question; No writes nothing and keeps the fields.
    Preenche(j, "9", "10,00");
    caixas.clear();
    EXPECT_FALSE(j->btOkClick());
    EXPECT_EQ(caixas, QStringList{N("O parceiro informado está desativado. Deseja continuar mesmo assim?")});
    EXPECT_EQ(j->edParceiroCodigo->text(), N("     9"));
    EXPECT_EQ(Valor(N("SELECT COUNT(*) FROM ZV_CCC")).toLongLong(), entradas);

    // 0,01 passes; an advance of 250,00 is saved with its bearer and remark.
    Preenche(j, "1", "250,00");
    caixas.clear();
    EXPECT_TRUE(j->btOkClick());
    EXPECT_EQ(caixas, QStringList{N("Dados gravados com sucesso!")});
    EXPECT_TRUE(j->edParceiroCodigo->text().isEmpty());
    EXPECT_TRUE(j->mmObservacao->toPlainText().isEmpty());
    EXPECT_EQ(Valor(N("SELECT CODFIL||'|'||FILCLI||'|'||CODCLI||'|'||TIPCCC||'|'||VLRLAN||'|'||STATUS||'|'||EXPORT||'|'"
                      "||PORORI||'|'||COMPLE||'|'||FILUSU||'|'||CODUSU||'|'||LENGTH(SEQUEN) FROM ZV_CCC "
                      "WHERE NUMDOC = 'ANTECIPACAO'"))
                  .toString(),
              N("%1|001|     1|2|-250.00|P|F|122|adiantamento d'agosto|%2|%3|10").arg(FilialAtual, FilialUsuario, CodigoUsuario));
    Preenche(j, "1", "0,01");
    caixas.clear();
    EXPECT_TRUE(j->btOkClick());

    // Esc: a filled window is cleared, a partly filled one closed.
    Preenche(j, "1", "5,00");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(j, &esc);
    EXPECT_TRUE(j->edParceiroCodigo->text().isEmpty());
    j->edParceiroFilial->setCurrentIndex(j->edParceiroFilial->findData(N("001")));
    QApplication::sendEvent(j, &esc);
    ZVPrograma::Espera(50);
    EXPECT_EQ(principal->LocalizaFormulario(N("frmAntecipacoes")), nullptr);
}

} // namespace
