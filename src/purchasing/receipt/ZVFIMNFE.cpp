/*
 * Loads an electronic invoice (NFe) XML, matches its items to registered products and shows what
 * does not agree in three grids: items, issuer and recipient. CarregaXML drives it: AbreXML reads
 * the document into m_xml, and ValidaXML checks the two parties and then the items, adding a row
 * for what needs attention. On a purchase the row's PRO_ columns (the company's view) are
 * recalculated by the tax engine and compared with the XML_ columns (the issuer's view). Rows in
 * dmImpNFE and items in m_xml describe the same data and are updated together. Code that writes
 * rows holds an Escrita guard, so the rules meant for the user stay out of its way.
 * ConfirmaImportacao saves the supplier's taxes and must run before the rows are cleared.
 */
#include "ZVFIMNFE.h"

#include "ZVCGrade.h"
#include "ZVUAutorizacao.h"
#include "ZVUConferenciaNFe.h"
#include "ZVUEndereco.h"
#include "ZVUEnumeradores.h"
#include "ZVUFNGER.h"
#include "ZVUImpostos.h"
#include "ZVUImpostosConfiguracoes.h"
#include "ZVUImpostosDocumento.h"
#include "ZVUImpostosEstaduais.h"
#include "ZVUImpostosFederais.h"
#include "ZVUImpostosFilial.h"
#include "ZVUImpostosItemDocumento.h"
#include "ZVUImpostosItemDocumentoList.h"
#include "ZVUImpostosNatureza.h"
#include "ZVUImpostosParceiro.h"
#include "ZVUImpostosProduto.h"
#include "ZVUImpostosUF.h"
#include "ZVUMedida.h"
#include "ZVUNatureza.h"
#include "ZVUParceiro.h"
#include "ZVUProdutoServico.h"
#include "ZVUXMLItemNFe.h"
#include "ZVUZelvarException.h"
#include "ZVDDOMIN.h"
#include "ZVDIMNFE.h"
#include "ZVFLCGRA.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUXMLDocumento.h"
#include "ZVUXMLNFe.h"
#include "ZVUXMLNFeLeitura.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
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

// When set, this function answers SelecionaArquivoXML with a path and no file dialog opens. It is
// one variable for the whole process, so it applies to each frame that exists, and setting an
// empty function brings the dialog back.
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

// The field names here must match those RegistraParte fills, because one layout serves both the
// issuer and the recipient. The document's title is the one difference: an issuer is shown under
// "CNPJ", while a recipient may also be a person and is shown under "CNPJ/CPF".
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

// The item columns come in three blocks: identification, tax pairs and replacement cost. A column
// marked writable here is not yet open to the user, because the field's own ReadOnly, set by
// ConfiguraCamposEditaveis, has to allow it too.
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
    // Turns one tax suffix into two neighbouring columns, the issuer's and then the company's, so
    // the values to compare sit side by side. For example "BASIPI" gives XML_BASIPI under
    // "Emitente" and PRO_BASIPI under "Cadastrado".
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

// Sets the visibility flag on the dataset's fields, not on the grid, so the callers follow it with
// AtualizaColunas. A name the dataset doesn't have is skipped without an error.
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
    // The data module must exist before DefineColunas, which binds the grids to its datasets, and
    // the grids themselves come from MontaTela. Keep these three calls in this order.
    dmImpNFE = new TdmImpNFE(conexao, this);
    MontaTela();
    DefineColunas();

    // The tax regime of the current branch is read once, at construction, and later handed to the
    // replacement cost calculation of each purchased item.
    LucroPresumido = dmImpNFE->DadosFilial(FilialAtual).Lucro == QLatin1String("P");
    PreencheComboDominio(cbOrigemEmitente, 104);
    PreencheComboDominio(cbOrigemCadastro, 104);
    // Runs after both combos are filled, because it copies their items into the grid's column
    // editors. Called earlier, it would produce empty lists.
    DefineEditoresOrigem();
    // Permission 397 decides whether the tax columns can be edited, how they are coloured and
    // whether GravaImpostosFornecedor writes anything.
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
    // Builds one tab with its grid and hands both back through the reference parameters, so the
    // members tsItens, grItens and the others are assigned by the call itself.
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
    // The two combos stay hidden: they serve as holders of the domain's texts and codes, which
    // DefineEditoresOrigem reads.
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
    // A key pressed together with Shift, Ctrl or Alt is left to the base class, so just the plain
    // keys act.
    if (botao && ev->modifiers() == Qt::NoModifier) {
        if (botao->isEnabled())
            botao->click();
        // The key is consumed even when its button is disabled, so Esc or F12 doesn't travel on to
        // the parent window and trigger something there.
        ev->accept();
        return;
    }
    QWidget::keyPressEvent(ev);
}

// Binds each grid to its dataset and column list. Issuer and recipient are display only as whole
// grids, while the items grid stays editable and is restricted field by field. Inserting and
// deleting are off in the three of them, since the rows mirror the XML and are added by the
// checks.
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

    // Shown texts and stored codes are paired by position, so the two lists must keep the same
    // length and order. "Substituído", the fourth text, is stored as "3".
    TZEditorColuna tipoICMS;
    tipoICMS.tipo = TZEditorColuna::ecLista;
    tipoICMS.itens = {QStringLiteral("Tributado"), QStringLiteral("Não Tributado"), QStringLiteral("Isento"),
                      QStringLiteral("Substituído"), QStringLiteral("Isento no Estado")};
    tipoICMS.valores = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                        QStringLiteral("4")};
    grItens->DefineEditorColuna(QStringLiteral("XML_ICMTIP"), tipoICMS);
    grItens->DefineEditorColuna(QStringLiteral("PRO_ICMTIP"), tipoICMS);

    // The flag is edited as a mark: "T" when marked and "F" when not. CalculaItem and
    // CarregaImpostosFornecedor use the same two letters.
    grItens->DefineColunaMarca(QStringLiteral("FLGSUB"), QStringLiteral("T"), QStringLiteral("F"));

    // Leaving the reference's cell matches the reference typed.
    // It runs once the grid has finished with the cell, on the row that was left.
    connect(grItens->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this](QWidget*) {
        // The item number is taken now, while the dataset is still on the row being left. By the
        // time the queued call runs, the user may already be on another row.
        TZQuery* q = dmImpNFE->qr_Item;
        if (grItens->CampoSelecionado().compare(QLatin1String("REFPRO"), Qt::CaseInsensitive) != 0 || !q->Active()
            || q->IsEmpty())
            return;
        const QString numero = q->FieldByName(QStringLiteral("NUMITE")).AsString();
        // The matching is queued because it rewrites and posts the row, which must not happen
        // while the grid is still committing the cell's editor.
        QMetaObject::invokeMethod(
            this,
            [this, numero] {
                TZQuery* itens = dmImpNFE->qr_Item;
                if (!itens->Active() || numero.isEmpty())
                    return;
                try {
                    // If the cursor has moved meanwhile, this goes back to the row that was
                    // edited. When that row no longer exists, for instance because the rows were
                    // cleared, nothing is matched.
                    if (itens->FieldByName(QStringLiteral("NUMITE")).AsString() != numero
                        && !itens->Locate(QStringLiteral("NUMITE"), numero))
                        return;
                    DB_PROREFPROExit();
                } catch (const Exception& e) {
                    // The queued call runs from the event loop, with no caller to handle an
                    // exception, so errors are shown to the user here.
                    MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
                }
            },
            Qt::QueuedConnection);
    });
    grItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        gr_ItemCalcCellColors(campo, a);
    };
    const auto cinza = [](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.fundo = QApplication::palette().color(QPalette::Button);
        a.texto = Qt::black;
    };
    grEmitente->OnCalcCellColors = cinza;
    grDestinatario->OnCalcCellColors = cinza;
    // The rows of a reference used by several items are not for the user to change.
    dmImpNFE->qr_Item->BeforeEdit = [this](TZQuery& q) {
        // EAbort stops the edit before it starts. While an Escrita guard is alive the rule is off,
        // so the frame's own code can still write such rows. The text must stay identical to
        // MotivoDuplicado, which is what ConfereItens puts in the row.
        if (m_escrevendo == 0 && q.FieldByName(QStringLiteral("MOTIVO")).AsString() == QLatin1String("Item Duplicado"))
            throw EAbort();
    };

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
    // Both columns offer the same domain, each through its own combo. The grid shows the text
    // while the field keeps the code, and that code is what ComparaLinha compares.
    grItens->DefineEditorColuna(QStringLiteral("XML_ORIPRO"), origem(cbOrigemEmitente));
    grItens->DefineEditorColuna(QStringLiteral("PRO_ORIPRO"), origem(cbOrigemCadastro));
}

// Shows the current row's reasons in a modal window, since a cell has little room for several of
// them. The text is a read-only copy, so closing the window changes nothing.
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
    // The Close button has the reject role in Qt, so it is the rejected signal, not accepted, that
    // has to end the dialog.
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
    // A cancelled choice returns an empty path and leaves the remembered one alone, so the next
    // dialog still starts from the last file chosen.
    if (!arquivo.isEmpty())
        m_ultimoArquivo = arquivo;
    return arquivo;
}

// Returns 1 when no file was chosen or the load failed (the error has already been shown), 0 when
// the rows stay on screen for the user to check, and 2 when nothing needs attention. After 2 the
// rows are cleared but m_xml is kept, so the document remains available.
int TfrmImpNFE::CarregaXML(int tipoImportacao, bool conferirItens, const QString& arquivo)
{
    // While this is true, ValidaItensXML builds the rows from the document (ConfereItens). It is
    // turned off before returning 0 or 2, so a later OK revalidates the rows already there and
    // keeps what the user changed in them.
    Carregando = true;
    // An authorisation given for an earlier document must not carry over to this one.
    // ConfirmaCustoReposicao fills both again when it asks.
    FilialAutorizador.clear();
    CodigoAutorizador.clear();
    const QString nome = arquivo.trimmed().isEmpty() ? SelecionaArquivoXML() : arquivo;
    ConferirItens = conferirItens;
    if (nome.isEmpty())
        return 1;
    try {
        AbreXML(tipoImportacao, nome);
        // With conferirItens set, the result is 0 even when no check failed, because the caller
        // asked for the items to be shown. Otherwise a document that passes goes straight on to 2.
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

// Reads the file into a new m_xml, replacing the previous document. TipoImportacao is stored
// before the reading because the later checks branch on it: 1 is a purchase, from a supplier to
// the branch, and 0 is the company's own invoice.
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
        // For a file reported as invalid XML the remembered path is dropped, so the next dialog
        // doesn't start from it. The exception goes on to CarregaXML, which shows the message.
        if (e.Message() == MensagemXMLInvalido)
            m_ultimoArquivo.clear();
        throw;
    }
}

