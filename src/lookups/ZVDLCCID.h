#pragma once
// The data modules of the disease (CID) and medicine searches: one query each, replaced by
// every search and every validation.
#include <QObject>

class TZConnection;
class TZQuery;

class Tdmlccid : public QObject {
    Q_OBJECT
public:
    explicit Tdmlccid(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~Tdmlccid() override;
    TZQuery* qrDinPes;
};

class Tdmlcdro : public QObject {
    Q_OBJECT
public:
    explicit Tdmlcdro(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~Tdmlcdro() override;
    TZQuery* qrPes;
};

extern Tdmlccid* dmlccid;
extern Tdmlcdro* dmlcdro;
Tdmlccid* CriaDmlccid();
Tdmlcdro* CriaDmlcdro();
