// TfrmProduto: what the point of sale suggests when a product or one of its grade items is
// sold. One panel, moved between the product's page "&Sug. ao Vender" (the product's own
// suggestions) and the grade's page "&Sugerir ao Vender" (those of the current item), shows
// one suggestion at a time: its kind first ("Regras", "Unico Produto", "Unico Item de
// Grade"), then the rule (classes, department, producer), the product or the grade item.
// The rows stay in the cache of qrDin_SugVen until OK. "&Sugere" rebuilds, for every
// product of the database, the pairs of grade items the points of sale read (TR_CXG).
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDPRO.h"
#include "ZVFLCPRO.h"
#include "ZVUComposicaoProduto.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace ZvfcdproComum;

namespace {
QString T(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); }
QVariant V(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).Value(); }

// Enabled controls have the window colour, disabled ones the grey of buttons. A bound
// control keeps the state when its binding shows the row again.
void Habilita(QWidget* w, bool ligado)
{
    w->setProperty("TravaSomenteLeitura", !ligado);
    w->setEnabled(ligado);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, ligado ? QApplication::palette(w).color(QPalette::Base) : p.color(QPalette::Button));
    w->setPalette(p);
}

void botao(QToolButton*& b, const char* nome, const QString& dica, const QString& texto, QWidget* pai, QBoxLayout* l)
{
    b = BotaoNavegador(pai, l, nome, dica, texto);
}

void editor(QLineEdit*& e, const char* nome, QWidget* pai, bool leitura)
{
    e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(leitura);
}

void combo(QComboBox*& c, const char* nome, QWidget* pai)
{
    c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
}
} // namespace

void TfrmProduto::MontaPaginaSugestoes()
{
    // The grade's page, after the price tables.
    tsSugVenGrade = new QWidget(pcGrade);
    tsSugVenGrade->setObjectName(QStringLiteral("tsSugVenGrade"));
    new QVBoxLayout(tsSugVenGrade);
    pcGrade->insertTab(pcGrade->indexOf(tsTabelaPreco) + 1, tsSugVenGrade, QStringLiteral("&Sugerir ao Vender"));

    paSugVen = new QWidget(tsSugVender);
    paSugVen->setObjectName(QStringLiteral("paSugVen"));
    auto* linha = new QHBoxLayout(paSugVen);

    MontaNavegadorSugestoes(linha);
    MontaGradeSugestoes(linha);

    auto* painel = new QVBoxLayout;
    linha->addLayout(painel, 2);
    MontaGruposSugestao(painel);
    MontaGrupoClassesSugestao(painel);
    painel->addStretch();
    if (QLayout* l = tsSugVender->layout())
        l->addWidget(paSugVen);

    PreencheFiliaisSugestao();
    LigaEventosSugestao();
    LigaNavegadorSugestoes();
    LigaLinhaSugestao();
    connect(sbGerarSug, &QPushButton::clicked, this, [this] { sbGerarSugClick(); });
    HabilitaTipoSugestao(QString());
}

// The navigator.
void TfrmProduto::MontaNavegadorSugestoes(QHBoxLayout* linha)
{
    nvSug = new QWidget(paSugVen);
    nvSug->setObjectName(QStringLiteral("nvSug"));
    auto* botoes = new QVBoxLayout(nvSug);
    botoes->setContentsMargins(0, 0, 0, 0);
    botao(btInsereSug, "btInsereSug", QStringLiteral("Insere novo registro"), QStringLiteral("+"), nvSug, botoes);
    botao(btApagaSug, "btApagaSug", QStringLiteral("Exclui registro corrente"), QStringLiteral("-"), nvSug, botoes);
    botao(btGravaSug, "btGravaSug", QStringLiteral("Atualizar alterações do registro corrente"), QStringLiteral("✓"), nvSug, botoes);
    botao(btCancelaSug, "btCancelaSug", QStringLiteral("Cancelar alterações feitas no registro corrente"), QStringLiteral("✗"),
          nvSug, botoes);
    botao(btPrimeiraSug, "btPrimeiraSug", QStringLiteral("Move para primeiro registro"), QStringLiteral("|<"), nvSug, botoes);
    botao(btAnteriorSug, "btAnteriorSug", QStringLiteral("Move para registro anterior"), QStringLiteral("<"), nvSug, botoes);
    botao(btProximaSug, "btProximaSug", QStringLiteral("Move para próximo registro"), QStringLiteral(">"), nvSug, botoes);
    botao(btUltimaSug, "btUltimaSug", QStringLiteral("Move para último registro"), QStringLiteral(">|"), nvSug, botoes);
    botoes->addStretch();
    linha->addWidget(nvSug);
}