// The order matters: GravaImpostosFornecedor reads the taxes from the item rows, so clearing them
// first would leave nothing to save. The document in m_xml is kept, unlike in LiberaXML.
void TfrmImpNFE::ConfirmaImportacao()
{
    GravaImpostosFornecedor();
    LimpaDadosConferencia();
}

// Drops both halves, the rows and the document. From here until the next load ItemNaPosicao finds
// no item, and RecalculaImpostos and GravaImpostosFornecedor return at once.
void TfrmImpNFE::LiberaXML()
{
    LimpaDadosConferencia();
    m_xml.reset();
}

void TfrmImpNFE::bt_CancelarClick() { LiberaXML(); }

// Repeats the whole validation. After a load that returned 0 the item part goes through
// RevalidaItens, which lists the remaining problems in one message. Exceptions are shown here and
// don't leave the click handler.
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
    // Formats and change handlers are put on the fields after AbreTabelas and again each time the
    // tables are opened, so they apply to the fields now in use.
    FormataCamposItem();
    // A change the user makes to the company's view recalculates it.
    for (const QString& campo : {QStringLiteral("PRO_PERIPI"), QStringLiteral("PRO_REDICM"), QStringLiteral("PRO_PERICM"),
                                 QStringLiteral("PRO_PERMVA"), QStringLiteral("PRO_ICMTIP"), QStringLiteral("PRO_ORIPRO"),
                                 QStringLiteral("FLGSUB")})
        if (TZField* f = dmImpNFE->qr_Item->FindField(campo))
            f->OnChange = [this, campo](TZField&) { gr_ItemFieldChanged(campo); };
    // The tax, origin and replacement cost columns have a meaning just for purchases, where the
    // issuer's figures are compared with the company's. For other imports they are hidden.
    const bool compra = TipoImportacao == 1;
    ExibeColunasImpostos(compra);
    ExibeColunasOrigem(compra);
    ExibeColunasCustoReposicao(compra);
}

void TfrmImpNFE::LimpaDadosConferencia() { dmImpNFE->LimpaTabelas(); }

// Opens the row's fields for the frame's own writing. ConfiguraCamposEditaveis is its counterpart
// and has to follow on each path, otherwise columns such as NUMITE or the XML_ ones would stay
// open to the user.
void TfrmImpNFE::LiberaCamposItem()
{
    TZQuery* q = dmImpNFE->qr_Item;
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = false;
}

// Sets ReadOnly on each field from one list: the reference can be typed by anyone, the tax columns
// need permission 397, and PRO_PERMVA also needs a purchase. Bases and values such as PRO_BASIPI
// are not in the list, because the tax engine computes them.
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

// Builds both names from the suffix table, so a pair added to ParesImpostos is shown and hidden
// without a change here. AtualizaColunas then makes the grid follow the fields' visibility.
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

// ---------------------------------------------------------------- the checks

namespace {

// These texts also work as keys: they are added to and removed from MOTIVO by their wording, and
// rows are recognised by it. Changing a text means checking each place that compares it.
const QString MotivoProduto = QStringLiteral("Produto não encontrado.");
const QString MotivoServico = QStringLiteral("Serviço não encontrado.");
const QString MotivoDuplicado = QStringLiteral("Item Duplicado");
const QString MotivoPrimeiraCompra = QStringLiteral(
    "Primeira compra para este produto/fornecedor. Os impostos do fornecedor foram definidos conforme XML carregado.");
const QString MotivoCalculo = QStringLiteral("Divergência do cálculo dos impostos.");
const QString MotivoInformacoes = QStringLiteral("Divergência nas informações do produto.");
const QString MotivoCusto = QStringLiteral("Custo de reposição atual excedeu a margem de tolerância cadastrada.");
// Separates the lines of the messages shown to the user by RevalidaItens, RecalculaImpostos and
// ConfirmaCustoReposicao.
const QString Quebra = QStringLiteral("\r\n");

// The tax columns of the two views, in the order they are compared.
const QStringList SufixosNumericos = {"BASIPI", "PERIPI", "VLRIPI", "REDICM", "BASICM", "PERICM", "VLRICM",
                                      "PERMVA", "RED_ST", "BAS_ST", "PER_ST", "VLR_ST"};
// Every numeric column of the company's view (the colours cover the deferral ones too).
const QStringList SufixosCores = {"PERIPI", "BASIPI", "VLRIPI", "REDICM", "PERICM", "BASICM", "VLRICM", "RED_ST",
                                  "PER_ST", "PERMVA", "BAS_ST", "VLR_ST", "PERDIF", "VLRDIF", "VLRICM_OPE"};
// Columns whose change by the user recalculates the company's view.
const QStringList CamposRecalculo = {"PRO_PERIPI", "PRO_REDICM", "PRO_PERICM", "PRO_PERMVA",
                                     "PRO_ICMTIP", "PRO_ORIPRO", "FLGSUB"};

// An issuer whose partner code is 0 is a branch of the company itself.
bool EhFilialEmpresa(const TParceiro& parceiro)
{
    // The code is trimmed and padded back to six characters, so "0" becomes five spaces and a zero
    // and matches, while "10" becomes four spaces and "10" and doesn't. An empty code becomes six
    // spaces and is not a branch.
    return PreencheEsquerda(parceiro.Codigo.trimmed(), QLatin1Char(' '), 6) == QLatin1String("     0");
}

QString MotivoNaoEncontrado(bool servico) { return servico ? MotivoServico : MotivoProduto; }

// A row just appended counts as being edited, so Grava writes to it directly and does not call
// Edit, which applies to an existing row.
bool Editando(const TZQuery* q)
{
    return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert;
}

Currency Valor(TZQuery* q, const QString& campo) { return q->FieldByName(campo).AsCurrency(); }
QString Texto(TZQuery* q, const QString& campo) { return q->FieldByName(campo).AsString(); }

} // namespace

// While the frame writes its own rows: neither the user's rules (recalculation on a change,
// duplicate rows kept read-only) nor the read-only columns get in the way.
class TfrmImpNFE::Escrita {
public:
    // A counter and not a flag, because guards nest: ValidaXML holds one, ValidaItensXML a second
    // and RecalculaImpostos a third. The user's rules return when the outermost guard ends, and
    // the destructor sees to that when an exception passes through too.
    explicit Escrita(TfrmImpNFE* f) : m_f(f) { ++m_f->m_escrevendo; }
    ~Escrita() { --m_f->m_escrevendo; }
    // Copying is forbidden because a copy would lower the counter a second time without having
    // raised it.
    Escrita(const Escrita&) = delete;
    Escrita& operator=(const Escrita&) = delete;

private:
    TfrmImpNFE* m_f;
};

// Writes one field of the current item row, putting the row into edit state first if needed. It
// does not post: the caller writes its fields and then posts once. The field's ReadOnly is lifted
// for the write and restored afterwards, also when the value is refused.
void TfrmImpNFE::Grava(const QString& campo, const QVariant& valor)
{
    TZQuery* q = dmImpNFE->qr_Item;
    if (!Editando(q))
        q->Edit();
    TZField& f = q->FieldByName(campo);
    const bool somenteLeitura = f.ReadOnly;
    f.ReadOnly = false;
    try {
        f.SetValue(valor);
    } catch (...) {
        f.ReadOnly = somenteLeitura;
        throw;
    }
    f.ReadOnly = somenteLeitura;
}

void TfrmImpNFE::GravaValor(const QString& campo, Currency valor) { Grava(campo, valor.ParaVariant()); }

// Takes the position counted from 1, as stored in NUMITE, so position 1 is list index 0. A blank
// NUMITE converts to 0 and gives null, as happens with the extra rows for duplicate references, so
// callers must test the result.
TXMLItemNFe* TfrmImpNFE::ItemNaPosicao(int posicao) const
{
    if (!m_xml || posicao < 1 || posicao > m_xml->Itens.Count())
        return nullptr;
    return m_xml->Itens.Item(posicao - 1);
}

// Gives the state of the issuer's first address, or an empty string when there is no document,
// issuer or usable address.
QString TfrmImpNFE::UFEmitente() const
{
    if (!m_xml || !m_xml->Emitente || m_xml->Emitente->Enderecos.Count() == 0)
        return QString();
    const auto* e = dynamic_cast<const TEndereco*>(m_xml->Emitente->Enderecos.ObtemItem(0));
    return e ? e->Uf : QString();
}

// Searches by XML_NUMITE, the number the item has in the document, and not by NUMITE, its position
// in the list. On success the dataset's cursor is left on that row, and callers then read and
// write it as the current one.
bool TfrmImpNFE::LocalizaLinhaItem(int numeroItem)
{
    return dmImpNFE->qr_Item->Locate(QStringLiteral("XML_NUMITE"), numeroItem);
}

