// TdmPromocoes: the save of the working set to ZV_CPM.
#include "ZvdPromo.h"

#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

const QString kTodos = QStringLiteral("<<TODOS>>");

// Writes a column of the working row even while the window keeps it read-only.
void EscreveCampo(TZField& campo, const QVariant& valor)
{
    const bool somenteLeitura = campo.ReadOnly;
    campo.ReadOnly = false;
    campo.SetValue(valor);
    campo.ReadOnly = somenteLeitura;
}

bool Vazio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

QString Texto(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString().trimmed(); }

bool EhTodos(TZQuery* q) { return Texto(q, "DESPRE") == kTodos; }

// A value as the duplicate key compares it: dates by their date and time, texts trimmed.
QString TextoChave(const TZField& f)
{
    if (f.IsNull())
        return QString();
    if (f.EhData())
        return f.AsDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    return f.AsString().trimmed();
}

// Whether a column holds other than what was read (empty texts and nulls alike; numbers by
// value, dates by date and time).
bool Alterado(const TZField& f)
{
    const QVariant novo = f.Value(), antigo = f.OldValue();
    if (Vazio(novo) || Vazio(antigo))
        return Vazio(novo) != Vazio(antigo);
    if (f.Numerico())
        return CurrencyDeVariant(novo) != CurrencyDeVariant(antigo);
    if (f.EhData())
        return novo.toDateTime() != antigo.toDateTime();
    return novo.toString().trimmed() != antigo.toString().trimmed();
}

// The table of a row for the expansion: its name with the grade item and the plan.
QString ChaveTabela(const QString& despre, const QVariantMap& linha)
{
    QStringList partes{despre.trimmed()};
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "APEPGT"})
        partes << linha.value(QString::fromLatin1(c)).toString().trimmed();
    return partes.join(QLatin1Char('\x1f'));
}

QVariantMap Valores(TZQuery* q, std::initializer_list<const char*> campos)
{
    QVariantMap r;
    for (const char* c : campos)
        if (TZField* f = q->FindField(QString::fromLatin1(c)))
            r.insert(QString::fromLatin1(c), f->Value());
    return r;
}

// What a "<<TODOS>>" row hands to each of its expansion rows: the promotion's own values, the
// state of its plan (a plan chosen among those listed as deactivated stays refused on every
// row) and the item's description, so the new rows read as the item's in the grid and the
// printout.
const std::initializer_list<const char*> kMantidosTodos = {
    "NRLINHA", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "APEPGT", "FILCPM", "SEQUEN", "FILPRE", "SEQPRE",
    "FILPGT", "CODPGT", "PRECOP", "QTDCPM", "QTDMIN", "DATINI", "DATVAL", "FILUSU", "CODUSU", "FILPRO",
    "FILLOT", "SEQLOT", "PLANO_ATIVO", "VIRPLA", "REFPRO", "REFBAS", "OLDREF", "DESMAT", "ESPMAT", "ITEDIV",
    "ITESUB", "DESMAR", "USALOT", "NUMLOT", "LOT_FILFOR", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM", "APEUSU"};

// The columns the update writes; a stored row is written only while it still holds in all of
// them what was read.
const char* const kColunasTexto[] = {"FILPRE", "SEQPRE", "FILPGT", "CODPGT", "FILUSU", "CODUSU", "FILPRO", "FILLOT", "SEQLOT"};
const char* const kColunasValor[] = {"PRECOP", "DATVAL", "DATINI", "QTDCPM", "QTDMIN"};

// The set seen whole (removed rows too) while alive; the filter comes back after.
class TSemFiltroPromocoes {
public:
    explicit TSemFiltroPromocoes(TZQuery* q) : m_q(q), m_filtrado(q->Filtered()) { m_q->SetFiltered(false); }
    ~TSemFiltroPromocoes() { m_q->SetFiltered(m_filtrado); }
    TSemFiltroPromocoes(const TSemFiltroPromocoes&) = delete;
    TSemFiltroPromocoes& operator=(const TSemFiltroPromocoes&) = delete;

private:
    TZQuery* m_q;
    bool m_filtrado;
};
} // namespace

