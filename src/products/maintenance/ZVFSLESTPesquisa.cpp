// The stock balance window's product look-up, search, grids and recalculation.
#include "ZVFSLEST.h"

#include "ZVCGrade.h"
#include "ZVFLCGRA.h"
#include "ZVFSALNA.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGEREstoque.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString Erro = QStringLiteral("Erro");
constexpr int PermissaoRecalculo = 150;

QString Coluna(const QString& campo, int largura, const QString& titulo, const QString& grupo = QString())
{
    TZColunaGrade c;
    c.campo = campo;
    c.largura = largura;
    c.titulo = titulo;
    c.somenteLeitura = true;
    c.grupo = grupo;
    return c.Linha();
}

QString Total(double valor) { return FormatFloat(QStringLiteral("#,##0.0000"), valor); }

QString Texto(TZQuery* q, const QString& campo)
{
    TZField* f = q->Active() && !q->IsEmpty() ? q->FindField(campo) : nullptr;
    return f ? f->AsString() : QString();
}

void Pinta(QWidget* w, QPalette::ColorRole cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(cor));
    w->setPalette(p);
}
} // namespace

// ---------------------------------------------------------------------------------------
// The product field

void TfrmSalEst::ComboDlgProdutoExit()
{
    const QString texto = ComboDlgProduto->text().trimmed();
    if (!texto.isEmpty())
        LocalizaProduto(texto);
}

void TfrmSalEst::LocalizaProduto(const QString& texto)
{
    // The look-up dialog takes the focus from the field while it is open.
    if (m_localizando)
        return;
    m_localizando = true;
    const auto fim = qScopeGuard([this] { m_localizando = false; });
    QString referencia = texto;
    if (!CriaFrmAchaGra()->LocalizaGrade(referencia, QString(), true))
        return;
    ComboDlgProduto->setText(referencia);
    m_dm->AbreDetalhe(referencia);
    MostraDetalhe();
}

void TfrmSalEst::ComboDlgProdutoCustomDlg()
{
    sbDesfazClick();
    LocalizaProduto(QString());
}

void TfrmSalEst::MostraDetalhe()
{
    TZQuery* d = m_dm->Detalhe;
    const auto campo = [d](const char* nome) { return Texto(d, QString::fromLatin1(nome)); };
    DBDESMAT->setText(campo("DESMAT"));
    DBESPMAT->setText(campo("ESPMAT"));
    DBITEDIV->setText(campo("ITEDIV"));
    DBITESUB->setText(campo("ITESUB"));
    DBDESDEP->setText(campo("DESDEP"));
    lbNOMDIV->setText(campo("NOMDIV"));
    lbNOMSUB->setText(campo("NOMSUB"));
    for (int i = 0; i < 4; ++i)
        DBCLASSE[i]->setText(Texto(d, QStringLiteral("CLASS%1").arg(i + 1)));
}

// ---------------------------------------------------------------------------------------
// Input and result modes

void TfrmSalEst::HabilitaPesquisa(bool entrada)
{
    m_resultado = !entrada;
    btPesquisar->setEnabled(entrada);
    ComboDlgProduto->setEnabled(entrada);
    edFinal->setEnabled(entrada);
    sbDesfaz->setEnabled(!entrada);
    RecalculaSaldo->setEnabled(!entrada);
    const QPalette::ColorRole cor = entrada ? QPalette::ToolTipBase : QPalette::Button;
    Pinta(ComboDlgProduto, cor);
    Pinta(edFinal, cor);
}

void TfrmSalEst::sbDesfazClick()
{
    m_dm->qrDin_Saldo->Close();
    lbPreco->setVisible(false);
    m_dm->qrDin_Promocoes->Close();
    MostraPromocoes(false);
    HabilitaPesquisa(true);
    m_dm->Detalhe->Close();
    MostraDetalhe();
    m_dm->qr_EntregasPendentes->Close();
    PageControl1->setCurrentIndex(0);
    for (TZQuery* q : {freSaldoNatureza->qr_ConsultaFinal, freSaldoNatureza->qr_Item, freSaldoNatureza->qr_PrimeiraDimensao})
        q->Close();
}