// Checks in order that the document is complete, that both parties are registered and that the
// items match. An incomplete document raises an exception, while a failed check leads to false.
// The later checks still run after a failure, so the user gets all the problems together.
bool TfrmImpNFE::ValidaXML()
{
    Escrita escrita(this);
    // The tables are opened just when they are closed. Opening them again would clear the rows,
    // and with them the references the user has typed, each time OK is pressed.
    if (!dmImpNFE->qr_Item->Active())
        AbreDadosConferencia();
    if (!m_xml)
        throw EXMLError(QStringLiteral("Não foi possível validar o XML."));
    if (!m_xml->Emitente)
        throw EXMLError(QStringLiteral("Emitente não encontrado no XML."));
    if (!m_xml->Destinatario)
        throw EXMLError(QStringLiteral("Destinatário não encontrado no XML."));
    if (m_xml->Itens.Count() == 0)
        throw EXMLError(QStringLiteral("Nenhum produto encontrado no XML."));

    bool resultado = true;
    const bool compra = TipoImportacao == 1;
    // The parties swap roles with the import type, as the messages show: 1 stands for a supplier,
    // 0 for a branch and 2 for a customer. In a purchase the issuer has to be a supplier and the
    // recipient a branch.
    if (!VerificaCadastroDocumento(compra ? 1 : 0, m_xml->Emitente->Documento)) {
        resultado = false;
        pcConferencia->setCurrentWidget(tsEmitente);
        RegistraParte(dmImpNFE->qr_Emitente, *m_xml->Emitente,
                      compra ? QStringLiteral("Este CNPJ não está cadastrado para nenhum Fornecedor.")
                             : QStringLiteral("Este CNPJ não está cadastrado para nenhuma Filial."));
    }
    if (!VerificaCadastroDocumento(compra ? 0 : 2, m_xml->Destinatario->Documento)) {
        resultado = false;
        pcConferencia->setCurrentWidget(tsDestinatario);
        RegistraParte(dmImpNFE->qr_Destinatario, *m_xml->Destinatario,
                      compra ? QStringLiteral("Este CNPJ não está cadastrado para nenhuma Filial.")
                             : QStringLiteral("Este CNPJ/CPF não está cadastrado para nenhum Cliente."));
    }
    // The items come last, so when ConfereItens adds a row it brings the items tab to the front,
    // even after a party's tab was selected above.
    if (!ValidaItensXML())
        resultado = false;
    return resultado;
}

void TfrmImpNFE::RegistraParte(TZQuery* q, const TParceiro& parte, const QString& motivo)
{
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = false;
    // At most one row is kept per party, so pressing OK again doesn't repeat it.
    if (!q->IsEmpty())
        return;
    q->Append();
    q->FieldByName(QStringLiteral("MOTIVO")).SetAsString(motivo);
    q->FieldByName(QStringLiteral("CNPJ")).SetAsString(parte.Documento);
    q->FieldByName(QStringLiteral("NOME")).SetAsString(parte.Nome);
    q->FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(parte.Fantasia);
    q->FieldByName(QStringLiteral("IE")).SetAsString(parte.InscricaoEstadual);
    if (const auto* e = parte.Enderecos.Count() > 0 ? dynamic_cast<const TEndereco*>(parte.Enderecos.ObtemItem(0))
                                                     : nullptr) {
        q->FieldByName(QStringLiteral("ENDERECO")).SetAsString(e->Logradouro);
        q->FieldByName(QStringLiteral("NUMERO")).SetAsString(e->Numero);
        q->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(e->Complemento);
        q->FieldByName(QStringLiteral("BAIRRO")).SetAsString(e->Bairro);
        q->FieldByName(QStringLiteral("MUNICIPIO")).SetAsString(QString::number(e->CodigoMunicipio));
        q->FieldByName(QStringLiteral("UF")).SetAsString(e->Uf);
        // The postal code is held as a number and has lost its leading zeros: 1310100 is padded
        // back to "01310100".
        q->FieldByName(QStringLiteral("CEP")).SetAsString(PreencheEsquerda(QString::number(e->Cep), QLatin1Char('0'), 8));
        q->FieldByName(QStringLiteral("PAIS")).SetAsString(QString::number(e->CodigoPais));
    }
    q->Post();
}

bool TfrmImpNFE::VerificaCadastroDocumento(int tipoParte, const QString& documento)
{
    return dmImpNFE->DocumentoCadastrado(tipoParte, documento, FilialAtual);
}

bool TfrmImpNFE::ValidaItensXML()
{
    Escrita escrita(this);
    // The first pass creates the rows, and later passes just inspect them. Taxes are recalculated
    // after either one, because the calculation needs rows that already carry the company's rates.
    const bool resultado = Carregando ? ConfereItens() : RevalidaItens();
    if (TipoImportacao == 1)
        RecalculaImpostos();
    return resultado;
}

// Goes through the document's items, matches each to a product and adds a row for those that need
// attention. Returns false when an item has no product, is outside the cost tolerance or shares
// its reference with another item. A document with services alone is refused by an exception.
bool TfrmImpNFE::ConfereItens()
{
    TZQuery* q = dmImpNFE->qr_Item;
    bool resultado = true;
    int mercadorias = 0;
    QString vistas, duplicadas;
    LiberaCamposItem();
    for (int i = 0; i < m_xml->Itens.Count(); ++i) {
        TXMLItemNFe& item = *m_xml->Itens.Item(i);
        TProdutoServico& produto = *item.ProdutoServico;
        const bool servico = item.TipoItem == QLatin1String("1");
        // Goods are counted before the skip below, so an invoice whose goods all match without a
        // row isn't mistaken for one with services alone.
        if (!servico)
            ++mercadorias;
        // Matching comes first because it fills the item's product keys. CarregaCustoReposicao
        // finds the cost by those keys, and the tolerance test needs the calculated cost.
        const bool achou = LocalizaItem(item, servico);
        CarregaCustoReposicao(item);
        CalculaCustoReposicao(item);
        const bool naTolerancia = CustoReposicaoNaTolerancia(item);
        // An item that is matched and within tolerance gets no row unless the caller asked to see
        // the items. Code that later looks for rows by item number must therefore accept that one
        // may be missing.
        if (achou && !ConferirItens && naTolerancia)
            continue;
        // One item needing attention keeps the document for the user.
        resultado = resultado && achou && naTolerancia;

        pcConferencia->setCurrentWidget(tsItens);
        q->Append();
        Grava(QStringLiteral("TIPO"), servico ? QStringLiteral("Serviço") : QStringLiteral("Produto"));
        if (achou)
            LimpaMotivo();
        else
            AdicionaMotivo(MotivoNaoEncontrado(servico));
        // Two numbers are kept: NUMITE is the position in the list, used by ItemNaPosicao, and
        // XML_NUMITE is the number written in the document, used by LocalizaLinhaItem.
        Grava(QStringLiteral("NUMITE"), QString::number(i + 1));
        Grava(QStringLiteral("XML_NUMITE"), item.NumeroItem);
        Grava(QStringLiteral("CODIGO"), produto.CodigoProduto);
        Grava(QStringLiteral("EAN"), produto.ObtemEAN());
        Grava(QStringLiteral("DESCRICAO"), produto.Descricao);
        Grava(QStringLiteral("NCM"), produto.ObtemNCM());
        if (achou) {
            Grava(QStringLiteral("REFPRO"), produto.Referencia);
            Grava(QStringLiteral("FILMAT"), produto.FilialMaterial);
            Grava(QStringLiteral("DESMAT"), produto.DescricaoMaterial);
            Grava(QStringLiteral("ESPMAT"), produto.Especificacao);
            Grava(QStringLiteral("CODMAT"), produto.CodigoMaterial);
            Grava(QStringLiteral("REFBAS"), produto.ReferenciaBasica);
        }
        if (item.Natureza)
            Grava(QStringLiteral("CFOP"), item.Natureza->Cfop);
        if (produto.Medida)
            Grava(QStringLiteral("UNIDADECOMERCIAL"), produto.Medida->Unidade);
        GravaValor(QStringLiteral("QTDMOV"), item.Quantidade);
        GravaValor(QStringLiteral("QTDORI"), item.QuantidadeOriginal);
        GravaValor(QStringLiteral("XML_BASIPI"), item.BaseIPI);
        GravaValor(QStringLiteral("XML_PERIPI"), item.AliquotaIPI);
        GravaValor(QStringLiteral("XML_VLRIPI"), item.ValorIPI);
        GravaValor(QStringLiteral("XML_REDICM"), item.ReducaoBaseICMS);
        GravaValor(QStringLiteral("XML_BASICM"), item.BaseICMS);
        GravaValor(QStringLiteral("XML_PERICM"), item.AliquotaICMS);
        GravaValor(QStringLiteral("XML_VLRICM"), item.ValorICMS);
        GravaValor(QStringLiteral("XML_RED_ST"), item.ReducaoBaseICMSST);
        GravaValor(QStringLiteral("XML_BAS_ST"), item.BaseICMSST);
        GravaValor(QStringLiteral("XML_PER_ST"), item.AliquotaICMSST);
        GravaValor(QStringLiteral("XML_VLR_ST"), item.ValorICMSST);
        GravaValor(QStringLiteral("XML_PERMVA"), item.MargemValorAgregadoST);
        GravaValor(QStringLiteral("XML_PERDIF"), item.PercentualDiferimento);
        GravaValor(QStringLiteral("XML_VLRDIF"), item.ValorICMSDiferido);
        GravaValor(QStringLiteral("XML_VLRICM_OPE"), item.ValorICMSOperacao);
        Grava(QStringLiteral("XML_ICMTIP"), item.TipoICMS);
        // The first digit of the three-digit CST is the origin of the goods: "160" gives "1".
        Grava(QStringLiteral("XML_ORIPRO"), item.CST.left(1));

        // On a purchase this loads the company's rates but leaves its bases and values at zero, so
        // the comparison on the next line is provisional. RecalculaImpostos compares the row again
        // once the engine has filled them.
        CarregaImpostosFornecedor(item);
        ComparaImpostos(false);
        ExibeCustoReposicao(item);

        const QString referencia = Texto(q, QStringLiteral("REFPRO"));
        if (!referencia.isEmpty()) {
            // The brackets mark where a reference begins and ends, so "12" isn't found inside
            // "123": the text "[123]" does not contain "[12]".
            const QString marcada = QStringLiteral("[") + referencia.trimmed() + QStringLiteral("]");
            if (!vistas.contains(marcada))
                vistas += marcada;
            else if (!duplicadas.contains(referencia.trimmed()))
                duplicadas += QStringLiteral(",") + referencia;
        }
        q->Post();
    }
    ConfiguraCamposEditaveis();
    // Thrown after the loop, once the goods have been counted, and after the fields were locked
    // again, so the rows already added aren't left open for editing.
    if (mercadorias == 0)
        throw TZelvarException(QStringLiteral(
            "Não é permitido importar NFe somente com serviço(s). Esta NF deve ser lançada manualmente."));

    LiberaCamposItem();
    static const QRegularExpression separadores(QStringLiteral("[, ]"));
    // The list begins with a comma, which mid(1) removes: ",A1,B2" becomes "A1,B2" and gives two
    // rows. Each of these holds just the reference and the reason, with no NUMITE, so it
    // corresponds to no item of the document.
    for (const QString& referencia : duplicadas.mid(1).split(separadores, Qt::SkipEmptyParts)) {
        resultado = false;
        q->Append();
        Grava(QStringLiteral("REFPRO"), referencia);
        AdicionaMotivo(MotivoDuplicado);
        q->Post();
    }
    ConfiguraCamposEditaveis();
    return resultado;
}

