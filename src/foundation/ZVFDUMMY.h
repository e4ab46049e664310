#pragma once
// The never-shown holder of what many windows share: the picture lists (indexed by number
// across the program) and the two one-row datasets reports read as filter and header text.
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QVector>

class TZQuery;
class TZQueryPipeline;

// A numbered list of pictures.
class TListaImagens {
public:
    explicit TListaImagens(int tamanho = 16, bool cinza = false) : m_tamanho(tamanho), m_cinza(cinza) {}
    int Tamanho() const { return m_tamanho; }
    // The picture of a number; an empty icon when the list has none.
    QIcon Icone(int indice) const;

private:
    int m_tamanho;
    bool m_cinza;
    // The icons already made, by number (made again when the application's style changes).
    mutable QHash<int, QIcon> m_feitos;
    mutable const void* m_estilo = nullptr;
};

class TDUMMY : public QObject {
    Q_OBJECT
public:
    explicit TDUMMY(QObject* owner = nullptr);
    ~TDUMMY() override;

    TListaImagens img_forms_cor_16{16}, img_forms_cinza_16{16, true};
    TListaImagens img_forms_cor_24{24}, img_forms_cinza_24{24, true};
    TListaImagens img_principais_cor_16{16}, img_principais_cinza_16{16, true};
    TListaImagens img_principais_cor_24{24}, img_principais_cinza_24{24, true};
    TListaImagens img_principais_cor_32{32}, img_principais_cinza_32{32, true};
    TListaImagens imgQuentePrincipal{24}, imgQuente{16}, imgFrioPrincipal{24, true}, imgFrio{16, true};
    TListaImagens ImageList1{16}, ImageList2{16}, imStatus{16}, imStatus2{16}, img_tar{16}, ImgListTipProduto{16};

    // Column FILTROS: the filter text of the report being shown.
    TZQuery* qrFiltros;
    // Header row of reports: VERSAO, VEREXE, VERBAS, NOMEMP, APEUSU, CODFIL (SQL set by the login).
    TZQuery* IDFCFG;
    TZQueryPipeline* dsFiltros;
    TZQueryPipeline* dsIDFCFG;

    // Asked to close: closes the header row.
    void Fecha();
};

// The instance created at start-up (created on first use when the start-up did not).
extern TDUMMY* DUMMY;
TDUMMY* ObtemDummy();
