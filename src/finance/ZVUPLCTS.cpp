/*
 * Applies the field rules to an account under edit, recognises a refused delete by the constraint
 * it names, and builds the texts of the structure tree. A rule changes the TContaEditada in place
 * and returns the message to show, an empty one meaning there is nothing to tell. A rejected value
 * is already cleared or put back when the rule returns, so the caller has to take the struct's
 * values over even when a message came. The functions share no changing state and need no order
 * among themselves.
 */
#include "ZVUPLCTS.h"

namespace ZVRegrasPlano {

// A const at namespace scope is local to its file unless declared extern; the header included
// above does that, so other files can link to these texts. They are UTF-8 bytes and must be
// decoded as such to keep their accents.
const char* const kPendentes = "Primeiro confirme ou desfaça as alterações";
const char* const kPendentesRateio = "Primeiro confirme ou desfaça as alterações.";
const char* const kExcluiGrupoVinculado =
    "Para eliminar uma estrutura de contas é preciso excluir/remanejar as contas vinculadas a ela.";
const char* const kExcluiContaVinculada = "O registro não pode ser excluído por ter vinculo com a movimentação financeira.";
const char* const kEstruturaAlterada =
    "Esta estrutura de contas já foi alterada por outro usuário!\r\nDeseja atualizar a estrutura?";
const char* const kOrdemInvalida = "O número da ordem deve ser maior que zero";
const char* const kOrdemOuTipoExiste = "Já existe uma conta com esta ordem ou tipo";

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
bool EntradaOuSaida(const QString& uso) { return uso == QLatin1String("+") || uso == QLatin1String("-"); }
bool GerencialOuTransferencia(const QString& tipo) { return tipo == QLatin1String("G") || tipo == QLatin1String("M"); }
// The three key fields and the title describe one account, so they are emptied together; a
// leftover would be half a reference.
void LimpaCorrespondente(TContaEditada& c)
{
    c.filvin.clear();
    c.seqvin.clear();
    c.tipvin.clear();
    c.titvin.clear();
}
} // namespace

const QStringList& RestricoesGrupo()
{
    static const QStringList l = {
        QStringLiteral("FK_CTA_ECT"),  QStringLiteral("FK_DCTR_CTA"),    QStringLiteral("FK_DCTA_CTA"),
        QStringLiteral("FK_DFIL_ECTTES"), QStringLiteral("FK_USU_CTA"), QStringLiteral("FK_CTB_CTA"),
        QStringLiteral("FK_COM_CTA"),  QStringLiteral("FK_DCOB_CTA"),    QStringLiteral("FK_DCAR_CTA"),
        QStringLiteral("FK_REC_CTA"),  QStringLiteral("FK_DOP_CTA"),     QStringLiteral("FK_FIN_CTANUM"),
        QStringLiteral("FK_CTAXFIL_CTA"), QStringLiteral("FK_FIN_CTAGER")};
    return l;
}

const QStringList& RestricoesConta()
{
    // Each piece but the last ends in a blank, because the compiler joins the pieces: without it
    // two names would fuse into one that matches nothing.
    static const QStringList l = QStringLiteral(
        "FK_DCAI_CONTA FK_DCAR_CTA FK_DCCC_CTA FK_DCFO_CTA FK_DCOB_CTA FK_DCTA_CTA FK_DCTR_CTA FK_DCTR_CTA_EST "
        "FK_DCTR_CTA_PRAZO FK_DFIL_CPM_CTA FK_DFIL_CTA FK_DFIL_CTA_CT FK_DFIL_CTA_OUT FK_DFIL_CTATRN FK_DFIL_JUR_CTA "
        "FK_DFIL_LAN_CTA FK_DFIL_TAR_CTA FK_DNAT_CTA_DEN FK_DNAT_CTA_EST FK_DNAT_CTA_FOR FK_LFIN_CTA FK_RCTA_CTA "
        "FK_RFIN_CTA FK_CFG_FIN FK_COM_CTA FK_CTA_CTAVIN FK_CTAXDCTR FK_CTAXDCUS_CTA FK_CTAXFIL_CTA FK_CTB_CTA "
        "FK_DOP_CTA FK_FIN_CTAGER FK_FIN_CTANUM FK_PTR_CTA FK_TRC_CTA2 FK_USU_CTA FK_USU_CTA_GER FK_VEN_CTA FK_VER_CTA")
                                  .split(QLatin1Char(' '));
    return l;
}

bool ErroNomeiaRestricao(const QString& erro, const QStringList& nomes)
{
    // Only the error is upper-cased, so the names in the lists must be in capitals. The test is
    // for a substring: FK_DCTR_CTA is also found in an error naming FK_DCTR_CTA_EST.
    const QString texto = erro.toUpper();
    for (const QString& n : nomes)
        if (texto.contains(n))
            return true;
    return false;
}