// Judges the rows as they stand, without matching the items again, and gathers the problems into
// one message. An item fails when its reference is blank, and a party fails when its row carries a
// reason.
bool TfrmImpNFE::RevalidaItens()
{
    const bool compra = TipoImportacao == 1;
    bool resultado = true;
    QString texto;
    // Visits each row of a dataset with the grid's updates suspended, then returns to the row
    // where the user was. The catch does the same before passing the exception on, so the grid
    // isn't left frozen.
    const auto percorre = [](TZQuery* q, const std::function<void()>& linha) {
        if (!q->Active())
            return;
        const TZBookmark marca = q->GetBookmark();
        q->DisableControls();
        try {
            for (q->First(); !q->Eof(); q->Next())
                linha();
        } catch (...) {
            q->GotoBookmark(marca);
            q->EnableControls();
            throw;
        }
        q->GotoBookmark(marca);
        q->EnableControls();
    };
    TZQuery* itens = dmImpNFE->qr_Item;
    // Settles an edit still open on the current row, so the walk reads what the user has just
    // typed and moving the cursor starts from a clean state.
    itens->CheckBrowseMode();
    percorre(itens, [&] {
        if (Texto(itens, QStringLiteral("REFPRO")).trimmed().isEmpty()
            && Texto(itens, QStringLiteral("MOTIVO")) != MotivoDuplicado) {
            resultado = false;
            texto += QStringLiteral(" - Produto não encontrado: Item número ") + Texto(itens, QStringLiteral("NUMITE"))
                     + QStringLiteral(".") + Quebra;
        }
    });
    TZQuery* emitente = dmImpNFE->qr_Emitente;
    percorre(emitente, [&] {
        if (!Texto(emitente, QStringLiteral("MOTIVO")).trimmed().isEmpty()) {
            resultado = false;
            texto += (compra ? QStringLiteral(" - O CNPJ deste fornecedor não está cadastrado no sistema.")
                             : QStringLiteral(" - O CNPJ deste filial não está cadastrado no sistema."))
                     + Quebra;
        }
    });
    TZQuery* destinatario = dmImpNFE->qr_Destinatario;
    percorre(destinatario, [&] {
        if (!Texto(destinatario, QStringLiteral("MOTIVO")).trimmed().isEmpty()) {
            resultado = false;
            texto += (compra ? QStringLiteral(" - O CNPJ deste filial não está cadastrado no sistema.")
                             : QStringLiteral(" - O CNPJ/CPF deste cliente não está cadastrado no sistema."))
                     + Quebra;
        }
    });
    if (!texto.isEmpty())
        MostraMensagem(QStringLiteral("Erro(s) encontrado(s): ") + Quebra + texto, QStringLiteral("Aviso"), 2);
    // Asked last and just when nothing else failed, because it may open a question and an
    // authorisation. There is no point in asking about costs while the document is still held back
    // by other problems.
    if (compra && resultado && !ConfirmaCustoReposicao())
        resultado = false;
    return resultado;
}

// ---------------------------------------------------------------- matching

bool TfrmImpNFE::LocalizaProduto(const QString& codigo, TProdutoServico* produto, const TParceiro* parceiro,
                                 bool servico)
{
    // The wider search, which also fills Referencia from the product found, is used for the
    // company's own invoices and when the issuer passed in is one of its branches. In other cases
    // Referencia is left for the caller to set.
    const bool propria = TipoImportacao == 0;
    const bool filialEmpresa = parceiro && EhFilialEmpresa(*parceiro);
    TProdutoLocalizado r;
    if (!dmImpNFE->LocalizaProduto(codigo, propria, propria || filialEmpresa, servico, &r))
        return false;
    // A null product is accepted and turns the call into a plain test of existence.
    if (produto) {
        produto->DescricaoMaterial = r.DescricaoMaterial;
        produto->FilialMaterial = r.FilialMaterial;
        produto->Especificacao = r.Especificacao;
        produto->CodigoMaterial = r.CodigoMaterial;
        produto->ReferenciaBasica = r.ReferenciaBasica;
        produto->CodigoCor = r.CodigoCor;
        produto->CodigoTamanho = r.CodigoTamanho;
        if (propria || filialEmpresa)
            produto->Referencia = r.Referencia;
    }
    return true;
}

bool TfrmImpNFE::LocalizaProdutoFornecedor(const QString& codigo, TProdutoServico* produto,
                                           const TParceiro& fornecedor, bool servico)
{
    // Searches by the code this supplier uses for the product. Referencia is not filled here, and
    // LocalizaItem then stores the code that was found.
    TProdutoLocalizado r;
    if (!dmImpNFE->LocalizaProdutoFornecedor(codigo, fornecedor.Filial, fornecedor.Codigo, servico, &r))
        return false;
    if (produto) {
        produto->DescricaoMaterial = r.DescricaoMaterial;
        produto->FilialMaterial = r.FilialMaterial;
        produto->CodigoMaterial = r.CodigoMaterial;
        produto->Especificacao = r.Especificacao;
        produto->ReferenciaBasica = r.ReferenciaBasica;
        produto->CodigoCor = r.CodigoCor;
        produto->CodigoTamanho = r.CodigoTamanho;
    }
    return true;
}

// Tries the searches from the most specific to the most general and stops at the first hit: the
// supplier's code and then the EAN among that supplier's products, then both in the company's own
// catalogue, and finally the search for a branch that issued the invoice. Referencia keeps the
// text that matched.
bool TfrmImpNFE::LocalizaItem(TXMLItemNFe& item, bool servico)
{
    TProdutoServico* produto = item.ProdutoServico.get();
    const bool compra = TipoImportacao == 1;
    const TParceiro* emitente = m_xml->Emitente.get();
    const QString codigo = produto->CodigoProduto;
    const QString ean = produto->ObtemEAN();
    if (compra && LocalizaProdutoFornecedor(codigo, produto, *emitente, servico)) {
        produto->Referencia = codigo;
        return true;
    }
    if (compra && LocalizaProdutoFornecedor(ean, produto, *emitente, servico)) {
        produto->Referencia = ean;
        return true;
    }
    if (LocalizaProduto(codigo, produto, nullptr, servico)) {
        produto->Referencia = codigo;
        return true;
    }
    if (LocalizaProduto(ean, produto, nullptr, servico)) {
        produto->Referencia = ean;
        return true;
    }
    // Passing the issuer is what changes this search: with a branch as issuer LocalizaProduto
    // widens it and takes Referencia from the product found. The same code was already tried above
    // with a null partner.
    if (compra && EhFilialEmpresa(*emitente) && LocalizaProduto(codigo, produto, emitente, servico))
        return true;
    return false;
}

void TfrmImpNFE::DesfazCorrespondencia()
{
    // The row loses its product, its company view and its costs.
    TZQuery* q = dmImpNFE->qr_Item;
    // The reason depends on TIPO, which stays in the row, so it can be read at any point here. The
    // rest of the match is emptied and the row is posted, and the caller must clear the item in
    // m_xml itself.
    AdicionaMotivo(MotivoNaoEncontrado(Texto(q, QStringLiteral("TIPO")) == QStringLiteral("Serviço")));
    Grava(QStringLiteral("REFPRO"), QString());
    for (const char* campo : {"FILMAT", "DESMAT", "ESPMAT", "CODMAT", "REFBAS"})
        Grava(QLatin1String(campo), QString());
    LimpaImpostosLinha(false);
    ZeraCustoReposicao();
    q->Post();
}

bool TfrmImpNFE::InformaReferencia(const QString& referencia)
{
    // A blank reference leaves the row as it is. This is the case when the grade search was opened
    // from the button and cancelled.
    if (referencia.trimmed().isEmpty())
        return false;
    Escrita escrita(this);
    TZQuery* q = dmImpNFE->qr_Item;
    LiberaCamposItem();
    // A row without a position belongs to no item of the document. The fields were opened above,
    // so they are locked again before leaving.
    TXMLItemNFe* item = ItemNaPosicao(Texto(q, QStringLiteral("NUMITE")).trimmed().toInt());
    if (!item) {
        ConfiguraCamposEditaveis();
        return false;
    }
    const bool servico = Texto(q, QStringLiteral("TIPO")) == QStringLiteral("Serviço");
    // The search fills a separate product, so the item keeps its own data until a match is
    // certain.
    TProdutoServico novo;
    // The company's own catalogue comes first here and the supplier's codes second, the reverse of
    // LocalizaItem, where the text comes from the supplier's invoice and not from the user.
    bool achou = LocalizaProduto(referencia, &novo, nullptr, servico);
    if (!achou && TipoImportacao == 1)
        achou = LocalizaProdutoFornecedor(referencia, &novo, *m_xml->Emitente, servico);
    if (!achou) {
        item->ProdutoServico->Referencia.clear();
        item->ProdutoServico->Descricao.clear();
        LimpaCustoReposicao(*item);
        const bool tinhaProduto = !Texto(q, QStringLiteral("DESMAT")).isEmpty();
        AdicionaMotivo(MotivoNaoEncontrado(servico));
        Grava(QStringLiteral("REFPRO"), QString());
        if (tinhaProduto)
            for (const char* campo : {"DESMAT", "ESPMAT", "CODMAT", "FILMAT", "REFBAS"})
                Grava(QLatin1String(campo), QString());
        LimpaImpostosLinha(false);
        ZeraCustoReposicao();
        q->Post();
        // With one item unmatched RecalculaImpostos does nothing, so the calculated values of the
        // other rows would remain from an earlier state. They are set to zero in the rows, while
        // the rates are kept for the next calculation.
        LimpaImpostosCadastrados(true, true);
        ConfiguraCamposEditaveis();
        return false;
    }
    // The reasons start empty, and the steps below add back those that still apply: first
    // purchase, differing taxes, or a cost beyond the tolerance.
    LimpaMotivo();
    Grava(QStringLiteral("REFPRO"), referencia);
    Grava(QStringLiteral("FILMAT"), novo.FilialMaterial);
    Grava(QStringLiteral("DESMAT"), novo.DescricaoMaterial);
    Grava(QStringLiteral("ESPMAT"), novo.Especificacao);
    Grava(QStringLiteral("CODMAT"), novo.CodigoMaterial);
    Grava(QStringLiteral("REFBAS"), novo.ReferenciaBasica);
    q->Post();
    TProdutoServico& produto = *item->ProdutoServico;
    // The item in the document must follow the row: the cost is searched by these keys,
    // RecalculaImpostos requires Referencia in each item, and GravaImpostosFornecedor finds the
    // supplier's taxes by product.
    produto.FilialMaterial = novo.FilialMaterial;
    produto.CodigoMaterial = novo.CodigoMaterial;
    produto.CodigoCor = novo.CodigoCor;
    produto.CodigoTamanho = novo.CodigoTamanho;
    produto.Referencia = referencia;
    produto.Descricao = Texto(q, QStringLiteral("DESMAT"));

    CarregaImpostosFornecedor(*item);
    ComparaImpostos(false);
    CarregaCustoReposicao(*item);
    CalculaCustoReposicao(*item);
    ExibeCustoReposicao(*item);
    q->Post();
    if (TipoImportacao == 1)
        RecalculaImpostos();
    ConfiguraCamposEditaveis();
    return true;
}