void TfrmSalEst::MostraPromocoes(bool mostra)
{
    gbPromocoes->setFixedHeight(mostra ? m_alturaPromocoes : 0);
    gbPromocoes->setVisible(mostra);
}

void TfrmSalEst::PageControl1Change()
{
    if (PageControl1->currentIndex() != 1)
        return;
    for (TZQuery* q : {freSaldoNatureza->qr_ConsultaFinal, freSaldoNatureza->qr_Item, freSaldoNatureza->qr_PrimeiraDimensao})
        q->Close();
    // The frame reads a grade reference: the found item's when the field holds a base
    // reference or a barcode.
    QString referencia = ComboDlgProduto->text().trimmed();
    if (m_resultado && m_dm->qrDin_Saldo->Active() && !m_dm->qrDin_Saldo->IsEmpty())
        referencia = m_dm->qrDin_Saldo->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed();
    freSaldoNatureza->ConsultaSaldos(referencia);
}

void TfrmSalEst::griditensRowChanged()
{
    TZQuery* s = m_dm->qrDin_Saldo;
    if (m_resultado && !m_posicionando && s->Active() && !s->IsEmpty())
        m_filial = s->FieldByName(QStringLiteral("CODFIL")).AsString();
}

void TfrmSalEst::PosicionaFilialLembrada()
{
    TZQuery* s = m_dm->qrDin_Saldo;
    m_posicionando = true;
    if (m_filial.isEmpty() || !s->Locate(QStringLiteral("CODFIL"), m_filial))
        s->First();
    m_posicionando = false;
}

// ---------------------------------------------------------------------------------------
// The search

bool TfrmSalEst::ConfereFiltros(const QString& referencia)
{
    if (referencia.isEmpty()) {
        MostraMensagem(QStringLiteral("Preencha o Campo Produto!"), Erro, 0);
        ComboDlgProduto->setFocus();
        return false;
    }
    if (!edFinal->date().isValid()) {
        MostraMensagem(QStringLiteral("Preencha o Campo Data!"), Erro, 0);
        edFinal->setFocus();
        return false;
    }
    if (edFinal->date().startOfDay() > ObtemDataHoraServidor()) {
        MostraMensagem(QStringLiteral("Data não pode ser maior que hoje!"), Erro, 0);
        edFinal->setFocus();
        return false;
    }
    return true;
}

void TfrmSalEst::btPesquisarClick()
{
    const QString referencia = ComboDlgProduto->text().trimmed();
    if (m_dm->ReferenciaBasicaComGrade(referencia)) {
        MostraMensagem(QStringLiteral("Não são permitidas pesquisas pela referência básica com produtos que usam grade. "
                                      "Por favor, refaça sua pesquisa."),
                       Aviso, 2);
        if (ComboDlgProduto->isEnabled())
            ComboDlgProduto->setFocus();
        return;
    }
    const bool kit = VerificaReferenciaKit(referencia);
    if (!ConfereFiltros(referencia))
        return;

    const QDate data = edFinal->date();
    const bool passado = data < QDate::currentDate();
    m_estoques = m_dm->EstoquesAtivos();
    if (passado)
        m_dm->MontaSaldoPassado(m_estoques, referencia, data);
    else
        m_dm->MontaSaldoAtual(m_estoques, kit, referencia, data);
    ColunasSaldo(!passado);
    TZQuery* s = m_dm->qrDin_Saldo;
    m_posicionando = true;
    s->Open();
    m_posicionando = false;
    if (s->IsEmpty()) {
        MostraMensagem(QStringLiteral("A pesquisa não retornou nenhum resultado"), Aviso, 1);
        return;
    }
    const TdmSalEst::TChave chave = m_dm->ChaveSaldo();
    m_dm->AbrePromocoes(chave);
    MostraPromocoes(!m_dm->qrDin_Promocoes->IsEmpty());
    if (TZField* f = m_dm->qrDin_Promocoes->FindField(QStringLiteral("PROMOCAO")))
        ConfiguraCampoNumerico(f, 10, 2, false, 0);
    lbPreco->setText(FormatFloat(QStringLiteral("###,###,##0.00"), m_dm->PrecoVarejo(chave)));
    lbPreco->setVisible(true);
    FormatosSaldo();
    RodapesSaldo();
    HabilitaPesquisa(false);
    m_dm->AbreDetalhe(referencia);
    MostraDetalhe();
    PosicionaFilialLembrada();
    m_dm->AbreEntregas(chave);
    if (TZField* f = m_dm->qr_EntregasPendentes->FindField(QStringLiteral("QTDITE")))
        ConfiguraCampoNumerico(f, 7, 4, false, 0);
}

