#pragma once
// The part of the note query window's data module that the correction-letter dialog works
// on: the open note (Venda) and its correction letters (qrCartaConsulta, cached, with the
// insert statement of ZV_CEE). The dialog reaches it through DmConsultaNota; the note
// query window's own data module takes this one's place when it exists (it points
// DmConsultaNota at itself, holding datasets of the same names and columns).
//
//     DmConsultaNota->AbreNota("001", "       102");   // Venda and its letters
//     TfrmCartaCorrecao f(DmConsultaNota); f.exec();
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

class TDmConsultaNota : public QObject {
    Q_OBJECT
public:
    // On the given connection (the session's main connection when null).
    explicit TDmConsultaNota(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TDmConsultaNota() override;

    // CODFIL, SEQUEN, CODSER, MODNOT, NUMNOT, NUMECF, FLGNFE, CHAVEA and the branch's
    // messaging kind SISDFE.
    TZQuery* Venda;
    // ZV_CEE rows of the note (FILVEN = :CODFIL, SEQVEN = :SEQUEN): CODFIL, SEQUEN, DATINC,
    // SEFAZ ('SEFAZ' or 'Receita Federal'), TEXTOC, DATREG, PROTOC, FILVEN, SEQVEN, INDEMI.
    TZQuery* qrCartaConsulta;
    TZELVARUpdateSQL* upCartaConsulta;

    // Opens the note and its letters; false when there is no such note.
    bool AbreNota(const QString& filial, const QString& sequencia);
    void AbreCartas(const QString& filial, const QString& sequencia);
};

// The data module the dialog works on; created on first use of CriaDmConsultaNota.
extern TDmConsultaNota* DmConsultaNota;
TDmConsultaNota* CriaDmConsultaNota();
