#pragma once
// The one routine that shows every message to the user, and its companions.
// Kinds: 0 error (OK, also logged), 1 warning, 2 information, 3 question Yes/No,
// 4 question Yes/No/Cancel, 5 question OK/Cancel. Results: 1 OK, 2 Cancel, 6 Yes, 7 No.
#include <QString>
#include <functional>

enum : int { idOK = 1, idCancel = 2, idYes = 6, idNo = 7 };

int MostraMensagem(const QString& mensagem, const QString& titulo, int tipo, const QString& origem = QString());
void GravaLogErro(const QString& mensagem, const QString& titulo, const QString& origem);
void MostraErroOriginal(const QString& texto, const QString& mensagemTecnica);
int PerguntaComBotoes(const QString& mensagem, const QString& titulo, const QString& textoSim, const QString& textoNao);
QString TextoErroArquivo(int codigo);
// The error log: <this user's temporary folder>/<program name>.LOG. A log that cannot be
// written is reported on the standard error output; GravaLogErro never raises.
QString ArquivoLogErro();

// Seam for tests and for runs without a person: when set, every box is answered by this
// function instead of being shown (it gets the text as it would be shown, the title and
// the kind; for PerguntaComBotoes the kind is 3).
struct TMensagemMostrada {
    QString mensagem;
    QString titulo;
    int tipo;
};
using TRespostaMensagem = std::function<int(const TMensagemMostrada&)>;
void DefineRespostaMensagens(TRespostaMensagem resposta);
bool RespostaMensagensDefinida();
