// The product window's "D&uplicar".
#include "Zvfcdpro.h"
#include "ZVFDUPRO.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QLineEdit>

void TfrmProduto::DuplicaProduto()
{
    if (!m_editando)
        return;
    if (MostraMensagem(QStringLiteral("Para duplicar o produto é necessário salvá-lo. Deseja salvar?"),
                       QStringLiteral("Duplicação de Produto"), 3)
        != idYes)
        return;
    setFocus();
    Ok();
    if (m_editando)
        return;
    const QString filial = EditFilial->currentData().toString();
    const QString codigo = PreencheEsquerda(EditCodigo->text().trimmed(), QLatin1Char(' '), 5);
    const int novo = CriaFrmDuplicaProduto()->Duplica(filial, codigo);
    if (novo > 0) {
        EditFilial->setCurrentIndex(EditFilial->findData(FilialAtual));
        EditCodigo->setText(PreencheEsquerda(QString::number(novo), QLatin1Char(' '), 5));
    } else {
        EditCodigo->setText(codigo);
    }
    CodigoSaiu();
}
