// Editing in TfrmManPro: the product, state-tax and supplier-tax grids. The rules that
// follow a typed product value (the service question, lots, PIS and COFINS situations kept
// equal, the NCM and its CEST), the look-ups that fill hidden keys from a chosen name
// (classification, producer and brand, stock accounts, IRRF rate, product origin), the type
// rules, the NCM check, which cells may be typed and their colours, and the lock on the tax
// data of an NCM's model product. The wiring is in ZVFMANPROEdicaoGrade.cpp.
#include "ZVFMANPRO.h"

#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVFMANPROComum.h"
#include "ZVUDataSet.h"
#include "ZVUManProRegras.h"
#include "ZVUMensagem.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

using namespace ManProTela;

namespace {

// Gives a reference, so it suits columns the query is sure to have. Texto and Trava go through
// FindField instead and cope with a column that is absent.
TZField& Campo(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }

QString Texto(TZQuery* q, const char* nome)
{
    // An absent column reads as empty text, so a test against "T", "0" or "1" simply fails and
    // needs no check of its own.
    const TZField* f = q->FindField(QString::fromLatin1(nome));
    return f ? f->AsString() : QString();
}

// A column the query does not have is skipped, so callers can pass a whole list of names without
// checking each one.
void Trava(TZQuery* q, const QString& nome, bool travado)
{
    if (TZField* f = q->FindField(nome))
        f->ReadOnly = travado;
}

// Exactly "T" marks a model product; an empty flag or a query without the column counts as an
// ordinary one.
bool Modelo(TZQuery* q) { return Texto(q, "PRODUTO_MODELO") == QLatin1String("T"); }

// The look-up positioned on its first row whose `chave` is the text given; false when none.
bool PosicionaConsulta(TZQuery* consulta, const char* chave, const QString& valor)
{
    // Empty text is never searched for, so false means either "nothing chosen" or "not found".
    // Callers that clear keys therefore test for empty text separately. On success the look-up
    // stays on the row found, and the caller reads the keys from there.
    return consulta->Active() && !valor.isEmpty() && consulta->Locate(QString::fromLatin1(chave), valor);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Products

void TfrmManPro::GridProdutosFieldChanged(const QString& campo)
{
    TZQuery* q = m_dm->qrDin_Produto;
    if (!q->Active() || q->IsEmpty())
        return;
    // 1 to 3.
    if (campo == QLatin1String("SUGSER") && Texto(q, "SUGSER") == QLatin1String("T") && Texto(q, "TIPPRO") != QLatin1String("1"))
        SugereServico();
    // Both values are compared: the question of lots arises only when the old value was "T" and
    // the new one is not. A row whose old value was not "T" can be unticked freely.
    if (campo == QLatin1String("USALOT") && Campo(q, "USALOT").OldValue().toString() == QLatin1String("T")
        && Texto(q, "USALOT") != QLatin1String("T"))
        UsaLoteDesmarcado();
    // Each pair is listed in both directions, so typing either side fills the other. The field
    // typed matches one origin only, so a single copy is made: "01" typed in SITCOF puts "01" in
    // SITPIS and leaves SITPISCOM and SITCOFCOM alone.
    const std::pair<const char*, const char*> pares[] = {
        {"SITPIS", "SITCOF"}, {"SITCOF", "SITPIS"}, {"SITPISCOM", "SITCOFCOM"}, {"SITCOFCOM", "SITPISCOM"}};
    for (const auto& [origem, destino] : pares)
        if (campo == QLatin1String(origem)) {
            EditaLinha(q);
            Campo(q, destino).SetValue(Campo(q, origem).Value());
        }
    // 4 and 5, the NCM editor left.
    if (campo == QLatin1String("CODNCM")) {
        // The order matters. NcmAlterado first drops the CEST of a different code, then
        // DBCODNCMExit checks the new code. If the check refuses it, NcmAlterado runs a second
        // time, now with an empty code, and locks the CEST column.
        NcmAlterado();
        DBCODNCMExit();
    }
    // While the column is locked, as it is for a row without an NCM, a change to it is not
    // examined.
    if (campo == QLatin1String("CODCES") && !Campo(q, "CODCES").ReadOnly)
        CestEscolhido();
    // The look-up editors and the editors' own rules.
    if (campo == QLatin1String("DESCLA"))
        ClassificacaoEscolhida();
    else if (campo == QLatin1String("PRODUTOR"))
        ProdutorEscolhido();
    else if (campo == QLatin1String("DESMAR"))
        MarcaEscolhida();
    else if (campo == QLatin1String("TITCTA_VENEST"))
        ContaEscolhida("VENEST");
    else if (campo == QLatin1String("TITCTA_COMEST"))
        ContaEscolhida("COMEST");
    else if (campo == QLatin1String("TMP_RESIRR")) {
        // Blank text, spaces included, clears RESIRR instead of storing a blank; otherwise the
        // field's value is copied as it is, not its text.
        const QString taxa = Texto(q, "TMP_RESIRR");
        if (taxa.trimmed().isEmpty())
            Campo(q, "RESIRR").Clear();
        else
            Campo(q, "RESIRR").SetValue(Campo(q, "TMP_RESIRR").Value());
    } else if (campo == QLatin1String("COD_EX")) {
        // The filtered text is written back only when it differs from what was typed, so a code
        // that needs no change leaves the field untouched. CODSRV follows the same pattern below.
        const QString codigo = ManProRegras::SemTeclasIgnoradasExcecaoIpi(Texto(q, "COD_EX"));
        if (codigo != Texto(q, "COD_EX"))
            Campo(q, "COD_EX").SetAsString(codigo);
    } else if (campo == QLatin1String("TIPPRO")) {
        // A new type is applied in this order: the service code goes if the type is now "0", the
        // purpose is set if it is another number, and EditavelProduto then works out the locks
        // from the new type. Locking comes last so that it reflects the row as it ends up.
        LimpaServicoMaterial();
        DefineFinalidadeServico();
        EditavelProduto(campo);
    } else if (campo == QLatin1String("CODSRV") && !Campo(q, "CODSRV").ReadOnly) {
        const QString codigo = ManProRegras::CodigoServico(Texto(q, "CODSRV"));
        if (codigo != Texto(q, "CODSRV"))
            Campo(q, "CODSRV").SetAsString(codigo);
    } else if ((campo == QLatin1String("VENPIS") || campo == QLatin1String("VENCOF")) && q->FieldByName(campo).AsFloat() < 0) {
        // Zero is accepted; a value such as -0.5 brings the message and takes the user back to the
        // cell that was typed.
        MostraMensagem(campo == QLatin1String("VENPIS") ? S("% de PIS para Venda não pode ser negativa.")
                                                        : S("% de COFINS para Venda não pode ser negativa."),
                       kAviso, 1);
        VaiParaCelula(GridProdutos, campo);
    }
}

// Ticking "Sugere na montagem?" on a product that is not a service: make it one, or untick.
void TfrmManPro::SugereServico()
{
    TZQuery* q = m_dm->qrDin_Produto;
    const int resposta =
        MostraMensagem(S("Para sugerir na montagem o tipo deve ser \"Serviço\". Deseja alterar para \"Serviço\"?"), kAviso, 4);
    // Both answers write to the row, so it is put in edit once, before they part.
    EditaLinha(q);
    if (resposta == idYes) {
        Campo(q, "TIPPRO").SetAsString(QStringLiteral("1"));
        // The empty column name recalculates the locks for the new type without touching the CEST
        // or brand lists, since no column is being entered.
        EditavelProduto(QString());
        return;
    }
    // Anything other than a yes lands here, so the tick never stays on a product whose type was
    // not changed.
    Campo(q, "SUGSER").SetAsString(QStringLiteral("F"));
    VaiParaCelula(GridProdutos, QStringLiteral("SUGSER"));
}

// "Usa lote?" stays on for a product that has lots.
void TfrmManPro::UsaLoteDesmarcado()
{
    TZQuery* q = m_dm->qrDin_Produto;
    // Lots are counted by the product's two-part key, FILMAT and CODMAT. With none, the untick
    // stands and no message appears.
    if (m_dm->QuantidadeLotes(Texto(q, "FILMAT"), Texto(q, "CODMAT")) <= 0)
        return;
    MostraMensagem(S("Produto já possui Lotes vinculados, opção \"Usa lote?\" não pode ser desativada."), kAviso, 1);
    EditaLinha(q);
    Campo(q, "USALOT").SetAsString(QStringLiteral("T"));
}

// A product keeps its CEST only while its NCM stays the one it had; without an NCM there is no
// CEST to give.
void TfrmManPro::NcmAlterado()
{
    TZQuery* q = m_dm->qrDin_Produto;
    // Nothing happens unless the row is in edit, which is why the clearing step in DBCODNCMExit
    // calls EditaLinha before coming here.
    if (!LinhaEmEdicao(q))
        return;
    TZField& cest = Campo(q, "CODCES");
    // Unlocked before any clearing, because the column may still be locked from a time when the
    // row had no NCM. Only the empty branch locks it again.
    cest.ReadOnly = false;
    const QString ncm = Texto(q, "CODNCM").trimmed();
    if (ncm.isEmpty()) {
        // Forgetting the last code means that the next one typed, even the same one, counts as
        // new.
        UltimoNCM.clear();
        cest.Clear();
        cest.ReadOnly = true;
    } else if (ncm != UltimoNCM.trimmed()) {
        // With UltimoNCM at "12345678", typing "12345679" empties the CEST and remembers the new
        // code; typing "12345678" again, with or without outer spaces, keeps the CEST.
        cest.Clear();
        UltimoNCM = ncm;
    }
    // The colour of the CEST cell depends on the NCM in another cell, so the whole visible grid is
    // repainted, not just the cell that was typed.
    GridProdutos->viewport()->update();
}

// The NCM check as its editor is left (not for a model product, whose NCM is locked): a code of
// 8 or 2 digits that the NCM table holds active, or none; a refused code goes and takes the
// CEST with it. With a code the CEST column opens and takes the focus.
void TfrmManPro::DBCODNCMExit()
{
    TZQuery* q = m_dm->qrDin_Produto;
    if (!q->Active() || q->IsEmpty() || Modelo(q))
        return;
    // The code has to be cleared before NcmAlterado runs, because that method reads the field
    // again and takes its empty branch: the CEST is cleared and its column locked.
    const auto limpa = [this, q] {
        EditaLinha(q);
        Campo(q, "CODNCM").Clear();
        m_cestFiltrado = true;
        NcmAlterado();
    };
    const QString ncm = Texto(q, "CODNCM").trimmed();
    // A code made only of spaces also comes here and is cleared without a message.
    if (ncm.isEmpty()) {
        limpa();
        return;
    }
    if (!ManProRegras::TamanhoNcmAceito(ncm)) {
        MostraMensagem(S("Código Inválido!"), kAviso, 1);
        limpa();
    } else {
        EditaLinha(q);
        // The table is asked only about codes of an accepted length. "1234" is refused above
        // without a query, while "12" and "12345678" reach this point.
        const TSituacaoNcmManPro situacao = m_dm->SituacaoNCM(ncm);
        if (situacao == TSituacaoNcmManPro::Inexistente) {
            MostraMensagem(S("Código Inválido!"), kAviso, 1);
            limpa();
        } else if (situacao == TSituacaoNcmManPro::Desativado) {
            MostraMensagem(S("Este código está desativado!"), kAviso, 1);
            limpa();
        }
    }
    // The field is read again instead of using the local copy, since a refusal above has emptied
    // it. After a refusal the CEST column thus stays locked and the focus is not sent there.
    if (!Texto(q, "CODNCM").trimmed().isEmpty()) {
        Campo(q, "CODCES").ReadOnly = false;
        VaiParaCelula(GridProdutos, QStringLiteral("CODCES"));
    }
}

// A deactivated CEST is not taken.
void TfrmManPro::CestEscolhido()
{
    TZQuery* q = m_dm->qrDin_Produto;
    const QString valor = Texto(q, "CODCES");
    const TZEditorColuna* lista = GridProdutos->EditorColuna(QStringLiteral("CODCES"));
    if (valor.isEmpty() || !lista)
        return;
    // The two lists run in parallel: the position of the stored code in `valores` gives its label
    // in `itens`, and the label carries the deactivated mark. A code that is not in the list is
    // left as it is.
    const int k = lista->valores.indexOf(valor);
    if (k < 0 || !lista->itens.value(k).contains(QStringLiteral("--> Desativado")))
        return;
    MostraMensagem(S("Este código está desativado!"), kAviso, 1);
    Campo(q, "CODCES").Clear();
}

// Turns the classification name into its key pair, FILCLA and SEQCLA. A name found sets both, an
// empty name clears both, and a name that is not found leaves the existing keys alone.
void TfrmManPro::ClassificacaoEscolhida()
{
    TZQuery* q = m_dm->qrDin_Produto;
    EditaLinha(q);
    if (PosicionaConsulta(m_dm->Qr_Classi, "DESCLA", Texto(q, "DESCLA"))) {
        Campo(q, "FILCLA").SetValue(Campo(m_dm->Qr_Classi, "CODFIL").Value());
        Campo(q, "SEQCLA").SetValue(Campo(m_dm->Qr_Classi, "SEQUEN").Value());
    } else if (Texto(q, "DESCLA").isEmpty()) {
        Campo(q, "FILCLA").Clear();
        Campo(q, "SEQCLA").Clear();
    }
}

// The producer chosen by name gives the product its producer key; a brand of another producer
// goes (a brand always belongs to the product's producer).
void TfrmManPro::ProdutorEscolhido()
{
    TZQuery* q = m_dm->qrDin_Produto;
    EditaLinha(q);
    // The key has two parts, and both come from the same look-up row. A name that is neither found
    // nor empty changes neither part.
    if (PosicionaConsulta(m_dm->qr_Produtor, "PRODUTOR", Texto(q, "PRODUTOR"))) {
        Campo(q, "FILMAR").SetValue(Campo(m_dm->qr_Produtor, "FILCLI").Value());
        Campo(q, "CODMAR").SetValue(Campo(m_dm->qr_Produtor, "CODCLI").Value());
    } else if (Texto(q, "PRODUTOR").isEmpty()) {
        Campo(q, "FILMAR").Clear();
        Campo(q, "CODMAR").Clear();
    }
    // OLD_FILMAR and OLD_CODMAR hold the producer the brand was last matched against; the
    // comparison is made after the new key is in place.
    const bool outraFilial = Texto(q, "FILMAR") != Texto(q, "OLD_FILMAR");
    const bool outroCodigo = Texto(q, "CODMAR") != Texto(q, "OLD_CODMAR");
    if ((!Texto(q, "DESMAR").isEmpty() && outraFilial) || outroCodigo) {
        Campo(q, "ITEMAR").Clear();
        Campo(q, "DESMAR").Clear();
        // The new producer becomes the reference, so choosing the same one again does not drop a
        // brand picked in the meantime.
        Campo(q, "OLD_FILMAR").SetValue(Campo(q, "FILMAR").Value());
        Campo(q, "OLD_CODMAR").SetValue(Campo(q, "CODMAR").Value());
    }
}

// The brands the brand editor offers: those of the row's producer.
void TfrmManPro::ListaMarcasDoProdutor()
{
    TZQuery* q = m_dm->qrDin_Produto;
    TZQuery* marcas = m_dm->qr_MarcaProdutor;
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    // A blank first entry lets the user remove the brand; MarcaEscolhida then clears ITEMAR.
    e.itens << QString();
    e.valores << QString();
    // A closed look-up gives -1, which stops the loop before it starts, so the editor offers just
    // the blank entry.
    const int fil = marcas->Active() ? marcas->IndiceCampo(QStringLiteral("FILMAR")) : -1;
    const int cod = marcas->IndiceCampo(QStringLiteral("CODMAR")), des = marcas->IndiceCampo(QStringLiteral("DESMAR"));
    const QString filmar = Texto(q, "FILMAR").trimmed(), codmar = Texto(q, "CODMAR").trimmed();
    for (int r = 0; fil >= 0 && r < marcas->RecordCount(); ++r)
        if (marcas->ValorLinha(r, fil).toString().trimmed() == filmar && marcas->ValorLinha(r, cod).toString().trimmed() == codmar) {
            // The description serves as both label and value because DESMAR stores the name
            // itself; MarcaEscolhida finds the matching ITEMAR afterwards.
            e.itens << marcas->ValorLinha(r, des).toString();
            e.valores << marcas->ValorLinha(r, des).toString();
        }
    GridProdutos->DefineEditorColuna(QStringLiteral("DESMAR"), e);
}

// Finds the brand's item number from the name chosen. The name alone is not enough, as two
// producers may each have a brand of that name, so the row must also match the product's FILMAR
// and CODMAR. The first match wins; with no match ITEMAR stays as it was.
void TfrmManPro::MarcaEscolhida()
{
    TZQuery* q = m_dm->qrDin_Produto;
    TZQuery* marcas = m_dm->qr_MarcaProdutor;
    EditaLinha(q);
    const QString desmar = Texto(q, "DESMAR");
    if (desmar.isEmpty()) {
        Campo(q, "ITEMAR").Clear();
        return;
    }
    const int fil = marcas->Active() ? marcas->IndiceCampo(QStringLiteral("FILMAR")) : -1;
    const int cod = marcas->IndiceCampo(QStringLiteral("CODMAR")), des = marcas->IndiceCampo(QStringLiteral("DESMAR"));
    const int ite = marcas->IndiceCampo(QStringLiteral("ITEMAR"));
    for (int r = 0; fil >= 0 && r < marcas->RecordCount(); ++r)
        if (marcas->ValorLinha(r, fil).toString().trimmed() == Texto(q, "FILMAR").trimmed()
            && marcas->ValorLinha(r, cod).toString().trimmed() == Texto(q, "CODMAR").trimmed()
            && marcas->ValorLinha(r, des).toString() == desmar) {
            Campo(q, "ITEMAR").SetValue(marcas->ValorLinha(r, ite));
            return;
        }
}

// A stock account chosen by its title gives its key; none clears it.
void TfrmManPro::ContaEscolhida(const char* sufixo)
{
    TZQuery* q = m_dm->qrDin_Produto;
    if (!LinhaEmEdicao(q))
        return;
    const QString s = QString::fromLatin1(sufixo);
    // "VENEST" selects its own account look-up and any other suffix falls to the COMEST one. The
    // suffix also completes the column names: "VENEST" leads to FILCTA_VENEST, SEQCTA_VENEST,
    // TIPCTA_VENEST and TITCTA_VENEST.
    TZQuery* contas = s == QLatin1String("VENEST") ? m_dm->qr_CTA_VENEST : m_dm->qr_CTA_COMEST;
    TZField& filial = q->FieldByName(QStringLiteral("FILCTA_") + s);
    TZField& sequencia = q->FieldByName(QStringLiteral("SEQCTA_") + s);
    TZField& tipo = q->FieldByName(QStringLiteral("TIPCTA_") + s);
    const QString titulo = q->FieldByName(QStringLiteral("TITCTA_") + s).AsString();
    if (PosicionaConsulta(contas, "TITCTA", titulo)) {
        filial.SetValue(Campo(contas, "CODFIL").Value());
        sequencia.SetValue(Campo(contas, "SEQUEN").Value());
        tipo.SetValue(Campo(contas, "TIPCTA").Value());
    } else if (titulo.isEmpty()) {
        // The three key columns are set or cleared together, so the row never mixes parts of two
        // accounts. A title that is not found leaves them all unchanged.
        filial.Clear();
        sequencia.Clear();
        tipo.Clear();
    }
}

// Removes the service code from a product whose type is "0". Rows of another type, or without a
// code, are left alone and not put in edit.
void TfrmManPro::LimpaServicoMaterial()
{
    TZQuery* q = m_dm->qrDin_Produto;
    if (!q->Active() || q->IsEmpty() || Texto(q, "TIPPRO") != QLatin1String("0") || Texto(q, "CODSRV").isEmpty())
        return;
    // EditavelProduto keeps CODSRV locked for type "0", so the column is released for this write.
    // The object must be a named local to live until the method returns; a temporary would be gone
    // before the Clear.
    const TLiberaCamposManPro livre(q, {"CODSRV"});
    EditaLinha(q);
    Campo(q, "CODSRV").Clear();
}

// Gives "9" to CODFPS, over whatever was there, when the type is a number other than 0. Type "1"
// gets it; "0", an empty type or text that is not a number returns early.
void TfrmManPro::DefineFinalidadeServico()
{
    TZQuery* q = m_dm->qrDin_Produto;
    bool numero = false;
    const int tipo = Texto(q, "TIPPRO").trimmed().toInt(&numero);
    if (!q->Active() || q->IsEmpty() || !numero || tipo == 0)
        return;
    // CODFPS is locked for types other than "0", the very ones that get this far, so it has to be
    // released before the write.
    const TLiberaCamposManPro livre(q, {"CODFPS"});
    EditaLinha(q);
    Campo(q, "CODFPS").SetAsString(QStringLiteral("9"));
}

// The MP do Bem note in its own editor, which takes no more than the column holds; what it
// shows when it closes becomes the note.
void TfrmManPro::EditaObservacaoMPBem()
{
    TZQuery* q = m_dm->qrDin_Produto;
    if (!q->Active() || q->IsEmpty() || Campo(q, "OBSMPB").ReadOnly)
        return;
    QDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("DBOBSMPB"));
    dialogo.setWindowTitle(S("Observação para MP do Bem"));
    dialogo.resize(420, 220);
    auto* editor = new QTextEdit(&dialogo);
    editor->setObjectName(QStringLiteral("reOBSMPB"));
    editor->setAcceptRichText(false);
    editor->setPlainText(Texto(q, "OBSMPB"));
    // Cuts text from the end once it passes the limit: pasting 5 characters too many at any
    // position drops the last 5 of the whole text. The removal fires textChanged again, but by
    // then the size fits and the second call returns at once. Connecting after setPlainText keeps
    // the loading of the note from triggering a cut.
    connect(editor, &QTextEdit::textChanged, editor, [editor] {
        if (editor->toPlainText().size() <= ManProRegras::kTamanhoObservacaoMPBem)
            return;
        QTextCursor excesso(editor->document());
        excesso.setPosition(ManProRegras::kTamanhoObservacaoMPBem);
        excesso.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        excesso.removeSelectedText();
    });
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, &dialogo);
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialogo);
    layout->addWidget(editor);
    layout->addWidget(botoes);
    dialogo.exec();
    // The dialog owns the editor and lives on the stack, so the text is still readable here, after
    // exec has returned. The result of exec is not consulted, so closing by another way than Ok
    // keeps the text too.
    DBOBSMPBCloseDialog(editor->toPlainText());
}

