// The Sintegra dialog and the series window as a person uses them in the started program:
// opened from the menu, driven through their controls, the file and the rows checked after.
#include "ZVTesteSintegra.h"

#include "ZVCGrade.h"
#include "ZVDTBFIS.h"
#include "ZVFEXPFI.h"
#include "ZVFTBFIS.h"
#include "ZVTestePrograma.h"
#include "ZVUIniLocal.h"
#include "ZVUFNGER.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace ZVSintegraTeste;

namespace {
class SintegraNoPrograma : public ZVPrograma::TTesteNoPrograma {
protected:
    void PreparaCenario()
    {
        std::unique_ptr<TZConnection> c(ConectaBancoTeste(Banco()));
        CriaCenario(c.get());
    }
    qint64 Conta(const QString& sql)
    {
        std::unique_ptr<TZConnection> c(ConectaBancoTeste(Banco()));
        return c->ExecSQLScalar(sql).toLongLong();
    }
    TfrmExportacaoFiscal* AbreDialogo()
    {
        QAction* item = principal->ItemMenu(QStringLiteral("Comunicação > Exportação > Fiscal > Sintegra"));
        if (!item)
            return nullptr;
        item->trigger();
        ZVPrograma::Espera(50);
        return qobject_cast<TfrmExportacaoFiscal*>(principal->LocalizaFormulario(QStringLiteral("frmExportacaoFiscal")));
    }
    void Preenche(TfrmExportacaoFiscal* j, const QString& arquivo)
    {
        j->ckVendas->setChecked(true);
        j->ckCompras->setChecked(true);
        j->ckFretes->setChecked(true);
        j->cbFilial->setCurrentIndex(j->cbFilial->findData(QStringLiteral("091")));
        j->DataInicial->setDate(QDate(2026, 11, 1));
        j->DataFinal->setDate(QDate(2026, 11, 30));
        j->path->setText(arquivo);
        j->cb_54->setChecked(true);
        j->cb_60I->setChecked(true);
        j->cb_60D->setChecked(true);
        j->cb_60R->setChecked(true);
    }
};
// One start of the program per suite.
class SintegraSemPermissao : public SintegraNoPrograma {};
class SintegraSeriesNoPrograma : public SintegraNoPrograma {};
}  // namespace

TEST_F(SintegraNoPrograma, DoMenuAoArquivoGravado)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    PreparaCenario();
    TfrmExportacaoFiscal* j = AbreDialogo();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->windowTitle(), "Exportação Fiscal");
    // With no saved settings the optional records open unticked.
    EXPECT_FALSE(j->cb_60D->isChecked());
    ASSERT_GE(j->cbFilial->findData(QStringLiteral("091")), 0);

    // The refusals in order, each with its focus.
    j->activateWindow();
    j->btOK->click();
    EXPECT_EQ(caixas.takeLast(), "Informe ao menos uma das opções (Compras, Fretes ou Vendas)!");
    j->ckVendas->setChecked(true);
    j->btOK->click();
    EXPECT_EQ(caixas.takeLast(), "Informe uma filial!");
    j->cbFilial->setCurrentIndex(j->cbFilial->findData(QStringLiteral("091")));
    j->DataInicial->setDate(QDate(2026, 12, 1));
    j->DataFinal->setDate(QDate(2026, 11, 30));
    j->btOK->click();
    EXPECT_EQ(caixas.takeLast(), "Data final deve ser maior ou igual a data inicial!");
    j->DataInicial->setDate(QDate(2026, 11, 1));
    j->path->setText(QStringLiteral("   "));
    j->btOK->click();
    EXPECT_EQ(caixas.takeLast(), "Informe um nome para o arquivo!");

    // The whole run: the validation view lists problems of the demo's other documents; the
    // user goes on, and the file is the golden one.
    const QString arquivo = Pasta().filePath(QStringLiteral("SINT.TXT"));
    Preenche(j, arquivo);
    j->btOK->click();
    EXPECT_TRUE(caixas.contains(QStringLiteral("Arquivo \"") + arquivo + QStringLiteral("\" gerado com sucesso.")))
        << caixas.join(" | ").toStdString();
    EXPECT_EQ(LeArquivo(arquivo), LeArquivo(QStringLiteral(ZV_SINTEGRA_GOLDEN_DIR "/sintegra_091.txt")));
    EXPECT_EQ(j->lblExporta->text(), "Exportação:");
    // The sale types were stored (committed) and no work row remains.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_VEN WHERE CODFIL = '091' AND TIPTRO IS NULL")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT (SELECT COUNT(*) FROM TW_VEN_FIS) + (SELECT COUNT(*) FROM TW_FIS_75) FROM DUAL")), 0);
    // Closing keeps the five boxes.
    j->close();
    ZVPrograma::Espera(20);
    const TIniFile ini(ObtemArquivoIni());
    EXPECT_EQ(ini.ReadString(QStringLiteral("SINTEGRA"), QStringLiteral("60D"), QString()), "T");
    EXPECT_EQ(ini.ReadString(QStringLiteral("SINTEGRA"), QStringLiteral("61R"), QString()), "F");
}

