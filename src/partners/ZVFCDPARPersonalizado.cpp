// TfrmParceiro: the tab "Personali&zado" (pharmacy data, the installation's own columns and
// the characterisation, numbered "&1 - " on in the order shown), the address sub-tab
// "Personalizado", the prospecting user, the partner's picture and the check of the
// registration date.
#include "ZVFCDPAR.h"
#include "ZVFCDPARInterno.h"

#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVCVinculo.h"
#include "ZVFCRTCAD.h"
#include "ZVDCDPAR.h"
#include "ZVDDOMIN.h"
#include "ZVFLCCID.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace parceiro_tela;

namespace {
const QString Aviso = QStringLiteral("Aviso");

// A double click on a control runs an action.
class TDuploClique : public QObject {
public:
    TDuploClique(QObject* pai, std::function<void()> acao) : QObject(pai), m_acao(std::move(acao)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            m_acao();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_acao;
};

// Leaving a control runs an action (not when its own list takes the focus).
class TAoSair : public QObject {
public:
    TAoSair(QObject* pai, std::function<void()> acao) : QObject(pai), m_acao(std::move(acao)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            m_acao();
        return false;
    }

private:
    std::function<void()> m_acao;
};

} // namespace

void TfrmParceiro::MontaPersonalizado()
{
    QPointer<TfrmParceiro> eu(this);

    // Pharmacy: diseases and drugs side by side.
    auto* lFar = new QHBoxLayout(ts_Farmacia);
    const auto lista = [&](const QString& titulo, const char* nomeGrade, TZGrade*& grade, TZQuery* ds, QPushButton*& inclui,
                           const char* nomeInclui, const QString& dicaInclui, QPushButton*& exclui, const char* nomeExclui,
                           const QString& dicaExclui) {
        auto* g = new QGroupBox(titulo, ts_Farmacia);
        auto* l = new QVBoxLayout(g);
        auto* barra = new QHBoxLayout;
        inclui = new QPushButton(QStringLiteral("Inclui"), g);
        inclui->setObjectName(QString::fromLatin1(nomeInclui));
        inclui->setToolTip(dicaInclui);
        exclui = new QPushButton(QStringLiteral("Exclui"), g);
        exclui->setObjectName(QString::fromLatin1(nomeExclui));
        exclui->setToolTip(dicaExclui);
        barra->addWidget(inclui);
        barra->addWidget(exclui);
        barra->addStretch();
        l->addLayout(barra);
        grade = new TZGrade(g);
        grade->setObjectName(QString::fromLatin1(nomeGrade));
        grade->SetDataSet(ds);
        l->addWidget(grade);
        lFar->addWidget(g);
    };
    lista(QStringLiteral("Doenças Crônicas"), "grdoe", grdoe, m_dm->qrdoe, btIncluiDoenca, "btIncluiDoenca",
          QStringLiteral("Incluir doença"), btExcluiDoenca, "btExcluiDoenca", QStringLiteral("Excluir doença"));
    lista(QStringLiteral("Medicamentos em Uso"), "grdru", grdru, m_dm->qrdru, btIncluiRemedio, "btIncluiRemedio",
          QStringLiteral("Incluir medicamento"), btExcluiRemedio, "btExcluiRemedio", QStringLiteral("Excluir medicamento"));
    grdoe->SetSelected({QStringLiteral("CODCID\t8\tCódigo\tF"), QStringLiteral("DESCID\t25\tDoença\tT")});
    grdru->SetSelected({QStringLiteral("CODDRO\t8\tCódigo\tF"), QStringLiteral("DESDRO\t25\tRemédio\tT")});
    TZEditorColuna doenca;
    doenca.tipo = TZEditorColuna::ecReticencias;
    doenca.aoClicar = [eu](TZGrade&) {
        if (eu)
            eu->PesquisaDoenca();
    };
    grdoe->DefineEditorColuna(QStringLiteral("CODCID"), doenca);
    TZEditorColuna remedio = doenca;
    remedio.aoClicar = [eu](TZGrade&) {
        if (eu)
            eu->PesquisaRemedio();
    };
    grdru->DefineEditorColuna(QStringLiteral("CODDRO"), remedio);
    for (TZQuery* q : {m_dm->qrdoe, m_dm->qrdru}) {
        // Rows record the branch where they are entered and the logged-in user.
        q->OnNewRecord = [eu](TZQuery& r) {
            if (!eu)
                return;
            r.FieldByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
            r.FieldByName(QStringLiteral("FILCLI")).SetValue(eu->EditFilial->currentData().toString());
            r.FieldByName(QStringLiteral("CODCLI")).SetValue(CodigoParceiroArmazenado(eu->EditCodigo->text()));
            r.FieldByName(QStringLiteral("FILUSU")).SetValue(FilialUsuario);
            r.FieldByName(QStringLiteral("CODUSU")).SetValue(CodigoUsuario);
        };
    }
    m_dm->qrdoe->AfterPost = [eu](TZQuery& q) {
        if (eu && !eu->m_dm->Revertendo())
            eu->m_dm->VerificaRegistroDuplicado(&q, {QStringLiteral("CODCID")}, {}, QStringLiteral("Doenças Crônicas"));
    };
    m_dm->qrdru->AfterPost = [eu](TZQuery& q) {
        if (eu && !eu->m_dm->Revertendo())
            eu->m_dm->VerificaRegistroDuplicado(&q, {QStringLiteral("CODDRO")}, {}, QStringLiteral("Remédios em Uso"));
    };
    // A typed code is checked by the search; unknown, it is emptied and the cell takes the
    // focus again.
    const auto codigoDigitado = [this](TZGrade* grade, const char* codigo, const char* descricao, bool droga) {
        TZQuery* q = grade->DataSet();
        if (!Editavel(q))
            return;
        TZField& f = q->FieldByName(QString::fromLatin1(codigo));
        const QString texto = f.AsString().trimmed();
        if (texto.isEmpty())
            return;
        const bool existe = droga ? CriaFrmlcdro()->ValidaDroga(texto) : CriaFrmlccid()->ValidaCid(texto);
        if (existe) {
            DefineCampo(q, descricao, droga ? DescricaoDroga : DescricaoCid);
        } else {
            MostraMensagem(QStringLiteral("Código não existe!"), Aviso, 1);
            f.Clear();
            DefineCampo(q, descricao, QVariant());
            grade->VaiParaCampo(QString::fromLatin1(codigo));
            if (grade->isEnabled() && grade->isVisible())
                grade->setFocus();
        }
    };
    connect(grdoe->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this, codigoDigitado](int campo) {
        TZQuery* q = m_dm->qrdoe;
        if (campo >= 0 && campo < q->FieldCount() && q->Fields(campo).FieldName().toUpper() == QLatin1String("CODCID"))
            codigoDigitado(grdoe, "CODCID", "DESCID", false);
    });
    connect(grdru->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this, codigoDigitado](int campo) {
        TZQuery* q = m_dm->qrdru;
        if (campo >= 0 && campo < q->FieldCount() && q->Fields(campo).FieldName().toUpper() == QLatin1String("CODDRO"))
            codigoDigitado(grdru, "CODDRO", "DESDRO", true);
    });
    connect(btIncluiDoenca, &QPushButton::clicked, this, [this] { IncluiLinha(m_dm->qrdoe); });
    connect(btExcluiDoenca, &QPushButton::clicked, this, [this] { ExcluiLinha(m_dm->qrdoe); });
    connect(btIncluiRemedio, &QPushButton::clicked, this, [this] { IncluiLinha(m_dm->qrdru); });
    connect(btExcluiRemedio, &QPushButton::clicked, this, [this] { ExcluiLinha(m_dm->qrdru); });

    // The characterisation frames: the partner's on its page; the address sub-tab
    // "Personalizado" holds the own columns, then the address's.
    frmCaraterizacaoCadastro1 = new TfrmCaraterizacaoCadastro(ts_caracterizacao, m_dm->Conexao());
    frmCaraterizacaoCadastro1->setObjectName(QStringLiteral("frmCaraterizacaoCadastro1"));
    (new QVBoxLayout(ts_caracterizacao))->addWidget(frmCaraterizacaoCadastro1);
    frmCaraterizacaoCadastro2 = new TfrmCaraterizacaoCadastro(tsEnderecoTP, m_dm->Conexao());
    frmCaraterizacaoCadastro2->setObjectName(QStringLiteral("frmCaraterizacaoCadastro2"));
    if (auto* l = qobject_cast<QVBoxLayout*>(tsEnderecoTP->layout()))
        l->addWidget(frmCaraterizacaoCadastro2);
    connect(FicharioEnd, &QTabWidget::currentChanged, this, [this] {
        if (FicharioEnd->currentWidget() == tsEnderecoTP && m_editando)
            ConfiguraPersonalizadoEndereco(false);
    });

    // Prospecting.
    connect(DBPP_FLG, &QCheckBox::clicked, this, [this] {
        const bool marcado = DBPP_FLG->isChecked();
        for (QWidget* w : QList<QWidget*>{cbPP_USU, DBPP_INI, DBPP_FIM}) {
            w->setEnabled(marcado);
            Pinta(w, marcado ? QPalette::Base : QPalette::Button);
        }
    });
    // Leaving the user list without a user empties the prospecting user.
    cbPP_USU->installEventFilter(new TAoSair(cbPP_USU, [eu] {
        if (!eu || !eu->m_editando || !eu->m_dm->Clientes->Active() || eu->m_dm->Clientes->IsEmpty()
            || !eu->cbPP_USU->currentText().trimmed().isEmpty())
            return;
        eu->Grava("PP_COD", QVariant());
        eu->Grava("PP_FIL", QVariant());
    }));
    connect(cbPP_USU, &QComboBox::activated, this, [this] {
        if (!m_dm->Clientes->Active() || m_dm->Clientes->IsEmpty())
            return;
        const QString apelido = cbPP_USU->currentText().trimmed();
        if (!apelido.isEmpty()) {
            DefineUsuarioProspeccao(apelido);
        } else {
            Grava("PP_COD", QVariant());
            Grava("PP_FIL", QVariant());
        }
    });

    // Picture and registration date (identification).
    auto* id = qobject_cast<QGridLayout*>(pnIdentificacao->layout());
    IMGCLI = new QLabel(pnIdentificacao);
    IMGCLI->setObjectName(QStringLiteral("IMGCLI"));
    IMGCLI->setToolTip(QStringLiteral("Dê um duplo click para localizar a imagem do parceiro"));
    IMGCLI->setFixedSize(96, 96);
    IMGCLI->setFrameShape(QFrame::Box);
    IMGCLI->setScaledContents(true);
    IMGCLI->installEventFilter(new TDuploClique(IMGCLI, [eu] {
        if (eu)
            eu->IMGCLIDblClick();
    }));
    DBDATOPE = new QLineEdit(pnIdentificacao);
    DBDATOPE->setObjectName(QStringLiteral("DBDATOPE"));
    const int linha = id ? id->rowCount() : 0;
    if (id) {
        id->addWidget(new QLabel(QStringLiteral("Data Cadastro:"), pnIdentificacao), linha, 0);
        id->addWidget(DBDATOPE, linha, 1);
        id->addWidget(IMGCLI, linha, 2, 1, 1);
    }
    VinculaCampo(DBDATOPE, m_dm->Clientes, QStringLiteral("DATOPE"));
    connect(DBDATOPE, &QLineEdit::editingFinished, this, [this] { DBDATOPEExit(); });
}