// Stores the note only if it changed, so opening and closing the editor does not put the row in
// edit.
void TfrmManPro::DBOBSMPBCloseDialog(const QString& texto)
{
    TZQuery* q = m_dm->qrDin_Produto;
    if (texto == Texto(q, "OBSMPB"))
        return;
    EditaLinha(q);
    Campo(q, "OBSMPB").SetAsString(texto);
}

// Which columns of the product row may be typed; entering the brand or the CEST column
// prepares its list (the row's producer's brands, the CEST codes of the row's NCM).
void TfrmManPro::EditavelProduto(const QString& coluna)
{
    TZQuery* q = m_dm->qrDin_Produto;
    // Without a TIPVAL column there is nothing to decide by, and the lock on VALIDA stays as it
    // is.
    if (q->FindField(QStringLiteral("TIPVAL")))
        Trava(q, QStringLiteral("VALIDA"), !ManProRegras::GarantiaControlada(Texto(q, "TIPVAL")));
    // Type "0" locks CODSRV and opens the two account titles and CODFPS; any other type, an empty
    // one included, does the reverse. PintaProduto repeats these conditions for the colours, so
    // the two must change together.
    const bool material = Texto(q, "TIPPRO") == QLatin1String("0");
    Trava(q, QStringLiteral("CODSRV"), material);
    for (const char* nome : {"TITCTA_VENEST", "TITCTA_COMEST", "CODFPS"})
        Trava(q, QString::fromLatin1(nome), !material);
    const bool modelo = Modelo(q);
    for (const QString& nome : ManProRegras::ColunasImpostoProduto())
        Trava(q, nome, modelo);
    const QString ncm = Texto(q, "CODNCM").trimmed();
    // Set after the loop over the tax columns, so for CODCES the presence of an NCM has the last
    // word.
    Trava(q, QStringLiteral("CODCES"), ncm.isEmpty());
    if (coluna == QLatin1String("CODCES")) {
        FiltraCESTPorNCM(ncm);
        // Remembers that the list is narrowed to one NCM. The first call for another column undoes
        // it and resets the flag, so moving on through the row does not filter again each time.
        // Calls with no column name leave the list alone.
        m_cestDoNcm = true;
    } else if (m_cestDoNcm && !coluna.isEmpty()) {
        FiltraCESTPorNCM(QString());
        m_cestDoNcm = false;
    }
    if (coluna == QLatin1String("DESMAR"))
        ListaMarcasDoProdutor();
}

