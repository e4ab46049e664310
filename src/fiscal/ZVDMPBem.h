#pragma once
// Data module of the MP do Bem classification: an unconnected connection component kept
// for the classifier's database side. It carries no credentials; the classifier (TMPBem)
// opens a connection of its own with the session's, and nothing connects this one.
#include <QObject>

class TZConnection;

class TdmMPBem : public QObject {
    Q_OBJECT
public:
    explicit TdmMPBem(QObject* owner = nullptr);
    ~TdmMPBem() override;
    TZConnection* DB = nullptr; // owned (child); Oracle direct mode, PostgreSQL in LATIN1
};

// The program's instance, when one was created.
extern TdmMPBem* dmMPBem;