// The rows, one line each; the panel beside shows the current one.
void TfrmProduto::MontaGradeSugestoes(QHBoxLayout* linha)
{
    if (QLayout* l = tsSugVender->layout())
        l->removeWidget(grSugVen);
    grSugVen->setParent(paSugVen);
    grSugVen->ReadOnly = true;
    grSugVen->AllowInsert = false;
    grSugVen->AllowDelete = false;
    ColunasPagina(grSugVen, {{"HABILITA", 16, "Tipo", true, ""},
                             {"DESMAT", 25, "Produto", true, ""},
                             {"REFPRO", 15, "Ref. Item Grade", true, ""},
                             {"NOMCLI", 20, "Produtor", true, ""}});
    grSugVen->DefineEditorColuna(QStringLiteral("HABILITA"),
                                 EditorLista({"Regras", "Unico Produto", "Unico Item de Grade"}, {"0", "1", "2"}));
    linha->addWidget(grSugVen, 1);
}

// "Sugestão": the kind; "Geral": the product, the grade item, the producer.
void TfrmProduto::MontaGruposSugestao(QVBoxLayout* painel)
{
    auto* gbSugestao = new QGroupBox(QStringLiteral("Sugestão"), paSugVen);
    auto* fSug = new QFormLayout(gbSugestao);
    combo(cbHabilita, "cbHabilita", gbSugestao);
    fSug->addRow(QStringLiteral("Tipo"), cbHabilita);
    painel->addWidget(gbSugestao);
    // "Geral": the product, the grade item, the producer.
    auto* gbGeral = new QGroupBox(QStringLiteral("Geral"), paSugVen);
    auto* fGeral = new QFormLayout(gbGeral);
    combo(cbFilialProduto, "cbFilialProduto", gbGeral);
    editor(cdCodigoProduto, "cdCodigoProduto", gbGeral, false);
    auto* lProduto = new QHBoxLayout;
    lProduto->addWidget(cbFilialProduto);
    lProduto->addWidget(cdCodigoProduto);
    botao(btCodigoProduto, "btCodigoProduto", QStringLiteral("Pesquisar produto"), QStringLiteral("..."), gbGeral, lProduto);
    fGeral->addRow(QStringLiteral("Código do Produto"), lProduto);
    editor(cdRefPro, "cdRefPro", gbGeral, false);
    auto* lRef = new QHBoxLayout;
    lRef->addWidget(cdRefPro);
    botao(btRefPro, "btRefPro", QStringLiteral("Pesquisar item de grade"), QStringLiteral("..."), gbGeral, lRef);
    fGeral->addRow(QStringLiteral("Ref. Item Grade"), lRef);
    editor(edDesmatSug, "edDesmatSug", gbGeral, true);
    editor(edEspmatSug, "edEspmatSug", gbGeral, true);
    editor(edItedivSug, "edItedivSug", gbGeral, true);
    editor(edItesubSug, "edItesubSug", gbGeral, true);
    fGeral->addRow(QStringLiteral("Descrição"), edDesmatSug);
    fGeral->addRow(QStringLiteral("Especificação"), edEspmatSug);
    fGeral->addRow(QStringLiteral("Divisão"), edItedivSug);
    fGeral->addRow(QStringLiteral("SubDivisão"), edItesubSug);
    combo(cbFilialMarca, "cbFilialMarca", gbGeral);
    editor(cdCodigoMarca, "cdCodigoMarca", gbGeral, false);
    editor(edNomcliSug, "edNomcliSug", gbGeral, true);
    auto* lMarca = new QHBoxLayout;
    lMarca->addWidget(cbFilialMarca);
    lMarca->addWidget(cdCodigoMarca);
    botao(btCodigoMarca, "btCodigoMarca", QStringLiteral("Pesquisar produtor"), QStringLiteral("..."), gbGeral, lMarca);
    lMarca->addWidget(edNomcliSug);
    fGeral->addRow(QStringLiteral("Código do Produtor"), lMarca);
    painel->addWidget(gbGeral);
}