// ---------------------------------------------------------------------------------------
// State taxes and supplier taxes

void TfrmManPro::GridIEFieldChanged(const QString& campo)
{
    TZQuery* q = m_dm->qrDin_Impostos;
    // This is only a warning: the value "R" stays in the field.
    if (campo == QLatin1String("CALSUB") && q->Active() && Texto(q, "CALSUB") == QLatin1String("R"))
        MostraMensagem(S("Retém - Produto Substituto é somente para produtos importados ou de fabricação própria"), kAviso, 1);
}

// DESORI is the one column here with a rule; changes to the others pass without further work.
void TfrmManPro::GridImpostosFornecedoresFieldChanged(const QString& campo)
{
    if (campo == QLatin1String("DESORI"))
        OrigemEscolhida();
}

// The product origin chosen by its description gives its code; a model product's origin stays.
void TfrmManPro::OrigemEscolhida()
{
    TZQuery* q = m_dm->qrDin_ImpostosFornecedor;
    if (!q->Active() || q->IsEmpty())
        return;
    // Both columns are opened for the length of the method, since the code below writes to either,
    // whichever branch it takes.
    const TLiberaCamposManPro livres(q, {"ORIPRO", "DESORI"});
    EditaLinha(q);
    // Stricter than Modelo: only an explicit "F" lets the origin change, so an empty flag is
    // treated like a model product and the previous description is put back.
    if (Texto(q, "PRODUTO_MODELO") != QLatin1String("F")) {
        Campo(q, "DESORI").SetValue(Campo(q, "DESORI").OldValue());
        return;
    }
    TZQuery* origens = m_dm->qrOrigem;
    // The code is read as a number and stored as its plain text, so 3 becomes "3". A description
    // that is not found leaves ORIPRO unchanged.
    if (PosicionaConsulta(origens, "DESORI", Texto(q, "DESORI")))
        Campo(q, "ORIPRO").SetAsString(QString::number(Campo(origens, "CODINT").AsInteger()));
    VaiParaCelula(GridImpostosFornecedores, QStringLiteral("DESORI"));
}