// ---------------------------------------------------------------------------------------
// Pharmacy searches

void TfrmParceiro::PesquisaDoenca()
{
    TZQuery* q = m_dm->qrdoe;
    if (!q->Active() || CriaFrmlccid()->Exibe() != QDialog::Accepted)
        return;
    if (q->IsEmpty())
        q->Append();
    else if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    q->FieldByName(QStringLiteral("CODCID")).SetValue(CodigoCid);
    DefineCampo(q, "DESCID", DescricaoCid);
}

void TfrmParceiro::PesquisaRemedio()
{
    TZQuery* q = m_dm->qrdru;
    if (!q->Active() || CriaFrmlcdro()->Exibe() != QDialog::Accepted)
        return;
    if (q->IsEmpty())
        q->Append();
    else if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    q->FieldByName(QStringLiteral("CODDRO")).SetValue(CodigoDroga);
    DefineCampo(q, "DESDRO", DescricaoDroga);
}

// ---------------------------------------------------------------------------------------
// The personalised tab

void TfrmParceiro::ConfiguraFichaPersonalizada(bool somenteNumeracao)
{
    const auto mostra = [this](QWidget* pagina, bool visivel) {
        pc_Personalizado->setTabVisible(pc_Personalizado->indexOf(pagina), visivel);
    };
    // A failure of the catalogue or of the characterisation leaves the page as it was.
    try {
        mostra(ts_Farmacia, FarmaciaAtiva);
        mostra(ts_Campos, m_dm->ColunasPersonalizadas(QStringLiteral("TP_CLI"),
                                                      {QStringLiteral("FILCLI"), QStringLiteral("CODCLI")})
                              > 0);
        if (m_dm->AtributosCaracterizacao(QStringLiteral("C")) <= 0) {
            mostra(ts_caracterizacao, false);
            m_caracterizacaoEmUso = false;
        } else {
            if (!somenteNumeracao) {
                frmCaraterizacaoCadastro1->CarregaParceiro(Campo("FILCLI"), Campo("CODCLI"));
                m_caracterizacaoEmUso = true;
                m_caracterizacaoCarregada = true;
            }
            mostra(ts_caracterizacao, true);
        }
    } catch (const Exception&) {
    }
    const QList<QPair<QWidget*, QString>> paginas{{ts_Farmacia, QStringLiteral("Farmácia")},
                                                  {ts_Campos, QStringLiteral("Campos")},
                                                  {ts_caracterizacao, QStringLiteral("Caracterização")}};
    bool alguma = false;
    int numero = 0;
    for (const auto& [pagina, nome] : paginas) {
        const int i = pc_Personalizado->indexOf(pagina);
        if (!pc_Personalizado->isTabVisible(i))
            continue;
        alguma = true;
        if (somenteNumeracao)
            pc_Personalizado->setTabText(i, QStringLiteral("&%1 - ").arg(++numero) + nome);
    }
    Fichario->setTabVisible(Fichario->indexOf(tsPersonalizado), alguma);
}

