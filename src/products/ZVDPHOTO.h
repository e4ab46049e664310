#pragma once
// TdmPhoto: the data of the photographic films register (TfrmPhoto). Film rows (ZV_PHO)
// are found by their characteristics and only their bar codes are edited here.
//
//     qrAmpliacao  CODITE, QTDPHO: the exposure counts, subdivision items of the grade of
//                  the film-development product named in ZV_CFG (PAPHOFILREVELA,
//                  PAPHOCODREVELA), by QTDPHO
//     qrMarca, qrTipo, qrISO, qrOutros   TD_MAR, TD_TIP, TD_ISO, TD_PHO (CODTAB and the name)
//     qrPhoto      the films of a search, cached (UpdatePhoto: modify by the old CODFIL and
//                  SEQUEN), with the look-up fields Ampliacao, Marca, Tipo, ISO and Outro
#include <QObject>
#include <QVariant>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The filter values of a film search; a null value is a filter not used.
struct TFiltroFilme {
    QVariant exposicao, marca, tipo, iso, outro;
};

class TdmPhoto : public QObject {
    Q_OBJECT
public:
    explicit TdmPhoto(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmPhoto() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrAmpliacao, *qrMarca, *qrTipo, *qrISO, *qrOutros, *qrPhoto;
    TZELVARUpdateSQL* UpdatePhoto;

    void AbreConsultas();
    // Rewrites qrPhoto for the filters and opens it (the look-up fields read-only).
    void Pesquisa(const TFiltroFilme& filtro);
    void FechaTabelas();

private:
    TZConnection* m_conexao;
};

extern TdmPhoto* dmPhoto;
TdmPhoto* CriaDmPhoto();