// Locks the state-tax columns of a model product. REDINT is set after the loop because it has a
// rule of its own, which weighs the row's state, the states in EstadosFiliais and the model flag,
// and must override the general lock.
void TfrmManPro::EditavelImpostos()
{
    TZQuery* q = m_dm->qrDin_Impostos;
    const bool modelo = Modelo(q);
    for (const QString& nome : ManProRegras::ColunasImpostoEstadual())
        Trava(q, nome, modelo);
    Trava(q, QStringLiteral("REDINT"), !ManProRegras::ReducaoInterestadualEditavel(Texto(q, "ESTADO"), EstadosFiliais, modelo));
}

// Supplier taxes have no exception: the model flag alone locks or opens the whole list of columns.
void TfrmManPro::EditavelImpostosFornecedor()
{
    TZQuery* q = m_dm->qrDin_ImpostosFornecedor;
    const bool modelo = Modelo(q);
    for (const QString& nome : ManProRegras::ColunasImpostoFornecedor())
        Trava(q, nome, modelo);
}

// ---------------------------------------------------------------------------------------
// Colours

void TfrmManPro::PintaProduto(const QString& campo, TZAparenciaCelula& a)
{
    TZQuery* q = m_dm->qrDin_Produto;
    // The base look is applied first, and the branches below then replace only the background of
    // columns that can be locked. Other columns keep what PintaBase gave them.
    PintaBase(q, campo, a);
    // The comparisons and the column lists work on upper-case names, so the incoming name is
    // normalised once.
    const QString c = campo.toUpper();
    const bool material = Texto(q, "TIPPRO") == QLatin1String("0");
    if (c == QLatin1String("VALIDA"))
        a.fundo = ManProRegras::GarantiaControlada(Texto(q, "TIPVAL")) ? CorJanela() : CorDesabilitada();
    else if (c == QLatin1String("CODSRV"))
        a.fundo = material ? CorDesabilitada() : CorInfo();
    else if (c == QLatin1String("TITCTA_VENEST") || c == QLatin1String("TITCTA_COMEST") || c == QLatin1String("CODFPS"))
        a.fundo = material ? CorJanela() : CorDesabilitada();
    else if (c == QLatin1String("CODCES"))
        a.fundo = Texto(q, "CODNCM").trimmed().isEmpty() ? CorDesabilitada() : CorJanela();
    else if (ManProRegras::ColunasImpostoProduto().contains(c))
        a.fundo = Modelo(q) ? CorDesabilitada() : CorJanela();
}