// "Classes": the rule's classes (named after the configured ones) and department.
void TfrmProduto::MontaGrupoClassesSugestao(QVBoxLayout* painel)
{
    TdmProduto& dm = *m_dm;
    TZQuery* sug = dm.qrDin_SugVen;
    auto* gbClasses = new QGroupBox(QStringLiteral("Classes"), paSugVen);
    auto* fClasses = new QFormLayout(gbClasses);
    QStringList rotulos{QStringLiteral("Classe 1:"), QStringLiteral("Classe 2:"), QStringLiteral("Classe 3:"),
                        QStringLiteral("Classe 4:")};
    {
        TZQuery cfg(dm.Conexao());
        cfg.SQL().Add(QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4 FROM ZV_CFG"));
        cfg.Open();
        for (int i = 0; i < 4 && !cfg.IsEmpty(); ++i)
            if (const QString nome = cfg.Fields(i).AsString().trimmed(); !nome.isEmpty())
                rotulos[i] = nome + QLatin1Char(':');
    }
    QComboBox** classes[] = {&cbClass1, &cbClass2, &cbClass3, &cbClass4};
    for (int i = 0; i < 4; ++i) {
        const QString nome = QStringLiteral("cbClass%1").arg(i + 1);
        combo(*classes[i], nome.toLatin1().constData(), gbClasses);
        fClasses->addRow(rotulos[i], *classes[i]);
        const TZEditorColuna lista = EditorConsulta(
            dm.Conexao(), QStringLiteral("SELECT CLASS%1, CAST(CODTAB AS VARCHAR(10)) FROM TD_CL%1 ORDER BY 1").arg(i + 1), true);
        VinculaCampo(*classes[i], sug, QStringLiteral("CLASS%1").arg(i + 1))->DefineValoresCombo(lista.itens, lista.valores);
    }
    combo(cbDepartamento, "cbDepartamento", gbClasses);
    fClasses->addRow(QStringLiteral("Departamento:"), cbDepartamento);
    {
        const TZEditorColuna lista = EditorConsulta(
            dm.Conexao(), QStringLiteral("SELECT DESDEP, CAST(CODTAB AS VARCHAR(10)) FROM TD_DEP ORDER BY 1"), true);
        VinculaCampo(cbDepartamento, sug, QStringLiteral("DEPART"))->DefineValoresCombo(lista.itens, lista.valores);
    }
    painel->addWidget(gbClasses);
}

// The branches of the product and of the producer.
void TfrmProduto::PreencheFiliaisSugestao()
{
    TdmProduto& dm = *m_dm;
    {
        TZQuery fil(dm.Conexao());
        fil.SQL().Add(QStringLiteral("SELECT CODFIL FROM TD_FIL ORDER BY CODFIL"));
        fil.Open();
        for (fil.First(); !fil.Eof(); fil.Next()) {
            const QString codigo = fil.FieldByName(QStringLiteral("CODFIL")).AsString();
            cbFilialProduto->addItem(codigo, codigo);
            cbFilialMarca->addItem(codigo, codigo);
        }
    }
}

// The kind: written at once; the panel follows it.
void TfrmProduto::LigaEventosSugestao()
{
    TZQuery* sug = m_dm->qrDin_SugVen;
    VinculaCampo(cbHabilita, sug, QStringLiteral("HABILITA"))
        ->DefineValoresCombo({QStringLiteral("Regras"), QStringLiteral("Unico Produto"), QStringLiteral("Unico Item de Grade")},
                             {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    connect(cbHabilita, &QComboBox::activated, this, [this, sug](int indice) {
        HabilitaTipoSugestao(EmEdicao(*sug) ? QString::number(indice) : T(*sug, "HABILITA"));
    });
    connect(cdCodigoProduto, &QLineEdit::editingFinished, this, [this] { SaiCodigoProdutoSugerido(); });
    // Another branch under the same code is another product or producer: looked up again.
    connect(cbFilialProduto, &QComboBox::activated, this, [this](int) { SaiCodigoProdutoSugerido(); });
    connect(cbFilialMarca, &QComboBox::activated, this, [this](int) { SaiCodigoMarcaSugestao(); });
    connect(btCodigoProduto, &QToolButton::clicked, this, [this] { EscolheProdutoSugerido(QString(), QString()); });
    connect(cdRefPro, &QLineEdit::editingFinished, this, [this] { SaiReferenciaSugerida(); });
    connect(btRefPro, &QToolButton::clicked, this, [this] { EscolheItemSugerido(QString()); });
    connect(cdCodigoMarca, &QLineEdit::editingFinished, this, [this] { SaiCodigoMarcaSugestao(); });
    connect(btCodigoMarca, &QToolButton::clicked, this, [this] {
        QString filial, codigo;
        SelecionaProdutor(filial, codigo, QStringLiteral("SUGESTAO"));
    });
}

// The navigator's buttons commit what is being typed first.
void TfrmProduto::LigaNavegadorSugestoes()
{
    TZQuery* sug = m_dm->qrDin_SugVen;
    const auto comando = [this, sug](QToolButton* b, const std::function<void()>& acao) {
        connect(b, &QToolButton::clicked, this, [this, sug, acao] {
            GravaEdicaoPendente(this);
            if (!sug->Active())
                return;
            try {
                acao();
            } catch (const EAbort&) {
            }
        });
    };
    comando(btInsereSug, [sug] {
        sug->CheckBrowseMode();
        sug->Append();
    });
    comando(btApagaSug, [sug] {
        if (sug->State() == TZDataSetState::dsInsert)
            sug->Cancel();
        else if (!sug->IsEmpty())
            sug->Delete();
    });
    comando(btGravaSug, [sug] {
        if (sug->IsEmpty())
            return;
        Edita(*sug);
        sug->Post();
    });
    comando(btCancelaSug, [sug] {
        if (EmEdicao(*sug))
            sug->Cancel();
    });
    comando(btPrimeiraSug, [sug] { sug->First(); });
    comando(btAnteriorSug, [sug] { sug->Prior(); });
    comando(btProximaSug, [sug] { sug->Next(); });
    comando(btUltimaSug, [sug] { sug->Last(); });
}

// The unbound editors show the current row; the kind follows the row.
void TfrmProduto::LigaLinhaSugestao()
{
    TdmProduto& dm = *m_dm;
    TZQuery* sug = dm.qrDin_SugVen;
    for (auto sinal : {&TZQuery::Aberto, &TZQuery::LinhasRecarregadas, &TZQuery::EstadoAlterado})
        connect(sug, sinal, this, [this] { MostraSugestao(); });
    connect(sug, &TZQuery::CursorMovido, this, [this, sug](int) {
        MostraSugestao();
        if (!EmEdicao(*sug))
            HabilitaTipoSugestao(sug->IsEmpty() ? QString() : T(*sug, "HABILITA"));
    });
    connect(sug, &TZQuery::LinhaAlterada, this, [this](int) { MostraSugestao(); });
    dm.SugestaoAlterada = [this](const QString& tipo) { HabilitaTipoSugestao(tipo); };
}

void TfrmProduto::MostraSugestao()
{
    TZQuery& sug = *m_dm->qrDin_SugVen;
    const bool linha = sug.Active() && !sug.IsEmpty();
    const auto texto = [&](const char* c) { return linha ? T(sug, c).trimmed() : QString(); };
    cdCodigoProduto->setText(texto("CODCXG"));
    cdRefPro->setText(texto("REFPRO"));
    edDesmatSug->setText(texto("DESMAT"));
    edEspmatSug->setText(texto("ESPMAT"));
    edItedivSug->setText(texto("ITEDIV"));
    edItesubSug->setText(texto("ITESUB"));
    cdCodigoMarca->setText(texto("CODMAR"));
    edNomcliSug->setText(texto("NOMCLI"));
    // A row without a branch keeps the branch the combo shows (the session's at first).
    for (const auto& [combo, campo] : {std::pair<QComboBox*, const char*>{cbFilialProduto, "FILCXG"}, {cbFilialMarca, "FILMAR"}}) {
        const QString filial = texto(campo);
        if (!filial.isEmpty())
            combo->setCurrentIndex(combo->findData(filial));
        else if (combo->currentIndex() < 0)
            combo->setCurrentIndex(combo->findData(FilialAtual));
    }
}

void TfrmProduto::CarregaSugestoes()
{
    TdmProduto& dm = *m_dm;
    TZQuery& sug = *dm.qrDin_SugVen;
    TZQuery& g = *dm.Grade;
    if (!sug.Active())
        return;
    sug.OnFilterRecord = nullptr;
    sug.SetFiltered(false);
    const auto doProduto = [](TZQuery& r) { return Vazio(V(r, "CODCOR")) && Vazio(V(r, "CODTAM")); };
    QWidget* destino = tsSugVender;
    if (pcGeral->currentWidget() == tsGradePage) {
        const bool item = g.Active() && !g.IsEmpty() && !Vazio(V(g, "CODCOR")) && !Vazio(V(g, "CODTAM"));
        if (item) {
            const QString cor = T(g, "CODCOR").trimmed(), tam = T(g, "CODTAM").trimmed();
            sug.OnFilterRecord = [cor, tam](TZQuery& r) {
                return !Vazio(V(r, "CODCOR")) && !Vazio(V(r, "CODTAM")) && T(r, "CODCOR").trimmed() == cor
                    && T(r, "CODTAM").trimmed() == tam;
            };
        } else {
            sug.OnFilterRecord = doProduto;
        }
        destino = tsSugVenGrade;
    } else {
        sug.OnFilterRecord = doProduto;
    }
    if (paSugVen->parentWidget() != destino) {
        if (QLayout* l = paSugVen->parentWidget() ? paSugVen->parentWidget()->layout() : nullptr)
            l->removeWidget(paSugVen);
        paSugVen->setParent(destino);
        destino->layout()->addWidget(paSugVen);
        paSugVen->show();
    }
    sug.SetFiltered(true);
    sug.Refiltra();
    MostraSugestao();
    HabilitaTipoSugestao(sug.IsEmpty() ? QString() : T(sug, "HABILITA"));
}

void TfrmProduto::HabilitaTipoSugestao(const QString& tipo)
{
    TZQuery& sug = *m_dm->qrDin_SugVen;
    const bool linhas = sug.Active() && !sug.IsEmpty();
    const bool podeAlterar = m_podeAlterar || m_novo;
    const THabilitacaoSugestao h = HabilitacaoSugestao(linhas, tipo, podeAlterar);
    Habilita(cbHabilita, linhas && podeAlterar);
    for (QWidget* w : {static_cast<QWidget*>(cbClass1), static_cast<QWidget*>(cbClass2), static_cast<QWidget*>(cbClass3),
                       static_cast<QWidget*>(cbClass4), static_cast<QWidget*>(cbDepartamento), static_cast<QWidget*>(cbFilialMarca),
                       static_cast<QWidget*>(cdCodigoMarca), static_cast<QWidget*>(btCodigoMarca)})
        Habilita(w, h.regras);
    for (QWidget* w : {static_cast<QWidget*>(cbFilialProduto), static_cast<QWidget*>(cdCodigoProduto),
                       static_cast<QWidget*>(btCodigoProduto)})
        Habilita(w, h.produto);
    for (QWidget* w : {static_cast<QWidget*>(cdRefPro), static_cast<QWidget*>(btRefPro)})
        Habilita(w, h.item);
    nvSug->setEnabled(podeAlterar);
}

void TfrmProduto::SaiCodigoProdutoSugerido()
{
    const QString codigo = cdCodigoProduto->text().trimmed();
    const QString filial = cbFilialProduto->currentData().toString();
    TZQuery& sug = *m_dm->qrDin_SugVen;
    if (codigo.isEmpty() || !sug.Active() || sug.IsEmpty()
        || (codigo == T(sug, "CODCXG").trimmed() && filial == T(sug, "FILCXG").trimmed()))
        return;
    EscolheProdutoSugerido(filial, PreencheEsquerda(codigo, QLatin1Char(' '), 5));
}

void TfrmProduto::EscolheProdutoSugerido(const QString& filial, const QString& codigo)
{
    TdmProduto& dm = *m_dm;
    TZQuery& sug = *dm.qrDin_SugVen;
    if (!sug.Active() || sug.IsEmpty())
        return;
    Edita(sug);
    for (const char* c : {"FILCXG", "CODCXG", "CORCXG", "TAMCXG", "DESMAT", "ESPMAT", "ITEDIV", "ITESUB", "REFPRO"})
        EscreveLivre(sug.FieldByName(QString::fromLatin1(c)), QVariant());
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPro()->LocalizaProduto(fil, cod)) {
        fil.clear();
        cod.clear();
    }
    if (!fil.isEmpty() && !cod.isEmpty()) {
        EscreveLivre(sug.FieldByName(QStringLiteral("FILCXG")), fil);
        EscreveLivre(sug.FieldByName(QStringLiteral("CODCXG")), cod);
        QString desmat, espmat;
        if (dm.LeDescricaoProduto(fil, cod, desmat, espmat)) {
            EscreveLivre(sug.FieldByName(QStringLiteral("DESMAT")), desmat);
            EscreveLivre(sug.FieldByName(QStringLiteral("ESPMAT")), espmat);
        }
    }
    sug.Post();
    MostraSugestao();
}

void TfrmProduto::SaiReferenciaSugerida()
{
    const QString referencia = cdRefPro->text().trimmed();
    TZQuery& sug = *m_dm->qrDin_SugVen;
    if (referencia.isEmpty() || !sug.Active() || sug.IsEmpty() || referencia == T(sug, "REFPRO").trimmed())
        return;
    Edita(sug);
    EscreveLivre(sug.FieldByName(QStringLiteral("REFPRO")), referencia);
    EscolheItemSugerido(referencia);
}

void TfrmProduto::EscolheItemSugerido(const QString& referencia)
{
    TdmProduto& dm = *m_dm;
    TZQuery& sug = *dm.qrDin_SugVen;
    if (!sug.Active() || sug.IsEmpty())
        return;
    QString ref = referencia.trimmed();
    QString filcxg, codcxg;
    int corcxg = 0, tamcxg = 0;
    if (!EscolheItemGrade(ref, filcxg, codcxg, corcxg, tamcxg)) {
        MostraSugestao();
        return;
    }
    Edita(sug);
    EscreveLivre(sug.FieldByName(QStringLiteral("FILCXG")), filcxg);
    EscreveLivre(sug.FieldByName(QStringLiteral("CODCXG")), codcxg);
    EscreveLivre(sug.FieldByName(QStringLiteral("CORCXG")), corcxg);
    EscreveLivre(sug.FieldByName(QStringLiteral("TAMCXG")), tamcxg);
    sug.Post();
    const TdmProduto::TItemProduto item = dm.LeItemProduto(filcxg, codcxg, corcxg, tamcxg);
    if (item.existe && sug.Active() && !sug.IsEmpty()) {
        sug.Edit();
        for (const char* c : {"ESPMAT", "DESMAT", "ITEDIV", "ITESUB", "REFPRO"})
            EscreveLivre(sug.FieldByName(QString::fromLatin1(c)), item.valores.value(QString::fromLatin1(c)));
        sug.Post();
    }
    MostraSugestao();
}

void TfrmProduto::SaiCodigoMarcaSugestao()
{
    const QString codigo = cdCodigoMarca->text().trimmed();
    QString filial = cbFilialMarca->currentData().toString();
    TZQuery& sug = *m_dm->qrDin_SugVen;
    if (codigo.isEmpty() || !sug.Active() || sug.IsEmpty()
        || (codigo == T(sug, "CODMAR").trimmed() && filial == T(sug, "FILMAR").trimmed()))
        return;
    QString codigoProdutor = PreencheEsquerda(codigo, QLatin1Char(' '), 6);
    SelecionaProdutor(filial, codigoProdutor, QStringLiteral("SUGESTAO"));
    MostraSugestao();
}

void TfrmProduto::sbGerarSugClick()
{
    GravaEdicaoPendente(this);
    if (!TemPermissao(288)) {
        MostraMensagem(QStringLiteral("Usuário sem permissão \"288 - Acesso a sugerir ao vender\""), QStringLiteral("Aviso Permissão"), 1);
        return;
    }
    m_novo = false;
    if (MostraMensagem(QStringLiteral("Confirma gerar tabela de produtos a serem sugeridos na venda?"), QStringLiteral("Confirmação"), 3)
        != idYes)
        return;
    try {
        m_dm->GeraTabelaSugestoes();
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Não foi possível completar a Transação. Erro: ") + e.Message(), QStringLiteral("Erro"), 1);
        return;
    }
    MostraMensagem(QStringLiteral("Concluído. Sugestões Geradas."), QStringLiteral("Aviso"), 2);
}
