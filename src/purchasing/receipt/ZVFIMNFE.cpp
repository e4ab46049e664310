#include "ZVFIMNFE.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDIMNFE.h"
#include "ZVUBuscaGrade.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUXMLDocumento.h"
#include "ZVUXMLNFe.h"
#include "ZVUXMLNFeLeitura.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

std::function<QString()> g_respostaArquivo;

// A column line of the grids: field, width in characters, title, read-only, group.
QString Coluna(const QString& campo, int largura, const QString& titulo, bool somenteLeitura = true,
               const QString& grupo = QString())
{
    TZColunaGrade c;
    c.campo = campo;
    c.largura = largura;
    c.titulo = titulo;
    c.somenteLeitura = somenteLeitura;
    c.grupo = grupo;
    return c.Linha();
}

QStringList ColunasParte(const QString& tituloDocumento)
{
    return {Coluna("MOTIVO", 40, "Motivo da Inconsistência"),
            Coluna("CNPJ", 18, tituloDocumento),
            Coluna("NOME", 30, "Nome"),
            Coluna("NOMEFANTASIA", 30, "Nome Fantasia"),
            Coluna("ENDERECO", 30, "Endereço"),
            Coluna("NUMERO", 8, "Número"),
            Coluna("COMPLEMENTO", 15, "Complemento"),
            Coluna("BAIRRO", 15, "Bairro"),
            Coluna("MUNICIPIO", 10, "Município"),
            Coluna("UF", 4, "UF"),
            Coluna("CEP", 10, "CEP"),
            Coluna("PAIS", 6, "País"),
            Coluna("IE", 15, "IE")};
}

// The issuer's and the company's views of the item's taxes, in pairs.
const QList<QPair<QString, QString>> ParesImpostos = {
    {"BASIPI", "Base IPI"},
    {"PERIPI", "% IPI"},
    {"VLRIPI", "Valor IPI"},
    {"REDICM", "% Redução~Base ICMS"},
    {"BASICM", "Base ICMS"},
    {"PERICM", "% ICMS"},
    {"VLRICM", "Valor ICMS"},
    {"PERMVA", "% MVA"},
    {"RED_ST", "% Redução~Base Substituição"},
    {"BAS_ST", "Base de~Substituição"},
    {"PER_ST", "% Substituição"},
    {"VLR_ST", "Valor Substituição"},
};

QStringList ColunasItem()
{
    QStringList c = {Coluna("NUMITE", 6, "Número"),
                     Coluna("TIPO", 8, "Tipo do Item"),
                     Coluna("REFPRO", 15, "Referência do Item", false),
                     Coluna("DESMAT", 30, "Descrição do Item"),
                     Coluna("ESPMAT", 20, "Especificação do Item"),
                     Coluna("REFBAS", 15, "Referência Básica"),
                     Coluna("MOTIVO", 40, "Motivo da Inconsistência"),
                     Coluna("CODIGO", 15, "Código"),
                     Coluna("EAN", 14, "EAN"),
                     Coluna("DESCRICAO", 30, "Descrição"),
                     Coluna("UNIDADECOMERCIAL", 8, "Unidade Comercial"),
                     Coluna("NCM", 10, "NCM"),
                     Coluna("CFOP", 6, "CFOP")};
    const auto par = [&c](const QString& sufixo, int largura, const QString& titulo) {
        c << Coluna("XML_" + sufixo, largura, titulo, true, "Emitente")
          << Coluna("PRO_" + sufixo, largura, titulo, false, "Cadastrado");
    };
    par("ORIPRO", 20, "Origem do Produto");
    par("ICMTIP", 15, "Tipo de Tributação");
    for (const auto& [sufixo, titulo] : ParesImpostos)
        par(sufixo, 12, titulo);
    c << Coluna("FLGSUB", 8, "Retém ICMS ST?", false, "Regime ST")
      << Coluna("GRA_CUSREP", 12, "Grade", true, "Custo Reposição")
      << Coluna("PRE_CUSREP", 12, "Preço", true, "Custo Reposição")
      << Coluna("CUSREP", 12, "Calculado", true, "Custo Reposição")
      << Coluna("GRA_PERTOLREP", 8, "Cadastro", true, "% Tolerância")
      << Coluna("PERDIFREP", 8, "Diferença", true, "% Tolerância")
      << Coluna("GRA_VLRTOLREP", 12, "Cadastro", true, "Valor Tolerância")
      << Coluna("VLRDIFREP", 12, "Diferença", true, "Valor Tolerância");
    return c;
}