// Shows the locks of EditavelImpostos as colours. REDINT is tested before the general list so that
// its own rule decides, just as it does there.
void TfrmManPro::PintaImpostos(const QString& campo, TZAparenciaCelula& a)
{
    TZQuery* q = m_dm->qrDin_Impostos;
    PintaBase(q, campo, a);
    const QString c = campo.toUpper();
    const bool modelo = Modelo(q);
    if (c == QLatin1String("REDINT"))
        a.fundo = ManProRegras::ReducaoInterestadualEditavel(Texto(q, "ESTADO"), EstadosFiliais, modelo) ? CorJanela()
                                                                                                       : CorDesabilitada();
    else if (ManProRegras::ColunasImpostoEstadual().contains(c))
        a.fundo = modelo ? CorDesabilitada() : CorJanela();
}

// Greys the supplier-tax columns of a model product, by the same list and flag that
// EditavelImpostosFornecedor uses to lock them.
void TfrmManPro::PintaImpostosFornecedor(const QString& campo, TZAparenciaCelula& a)
{
    TZQuery* q = m_dm->qrDin_ImpostosFornecedor;
    PintaBase(q, campo, a);
    if (ManProRegras::ColunasImpostoFornecedor().contains(campo.toUpper()))
        a.fundo = Modelo(q) ? CorDesabilitada() : CorJanela();
}