// ------------------------------------------------------------------ before the checks

void TdmPromocoes::RestauraRemovidosTodos()
{
    TZQuery* q = quPromocoes;
    q->CheckBrowseMode();
    TSemFiltroPromocoes todas(q);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString lida = q->FieldByName(QStringLiteral("DESPRE")).OldValue().toString().trimmed();
        if (q->UpdateStatus() != TZUpdateStatus::usModified || lida == kTodos || !EhTodos(q)
            || !PromocaoRemovida(q->FieldByName(QStringLiteral("DATVAL")).Value()))
            continue;
        q->Edit();
        for (const char* c : {"TPRFIL", "TPRCOD", "FILPRE", "SEQPRE"}) {
            TZField& f = q->FieldByName(QString::fromLatin1(c));
            EscreveCampo(f, f.OldValue());
        }
        q->Post();
    }
}

void TdmPromocoes::ExpandeTodos()
{
    TZQuery* q = quPromocoes;
    q->CheckBrowseMode();
    QSet<QString> existentes;
    QList<TZBookmark> todos;
    for (q->First(); !q->Eof(); q->Next()) {
        if (EhTodos(q))
            todos << q->GetBookmark();
        else
            existentes.insert(ChaveTabela(Texto(q, "DESPRE"), Valores(q, {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "APEPGT"})));
    }
    for (const TZBookmark& marca : todos) {
        if (!q->GotoBookmark(marca))
            continue;
        const QVariantMap mantidos = Valores(q, kMantidosTodos);
        struct Tabela {
            QString despre, filial;
            QVariant codigo;
        };
        QList<Tabela> tabelas;
        qrTabPre->Close();
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            qrTabPre->ParamByName(QString::fromLatin1(c)).SetValue(mantidos.value(QString::fromLatin1(c)));
        qrTabPre->Open();
        for (; !qrTabPre->Eof(); qrTabPre->Next())
            tabelas.append({qrTabPre->FieldByName(QStringLiteral("DESPRE")).AsString(),
                            qrTabPre->FieldByName(QStringLiteral("FILPRE")).AsString(),
                            qrTabPre->FieldByName(QStringLiteral("CODPRE")).Value()});
        qrTabPre->Close();
        for (const Tabela& t : tabelas) {
            const QString chave = ChaveTabela(t.despre, mantidos);
            if (existentes.contains(chave))
                continue;
            existentes.insert(chave);
            q->Append();
            for (auto v = mantidos.cbegin(); v != mantidos.cend(); ++v)
                EscreveCampo(q->FieldByName(v.key()), v.value());
            EscreveCampo(q->FieldByName(QStringLiteral("DESPRE")), t.despre);
            PreencheTabelaPreco(t.filial, t.codigo);
            if (!Texto(q, "FILPRE").isEmpty())
                ValidaTabelaPreco();
            if (q->State() == TZDataSetState::dsBrowse)
                continue;
            if (TZField* percde = q->FindField(QStringLiteral("PERCDE")))
                EscreveCampo(*percde, PercentualDescontoPromocao(q->FieldByName(QStringLiteral("PRECOV")).AsFloat(),
                                                                 q->FieldByName(QStringLiteral("PRECOP")).AsFloat()));
            q->Post();
        }
    }
}

void TdmPromocoes::ExcluiTodos()
{
    TZQuery* q = quPromocoes;
    q->CheckBrowseMode();
    q->First();
    while (!q->Eof()) {
        if (EhTodos(q))
            q->Delete();
        else
            q->Next();
    }
}

// ------------------------------------------------------------------ checks