void DefineVisiveis(TZQuery* q, const QStringList& campos, bool visivel)
{
    for (const QString& campo : campos)
        if (TZField* f = q->FindField(campo))
            f->Visible = visivel;
}

} // namespace

void TfrmImpNFE::DefineRespostaArquivo(std::function<QString()> resposta) { g_respostaArquivo = std::move(resposta); }

TfrmImpNFE::TfrmImpNFE(QWidget* parent, TZConnection* conexao)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmImpNFE"));
    dmImpNFE = new TdmImpNFE(conexao, this);
    MontaTela();
    DefineColunas();

    LucroPresumido = dmImpNFE->DadosFilial(FilialAtual).Lucro == QLatin1String("P");
    PreencheComboDominio(cbOrigemEmitente, 104);
    PreencheComboDominio(cbOrigemCadastro, 104);
    DefineEditoresOrigem();
    PermiteAlterarImpostos = TemPermissao(397);
}

TfrmImpNFE::~TfrmImpNFE() = default;

void TfrmImpNFE::MontaTela()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    pnTitulo = new QLabel(QStringLiteral("Conferência de Itens de NFE:"), this);
    QFont negrito = pnTitulo->font();
    negrito.setBold(true);
    pnTitulo->setFont(negrito);
    pnTitulo->setFrameShape(QFrame::Panel);
    pnTitulo->setMargin(4);
    layout->addWidget(pnTitulo);

    pcConferencia = new QTabWidget(this);
    const auto aba = [this](QWidget*& pagina, TZGrade*& grade, const QString& titulo, const QString& nome) {
        pagina = new QWidget(pcConferencia);
        auto* l = new QVBoxLayout(pagina);
        l->setContentsMargins(0, 0, 0, 0);
        grade = new TZGrade(pagina);
        grade->setObjectName(nome);
        l->addWidget(grade);
        pcConferencia->addTab(pagina, titulo);
    };
    aba(tsItens, grItens, QStringLiteral("&Itens"), QStringLiteral("grItens"));
    aba(tsEmitente, grEmitente, QStringLiteral("&Emitente"), QStringLiteral("grEmitente"));
    aba(tsDestinatario, grDestinatario, QStringLiteral("&Destinatário"), QStringLiteral("grDestinatario"));
    layout->addWidget(pcConferencia, 1);

    // The goods-origin lists of the origin columns.
    cbOrigemEmitente = new QComboBox(this);
    cbOrigemEmitente->setVisible(false);
    cbOrigemCadastro = new QComboBox(this);
    cbOrigemCadastro->setVisible(false);

    auto* barra = new QHBoxLayout;
    bt_Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    bt_Cancelar->setToolTip(QStringLiteral("Cancelar Importação. Via teclado use Esc"));
    bt_Ok = new QPushButton(QStringLiteral("&OK"), this);
    bt_Ok->setToolTip(QStringLiteral("Recomeçar Validação. Via teclado use F12"));
    barra->addStretch(1);
    barra->addWidget(bt_Cancelar);
    barra->addWidget(bt_Ok);
    layout->addLayout(barra);
    connect(bt_Cancelar, &QPushButton::clicked, this, [this] { bt_CancelarClick(); });
    connect(bt_Ok, &QPushButton::clicked, this, [this] { bt_OkClick(); });
}

void TfrmImpNFE::keyPressEvent(QKeyEvent* ev)
{
    // Esc cancels and F12 confirms, each only while its button is enabled.
    QPushButton* botao = ev->key() == Qt::Key_Escape ? bt_Cancelar : ev->key() == Qt::Key_F12 ? bt_Ok : nullptr;
    if (botao && ev->modifiers() == Qt::NoModifier) {
        if (botao->isEnabled())
            botao->click();
        ev->accept();
        return;
    }
    QWidget::keyPressEvent(ev);
}

void TfrmImpNFE::DefineColunas()
{
    grEmitente->SetDataSet(dmImpNFE->qr_Emitente);
    grEmitente->SetSelected(ColunasParte(QStringLiteral("CNPJ")));
    grEmitente->ReadOnly = true;
    grDestinatario->SetDataSet(dmImpNFE->qr_Destinatario);
    grDestinatario->SetSelected(ColunasParte(QStringLiteral("CNPJ/CPF")));
    grDestinatario->ReadOnly = true;
    grItens->SetDataSet(dmImpNFE->qr_Item);
    grItens->SetSelected(ColunasItem());
    for (TZGrade* g : {grItens, grEmitente, grDestinatario}) {
        g->AllowInsert = false;
        g->AllowDelete = false;
    }
    DefineEditoresItem();
}

