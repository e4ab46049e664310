#pragma once
// Small helpers shared by the source files of the product window (TfrmProduto): the edit
// state of a dataset, empty values, field writes past the column locks, and guards that
// switch the field rules or the per-item filters off while they live.
#include "ZVUDataSet.h"

#include <QList>
#include <QStringList>
#include <tuple>
#include <QVariant>
#include <functional>

class QBoxLayout;
class QTabWidget;
class QToolButton;
class QWidget;
class TZConnection;
class TZGrade;
class TZRecordViewPanel;
struct TZEditorColuna;
class TZGrade;

namespace ZvfcdproComum {

// A row of tool buttons on a grade page, above its grid (or below it), and a button of it
// whose caption is its hint unless a text is given (ZvfcdproComum.cpp).
QWidget* BarraPagina(QWidget* aba, const char* nome, bool acima = true);
QToolButton* BotaoBarra(QWidget* barra, const char* nome, const QString& dica, const QString& texto = QString());

// A field's background as a style sheet, set only when it changes (setting one repolishes the
// control and its children: the header's fields are set on every load).
void DefineFundo(QWidget* w, const QString& estilo);

// Runs `entra` each time the control (a grid) takes the focus, before it handles it.
void AoEntrar(QWidget* controle, std::function<void()> entra);

// Runs `regra` each time the user leaves the control for another one, changed or not (a
// message box or a drop-down taking the focus for a moment is not leaving it).
void AoSair(QWidget* controle, std::function<void()> regra);

// A personalised page of the register: the tabs "&1 - Campos" (the record panel of the
// site's columns) and "&2 - Caracterização", named as given (tabs, fields page,
// characterisation page, panel).
struct TPaginaPersonalizada {
    QTabWidget* abas;
    QWidget *campos, *caracterizacao;
    TZRecordViewPanel* painel;
};
TPaginaPersonalizada MontaPaginaPersonalizada(QWidget* pagina, const char* nomeAbas, const char* nomeCampos,
                                              const char* nomeCaracterizacao, const char* nomePainel);
// Writes what a bound control holds before the control's own rule reads the field.
void GravaControle(QWidget* controle);

// The field shown in a column of a grid's model (hidden fields have columns too), or empty.
QString CampoDaColuna(const TZGrade* grade, int coluna);

// A tool button added to a layout (a page's navigator), its hint given and its caption.
QToolButton* BotaoNavegador(QWidget* pai, QBoxLayout* layout, const char* nome, const QString& dica, const QString& texto);

// The grade item of a reference through the grade search (a known reference without the
// dialog): the reference chosen and the item's key; false when nothing was chosen.
bool EscolheItemGrade(QString& referencia, QString& filmat, QString& codmat, int& codcor, int& codtam);

// A column the grid keeps read-only (replication and paste leave it alone too).
bool ColunaSomenteLeitura(const TZGrade& grade, const QString& campo);

// The columns of a grid page: field, width, title ("~" breaks it), read-only, group.
void ColunasPagina(TZGrade* grade, const QList<std::tuple<const char*, int, const char*, bool, const char*>>& colunas);
// A list editor of a cell: texts shown and values stored; or read from a query of text,
// value (and an active flag, " --> Desativado" when 'F'), with an empty first entry when
// asked.
TZEditorColuna EditorLista(const QStringList& itens, const QStringList& valores);
TZEditorColuna EditorConsulta(TZConnection* conexao, const QString& sql, bool vazio = false);
// A list editor over a domain list (texts with the inactive rows marked, codes stored),
// filtered as given, with an empty first entry when asked.
TZEditorColuna EditorDominio(int indice, bool vazio = false, const QString& filtro = QString());

inline bool EmEdicao(const TZQuery& q) { return q.State() == TZDataSetState::dsEdit || q.State() == TZDataSetState::dsInsert; }
inline bool Vazio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }
inline double Numero(const QVariant& v) { return v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

// The field-change rules are off while this lives (the rules write into the rows).
class TSemRegras {
public:
    explicit TSemRegras(bool& ligadas) : m_ligadas(ligadas), m_antes(ligadas) { m_ligadas = false; }
    ~TSemRegras() { m_ligadas = m_antes; }

private:
    bool& m_ligadas;
    bool m_antes;
};

// Puts a row in edit when it is browsed.
inline void Edita(TZQuery& q)
{
    if (!EmEdicao(q))
        q.Edit();
}

// A field written even when the grid keeps it read-only.
inline void EscreveLivre(TZField& f, const QVariant& v)
{
    const bool somenteLeitura = f.ReadOnly;
    f.ReadOnly = false;
    try {
        f.SetValue(v);
    } catch (...) {
        f.ReadOnly = somenteLeitura;
        throw;
    }
    f.ReadOnly = somenteLeitura;
}

// The per-item datasets shown unfiltered while this lives, filtered again after.
class TSemFiltro {
public:
    explicit TSemFiltro(const QList<TZQuery*>& ds)
    {
        for (TZQuery* q : ds)
            if (q->Active() && q->Filtered()) {
                m_filtrados << q;
                q->SetFiltered(false);
            }
    }
    ~TSemFiltro()
    {
        for (TZQuery* q : m_filtrados) {
            try {
                q->SetFiltered(true);
            } catch (...) {
            }
        }
    }
    TSemFiltro(const TSemFiltro&) = delete;
    TSemFiltro& operator=(const TSemFiltro&) = delete;

private:
    QList<TZQuery*> m_filtrados;
};

// A dataset's controls are off while this lives, and its cursor goes back to where it was
// (unless NaoVolta was called).
class TCongela {
public:
    explicit TCongela(TZQuery& q) : m_q(q), m_marca(q.GetBookmark()) { m_q.DisableControls(); }
    ~TCongela()
    {
        try {
            if (m_volta && m_q.Active() && m_q.BookmarkValid(m_marca))
                m_q.GotoBookmark(m_marca);
        } catch (...) {
        }
        m_q.EnableControls();
    }
    void NaoVolta() { m_volta = false; }
    TCongela(const TCongela&) = delete;
    TCongela& operator=(const TCongela&) = delete;

private:
    TZQuery& m_q;
    TZBookmark m_marca;
    bool m_volta = true;
};

// Narrows a per-item dataset to one grade item ("CODCOR = x AND CODTAM = y"); with a code
// missing every row shows.
inline void FiltraItem(TZQuery& q, const QVariant& codcor, const QVariant& codtam)
{
    if (!q.Active())
        return;
    const QString cor = codcor.toString().trimmed(), tam = codtam.toString().trimmed();
    if (cor.isEmpty() || tam.isEmpty()) {
        q.OnFilterRecord = nullptr;
        q.SetFiltered(false);
        return;
    }
    q.OnFilterRecord = [cor, tam](TZQuery& r) {
        return r.FieldByName(QStringLiteral("CODCOR")).AsString().trimmed() == cor
            && r.FieldByName(QStringLiteral("CODTAM")).AsString().trimmed() == tam;
    };
    q.SetFiltered(true);
    q.Refiltra();
}

} // namespace ZvfcdproComum
