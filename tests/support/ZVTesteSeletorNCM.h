#pragma once
// The NCM picker (LocalizaNCM and the NCM buttons of the registers) answered as a person
// answers it: when the picker is the modal window, a step drives it through its controls
// (a genre or a heading chosen in its lists with the arrow keys, a row of the grid clicked,
// "O&k"). Include it only in tests that link the lookups.
//
//     ZVSeletorNCM::Responde([](TfrmNCM& f) { ZVSeletorNCM::EscolheCodigo(f, "2201", "22011000"); });
//     janela->cd_CodNCMBotao->click();
#include "ZVCGrade.h"
#include "ZVFLCNCM.h"
#include "ZVTesteControles.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace ZVSeletorNCM {

// Runs `passo` on the next picker as soon as it shows. A picker the step leaves open is
// closed after it (cancelled), so that a test never waits on it.
inline void Responde(std::function<void(TfrmNCM&)> passo, int tentativas = 500)
{
    QTimer::singleShot(5, [passo, tentativas] {
        QPointer<TfrmNCM> f = qobject_cast<TfrmNCM*>(QApplication::activeModalWidget());
        if (!f || !f->isVisible()) {
            if (tentativas > 0)
                Responde(passo, tentativas - 1);
            else
                ADD_FAILURE() << "no NCM picker opened";
            return;
        }
        ZVControles::Ativa(f);
        passo(*f);
        if (f && f->isVisible())
            f->close();
    });
}

// Chooses, with the arrow keys, the entry of the list whose text begins with `inicio`.
inline bool EscolheNaLista(QComboBox* lista, const QString& inicio)
{
    for (int i = 0; i < lista->count(); ++i)
        if (lista->itemText(i).startsWith(inicio)) {
            ZVControles::Escolhe(lista, i);
            return true;
        }
    ADD_FAILURE() << "no entry " << inicio.toStdString();
    return false;
}

// The grid's row of a code (-1 when it is not shown).
inline int LinhaDoCodigo(TfrmNCM& f, const QString& codigo)
{
    TZGrade* g = f.gdNCM;
    for (int l = 0; l < g->Modelo()->rowCount(); ++l)
        if (ZVControles::Celula(g, l, QStringLiteral("CODNCM")).data().toString().trimmed() == codigo)
            return l;
    return -1;
}

// Clicks the row of a code in the grid (a double click when asked).
inline bool ClicaCodigo(TfrmNCM& f, const QString& codigo, bool duplo = false)
{
    const int l = LinhaDoCodigo(f, codigo);
    if (l < 0) {
        ADD_FAILURE() << "the grid does not show " << codigo.toStdString();
        return false;
    }
    ZVControles::ClicaCelula(f.gdNCM, ZVControles::Celula(f.gdNCM, l, QStringLiteral("NOMNCM")), duplo);
    return true;
}

// Complete mode: the heading chosen in its list, the code's row clicked, then "O&k".
inline void EscolheCodigo(TfrmNCM& f, const QString& cabecalho, const QString& codigo)
{
    if (EscolheNaLista(f.db_nivelComp, cabecalho + QStringLiteral(" (")) && ClicaCodigo(f, codigo))
        f.btOk->click();
}

// Genre mode: the genre chosen in its list, then "O&k".
inline void EscolheGenero(TfrmNCM& f, const QString& genero)
{
    if (EscolheNaLista(f.db_nivelGen, genero + QStringLiteral(" (")))
        f.btOk->click();
}

} // namespace ZVSeletorNCM