void TfrmParceiro::ConfiguraPersonalizadoEndereco(bool somenteLayout)
{
    QWidget* caracterizacao = frmCaraterizacaoCadastro2;
    try {
        rvEnderecoTP->setVisible(m_dm->ColunasPersonalizadas(QStringLiteral("TP_END"), {}) >= 3);
        if (m_dm->AtributosCaracterizacao(QStringLiteral("E")) < 1) {
            if (caracterizacao)
                caracterizacao->hide();
            m_caracterizacaoEndEmUso = false;
            return;
        }
        if (caracterizacao)
            caracterizacao->show();
        TZQuery* e = m_dm->Enderecos;
        if (!somenteLayout && e->Active() && !e->IsEmpty()) {
            frmCaraterizacaoCadastro2->CarregaEndereco(
                Campo("FILCLI"), Campo("CODCLI"), e->FieldByName(QStringLiteral("CODFIL")).AsString(),
                static_cast<int>(e->FieldByName(QStringLiteral("NUMEND")).AsInteger()));
            m_caracterizacaoEndEmUso = true;
            if (caracterizacao)
                caracterizacao->update();
        }
    } catch (const Exception&) {
    }
}

// ---------------------------------------------------------------------------------------
// Prospecting, picture, registration date

void TfrmParceiro::MostraUsuarioProspeccao()
{
    const QSignalBlocker b(cbPP_USU);
    cbPP_USU->setCurrentIndex(-1);
    const QString fil = Campo("PP_FIL"), cod = Campo("PP_COD");
    if ((fil + cod).size() <= 5)
        return;
    const QString apelido = m_dm->ApelidoDoUsuario(fil, cod);
    if (apelido.isEmpty())
        return;
    int i = cbPP_USU->findText(apelido);
    if (i < 0)
        i = cbPP_USU->findData(apelido);
    cbPP_USU->setCurrentIndex(i);
}