TEST_F(SintegraSemPermissao, NadaEhConferidoAntesDaPermissao147)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    TfrmExportacaoFiscal* j = AbreDialogo();
    ASSERT_NE(j, nullptr);
    const bool tinha = PermissoesSessao[146];
    PermissoesSessao[146] = false;
    j->btOK->click();
    PermissoesSessao[146] = tinha;
    EXPECT_EQ(caixas, QStringList{"Para gerar o arquivo sintegra o usuário precisa ter a \rpermissão 147. (Ver pagamentos a funcionarios)!"});
    j->close();
}

TEST_F(SintegraSeriesNoPrograma, MarcadasPeloMenuEGravadas)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    PreparaCenario();
    TfrmExportacaoFiscal* j = AbreDialogo();
    ASSERT_NE(j, nullptr);
    // The series window opens modally from "&Filtrar": the series found in the documents are
    // added, the freight series is unmarked by its code's menu item, the sale series marked,
    // and O&K saves.
    bool respondida = false;
    QString avisoModelo;
    std::function<void()> responde = [&] {
        auto* s = j->findChild<TfrmTabFis*>();
        if (!s || !s->isVisible()) {
            QTimer::singleShot(20, responde);
            return;
        }
        respondida = true;
        QAction* desmarca = s->pmDesmarca->findChild<QAction*>(QStringLiteral("dT9"));
        QAction* marca = s->pmMarca->findChild<QAction*>(QStringLiteral("mD1"));
        if (!desmarca || !marca) {
            s->reject();
            return;
        }
        desmarca->trigger();
        marca->trigger();
        // Active rows without a model block the save: the first try says which.
        s->btOK->click();
        if (!s->isVisible())
            return;
        avisoModelo = caixas.join(QLatin1Char('|'));
        // The user types the missing models in the grid and confirms again.
        TZQuery* q = s->gd_Fis->DataSet();
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName(QStringLiteral("MODNOT")).AsString().trimmed().isEmpty()) {
                q->Edit();
                q->FieldByName(QStringLiteral("MODNOT")).SetAsString(
                    q->FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("F") ? QStringLiteral("57") : QStringLiteral("55"));
                q->Post();
            }
        s->btOK->click();
        if (s->isVisible())
            s->reject();
    };
    QTimer::singleShot(0, responde);
    j->bt_serie->click();
    ASSERT_TRUE(respondida);
    EXPECT_TRUE(avisoModelo.contains(QStringLiteral("Obrigatório preencher o Modelo da Nota para a série: "))) << avisoModelo.toStdString();
    EXPECT_TRUE(caixas.contains("Séries fiscais alteradas com sucesso!")) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_FIS WHERE CODSER = 'T9' AND EXPORT = 'T'")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_FIS WHERE CODSER = 'D1' AND EXPORT = 'F'")), 0);
    EXPECT_GT(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_FIS WHERE CODSER = 'D1'")), 0);
    // The dialog's grid, filtered by origin, shows only exported freight rows when only
    // freight is ticked: none now.
    j->ckFretes->setChecked(true);
    EXPECT_EQ(j->gdSeries->DataSet()->RecordCount(), 0);
    j->ckFretes->setChecked(false);
    j->close();
}