// Handles three cases when the reference is left. A typed reference is matched, and if it isn't
// found the grade search opens. A reference erased from a matched row undoes the match. A blank
// one on an unmatched row changes nothing.
void TfrmImpNFE::DB_PROREFPROExit()
{
    TZQuery* q = dmImpNFE->qr_Item;
    if (!q->Active() || q->IsEmpty())
        return;
    const QString referencia = Texto(q, QStringLiteral("REFPRO"));
    const bool servico = Texto(q, QStringLiteral("TIPO")) == QStringLiteral("Serviço");
    if (!referencia.trimmed().isEmpty()) {
        if (!InformaReferencia(referencia)) {
            // The typed text is passed on from the local copy, because the failed attempt has
            // already emptied REFPRO in the row.
            QString chave = referencia;
            BuscaGrade(chave, servico);
        }
    } else if (!Texto(q, QStringLiteral("DESMAT")).trimmed().isEmpty()) {
        Escrita escrita(this);
        LiberaCamposItem();
        DesfazCorrespondencia();
        // The item in the document is emptied along with the row. Its blank Referencia is what
        // keeps RecalculaImpostos from running until the product is informed again.
        if (TXMLItemNFe* item = ItemNaPosicao(Texto(q, QStringLiteral("NUMITE")).trimmed().toInt())) {
            TProdutoServico& produto = *item->ProdutoServico;
            produto.FilialMaterial.clear();
            produto.CodigoMaterial.clear();
            produto.Referencia.clear();
            produto.Descricao.clear();
            produto.CodigoCor = 0;
            produto.CodigoTamanho = 0;
            LimpaCustoReposicao(*item);
        }
        LimpaImpostosCadastrados(true, true);
        ConfiguraCamposEditaveis();
    }
    gr_ItemFieldChanged(QStringLiteral("PRO_PERIPI"));
}

void TfrmImpNFE::DB_PROREFPROCustomDlg()
{
    TZQuery* q = dmImpNFE->qr_Item;
    if (!q->Active() || q->IsEmpty())
        return;
    const bool servico = Texto(q, QStringLiteral("TIPO")) == QStringLiteral("Serviço");
    // The search starts with an empty key, so cancelling it returns an empty key and
    // InformaReferencia leaves the row unchanged.
    QString chave;
    BuscaGrade(chave, servico);
}

void TfrmImpNFE::BuscaGrade(QString& chave, bool servico)
{
    // The grade search with the row's filter (services only, or no services); the key
    // it leaves (the one passed when cancelled) is matched. The search is closed after.
    TfrmAchaGra* busca = CriaFrmAchaGra();
    try {
        busca->LocalizaGrade(chave, QString(), false, false, !servico, servico);
        InformaReferencia(chave);
    } catch (...) {
        busca->Cancela();
        throw;
    }
    busca->Cancela();
}

void TfrmImpNFE::AdicionaMotivo(const QString& texto)
{
    const QString motivo = Texto(dmImpNFE->qr_Item, QStringLiteral("MOTIVO"));
    const QString novo = AdicionaMotivoTexto(motivo, texto);
    // In a row already being edited, an unchanged text is not written again. A row in browse state
    // is written even so, which puts it into edit state for the Post that follows in callers such
    // as RecalculaImpostos.
    if (!Editando(dmImpNFE->qr_Item) || novo != motivo)
        Grava(QStringLiteral("MOTIVO"), novo);
}

void TfrmImpNFE::RemoveMotivo(const QString& texto)
{
    const QString motivo = Texto(dmImpNFE->qr_Item, QStringLiteral("MOTIVO"));
    const QString novo = RemoveMotivoTexto(motivo, texto);
    if (!Editando(dmImpNFE->qr_Item) || novo != motivo)
        Grava(QStringLiteral("MOTIVO"), novo);
}

void TfrmImpNFE::LimpaMotivo() { Grava(QStringLiteral("MOTIVO"), QString()); }

// ---------------------------------------------------------------- taxes

void TfrmImpNFE::LimpaImpostosLinha(bool somenteValores)
{
    for (const char* campo : {"PRO_BASIPI", "PRO_VLRIPI", "PRO_BASICM", "PRO_VLRICM", "PRO_BAS_ST", "PRO_VLR_ST",
                              "PRO_VLRDIF", "PRO_VLRICM_OPE"})
        GravaValor(QLatin1String(campo), Currency(0));
    // With somenteValores the rates, the origin and the ST flag survive, so the row can be
    // calculated again without reading the supplier's taxes anew.
    if (somenteValores)
        return;
    for (const char* campo : {"PRO_PERIPI", "PRO_REDICM", "PRO_PERICM", "PRO_RED_ST", "PRO_PER_ST", "PRO_PERMVA",
                              "PRO_PERDIF", "PERICM_INT_ORIG", "PERICM_FOR_DEST"})
        GravaValor(QLatin1String(campo), Currency(0));
    // Emptying UF_ORI also takes the row out of the calculation, because RecalculaImpostos skips
    // rows that have no state of origin.
    for (const char* campo : {"UF_ORI", "FLGSUB", "PRO_ICMTIP", "PRO_ORIPRO", "FLGRED_ICM_P_ST"})
        Grava(QLatin1String(campo), QString());
}

// Clears the current row or, with todas, each of them. The cursor is found again by NUMITE after
// the walk, and the controls are enabled on the error path too.
void TfrmImpNFE::LimpaImpostosCadastrados(bool todas, bool somenteValores)
{
    Escrita escrita(this);
    TZQuery* q = dmImpNFE->qr_Item;
    if (!q->Active() || q->IsEmpty())
        return;
    if (!todas) {
        LimpaImpostosLinha(somenteValores);
        q->Post();
        return;
    }
    q->CheckBrowseMode();
    const QString numero = Texto(q, QStringLiteral("NUMITE"));
    q->DisableControls();
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            LimpaImpostosLinha(somenteValores);
            q->Post();
        }
    } catch (...) {
        q->EnableControls();
        throw;
    }
    q->Locate(QStringLiteral("NUMITE"), numero);
    q->EnableControls();
}

// Fills the company's view of the current row, which must be the row of the item passed in. Saved
// taxes for this supplier and product are used when they exist, otherwise the XML's own figures
// are taken. Bases and values stay at zero until RecalculaImpostos.
void TfrmImpNFE::CarregaImpostosFornecedor(TXMLItemNFe& item)
{
    Escrita escrita(this);
    LimpaImpostosLinha(false);
    const TProdutoServico& produto = *item.ProdutoServico;
    // The company's own invoice has no supplier taxes to load. Just the ST margin is looked up,
    // from the document's state and the item's ICMS rate.
    if (TipoImportacao == 0) {
        GravaValor(QStringLiteral("PRO_PERMVA"), ObtemMVA(produto, m_xml->UF, item.AliquotaICMS));
        return;
    }
    const QString uf = UFEmitente();
    TImpostosFornecedor d;
    if (!dmImpNFE->LeImpostosFornecedor(produto.FilialMaterial, produto.CodigoMaterial, m_xml->Emitente->Filial,
                                        m_xml->Emitente->Codigo, uf, d)) {
        Grava(QStringLiteral("PRO_ICMTIP"), item.TipoICMS);
        Grava(QStringLiteral("PRO_ORIPRO"), item.CST.left(1));
        Grava(QStringLiteral("UF_ORI"), uf);
        // With no saved flag, ST is inferred from the document: an ST value above zero sets "T".
        Grava(QStringLiteral("FLGSUB"), item.ValorICMSST > Currency(0) ? QStringLiteral("T") : QStringLiteral("F"));
        Grava(QStringLiteral("FLGRED_ICM_P_ST"), QStringLiteral("F"));
        GravaValor(QStringLiteral("PRO_PERIPI"), item.AliquotaIPI);
        GravaValor(QStringLiteral("PERICM_INT_ORIG"), item.AliquotaICMS);
        GravaValor(QStringLiteral("PRO_REDICM"), item.ReducaoBaseICMS);
        GravaValor(QStringLiteral("PRO_PERICM"), item.AliquotaICMS);
        // The ICMS base reduction is taken for ST too.
        GravaValor(QStringLiteral("PRO_RED_ST"), item.ReducaoBaseICMS);
        GravaValor(QStringLiteral("PRO_PER_ST"), item.AliquotaICMSST);
        GravaValor(QStringLiteral("PRO_PERMVA"), item.MargemValorAgregadoST);
        // The ST rate is preferred as the destination rate. With ICMS 12 and ST 18 the result is
        // 18, and with ICMS 12 and ST 0 it is 12.
        GravaValor(QStringLiteral("PERICM_FOR_DEST"),
                   item.AliquotaICMSST > Currency(0) ? item.AliquotaICMSST : item.AliquotaICMS);
        AdicionaMotivo(MotivoPrimeiraCompra);
        return;
    }
    GravaValor(QStringLiteral("PRO_PERIPI"), d.PERIPI);
    GravaValor(QStringLiteral("PRO_REDICM"), d.REDICM);
    GravaValor(QStringLiteral("PRO_PERICM"), d.PERICM_INT_DEST);
    GravaValor(QStringLiteral("PRO_RED_ST"), d.REDICM);
    // The saved taxes have no ST rate or ST reduction of their own here: the internal rate of the
    // destination and the ICMS reduction fill those columns.
    GravaValor(QStringLiteral("PRO_PER_ST"), d.PERICM_INT_DEST);
    GravaValor(QStringLiteral("PRO_PERMVA"), d.PERMVA);
    Grava(QStringLiteral("PRO_ICMTIP"), d.ICMTIP);
    Grava(QStringLiteral("PRO_ORIPRO"), d.ORIPRO);
    Grava(QStringLiteral("UF_ORI"), d.UFOrigem);
    Grava(QStringLiteral("FLGSUB"), d.FLGSUB);
    Grava(QStringLiteral("FLGRED_ICM_P_ST"), d.FLGRED_ICM_P_ST);
    GravaValor(QStringLiteral("PERICM_INT_ORIG"), d.PERICM_INT_ORIG);
    GravaValor(QStringLiteral("PERICM_FOR_DEST"), d.PERICM_FOR_DEST);
    // The saved taxes exist now, so a first-purchase note left by an earlier reading of this row
    // no longer holds.
    RemoveMotivo(MotivoPrimeiraCompra);
}