void TfrmImpNFE::DefineEditoresItem()
{
    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    referencia.aoClicar = [this](TZGrade&) { DB_PROREFPROCustomDlg(); };
    grItens->DefineEditorColuna(QStringLiteral("REFPRO"), referencia);

    TZEditorColuna tipoICMS;
    tipoICMS.tipo = TZEditorColuna::ecLista;
    tipoICMS.itens = {QStringLiteral("Tributado"), QStringLiteral("Não Tributado"), QStringLiteral("Isento"),
                      QStringLiteral("Substituído"), QStringLiteral("Isento no Estado")};
    tipoICMS.valores = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                        QStringLiteral("4")};
    grItens->DefineEditorColuna(QStringLiteral("XML_ICMTIP"), tipoICMS);
    grItens->DefineEditorColuna(QStringLiteral("PRO_ICMTIP"), tipoICMS);

    grItens->DefineColunaMarca(QStringLiteral("FLGSUB"), QStringLiteral("T"), QStringLiteral("F"));

    // The reasons are read, never typed: a double click opens them in a text window.
    connect(grItens, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        if (grItens->CampoSelecionado().compare(QLatin1String("MOTIVO"), Qt::CaseInsensitive) == 0)
            MostraMotivo();
    });
}

void TfrmImpNFE::DefineEditoresOrigem()
{
    // The goods-origin domain as the two combos hold it (shown text, stored code).
    const auto origem = [](QComboBox* combo) {
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLista;
        for (int i = 0; i < combo->count(); ++i) {
            e.itens << combo->itemText(i);
            e.valores << combo->itemData(i).toString();
        }
        return e;
    };
    grItens->DefineEditorColuna(QStringLiteral("XML_ORIPRO"), origem(cbOrigemEmitente));
    grItens->DefineEditorColuna(QStringLiteral("PRO_ORIPRO"), origem(cbOrigemCadastro));
}

void TfrmImpNFE::MostraMotivo()
{
    TZQuery* q = dmImpNFE->qr_Item;
    if (!q->Active() || q->IsEmpty())
        return;
    QDialog janela(this);
    janela.setObjectName(QStringLiteral("frmMotivo"));
    janela.setWindowTitle(QStringLiteral("Motivo da Inconsistência"));
    auto* layout = new QVBoxLayout(&janela);
    auto* texto = new QPlainTextEdit(&janela);
    texto->setObjectName(QStringLiteral("mmMotivo"));
    texto->setReadOnly(true);
    texto->setPlainText(q->FieldByName(QStringLiteral("MOTIVO")).AsString());
    layout->addWidget(texto);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close, &janela);
    connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    layout->addWidget(botoes);
    janela.resize(500, 250);
    janela.exec();
}

QString TfrmImpNFE::SelecionaArquivoXML()
{
    QString arquivo;
    if (g_respostaArquivo)
        arquivo = g_respostaArquivo();
    else
        arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Selecione o Arquivo de NFe a Importar"),
                                               m_ultimoArquivo, QStringLiteral("Arquivos XML (*.xml)"));
    if (!arquivo.isEmpty())
        m_ultimoArquivo = arquivo;
    return arquivo;
}

int TfrmImpNFE::CarregaXML(int tipoImportacao, bool conferirItens, const QString& arquivo)
{
    Carregando = true;
    FilialAutorizador.clear();
    CodigoAutorizador.clear();
    const QString nome = arquivo.trimmed().isEmpty() ? SelecionaArquivoXML() : arquivo;
    ConferirItens = conferirItens;
    if (nome.isEmpty())
        return 1;
    try {
        AbreXML(tipoImportacao, nome);
        if (!ValidaXML() || ConferirItens) {
            Carregando = false;
            return 0;
        }
        Carregando = false;
        LimpaDadosConferencia();
        return 2;
    } catch (const EXMLError& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    } catch (const TZelvarException& e) {
        MostraMensagem(e.Message(), QStringLiteral("Aviso: Importar NFe"), 2);
    } catch (const std::exception& e) {
        MostraMensagem(QStringLiteral("Não foi possível carregar os dados do XML: ") + MensagemExcecao(e),
                       QStringLiteral("Aviso"), 1);
    }
    return 1;
}