void TfrmSalEst::ColunasSaldo(bool comLocalizacao)
{
    QStringList colunas{Coluna(QStringLiteral("CODFIL"), 3, QStringLiteral(" Filial "))};
    for (int n = 1; n <= m_estoques.size(); ++n) {
        const QString k = QString::number(n), grupo = m_estoques[n - 1].descricao;
        colunas << Coluna(QStringLiteral("QTD") + k, 10, QStringLiteral("Saldo"), grupo)
                << Coluna(QStringLiteral("RES") + k, 10, QStringLiteral("Reserva~Atual"), grupo)
                << Coluna(QStringLiteral("SLD") + k, 10, QStringLiteral("Saldo~Real"), grupo);
        if (comLocalizacao)
            colunas << Coluna(QStringLiteral("LOC") + k, 30, QStringLiteral("Localizações"), grupo);
    }
    colunas << Coluna(QStringLiteral("QTDPED"), 10, QStringLiteral("Pedido~Pendente"));
    griditens->SetSelected(colunas);
}

void TfrmSalEst::FormatosSaldo()
{
    TZQuery* s = m_dm->qrDin_Saldo;
    QStringList campos{QStringLiteral("QTDPED")};
    for (int n = 1; n <= m_estoques.size(); ++n)
        for (const char* p : {"QTD", "RES", "SLD"})
            campos << QString::fromLatin1(p) + QString::number(n);
    for (const QString& c : campos)
        if (TZField* f = s->FindField(c))
            ConfiguraCampoNumerico(f, 7, 4, false, 0);
}

void TfrmSalEst::RodapesSaldo()
{
    TZQuery* s = m_dm->qrDin_Saldo;
    QStringList campos;
    for (int n = 1; n <= m_estoques.size(); ++n)
        for (const char* p : {"QTD", "RES", "SLD"})
            campos << QString::fromLatin1(p) + QString::number(n);
    campos << QStringLiteral("QTDPED");
    QVector<double> totais(campos.size(), 0);
    m_posicionando = true;
    for (s->First(); !s->Eof(); s->Next())
        for (int i = 0; i < campos.size(); ++i)
            if (TZField* f = s->FindField(campos[i]))
                totais[i] += f->AsFloat();
    s->First();
    m_posicionando = false;
    for (int i = 0; i < campos.size(); ++i)
        griditens->DefineTextoRodape(campos[i], Total(totais[i]));
}

// ---------------------------------------------------------------------------------------
// The recalculation

void TfrmSalEst::RecalculaSaldoClick()
{
    // Whose credentials: any user the dialog accepts, who must hold permission 150.
    QString filial = FilialUsuario, codigo = CodigoUsuario, permissoes;
    if (SolicitaCredenciais(filial, codigo, permissoes, false) != 0)
        return;
    if (permissoes.size() < PermissaoRecalculo || permissoes[PermissaoRecalculo - 1] != QLatin1Char('S')) {
        MostraMensagem(QStringLiteral("Usuário não tem permissão para recalcular saldo."), Erro, 0);
        return;
    }
    TZQuery* s = m_dm->qrDin_Saldo;
    m_posicionando = true;
    const auto fim = qScopeGuard([this] { m_posicionando = false; });
    m_dm->RecalculaSaldos(m_estoques);
    s->Close();
    s->Open();
    FormatosSaldo();
    m_posicionando = false;
    PosicionaFilialLembrada();
}