// Picks the ST margin for the product in the branch's state. Between different states a margin for
// the rate 4, 7 or 12 is preferred when it isn't zero; in the remaining cases the general one
// applies. At 12 with c12 = 50 the result is 50, with c12 = 0 it is venda. A product without
// margins gives 0.
Currency TfrmImpNFE::ObtemMVA(const TProdutoServico& produto, const QString& ufOrigem, Currency aliquotaICMS)
{
    const QString ufFilial = dmImpNFE->DadosFilial(FilialAtual).UF;
    Currency venda, c04, c07, c12;
    if (!dmImpNFE->MargensST(produto.FilialMaterial, produto.CodigoMaterial, ufFilial, venda, c04, c07, c12))
        return Currency(0);
    Currency r;
    if (ufOrigem != ufFilial) {
        if (aliquotaICMS == Currency(4) && c04 != Currency(0))
            r = c04;
        else if (aliquotaICMS == Currency(7) && c07 != Currency(0))
            r = c07;
        else if (aliquotaICMS == Currency(12) && c12 != Currency(0))
            r = c12;
    }
    if (r == Currency(0))
        r = venda;
    return r;
}

// Compares the two views of the current row and updates its reasons. It stops at the first
// difference, and the tax type and origin are reached just when the twelve numeric columns agree.
void TfrmImpNFE::ComparaLinha()
{
    TZQuery* q = dmImpNFE->qr_Item;
    const bool semReferencia = Texto(q, QStringLiteral("REFPRO")).trimmed().isEmpty();
    const bool servico = Texto(q, QStringLiteral("TIPO")) == QStringLiteral("Serviço");
    for (const QString& sufixo : SufixosNumericos) {
        if (semReferencia) {
            AdicionaMotivo(MotivoNaoEncontrado(servico));
            continue;
        }
        // The comparison is exact, without a tolerance: 10.00 against 10.01 already counts as a
        // difference.
        if (Valor(q, QStringLiteral("PRO_") + sufixo) == Valor(q, QStringLiteral("XML_") + sufixo)) {
            RemoveMotivo(MotivoCalculo);
        } else {
            AdicionaMotivo(MotivoCalculo);
            return;
        }
    }
    for (const char* sufixo : {"ICMTIP", "ORIPRO"}) {
        if (semReferencia) {
            AdicionaMotivo(MotivoNaoEncontrado(servico));
            continue;
        }
        if (Texto(q, QStringLiteral("PRO_") + QLatin1String(sufixo)) == Texto(q, QStringLiteral("XML_") + QLatin1String(sufixo))) {
            RemoveMotivo(MotivoInformacoes);
        } else {
            AdicionaMotivo(MotivoInformacoes);
            return;
        }
    }
}

// Works on purchases, the one import type with a company view to compare. Without todas the
// current row stays in edit state after a change, so a caller in the middle of filling it can go
// on; with todas each row is settled before moving to the next.
void TfrmImpNFE::ComparaImpostos(bool todas)
{
    TZQuery* q = dmImpNFE->qr_Item;
    if (TipoImportacao != 1 || !q->Active() || q->IsEmpty())
        return;
    Escrita escrita(this);
    if (!todas) {
        ComparaLinha();
        return;
    }
    q->CheckBrowseMode();
    const QString numero = Texto(q, QStringLiteral("NUMITE"));
    q->DisableControls();
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            ComparaLinha();
            q->CheckBrowseMode();
        }
    } catch (...) {
        q->EnableControls();
        throw;
    }
    q->Locate(QStringLiteral("NUMITE"), numero);
    q->EnableControls();
}

namespace {

// The company's view of one item as the tax engine gets it.
struct TVisaoEmpresa {
    int NumeroItem = 0;
    QString UFOrigem, FLGSUB, ICMTIP, ORIPRO, FLGRED;
    Currency PERIPI, PERICM, REDICM, PERMVA, PERICM_INT_ORIG, PERICM_FOR_DEST;
};

// The results copied back into the row.
struct TResultadoImpostos {
    // The results are written in a second pass, after the cursor has moved, so each carries the
    // number of the item whose row it belongs to.
    int NumeroItem = 0;
    Currency BASIPI, VLRIPI, REDICM, PERICM, BASICM, VLRICM, RED_ST, PER_ST, PERMVA, BAS_ST, VLR_ST;
};

// The engine works with floating point, so its figures are rounded to four decimals before
// becoming Currency: 12.34567 gives 12.3457. Small binary residues would otherwise upset the exact
// comparison in ComparaLinha.
Currency DoMotor(double v) { return Currency::DoReal(ArredondaValor(v, 4)); }

} // namespace

// One engine document per item: the supplier's sale of that item to the receiving branch.
static TResultadoImpostos CalculaItem(const TXMLNFe& nota, const TXMLItemNFe& item, const TVisaoEmpresa& v,
                                      const TFilialNFe& filial, const QString& ufEmitente)
{
    TImpostos impostos;
    impostos.Configuracoes = new TImpostosConfiguracoes;
    auto* doc = new TImpostosDocumento;
    impostos.Documento = doc;
    doc->Natureza = new TImpostosNatureza;
    doc->Parceiro = new TImpostosParceiro;
    // The roles follow the supplier's sale: the engine's partner is the receiving branch, with
    // code 0 padded to six characters as in EhFilialEmpresa, and the engine's branch stands for
    // the supplier, in the issuer's state.
    doc->Parceiro->SetChaveParceiro(FilialAtual + QStringLiteral("     0"));
    doc->Parceiro->InscricaoEstadual = filial.Inscricao;
    doc->Parceiro->TipoPessoa = 1;
    doc->Parceiro->CategoriaParceiro = 1;
    doc->Parceiro->ConsumidorFinal = false;
    doc->Parceiro->OptanteSimples = filial.Regime == QLatin1String("S");
    doc->Filial = new TImpostosFilial;
    doc->Filial->UF = ufEmitente;
    // The supplier sells as a company of the normal regime (the engine's default is the
    // Simples Nacional, under which it computes no IPI).
    doc->Filial->RegimeTributario = 1;
    doc->UFOrigem = new TImpostosUF;
    doc->UFOrigem->SetSiglaUF(v.UFOrigem);
    doc->UFDestino = new TImpostosUF;
    doc->UFDestino->SetSiglaUF(filial.UF);
    // The three destination rates receive the same value, so the row's rate is used whichever of
    // them the engine chooses.
    doc->UFDestino->AliquotaInterna = v.PERICM.ParaReal();
    doc->UFDestino->AliquotaInterestadual = v.PERICM.ParaReal();
    doc->UFDestino->AliquotaInterestadualImportados = v.PERICM.ParaReal();
    doc->DispensaValidacaoAliquota = true;
    doc->RateiaValores = false;
    doc->ValorTotalServicos = nota.ValorServicos.ParaReal();
    doc->ValorFrete = nota.ValorFrete.ParaReal();
    doc->ValorSeguro = (nota.ValorSeguro + nota.ValorOutrasDespesas).ParaReal();

    auto* it = new TImpostosItemDocumento;
    it->Chave = QString::number(item.NumeroItem);
    // A quantity of zero or less is taken as 1, since the unit price below divides by it.
    const Currency q = item.Quantidade > Currency(0) ? item.Quantidade : Currency(1);
    const Currency valor = item.ValorProduto;
    // The sale price includes IPI: a product value of 900 with 10% IPI gives 990.00.
    const Currency comIPI = ArredondaValor(valor + v.PERIPI * valor / Currency(100), 2);
    if (comIPI > Currency(0))
        it->SetPrecoVenda(comIPI.ParaReal());
    it->SetQuantidadeVendida(q.ParaReal());
    // Expresses the discount as a percentage of the net value, to rebuild the price before it.
    // With 900 after a discount of 100 it is 1000 * 100 / 900 - 100 = 11.11. For 10 units at
    // 990.00 with IPI the unit price is 99.00, and adding 11.11% gives 110.00. A product value of
    // zero yields no discount, which avoids the division.
    const Currency desconto = valor > Currency(0)
                                  ? ArredondaValor((valor + item.ValorDesconto) * Currency(100) / valor - Currency(100), 2)
                                  : Currency(0);
    const Currency unitario = ArredondaValor(comIPI / q, 2);
    const Currency semVariacoes = ArredondaValor(unitario + desconto / Currency(100) * unitario, 2);
    if (semVariacoes > Currency(0))
        it->SetPrecoUnitarioSemVariacoes(semVariacoes.ParaReal());
    it->ValorOutrasDespesas = item.ValorOutrasDespesas.ParaReal();
    it->ValorFrete = item.ValorFrete.ParaReal();
    it->ValorSeguro = item.ValorSeguro.ParaReal();

    auto* produto = new TImpostosProduto;
    it->ProdutoServico = produto;
    produto->OrigemProduto = TOrigemProduto(TEnum::ObtemOrigemProduto(v.ORIPRO.toInt()));
    produto->ImpostosFederais = new TImpostosFederais;
    produto->ImpostosFederais->AliquotaIPI = v.PERIPI.ParaReal();
    const bool outroEstado = v.UFOrigem != filial.UF;
    const TTipoICMS tipo = TTipoICMS(TEnum::ObtemTipoICMS(v.ICMTIP));
    auto* origem = new TImpostosEstaduais;
    produto->ImpostosEstaduaisOrigem = origem;
    // Between different states each side has its own rate, PERICM_INT_ORIG for the origin and
    // PERICM_FOR_DEST for the destination. Within one state both sides use the row's PRO_PERICM.
    origem->AliquotaICMS = (outroEstado ? v.PERICM_INT_ORIG : v.PERICM).ParaReal();
    origem->TipoICMS = tipo;
    // The engine's flag is the inverse of FLGSUB: "T" in the row gives false here. The destination
    // copies it, so both sides agree.
    origem->SubstituicaoTributaria = v.FLGSUB != QLatin1String("T");
    origem->PercentualMVA = v.PERMVA.ParaReal();
    auto* destino = new TImpostosEstaduais;
    produto->ImpostosEstaduaisDestino = destino;
    destino->AliquotaICMS = (outroEstado ? v.PERICM_FOR_DEST : v.PERICM).ParaReal();
    destino->TipoICMS = tipo;
    destino->SubstituicaoTributaria = origem->SubstituicaoTributaria;
    // One reduction from the row feeds the four reduction fields, so the result doesn't depend on
    // which of them the engine applies.
    destino->PercentualReducaoBase = v.REDICM.ParaReal();
    destino->PercentualReducaoST = v.REDICM.ParaReal();
    destino->PercentualReducao7 = v.REDICM.ParaReal();
    destino->PercentualReducao12 = v.REDICM.ParaReal();
    destino->ReduzICMSProprioST = v.FLGRED == QLatin1String("T");
    doc->Itens->Add(it);

    impostos.CalculaImpostos();

    TResultadoImpostos r;
    r.NumeroItem = item.NumeroItem;
    const TImpostosItemDocumento* calculado = doc->ObtemItem(it->Chave);
    // Without a calculated item the result keeps its zeros but carries the item number, so the row
    // is still found and written.
    if (!calculado)
        return r;
    r.BASIPI = DoMotor(calculado->BaseIPI);
    r.VLRIPI = DoMotor(calculado->ValorIPI);
    r.REDICM = DoMotor(calculado->PercentualReducaoBaseICMS);
    r.PERICM = DoMotor(calculado->AliquotaICMS);
    r.BASICM = DoMotor(calculado->BaseICMS);
    r.VLRICM = DoMotor(calculado->ValorICMS);
    r.RED_ST = DoMotor(calculado->PercentualReducaoBaseST);
    r.PER_ST = DoMotor(calculado->AliquotaICMSST);
    r.PERMVA = DoMotor(calculado->PercentualMVA);
    r.BAS_ST = DoMotor(calculado->BaseICMSST);
    r.VLR_ST = DoMotor(calculado->ValorICMSST);
    return r;
}