void TfrmImpNFE::AbreXML(int tipoImportacao, const QString& arquivo)
{
    if (!TLeituraXMLNFe::ArquivoAceito(arquivo))
        return;
    TipoImportacao = tipoImportacao;
    m_xml = std::make_unique<TXMLNFe>();
    m_xml->TipoImportacao = uint8_t(tipoImportacao);
    try {
        TLeituraXMLNFe(*dmImpNFE).Le(*m_xml, arquivo);
    } catch (const EXMLError& e) {
        if (e.Message() == MensagemXMLInvalido)
            m_ultimoArquivo.clear();
        throw;
    }
}

bool TfrmImpNFE::ValidaXML()
{
    if (!dmImpNFE->qr_Item->Active())
        AbreDadosConferencia();
    if (!m_xml)
        throw EXMLError(QStringLiteral("Não foi possível validar o XML."));
    ConfiguraCamposEditaveis();
    return true;
}

void TfrmImpNFE::ConfirmaImportacao() { LimpaDadosConferencia(); }

void TfrmImpNFE::LiberaXML()
{
    LimpaDadosConferencia();
    m_xml.reset();
}

void TfrmImpNFE::bt_CancelarClick() { LiberaXML(); }

void TfrmImpNFE::bt_OkClick()
{
    try {
        ValidaXML();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
}

void TfrmImpNFE::AbreDadosConferencia()
{
    LimpaDadosConferencia();
    dmImpNFE->AbreTabelas();
    const bool compra = TipoImportacao == 1;
    ExibeColunasImpostos(compra);
    ExibeColunasOrigem(compra);
    ExibeColunasCustoReposicao(compra);
}

void TfrmImpNFE::LimpaDadosConferencia() { dmImpNFE->LimpaTabelas(); }

void TfrmImpNFE::LiberaCamposItem()
{
    TZQuery* q = dmImpNFE->qr_Item;
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = false;
}

void TfrmImpNFE::ConfiguraCamposEditaveis()
{
    TZQuery* q = dmImpNFE->qr_Item;
    QStringList editaveis = {QStringLiteral("REFPRO")};
    if (PermiteAlterarImpostos) {
        editaveis << QStringLiteral("PRO_PERIPI") << QStringLiteral("PRO_REDICM") << QStringLiteral("PRO_PERICM")
                  << QStringLiteral("PRO_ICMTIP") << QStringLiteral("PRO_ORIPRO") << QStringLiteral("FLGSUB")
                  << QStringLiteral("PRO_PERDIF");
        if (TipoImportacao == 1)
            editaveis << QStringLiteral("PRO_PERMVA");
    }
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = !editaveis.contains(q->Fields(i).FieldName(), Qt::CaseInsensitive);
    grItens->viewport()->update();
}

void TfrmImpNFE::DB_PROREFPROCustomDlg()
{
    TZQuery* q = dmImpNFE->qr_Item;
    if (!q->Active() || q->IsEmpty())
        return;
    const bool servico = q->FieldByName(QStringLiteral("TIPO")).AsString() == QLatin1String("Serviço");
    TFiltroBuscaGrade filtro;
    filtro.Servicos = servico;
    filtro.Produtos = !servico;
    QString chave;
    const bool escolheu = LocalizaGrade(chave, filtro);
    CancelaBuscaGrade();
    if (escolheu && !chave.trimmed().isEmpty()) {
        if (q->State() != TZDataSetState::dsEdit && q->State() != TZDataSetState::dsInsert)
            q->Edit();
        q->FieldByName(QStringLiteral("REFPRO")).SetAsString(chave);
    }
}

void TfrmImpNFE::ExibeColunasImpostos(bool compra)
{
    QStringList campos = {"XML_ICMTIP", "PRO_ICMTIP", "FLGSUB"};
    for (const auto& par : ParesImpostos)
        campos << "XML_" + par.first << "PRO_" + par.first;
    DefineVisiveis(dmImpNFE->qr_Item, campos, compra);
    grItens->AtualizaColunas();
}

void TfrmImpNFE::ExibeColunasOrigem(bool compra)
{
    DefineVisiveis(dmImpNFE->qr_Item, {"XML_ORIPRO", "PRO_ORIPRO"}, compra);
    grItens->AtualizaColunas();
}

void TfrmImpNFE::ExibeColunasCustoReposicao(bool compra)
{
    DefineVisiveis(dmImpNFE->qr_Item,
                   {"GRA_CUSREP", "PRE_CUSREP", "CUSREP", "GRA_PERTOLREP", "PERDIFREP", "GRA_VLRTOLREP", "VLRDIFREP"},
                   compra);
    grItens->AtualizaColunas();
}