QString TdmPromocoes::VerificaPromocoes(const QDate& hoje)
{
    TZQuery* q = quPromocoes;
    q->CheckBrowseMode();
    QList<TItemVerificacao> itens;
    q->First();
    while (!q->Eof()) {
        TItemVerificacao item;
        item.numero = int(q->FieldByName(QStringLiteral("NRLINHA")).AsInteger());
        QStringList chave;
        for (const char* c : {"FILPRE", "SEQPRE", "FILPGT", "CODPGT", "DATINI", "DATVAL", "FILPRO", "FILLOT", "SEQLOT"})
            chave << TextoChave(q->FieldByName(QString::fromLatin1(c)));
        item.chave = chave.join(QLatin1Char('\x1f'));
        const TZField& datini = q->FieldByName(QStringLiteral("DATINI"));
        const TZField& datval = q->FieldByName(QStringLiteral("DATVAL"));
        item.inicio = datini.IsNull() ? QDate() : datini.AsDate();
        item.validade = datval.IsNull() ? QDate() : datval.AsDate();
        item.planoListadoDesativado = Texto(q, "VIRPLA") == QLatin1String("T");
        item.planoDesativado = Texto(q, "PLANO_ATIVO") == QLatin1String("F");
        item.tabelaListadaDesativada = Texto(q, "VIRPRE") == QLatin1String("T");
        item.preco = q->FieldByName(QStringLiteral("PRECOP")).Value();
        item.disponivel = q->FieldByName(QStringLiteral("QTDCPM")).Value();
        item.minimo = q->FieldByName(QStringLiteral("QTDMIN")).Value();
        item.temTabela = !Texto(q, "FILPRE").isEmpty();
        if (item.temTabela) {
            const int posicao = q->RecNo(), linhas = q->RecordCount();
            item.tabelaValida = ValidaTabelaPreco();
            // A row left with nothing in it was dropped: its checks go with it, and the next
            // row is current (none when it was the last).
            if (q->RecordCount() < linhas) {
                if (posicao > q->RecordCount())
                    break;
                continue;
            }
            q->CheckBrowseMode();
        }
        itens << item;
        q->Next();
    }
    return MensagensVerificacao(itens, hoje);
}

QString TdmPromocoes::MensagensVerificacao(const QList<TItemVerificacao>& itens, const QDate& hoje)
{
    QString texto;
    const auto anexa = [&texto](const QString& m) { texto += QStringLiteral("\n\r") + m; };
    const auto negativo = [](const QVariant& v) { return !Vazio(v) && CurrencyDeVariant(v) < Currency(); };
    QHash<QString, int> vistas;
    for (const TItemVerificacao& i : itens) {
        const QString n = QString::number(i.numero) + QLatin1Char('!');
        const auto vista = vistas.constFind(i.chave);
        if (vista != vistas.cend())
            anexa(S("Promoção repetida nos itens nº ") + QString::number(vista.value()) + S(" e ") + n);
        else
            vistas.insert(i.chave, i.numero);
        if (!i.temTabela)
            anexa(S("Tabela de preços deve ser informada no item nº ") + n);
        else if (!i.tabelaValida)
            anexa(S("Tabela de preços inválida no item nº ") + n);
        if (!i.validade.isValid())
            anexa(S("Data de validade deve ser informada no item nº ") + n);
        if (i.planoListadoDesativado)
            anexa(S("Não é possivel cadastrar-se uma nova promoção utilizando-se um plano de pagamentos desativado no item nº ")
                  + n);
        if (i.planoDesativado && i.validade.isValid() && hoje <= i.validade)
            anexa(S("O plano de pagamento selecionado está desativado no item nº ") + n);
        if (i.tabelaListadaDesativada)
            anexa(S("Não é possivel cadastrar-se uma nova promoção utilizando-se uma tabela de preços desativada no item nº ")
                  + n);
        if (i.validade.isValid() && i.inicio.isValid() && i.validade < i.inicio)
            anexa(S("Data de validade inicial deve ser inferior a data de validade final no item nº ") + n);
        if (Vazio(i.preco) || CurrencyDeVariant(i.preco) <= Currency())
            anexa(S("Valor inválido no item nº ") + n);
        if (negativo(i.disponivel))
            anexa(S("A Quantidade Disponível deve ser superior ou igual a ZERO no item nº ") + n);
        if (negativo(i.minimo))
            anexa(S("A Quantidade Mínima deve ser superior ou igual a ZERO no item nº ") + n);
    }
    return texto.mid(2);
}