void TfrmParceiro::IMGCLIDblClick()
{
    const bool temImagem = !IMGCLI->pixmap().isNull();
    if (temImagem
        && MostraMensagem(QStringLiteral("Deseja apagar a imagem do parceiro?"), QStringLiteral("Alteração da Imagem"), 3)
               == idYes) {
        IMGCLI->clear();
        IMGCLI->update();
        Grava("NOMIMG", QVariant());
        return;
    }
    QFileDialog dialogo(this, QStringLiteral("Escolha o arquivo de imagem do cliente"), QString(),
                        QStringLiteral("Arquivos *.BMP (*.Bmp *.bmp *.BMP)"));
    dialogo.setObjectName(QStringLiteral("AbreArquivoCli"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setDefaultSuffix(QStringLiteral("BMP"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    const QString arquivo = dialogo.selectedFiles().constFirst();
    if (arquivo.isEmpty())
        return;
    const QPixmap imagem(arquivo);
    if (imagem.isNull()) {
        Grava("NOMIMG", QVariant());
    } else {
        IMGCLI->setPixmap(imagem);
        Grava("NOMIMG", arquivo);
    }
    IMGCLI->update();
}

void TfrmParceiro::DBDATOPEExit()
{
    if (!Editavel(m_dm->Clientes))
        return;
    GravaVinculoDe(DBDATOPE);
    const TZField& f = m_dm->Clientes->FieldByName(QStringLiteral("DATOPE"));
    if (f.IsNull() || f.AsDateTime() <= ObtemDataHoraServidor())
        return;
    MostraMensagem(QStringLiteral("Data de cadastro não pode ser posterior à data atual."), Aviso, 1);
    if (DBDATOPE->isEnabled() && DBDATOPE->isVisible())
        DBDATOPE->setFocus();
}

// ---------------------------------------------------------------------------------------
// What the show and the load run for the parts above

void TfrmParceiro::PreparaComplementos()
{
    for (QComboBox* c : {edFilgui, cb_FilFia})
        PreencheComboDominio(c, 31);
    const auto enche = [](QComboBox* c, TZQuery* q, const std::function<QString(TZQuery*)>& texto,
                          const std::function<QString(TZQuery*)>& chave, const char* extra) {
        const QSignalBlocker b(c);
        c->clear();
        c->addItem(QString(), QString());
        if (!q->Active())
            q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            c->addItem(texto(q), chave(q));
            if (extra)
                c->setItemData(c->count() - 1, q->FieldByName(QString::fromLatin1(extra)).Value(), Qt::UserRole + 1);
        }
    };
    const auto campo = [](const char* n) {
        return [n](TZQuery* q) { return q->FieldByName(QString::fromLatin1(n)).AsString(); };
    };
    enche(
        cbPlano, m_dm->qrPlanoVenda,
        [](TZQuery* q) {
            return q->FieldByName(QStringLiteral("APEPGT")).AsString() + QStringLiteral(" - ")
                   + q->FieldByName(QStringLiteral("DESPGT")).AsString();
        },
        [](TZQuery* q) {
            return q->FieldByName(QStringLiteral("FILPGT")).AsString() + q->FieldByName(QStringLiteral("CODPGT")).AsString();
        },
        nullptr);
    enche(cbPortador, m_dm->Portador, campo("DESCOB"), campo("CODTAB"), "TIPCOB");
    enche(
        cbVendedor, m_dm->Vendedor, campo("APEUSU"),
        [](TZQuery* q) {
            return q->FieldByName(QStringLiteral("FILUSU")).AsString() + q->FieldByName(QStringLiteral("CODUSU")).AsString();
        },
        nullptr);
    if (cbPP_USU->findText(QString()) < 0) {
        const QSignalBlocker b(cbPP_USU);
        cbPP_USU->insertItem(0, QString(), QString());
    }
    ConfiguraFichaPersonalizada(true);
    ConfiguraPersonalizadoEndereco(true);
}

void TfrmParceiro::CarregaComplementos()
{
    TZQuery* cli = m_dm->Clientes;
    if (!cli->Active() || cli->IsEmpty())
        return;
    AjustaTitulosClasses();
    // Fidelity level and percentage.
    MostraFidelidade();
    edPerfilFidelidade->clear();
    if (m_dm->Fidelizacao->Active() && !Campo("CODFID").isEmpty()
        && m_dm->Fidelizacao->Locate(QStringLiteral("CODTAB"), Campo("CODFID")))
        edPerfilFidelidade->setText(m_dm->Fidelizacao->FieldByName(QStringLiteral("PERFID")).DisplayText());
    MostraReferenciasParceiro();
    MostraDescricaoCNAE(Campo("CODNAE"));
    // The default plan, bearer and seller.
    const auto seleciona = [](QComboBox* c, const QString& chave, QString& texto) {
        const QSignalBlocker b(c);
        c->setCurrentIndex(chave.isEmpty() ? 0 : c->findData(chave));
        texto = c->currentText();
    };
    seleciona(cbPlano, Campo("FILPLA") + Campo("CODPLA"), m_textoPlano);
    seleciona(cbPortador, Campo("PORPAD"), m_textoPortador);
    seleciona(cbVendedor, Campo("FILVEN") + Campo("CODVEN"), m_textoVendedor);
    MostraUsuarioProspeccao();
    // The picture: a missing or unreadable file leaves it empty.
    IMGCLI->clear();
    const QString imagem = Campo("NOMIMG");
    if (!imagem.trimmed().isEmpty()) {
        const QPixmap p(imagem);
        if (!p.isNull())
            IMGCLI->setPixmap(p);
    }
    IMGCLI->setEnabled(true);
}