QString SemPrefixo(const QString& titulo, const QString& prefixo)
{
    if (prefixo.isEmpty())
        return titulo;
    QString r = titulo;
    const int p = r.indexOf(prefixo);
    if (p >= 0)
        r.remove(p, prefixo.size());
    return r;
}

QString PerguntaMoverGrupo(const QString& grupo, const QString& destino)
{
    const QString alvo = destino.trimmed().isEmpty() ? QStringLiteral("a raiz da Estrutura de contas") : destino.trimmed();
    // Both values go into one arg call, so a "%2" typed in a group's title is not taken for the
    // second placeholder.
    return QStringLiteral("Confirma Mover \"%1\" Para \"%2\" ?").arg(grupo.trimmed(), alvo);
}

TRespostaRegra RegraTipo(TContaEditada& c)
{
    c.aplnum = GerencialOuTransferencia(c.tipcta) ? QStringLiteral("G") : QStringLiteral("B");
    TRespostaRegra r;
    // The applicability is already set at this point: use '+' with type 'N' ends with 'B', an
    // empty type and, through the test below, no corresponding account.
    if (EntradaOuSaida(c.usocta) && c.tipcta == QLatin1String("N")) {
        r.mensagem = S("Uma conta para uso de entradas ou saídas não pode ser do tipo numerária!");
        c.tipcta.clear();
    }
    if (c.tipcta != QLatin1String("G"))
        LimpaCorrespondente(c);
    return r;
}

TRespostaRegra RegraAplicabilidade(TContaEditada& c)
{
    TRespostaRegra r;
    // The kind is 2 even when nothing was changed; whether there is something to show is told by
    // mensagem alone.
    r.tipo = 2;
    if (c.tipcta == QLatin1String("N") && c.aplnum == QLatin1String("G")) {
        c.aplnum = QStringLiteral("B");
        r.mensagem = S("Uma conta do tipo numerário não pode ter sua aplicabilidade gerencial");
    } else if (GerencialOuTransferencia(c.tipcta) && c.aplnum != QLatin1String("G")) {
        c.aplnum = QStringLiteral("G");
        r.mensagem = S("Uma conta do tipo gerencial deverá ter sua aplicabilidade gerencial");
    }
    return r;
}

TRespostaRegra RegraFilialNumeraria(TContaEditada& c)
{
    TRespostaRegra r;
    if (c.filnum.trimmed().isEmpty())
        return r;
    // The use is tested before the type, so an account that is both '+' and 'G' gets the message
    // about inflows and outflows.
    if (EntradaOuSaida(c.usocta)) {
        r.mensagem = S("Não se pode informar uma filial numerária para uma conta usada para Entradas e Saídas!");
        c.filnum.clear();
    } else if (GerencialOuTransferencia(c.tipcta)) {
        r.mensagem = S("Não se pode informar uma filial numerária para contas de transferência ou gerenciais!");
        c.filnum.clear();
    }
    return r;
}

TRespostaRegra RegraUso(TContaEditada& c, const QString& anterior, bool contaDoSistema, const QString& textoEscolhido)
{
    TRespostaRegra r;
    // An unchanged use leaves before the other tests, so a system account or one already at 'I'
    // can be confirmed without a message.
    if (c.usocta == anterior)
        return r;
    if (contaDoSistema) {
        r.mensagem = S("Esta conta é de uso interno do sistema, portanto não pode ter seu uso alterado!\r\n"
                       "Verifique as contas cadastradas no configurador do sistema.");
        c.usocta = anterior;
    } else if (c.usocta == QLatin1String("I") && anterior != QLatin1String("I")) {
        r.mensagem = S("Não é permitido alterar o tipo de uso para ") + textoEscolhido + QStringLiteral("!");
        c.usocta = anterior;
    }
    return r;
}

TRespostaRegra RegraContaCorrespondente(TContaEditada& c, const QString& fil, const QString& seq, const QString& tip,
                                        const QString& titulo)
{
    TRespostaRegra r;
    // An empty sequence removes the link, which is accepted for any type; hence this comes before
    // the type test.
    if (seq.trimmed().isEmpty()) {
        LimpaCorrespondente(c);
        return r;
    }
    if (c.tipcta != QLatin1String("G")) {
        r.mensagem = QStringLiteral("Tipo de conta deve ser gerencial!");
        LimpaCorrespondente(c);
        return r;
    }
    c.filvin = fil;
    c.seqvin = seq;
    c.tipvin = tip;
    c.titvin = titulo;
    return r;
}

int IndiceTipoGrupo(const QString& usocta)
{
    if (usocta == QLatin1String("D"))
        return 1;
    if (usocta == QLatin1String("R"))
        return 2;
    return 0;
}

QString TipoGrupoDoIndice(int indice)
{
    // Reverses IndiceTipoGrupo for 'D' and 'R' only: a use such as '+' becomes index 0 and comes
    // back as an empty text.
    return indice == 1 ? QStringLiteral("D") : indice == 2 ? QStringLiteral("R") : QString();
}

} // namespace ZVRegrasPlano