// ------------------------------------------------------------------ writing

namespace {
// New rows get the working branch; changed rows whose table, plan, price, quantities or last
// day changed get the current user. Done before the writing, which reads the rows only.
void CompletaPromocoes(TZQuery* q)
{
    for (q->First(); !q->Eof(); q->Next()) {
        const TZUpdateStatus status = q->UpdateStatus();
        if (status != TZUpdateStatus::usInserted && status != TZUpdateStatus::usModified)
            continue;
        const bool semFilial = Texto(q, "FILCPM").isEmpty();
        bool carimba = false;
        if (status == TZUpdateStatus::usModified)
            for (const char* c : {"FILPRE", "SEQPRE", "FILPGT", "CODPGT", "PRECOP", "QTDCPM", "QTDMIN", "DATVAL"})
                carimba = carimba || Alterado(q->FieldByName(QString::fromLatin1(c)));
        if (!semFilial && !carimba)
            continue;
        q->Edit();
        if (semFilial)
            EscreveCampo(q->FieldByName(QStringLiteral("FILCPM")), FilialAtual);
        if (carimba) {
            EscreveCampo(q->FieldByName(QStringLiteral("FILUSU")), FilialUsuario);
            EscreveCampo(q->FieldByName(QStringLiteral("CODUSU")), CodigoUsuario);
        }
        q->Post();
    }
}

// The update of UpdatePromocoes with the read values of every column it writes added to its
// condition (null and empty text alike).
QStringList AlteracaoConferida(const QStringList& alteracao)
{
    QStringList linhas = alteracao;
    for (const char* c : kColunasTexto)
        linhas << QStringLiteral("   AND (COALESCE(%1, '') = COALESCE(:OLD_%1, '') OR (%1 IS NULL AND :OLD_%1 IS NULL))")
                      .arg(QString::fromLatin1(c));
    for (const char* c : kColunasValor)
        linhas << QStringLiteral("   AND (%1 = :OLD_%1 OR (%1 IS NULL AND :OLD_%1 IS NULL))").arg(QString::fromLatin1(c));
    return linhas;
}

// Runs the checked update for the row being walked; exactly one row must be touched.
void AplicaAlteracao(TZQuery* q, TZQuery& alteracao)
{
    for (const QString& nome : alteracao.ParamNames()) {
        const bool antigo = nome.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        if (const TZField* f = q->FindField(antigo ? nome.mid(4) : nome))
            alteracao.ParamByName(nome).SetValue(antigo ? f->OldValue() : f->Value());
    }
    alteracao.ExecSQLLote(1, S("Outro usuário alterou ou excluiu a promoção do item nº %1 depois que ela foi lida: "
                               "ela não foi gravada.")
                                 .arg(q->FieldByName(QStringLiteral("NRLINHA")).AsInteger()));
}
} // namespace

QStringList TdmPromocoes::GravaPromocoes()
{
    TZQuery* q = quPromocoes;
    q->CheckBrowseMode();
    // Removed rows are written too; the set stays unfiltered, as committed, for the printout.
    q->SetFiltered(false);
    CompletaPromocoes(q);
    TZConnection* conexao = Conexao();
    TZQuery alteracao(conexao);
    alteracao.SQL().Assign(AlteracaoConferida(UpdatePromocoes->ModifySQL().Lines()));
    QStringList falhas;
    TTransacaoEscopo transacao(conexao);
    {
        TTiposRegistro so(*q, rtModified | rtInserted | rtDeleted);
        q->PercorreRegistros([&](TZUpdateStatus status) {
            if (status == TZUpdateStatus::usModified)
                ExecutaPassoTolerado(
                    conexao, [&] { AplicaAlteracao(q, alteracao); }, [&](const Exception& e) { falhas << e.Message(); });
            else
                q->AplicaRegistroPercorrido(status == TZUpdateStatus::usInserted ? ukInsert : ukDelete);
        });
    }
    transacao.Commit();
    q->CommitUpdates();
    return falhas;
}
