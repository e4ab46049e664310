#include "ZVUVerbasMensais.h"

QString MesAnoDe(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy")).mid(3, 7);
}

void CalculaVerbas(const QString& mesAno, QVector<TVerbaComprador>& verbas, const QVector<TPedidoVerba>& pedidos)
{
    for (TVerbaComprador& v : verbas) {
        v.disponivel = v.autorizar = v.reprovar = Currency();
        v.reprovado = v.reprovadoFixo;
        v.autorizado = v.autorizadoFixo;
    }
    for (const TPedidoVerba& p : pedidos) {
        if (!p.datped.isValid() || MesAnoDe(p.datped) != mesAno || p.statusLido == p.statusLista)
            continue;
        for (TVerbaComprador& v : verbas) {
            if (v.filusu != p.filusu || v.codusu != p.codusu)
                continue;
            if (p.statusLido == QLatin1String("0"))
                v.reprovado = v.reprovado - p.vlrliq;
            if (p.statusLista == QLatin1String("0"))
                v.reprovar = v.reprovar + p.vlrliq;
            if (p.statusLido == QLatin1String("2"))
                v.autorizado = v.autorizado - p.vlrliq;
            if (p.statusLista == QLatin1String("2"))
                v.autorizar = v.autorizar + p.vlrliq;
            break;
        }
    }
    for (TVerbaComprador& v : verbas)
        v.disponivel = v.limcom - v.autorizado - v.autorizar;
}

static bool LeMes(const QString& mesAno, int& mes, int& ano)
{
    bool ok1 = false, ok2 = false;
    mes = mesAno.left(2).toInt(&ok1);
    ano = mesAno.mid(3, 4).toInt(&ok2);
    return ok1 && ok2 && mes >= 1 && mes <= 12;
}

QString MesAnterior(const QString& mesAno)
{
    int mes, ano;
    if (!LeMes(mesAno, mes, ano))
        return mesAno;
    if (--mes < 1) {
        mes = 12;
        --ano;
    }
    return QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano, 4, 10, QLatin1Char('0'));
}

QString ProximoMes(const QString& mesAno)
{
    int mes, ano;
    if (!LeMes(mesAno, mes, ano))
        return mesAno;
    if (++mes > 12) {
        mes = 1;
        ++ano;
    }
    return QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano, 4, 10, QLatin1Char('0'));
}

int FiguraVerba(const Currency& disponivel)
{
    return disponivel < Currency() ? 85 : 84;
}
