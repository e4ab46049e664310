/*
 * Turns a typed absence duration into text and minutes, and checks a list of absence rows before a
 * save. ConfereAusencias appends a message for each broken rule instead of stopping at the first,
 * and uses NormalizaDuracaoAusencia to measure the hours. Conversion exceptions end there as ok
 * false.
 */
#include "zvuausen.h"

#include "ZVUDataHora.h"
#include "ZVUZelvarException.h"

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kQuebra = QStringLiteral("\n\r");

// Trimmed on both sides, so padded codes still match.
bool MesmoUsuario(const TLinhaAusencia& l, const QString& fil, const QString& cod)
{
    return l.filUsu.trimmed() == fil.trimmed() && l.codUsu.trimmed() == cod.trimmed();
}
} // namespace

TDuracaoAusencia NormalizaDuracaoAusencia(const QString& digitado)
{
    TDuracaoAusencia d;
    d.texto = NormalizaHora(digitado);
    try {
        // "2" becomes "2:00" and then 120 minutes. A result that is not an integer clears ok
        // through toInt, the same outcome as an exception.
        d.minutos = HoraParaMinutos(d.texto.trimmed()).toInt(&d.ok);
    } catch (const Exception&) {
        d.ok = false;
    }
    return d;
}

// Limits the shape only: "999:99" matches, so the range still has to be checked in
// ConfereAusencias.
QString PadraoDuracaoAusencia() { return QStringLiteral("[0-9]{0,3}(:[0-9]{0,2})?"); }

QString ConfereAusencias(const QVector<TLinhaAusencia>& linhas, bool podeTodos, const QString& filUsuario,
                         const QString& codUsuario)
{
    QString erros;
    for (int i = 0; i < linhas.size(); ++i) {
        const TLinhaAusencia& l = linhas[i];
        if (l.apelido.trimmed().isEmpty())
            erros += kQuebra + S("O usuário deve ser informado.");
        const QString horas = l.horas.trimmed();
        if (horas.isEmpty()) {
            erros += kQuebra + S("É necessário preencher a quantidade de horas que o usuário ficará ausente.");
        } else {
            bool valida = VerificaMinutosHora(horas);
            if (valida) {
                const TDuracaoAusencia d = NormalizaDuracaoAusencia(horas);
                // The limit is inclusive: 24:00 is 1440 minutes and passes this test, 1441 does
                // not.
                valida = d.ok && d.minutos <= 1440;
            }
            if (!valida)
                erros += kQuebra + S("Horas inválidas. Lembre-se que elas devem estar entre 0 e 24 hrs.");
        }
        if (l.motivo.trimmed().isEmpty())
            erros += kQuebra + S("O motivo da ausência ") + l.data.toString(QStringLiteral("dd/MM/yyyy"))
                     + S(" deve ser informado.");
        if (!l.data.isValid())
            erros += kQuebra + S("A data da ausência ") + l.motivo + S("deve ser informada.");
        if (!podeTodos && l.alteradaNaSessao && !MesmoUsuario(l, filUsuario, codUsuario))
            erros += kQuebra + S("Você não tem permissão para alterar as ausências de outros usuários.");
        // erros holds the messages of all rows so far, so duplicates are looked for only while
        // nothing has failed, and at most one is reported. Comparing with later rows alone is
        // enough to meet each pair.
        if (erros.isEmpty()) {
            const QString dia = l.data.toString(QStringLiteral("dd/MM/yyyy"));
            for (int j = i + 1; j < linhas.size(); ++j) {
                if (MesmoUsuario(linhas[j], l.filUsu, l.codUsu) && linhas[j].data.toString(QStringLiteral("dd/MM/yyyy")) == dia) {
                    erros += kQuebra + S("Existem dados duplicados para ") + linhas[j].apelido;
                    break;
                }
            }
        }
    }
    return erros;
}