// Runs the tax engine for the purchase and writes its results into the company's view. Items are
// processed in two passes, calculation and then writing, and the cursor returns to the starting
// row at the end.
void TfrmImpNFE::RecalculaImpostos()
{
    TZQuery* q = dmImpNFE->qr_Item;
    if (TipoImportacao != 1 || !m_xml || !q->Active())
        return;
    // Nothing is calculated until each item of the document has a reference, services and items
    // without a row included. InformaReferencia clears the old values when a match is lost.
    for (int i = 0; i < m_xml->Itens.Count(); ++i)
        if (m_xml->Itens.Item(i)->ProdutoServico->Referencia.isEmpty())
            return;
    // The writes below change fields that have OnChange handlers. With the guard held
    // gr_ItemFieldChanged ignores them; without it each recalculation would queue another one.
    Escrita escrita(this);
    q->CheckBrowseMode();
    // The starting row is remembered by its XML number. In an empty dataset, or on a duplicate row
    // with no number, there is nothing to search for and the cursor stays where the loop leaves
    // it.
    const QVariant atual = q->IsEmpty() ? QVariant() : q->FieldByName(QStringLiteral("XML_NUMITE")).Value();
    const TFilialNFe filial = dmImpNFE->DadosFilial(FilialAtual);
    const QString ufEmitente = UFEmitente();
    q->DisableControls();
    const auto volta = [&] {
        if (atual.isValid() && !atual.isNull())
            q->Locate(QStringLiteral("XML_NUMITE"), atual);
        q->EnableControls();
    };
    try {
        // Every item is calculated before any row changes, so a refusal leaves the view as it was.
        QVector<TResultadoImpostos> resultados;
        for (int i = 0; i < m_xml->Itens.Count(); ++i) {
            const TXMLItemNFe& item = *m_xml->Itens.Item(i);
            // Services don't go through this calculation, and an item without a row has no company
            // view to calculate. On success the cursor is on the item's row, which the lines below
            // read.
            if (item.TipoItem == QLatin1String("1") || !LocalizaLinhaItem(item.NumeroItem))
                continue;
            TVisaoEmpresa v;
            v.NumeroItem = item.NumeroItem;
            v.UFOrigem = Texto(q, QStringLiteral("UF_ORI")).trimmed();
            if (v.UFOrigem.isEmpty())
                continue;
            v.FLGSUB = Texto(q, QStringLiteral("FLGSUB"));
            v.ICMTIP = Texto(q, QStringLiteral("PRO_ICMTIP"));
            v.ORIPRO = Texto(q, QStringLiteral("PRO_ORIPRO"));
            v.FLGRED = Texto(q, QStringLiteral("FLGRED_ICM_P_ST"));
            v.PERIPI = Valor(q, QStringLiteral("PRO_PERIPI"));
            v.PERICM = Valor(q, QStringLiteral("PRO_PERICM"));
            v.REDICM = Valor(q, QStringLiteral("PRO_REDICM"));
            v.PERMVA = Valor(q, QStringLiteral("PRO_PERMVA"));
            v.PERICM_INT_ORIG = Valor(q, QStringLiteral("PERICM_INT_ORIG"));
            v.PERICM_FOR_DEST = Valor(q, QStringLiteral("PERICM_FOR_DEST"));
            resultados.append(CalculaItem(*m_xml, item, v, filial, ufEmitente));
        }
        for (const TResultadoImpostos& r : resultados) {
            if (!LocalizaLinhaItem(r.NumeroItem))
                continue;
            LiberaCamposItem();
            GravaValor(QStringLiteral("PRO_BASIPI"), r.BASIPI);
            GravaValor(QStringLiteral("PRO_VLRIPI"), r.VLRIPI);
            // The engine also returns the rates it applied, and these replace the ones in the row.
            // The next recalculation therefore starts from them.
            GravaValor(QStringLiteral("PRO_REDICM"), r.REDICM);
            GravaValor(QStringLiteral("PRO_PERICM"), r.PERICM);
            GravaValor(QStringLiteral("PRO_BASICM"), r.BASICM);
            GravaValor(QStringLiteral("PRO_VLRICM"), r.VLRICM);
            GravaValor(QStringLiteral("PRO_RED_ST"), r.RED_ST);
            GravaValor(QStringLiteral("PRO_PER_ST"), r.PER_ST);
            GravaValor(QStringLiteral("PRO_PERMVA"), r.PERMVA);
            GravaValor(QStringLiteral("PRO_BAS_ST"), r.BAS_ST);
            GravaValor(QStringLiteral("PRO_VLR_ST"), r.VLR_ST);
            // The results copied from the engine have no deferral figures, so the three columns
            // are set to zero and not left with older values.
            GravaValor(QStringLiteral("PRO_PERDIF"), Currency(0));
            GravaValor(QStringLiteral("PRO_VLRDIF"), Currency(0));
            GravaValor(QStringLiteral("PRO_VLRICM_OPE"), Currency(0));
            // Compared before the Post, so the reasons are saved together with the figures they
            // refer to.
            ComparaLinha();
            q->Post();
            ConfiguraCamposEditaveis();
        }
    } catch (const TZelvarException& e) {
        // The position is restored and the controls enabled before the message, so the grid is
        // alive behind the modal window.
        volta();
        MostraMensagem(QStringLiteral("Os impostos não serão mais calculados, erro ao calcular impostos: ") + Quebra
                           + e.Message(),
                       QStringLiteral("Aviso"), 1);
        return;
    } catch (...) {
        volta();
        throw;
    }
    volta();
    grItens->AtualizaCores();
}

// Saves the company's view as the supplier's taxes, so that the next invoice for the same product
// finds them. It needs a purchase and permission 397, and items that got no row are left out
// because there is nothing in the grid to save for them.
void TfrmImpNFE::GravaImpostosFornecedor()
{
    TZQuery* q = dmImpNFE->qr_Item;
    if (TipoImportacao != 1 || !PermiteAlterarImpostos || !m_xml || !q->Active())
        return;
    q->CheckBrowseMode();
    const QString uf = UFEmitente();
    const QString ufFilial = dmImpNFE->DadosFilial(FilialAtual).UF;
    const TParceiro& emitente = *m_xml->Emitente;
    for (int i = 0; i < m_xml->Itens.Count(); ++i) {
        const TXMLItemNFe& item = *m_xml->Itens.Item(i);
        if (!LocalizaLinhaItem(item.NumeroItem))
            continue;
        const TProdutoServico& produto = *item.ProdutoServico;
        TImpostosFornecedor d;
        // Existing taxes are read first so that data not shown in the grid is kept. When there are
        // none, the branch and the two interstate rates are started from the row.
        if (!dmImpNFE->LeImpostosFornecedor(produto.FilialMaterial, produto.CodigoMaterial, emitente.Filial,
                                            emitente.Codigo, uf, d)) {
            d.Filial = FilialAtual;
            d.PERICM_INT_ORIG = Valor(q, QStringLiteral("PERICM_INT_ORIG"));
            d.PERICM_FOR_DEST = Valor(q, QStringLiteral("PERICM_FOR_DEST"));
        }
        d.PERIPI = Valor(q, QStringLiteral("PRO_PERIPI"));
        d.REDICM = Valor(q, QStringLiteral("PRO_REDICM"));
        d.PERICM_INT_DEST = Valor(q, QStringLiteral("PRO_PERICM"));
        // The rate from the row goes to the side that applies. Between different states
        // PERICM_FOR_DEST is taken from its own column. Within one state the origin's rate follows
        // PRO_PERICM, so an 18 there is saved as both the internal origin and the internal
        // destination rate.
        if (ufFilial != uf)
            d.PERICM_FOR_DEST = Valor(q, QStringLiteral("PERICM_FOR_DEST"));
        else
            d.PERICM_INT_ORIG = Valor(q, QStringLiteral("PRO_PERICM"));
        d.PERMVA = Valor(q, QStringLiteral("PRO_PERMVA"));
        d.FLGSUB = Texto(q, QStringLiteral("FLGSUB"));
        d.ICMTIP = Texto(q, QStringLiteral("PRO_ICMTIP"));
        d.ORIPRO = Texto(q, QStringLiteral("PRO_ORIPRO"));
        dmImpNFE->GravaImpostosFornecedor(d);
    }
}

