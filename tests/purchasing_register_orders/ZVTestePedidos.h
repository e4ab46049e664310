#pragma once
// The order search that "&Pedido" (F8) opens in the purchase register, answered as a buyer
// does: F4 lists the supplier's open orders, each order "branch;number" is ticked with Space
// and F12 takes them. Any other search is left without a choice. The note's state and a
// CFOP that moves stock (the received items settle their order items) chosen in the header.
#include "ZVDLCPED.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFLCPED.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// The answer to give to DefineRoteiroPesquisas; `buscas`, when given, counts the order
// searches shown, and `oferecidos` gathers the orders "branch;number" each one listed.
inline std::function<void(TfrmAchaBase&)> RespostaPedidos(const QStringList& pedidos, int* buscas = nullptr,
                                                          QStringList* oferecidos = nullptr)
{
    return [pedidos, buscas, oferecidos](TfrmAchaBase& d) {
        auto* p = qobject_cast<TfrmAchaPed*>(&d);
        if (!p) {
            d.reject();
            return;
        }
        if (buscas)
            ++*buscas;
        p->Tecla(Qt::Key_F4);
        if (oferecidos) {
            TZQuery* lista = dmAchaPed->qrDin_Pedido;
            for (int i = 0; i < lista->RecordCount(); ++i)
                *oferecidos << lista->ValorLinha(i, lista->IndiceCampo("CODFIL")).toString() + ";"
                        + lista->ValorLinha(i, lista->IndiceCampo("NUMPED")).toString().trimmed();
        }
        for (const QString& chave : pedidos) {
            TZQuery* q = dmAchaPed->qrDin_Pedido;
            int linha = -1;
            for (int i = 0; i < q->RecordCount(); ++i)
                if (q->ValorLinha(i, q->IndiceCampo("CODFIL")).toString() + ";"
                        + q->ValorLinha(i, q->IndiceCampo("NUMPED")).toString().trimmed()
                    == chave)
                    linha = i;
            ASSERT_GE(linha, 0) << chave.toStdString();
            p->EscolheLinha(linha);
            p->Tecla(Qt::Key_Space);
        }
        p->Tecla(Qt::Key_F12);
    };
}

// The search's instances go with the test.
inline void LiberaPesquisaPedidos()
{
    delete frmAchaPed;
    delete dmAchaPed;
}

// The note's state and the header's CFOP (the items take it) chosen in their lists.
inline void EscolheUFECFOP(TfrmRegCompras* janela, const QString& nome, const QString& cfop)
{
    ZVControles::Escolhe(janela->DBComboUFNOTA, janela->DBComboUFNOTA->findText(nome, Qt::MatchStartsWith));
    QApplication::processEvents();
    QComboBox* c = janela->DBNATURE;
    QMouseEvent aperta(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &aperta);
    QApplication::processEvents();
    c->hidePopup();
    const int i = c->findText(cfop, Qt::MatchStartsWith);
    ASSERT_GE(i, 0) << cfop.toStdString();
    ZVControles::Escolhe(c, i);
    QApplication::processEvents();
}
