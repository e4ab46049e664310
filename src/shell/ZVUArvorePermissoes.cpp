#include "ZVUArvorePermissoes.h"

#include "ZVUDataHora.h"
#include "ZVUImagens.h"
#include "ZVUZelvarException.h"
#include "ZVUMensagem.h"
#include "ZVUPermissoes.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

int NumeroNoPermissao(const QTreeWidgetItem* no)
{
    return no ? no->data(0, Qt::UserRole).toString().toInt() : 0;
}

QList<QTreeWidgetItem*> NosArvore(QTreeWidget* arvore)
{
    QList<QTreeWidgetItem*> nos;
    for (QTreeWidgetItemIterator it(arvore); *it; ++it)
        nos << *it;
    return nos;
}

void PrefixaLegendasPermissoes(QTreeWidget* arvore)
{
    for (QTreeWidgetItem* no : NosArvore(arvore)) {
        const int n = NumeroNoPermissao(no);
        if (n > 0)
            no->setText(0, QStringLiteral("%1 - %2").arg(n, 4, 10, QLatin1Char('0')).arg(LegendaPermissao(n)));
    }
}

bool PosicaoConcedida(const QString& permissoes, int numero)
{
    return numero >= 1 && numero <= permissoes.size() && permissoes.at(numero - 1) == QLatin1Char('S');
}

void CarregaArvorePermissoes(QTreeWidget* arvore, const QString& permissoes)
{
    const bool bloqueado = arvore->blockSignals(true);
    arvore->setUpdatesEnabled(false);
    for (QTreeWidgetItem* no : NosArvore(arvore)) {
        const int n = NumeroNoPermissao(no);
        if (n >= 1 && n <= PermissaoMaximaArvore)
            no->setCheckState(0, PosicaoConcedida(permissoes, n) ? Qt::Checked : Qt::Unchecked);
    }
    arvore->setUpdatesEnabled(true);
    arvore->blockSignals(bloqueado);
}

void MarcaPermissoesPapeis(QTreeWidget* arvore, const QString& permissoesPapeis)
{
    const bool bloqueado = arvore->blockSignals(true);
    for (QTreeWidgetItem* no : NosArvore(arvore)) {
        const int n = NumeroNoPermissao(no);
        if (n < 1 || n > PermissaoMaximaArvore)
            continue;
        const int imagem = PosicaoConcedida(permissoesPapeis, n) ? ImagemPermissaoPapel : -1;
        no->setData(0, PapelImagem, imagem);
        no->setIcon(0, ImagemPrincipal(imagem));
    }
    arvore->blockSignals(bloqueado);
}

QString GravaArvorePermissoes(QTreeWidget* arvore, const QString& permissoes)
{
    QString s = permissoes.trimmed();
    if (s.size() < PermissaoMaximaArvore)
        s = s.leftJustified(PermissaoMaximaArvore, QLatin1Char('N'));
    for (QTreeWidgetItem* no : NosArvore(arvore)) {
        const int n = NumeroNoPermissao(no);
        if (n >= 1 && n <= PermissaoMaximaArvore)
            s[n - 1] = no->checkState(0) == Qt::Checked ? QLatin1Char('S') : QLatin1Char('N');
    }
    if (s.size() < TamanhoPermissoes)
        s = s.leftJustified(TamanhoPermissoes, QLatin1Char('N'));
    return s;
}

void MarcaTodosNos(QTreeWidget* arvore, bool marca)
{
    const bool bloqueado = arvore->blockSignals(true);
    for (QTreeWidgetItem* no : NosArvore(arvore))
        no->setCheckState(0, marca ? Qt::Checked : Qt::Unchecked);
    arvore->blockSignals(bloqueado);
}

QTreeWidgetItem* NoPermissao(QTreeWidget* arvore, int numero)
{
    for (QTreeWidgetItem* no : NosArvore(arvore))
        if (NumeroNoPermissao(no) == numero)
            return no;
    return nullptr;
}

bool NoMarcado(QTreeWidget* arvore, int numero)
{
    for (QTreeWidgetItem* no : NosArvore(arvore))
        if (NumeroNoPermissao(no) == numero && no->checkState(0) == Qt::Checked)
            return true;
    return false;
}