void TfrmImpNFE::gr_ItemFieldChanged(const QString& campo)
{
    TZQuery* q = dmImpNFE->qr_Item;
    // Reacts to a user's edit of an existing row. Changes made under an Escrita guard are ignored,
    // which also keeps the recalculation from starting itself again.
    if (m_escrevendo > 0 || TipoImportacao != 1 || q->State() != TZDataSetState::dsEdit)
        return;
    if (!CamposRecalculo.contains(campo, Qt::CaseInsensitive))
        return;
    // After the grid has finished with the cell.
    QMetaObject::invokeMethod(this, [this] { RecalculaImpostos(); }, Qt::QueuedConnection);
}

void TfrmImpNFE::gr_ItemCalcCellColors(const QString& nome, TZAparenciaCelula& a)
{
    TZQuery* q = dmImpNFE->qr_Item;
    const QString campo = nome.toUpper();
    const QColor cinza = QApplication::palette().color(QPalette::Button);
    const QColor info(255, 255, 225);
    a.texto = Qt::black;
    // A duplicate row is grey in each column, matching the BeforeEdit rule that refuses to edit
    // it.
    if (Texto(q, QStringLiteral("MOTIVO")) == MotivoDuplicado) {
        a.fundo = cinza;
        return;
    }
    const bool compra = TipoImportacao == 1;
    const bool taxaEditavel = campo == QLatin1String("PRO_PERIPI") || campo == QLatin1String("PRO_REDICM")
                              || campo == QLatin1String("PRO_PERICM") || campo == QLatin1String("PRO_PERDIF")
                              || (compra && campo == QLatin1String("PRO_PERMVA"));
    // The background tells what can be changed: light yellow for editable text and rates, white
    // for the ST mark and grey for the rest. The comparison below may replace it.
    if (campo == QLatin1String("REFPRO"))
        a.fundo = info;
    else if (PermiteAlterarImpostos && taxaEditavel)
        a.fundo = info;
    else if (PermiteAlterarImpostos && campo == QLatin1String("FLGSUB"))
        a.fundo = Qt::white;
    else
        a.fundo = cinza;
    // For users who may change taxes, the company's columns show the comparison: green when equal
    // to the issuer's and yellow when different. A PRO_ column with 18 against 12 in its XML_
    // partner is yellow. Columns outside the compared suffixes keep the colour chosen above.
    if (compra && PermiteAlterarImpostos && campo.startsWith(QLatin1String("PRO_"))) {
        const QString sufixo = campo.mid(4);
        bool igual = true;
        if (SufixosCores.contains(sufixo))
            igual = Valor(q, campo) == Valor(q, QStringLiteral("XML_") + sufixo);
        else if (sufixo == QLatin1String("ICMTIP") || sufixo == QLatin1String("ORIPRO"))
            igual = Texto(q, campo) == Texto(q, QStringLiteral("XML_") + sufixo);
        else
            return;
        a.fundo = igual ? QColor(198, 255, 198) : QColor(255, 255, 176);
    }
}

void TfrmImpNFE::FormataCamposItem()
{
    TZQuery* q = dmImpNFE->qr_Item;
    const auto formata = [q](const QString& campo, int digitos, int decimais) {
        if (TZField* f = q->FindField(campo))
            ConfiguraCampoNumerico(f, digitos, decimais, false, decimais);
    };
    // Quantities show four decimals, while the rates and amounts listed further down show two.
    for (const char* campo : {"QTDMOV", "QTDORI"})
        formata(QLatin1String(campo), 12, 4);
    QStringList duasCasas;
    // Combines both prefixes with each suffix, so "PERDIF" covers XML_PERDIF and PRO_PERDIF. A
    // name the dataset doesn't have is skipped by formata.
    for (const QString& prefixo : {QStringLiteral("XML_"), QStringLiteral("PRO_")})
        for (const QString& s : SufixosCores)
            duasCasas << prefixo + s;
    duasCasas << "PERICM_INT_ORIG" << "PERICM_FOR_DEST" << "GRA_CUSREP" << "PRE_CUSREP" << "CUSREP" << "PERDIFREP"
              << "GRA_VLRTOLREP" << "VLRDIFREP";
    for (const QString& campo : duasCasas)
        formata(campo, 12, 2);
    formata(QStringLiteral("GRA_PERTOLREP"), 5, 2);
}

// ---------------------------------------------------------------- replacement cost

void TfrmImpNFE::CarregaCustoReposicao(TXMLItemNFe& item)
{
    // Zeroing first means that each early return below leaves the item without a cost, and not
    // with that of a product matched earlier.
    ZeraCustoReposicaoItem(item);
    const TProdutoServico& p = *item.ProdutoServico;
    // The cost belongs to a registered product in a given colour and size, so an item not yet
    // matched has none to read.
    if (TipoImportacao != 1 || p.FilialMaterial.trimmed().isEmpty() || p.CodigoMaterial.trimmed().isEmpty()
        || p.Referencia.trimmed().isEmpty())
        return;
    TCustoReposicaoGrade custo;
    if (!dmImpNFE->CustoReposicao(p.FilialMaterial, p.CodigoMaterial, p.CodigoCor, p.CodigoTamanho, custo))
        return;
    item.CustoReposicaoPreco = custo.Preco;
    item.CustoReposicaoGrade = custo.Grade;
    item.ToleranciaValorReposicao = custo.ToleranciaValor;
    item.ToleranciaPercentualReposicao = custo.ToleranciaPercentual;
}

void TfrmImpNFE::CalculaCustoReposicao(TXMLItemNFe& item)
{
    if (TipoImportacao == 1)
        CalculaCustoReposicaoItem(item, LucroPresumido);
}

bool TfrmImpNFE::CustoReposicaoNaTolerancia(const TXMLItemNFe& item) const
{
    return CustoReposicaoDentroTolerancia(item, TipoImportacao == 0);
}

void TfrmImpNFE::ExibeCustoReposicao(const TXMLItemNFe& item)
{
    TZQuery* q = dmImpNFE->qr_Item;
    // While the first row is being inserted the dataset can still count as empty, so the editing
    // state is tested too. Without it that row would get no costs.
    if (!q->Active() || (q->IsEmpty() && !Editando(q)))
        return;
    Escrita escrita(this);
    GravaValor(QStringLiteral("GRA_CUSREP"), item.CustoReposicaoGrade);
    GravaValor(QStringLiteral("PRE_CUSREP"), item.CustoReposicaoPreco);
    GravaValor(QStringLiteral("CUSREP"), item.CustoReposicaoCalculado);
    GravaValor(QStringLiteral("GRA_PERTOLREP"), item.ToleranciaPercentualReposicao);
    GravaValor(QStringLiteral("PERDIFREP"), item.DiferencaPercentualReposicao);
    GravaValor(QStringLiteral("GRA_VLRTOLREP"), item.ToleranciaValorReposicao);
    GravaValor(QStringLiteral("VLRDIFREP"), item.DiferencaValorReposicao);
    // Adds or removes the cost reason according to the item's present figures, so showing the
    // costs again after a new match also corrects the text.
    if (CustoReposicaoNaTolerancia(item))
        RemoveMotivo(MotivoCusto);
    else
        AdicionaMotivo(MotivoCusto);
}

void TfrmImpNFE::LimpaCustoReposicao(TXMLItemNFe& item) { ZeraCustoReposicaoItem(item); }

// Clears the cost columns of the row. LimpaCustoReposicao does the same for the item in the
// document, and undoing a match needs both.
void TfrmImpNFE::ZeraCustoReposicao()
{
    for (const char* campo : {"GRA_CUSREP", "PRE_CUSREP", "CUSREP", "GRA_PERTOLREP", "PERDIFREP", "GRA_VLRTOLREP",
                              "VLRDIFREP"})
        GravaValor(QLatin1String(campo), Currency(0));
}

// Decides whether a purchase with costs beyond the tolerance may go on. Holders of permission 381
// pass without a question. The others see the items concerned, must answer yes and then need an
// authorisation for that permission.
bool TfrmImpNFE::ConfirmaCustoReposicao()
{
    if (TemPermissao(381) || !m_xml)
        return true;
    QString linhas;
    for (int i = 0; i < m_xml->Itens.Count(); ++i) {
        const TXMLItemNFe& item = *m_xml->Itens.Item(i);
        // Items without a reference have no cost to judge, and those within the tolerance are not
        // listed. An empty list means there is nothing to ask.
        if (item.ProdutoServico->Referencia.trimmed().isEmpty() || CustoReposicaoNaTolerancia(item))
            continue;
        linhas += QStringLiteral("Custos de reposição do Item número ") + item.NumeroItemTexto()
                  + QStringLiteral(" excedeu a margem de tolerância cadastrada.") + Quebra;
    }
    if (linhas.isEmpty())
        return true;
    const QString pergunta = QStringLiteral("Os custos de reposição atual excedeu a margem de tolerância cadastrada.")
                             + Quebra + QStringLiteral("As diferenças podem ser autorizadas mediante permissão ")
                             + Quebra
                             + QStringLiteral("381 - \"Autorizar margem de tolerância para custo de reposição\".")
                             + Quebra + QStringLiteral("Deseja prosseguir com as inconsistências abaixo?") + Quebra
                             + linhas;
    if (MostraMensagem(pergunta, QStringLiteral("Aviso"), 3) != idYes)
        return false;
    // The current user is proposed as authoriser the first time. The members keep their content
    // between attempts on the same document, and CarregaXML empties them for the next one.
    if (FilialAutorizador.isEmpty() && CodigoAutorizador.isEmpty()) {
        FilialAutorizador = FilialUsuario;
        CodigoAutorizador = CodigoUsuario;
    }
    // A result of 0 is taken as granted, and another value holds the document back.
    return AutorizaPermissao(FilialAutorizador, CodigoAutorizador, 381, true) == 0;
}
