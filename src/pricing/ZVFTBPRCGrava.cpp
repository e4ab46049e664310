// TfrmTblPrc: the save of a list and the bulk operations on its price rows.
#include "ZVFTBPRC.h"

#include "ZVDTBPRC.h"
#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QScopeGuard>

namespace {
QString TextoErroTblPrc(const std::exception& e)
{
    if (const auto* x = dynamic_cast<const Exception*>(&e))
        return x->Message();
    return QString::fromUtf8(e.what());
}

// The list as saved, for the bulk operations.
struct TListaGravadaTblPrc {
    QString filial;
    qint64 codigo = 0;
    int finalidade = 0;
    QVariant multiplicador;
};

TListaGravadaTblPrc ListaAtualTblPrc(TZQuery* t)
{
    return {t->FieldByName(QStringLiteral("CODFIL")).AsString(), t->FieldByName(QStringLiteral("CODPRE")).AsInteger(),
            int(t->FieldByName(QStringLiteral("VAREJO")).AsInteger()), t->FieldByName(QStringLiteral("MULTIP")).Value()};
}

// The SQL-wait cursor while a bulk statement runs.
auto CursorEsperaTblPrc()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}
} // namespace

// Stamps the row, gives a new list its code (an existing one its next SIGNAT) and writes it,
// all in one transaction. On any failure the database is rolled back, the row keeps the
// user's values (its code or SIGNAT as before) and false is returned.
bool TfrmTblPrc::GravaLista()
{
    TZQuery* t = m_dm->tbpreco;
    TZField& sinal = t->FieldByName(QStringLiteral("SIGNAT"));
    TZField& codigo = t->FieldByName(QStringLiteral("CODPRE"));
    const QVariant sinalAntes = sinal.Value();
    const QVariant codigoAntes = codigo.Value();
    const auto restaura = [&] {
        if (t->State() == TZDataSetState::dsBrowse)
            t->Edit();
        sinal.SetValue(sinalAntes);
        if (m_novo)
            codigo.SetValue(codigoAntes);
    };
    DefineCampo("ATU_EM", QDateTime::currentDateTime());
    DefineCampo("DESPRE", t->FieldByName(QStringLiteral("DESPRE")).AsString().toUpper());
    bool peloConjunto = false;
    try {
        TTransacaoEscopo transacao(t->Connection());
        if (m_novo) {
            const double novo = ObtemProximoCodigo(false, QStringLiteral("TPR"), QString::fromUtf8("Listas de Preços"), t,
                                                   QStringLiteral("CODFIL"), QStringLiteral("CODPRE"), FilialAtual, 5, true);
            // The routine has told why.
            if (novo < 1) {
                restaura();
                return false;
            }
            codigo.SetAsInteger(qint64(novo));
            // The routine writes SIGNAT 2: a list deactivated before its first save stays so.
            if (sinalAntes.toInt() < 0)
                sinal.SetValue(-2);
        } else {
            AtualizaSignat(true, sinal);
        }
        peloConjunto = true;
        t->Post();
        t->ApplyUpdates();
        peloConjunto = false;
        transacao.Commit();
    } catch (const EAbort&) {
        restaura();
        return false;
    } catch (const std::exception& e) {
        // Post and ApplyUpdates have shown it through the database-error handling, when the
        // program has one.
        const bool explicado = peloConjunto && (t->OnErrorAtualizacao || TratamentoErroAtualizacaoPadrao());
        if (!explicado)
            MostraMensagem(TextoErroTblPrc(e), QStringLiteral("Erro"), 0);
        restaura();
        return false;
    }
    t->CommitUpdates();
    t->Refresh();
    return true;
}

// Association of the grade items without a price row in the list, after its question.
void TfrmTblPrc::GeraPrecos()
{
    const int item = ItemGerPre();
    if (item < 0)
        return;
    if (MostraMensagem(QString::fromUtf8("O processo para associar todos os produtos a tabela pode levar muito tempo. "
                                         "Tem certeza que deseja continuar?"),
                       QStringLiteral("Aviso"), 4)
        != idYes) {
        LimpaGrupo(grupoGerPre);
        return;
    }
    const TListaGravadaTblPrc l = ListaAtualTblPrc(m_dm->tbpreco);
    try {
        const auto cursor = CursorEsperaTblPrc();
        m_dm->AssociaProdutos(TGeracaoPrecos(item), l.filial, l.codigo, l.finalidade, l.multiplicador);
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8("Problema com a inserção de dados. Erro: ") + TextoErroTblPrc(e),
                       QStringLiteral("Erro"), 0);
        return;
    }
    MostraMensagem(QStringLiteral("Finalizado com sucesso!"), QStringLiteral("Aviso"), 1);
}

// The chosen multiplier statement on the list's price rows, after its question.
void TfrmTblPrc::AplicaMultiplicador()
{
    const int item = ItemMultiplicador();
    if (item < 0)
        return;
    if (MostraMensagem(QString::fromUtf8("O processo para aplicar multiplicadores nos produtos pode levar muito tempo. "
                                         "Tem certeza que deseja continuar?"),
                       QStringLiteral("Aviso"), 4)
        != idYes) {
        LimpaGrupo(grupoMultiplicador);
        return;
    }
    const TListaGravadaTblPrc l = ListaAtualTblPrc(m_dm->tbpreco);
    try {
        const auto cursor = CursorEsperaTblPrc();
        m_dm->AplicaMultiplicador(TOperacaoMultiplicador(item), l.filial, l.codigo, l.multiplicador);
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8("Problema com a atualização dos preços. Erro: ") + TextoErroTblPrc(e),
                       QStringLiteral("Erro"), 0);
        return;
    }
    MostraMensagem(QStringLiteral("Finalizado com sucesso!"), QStringLiteral("Aviso"), 1);
}