void AplicaRegrasMarcacao(QTreeWidgetItem* no)
{
    QTreeWidget* arvore = no->treeWidget();
    if (!arvore)
        return;
    const int n = NumeroNoPermissao(no);
    const bool marcado = no->checkState(0) == Qt::Checked;
    if (n == 400 && !marcado) {
        for (int filho : {401, 402})
            for (QTreeWidgetItem* x : NosArvore(arvore))
                if (NumeroNoPermissao(x) == filho)
                    x->setCheckState(0, Qt::Unchecked);
    } else if ((n == 401 || n == 402) && marcado && !NoMarcado(arvore, 400)) {
        no->setCheckState(0, Qt::Unchecked);
        MostraMensagem(QStringLiteral("Permissão \"400 - Usar Zelvar BI Browser\" é necessária!"),
                       QStringLiteral("Atenção"), 2);
    } else if (n == 105) {
        for (int i = 0; i < no->childCount(); ++i)
            no->child(i)->setCheckState(0, no->checkState(0));
    }
}

QString UniaoPermissoes(const QString& a, const QString& b)
{
    QString s(PermissaoMaximaArvore, QLatin1Char('N'));
    for (int n = 1; n <= PermissaoMaximaArvore; ++n)
        if (PosicaoConcedida(a, n) || PosicaoConcedida(b, n))
            s[n - 1] = QLatin1Char('S');
    return s;
}

QString ValidaApelidoUsuario(const QString& apelido)
{
    const QString fim = QStringLiteral("\n\r");
    QString erros;
    if (apelido == QLatin1String("ZELVAR"))
        erros += QStringLiteral("A palavra \"ZELVAR\" é de uso interno, não pode ser usada como apelido!") + fim;
    if (apelido.trimmed().isEmpty()) {
        erros += QStringLiteral("Preencha o apelido do usuário!") + fim;
    } else {
        if (apelido.at(0).isDigit() && apelido.at(0).unicode() < 128)
            erros += QStringLiteral("Apelido do usuário não deve começar com números.") + fim;
        for (QChar c : apelido)
            if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
                erros += QStringLiteral("Apelido do usuário não deve conter pontos, vírgulas ou espaços.") + fim;
                break;
            }
        // The nickname is also the database login, written into grant statements.
        for (QChar c : apelido)
            if (c == QLatin1Char('"') || c == QLatin1Char(';') || c.unicode() < 32 || c.unicode() == 127) {
                erros += QStringLiteral("Apelido do usuário não deve conter aspas, ponto e vírgula ou caracteres de controle.") + fim;
                break;
            }
        if (apelido.size() > TamanhoApelidoUsuario)
            erros += QStringLiteral("Apelido do usuário deve ter no máximo %1 caracteres.").arg(TamanhoApelidoUsuario) + fim;
    }
    return erros;
}

QString GeraCodigoExterno(int codigoTabelaFilial, int codigoUsuario)
{
    const int filial = codigoTabelaFilial < 0 ? 1000 - qAbs(codigoTabelaFilial) : codigoTabelaFilial + 1;
    const QString partes = QStringLiteral("%1").arg(filial, 3, 10, QLatin1Char('0'))
                           + QStringLiteral("%1").arg(codigoUsuario, 3, 10, QLatin1Char('0'));
    return partes.rightJustified(10, QLatin1Char('0'));
}

QString FormataCodigoExterno(const QString& texto)
{
    const QString t = texto.trimmed();
    return t.isEmpty() ? t : t.rightJustified(10, QLatin1Char('0'));
}

int MinutosHoraDia(const QString& texto)
{
    try {
        return HoraParaMinutos(NormalizaHora(texto)).toInt();
    } catch (const Exception&) {
        return 0;
    }
}

QString NormalizaHoraDia(const QString& texto)
{
    const int minutos = MinutosHoraDia(texto);
    return minutos > 1440 ? QStringLiteral("24:00") : MinutosParaHora(minutos);
}

QString MaiusculasAscii(const QString& texto)
{
    QString s = texto;
    for (QChar& c : s)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return s;
}

int NegaSignat(int signat)
{
    return -(signat == 0 ? 2 : signat);
}

int AvancaSignat(int signat)
{
    const int s = signat == 0 ? 2 : signat;
    int m = qAbs(s) + 1;
    if (m > 98)
        m = 2;
    return s < 0 ? -m : m;
}
