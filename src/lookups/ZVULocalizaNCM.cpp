/*
 * Answers NCM look-ups in two ways: the pickers run a TfrmNCM created for that one call, while the
 * name look-up and the checks query through a local TdmNCM. ObtemNomeNCM and ValidaNCM apply the
 * same refusals in the same order (length, existence, active flag) and differ in what they hand
 * back. ExisteNCM passes on the data module's answer as it is.
 */
#include "ZVULocalizaNCM.h"

#include "ZVDLCNCM.h"
#include "ZVFLCNCM.h"
#include "ZVUMensagem.h"

#include <QLineEdit>
#include <memory>

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString CodigoInvalido = QStringLiteral("Código Inválido");
const QString CodigoDesativado = QStringLiteral("Este código está desativado!");

bool TamanhoDigitadoValido(const QString& codigo) { return codigo.size() >= 2 && codigo.size() <= 8; }
} // namespace

TModoPesquisaNCM ModoPesquisaNCM(const QString& codigo)
{
    // " 22 " trims to two characters and gives Genero; "2202" and a blank code (length 0) both
    // give Completo.
    const qsizetype n = codigo.trimmed().size();
    return n >= 1 && n <= 2 ? TModoPesquisaNCM::Genero : TModoPesquisaNCM::Completo;
}

bool LocalizaNCM(const QString& digitado, QWidget* chamador, QString& escolhido)
{
    escolhido.clear();
    const std::unique_ptr<TfrmNCM> janela(new TfrmNCM());
    return janela->LocalizaNCM(digitado, chamador, escolhido);
}

bool LocalizaNCMProtocolo(const QString& digitado, QString& nome, QWidget* chamador, QString& escolhido)
{
    // The caller is tested before the window is built, so a refused call creates nothing and
    // leaves both outputs alone.
    if (!TfrmNCM::ChamadorProtocolo(chamador))
        return false;
    const std::unique_ptr<TfrmNCM> janela(new TfrmNCM());
    return janela->LocalizaNCMProtocolo(digitado, nome, chamador, escolhido);
}

void ObtemNomeNCM(const QLineEdit* controle, QString& nome) { ObtemNomeNCM(controle ? controle->text() : QString(), nome); }

void ObtemNomeNCM(const QString& digitado, QString& nome)
{
    // Cleared first, so each early return and each refusal below leaves the name empty.
    nome.clear();
    const QString codigo = digitado.trimmed();
    if (codigo.isEmpty())
        return;
    if (!TamanhoDigitadoValido(codigo)) {
        MostraMensagem(CodigoInvalido, Aviso, 1);
        return;
    }
    TdmNCM dm;
    const TNCMConsultado ncm = dm.ConsultaNCM(codigo);
    if (!ncm.existe)
        MostraMensagem(CodigoInvalido, Aviso, 1);
    else if (ncm.flgati == QLatin1String("F"))
        MostraMensagem(CodigoDesativado, Aviso, 1);
    else
        nome = ncm.nome;
}

bool ValidaNCM(const QString& codigo)
{
    const QString t = codigo.trimmed();
    // Blank means no code was given, which is allowed; it must leave before the length check,
    // which would refuse it.
    if (t.isEmpty())
        return true;
    if (!TamanhoDigitadoValido(t)) {
        MostraMensagem(CodigoInvalido, Aviso, 1);
        return false;
    }
    TdmNCM dm;
    const TNCMConsultado ncm = dm.ConsultaNCM(codigo);
    if (!ncm.existe) {
        MostraMensagem(CodigoInvalido, Aviso, 1);
        return false;
    }
    if (ncm.flgati == QLatin1String("F")) {
        MostraMensagem(CodigoDesativado, Aviso, 1);
        return false;
    }
    return true;
}

bool ExisteNCM(const QString& codigo)
{
    TdmNCM dm;
    return dm.ExisteNCM(codigo);
}
