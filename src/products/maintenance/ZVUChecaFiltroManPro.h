#pragma once
// The checks the bulk product maintenance ("Manutenção de Produtos") makes on its filter
// panel when "&Pesquisar" is pressed, as plain values: the window copies what its controls
// hold into a TPainelManPro and asks ChecaFiltroManPro for the first check that fails, in
// the panel's order (1 to 34). The window then shows the message, opens the filter tab and
// focuses the control of that check (its own table); check 31 is the slow-search question,
// which the user may accept (the checks then go on from 32).
//
//     TResultadoChecagemManPro r = ChecaFiltroManPro(painel);
//     if (r.numero == kChecagemBuscaDemorada && <Yes>) r = ChecaFiltroManPro(painel, kChecagemBuscaDemorada + 1);
#include <QString>

// One check box of the panel: ticked or not, the text of its input control as shown (an
// edit's text, a combo's displayed entry) and the caption the messages name.
struct TCaixaPainelManPro {
    bool marcada = false;
    QString texto;
    QString titulo;
};

// The state-tax boxes checked by 15 to 27, in that order.
enum TImpostoPainelManPro {
    ipUF, ipAliquotaICMS, ipAliquotaEsp, ipProdutoSubstituido, ipRetencao, ipReducao7, ipReducao12,
    ipLucroSubstituido, ipSituacaoTributaria, ipCfop, ipMvaCompra4, ipMvaCompra7, ipMvaCompra12,
    ipQuantidadeImpostos
};

struct TPainelManPro {
    TCaixaPainelManPro basica;        // "Básica", edREFBAS
    TCaixaPainelManPro grade;         // "Grade", edREFPRO
    TCaixaPainelManPro filial;        // "Filial", the branch combo's text
    TCaixaPainelManPro estoque;       // "Descrição", the sub-stock combo's text
    TCaixaPainelManPro produtor;      // "Produtor", the branch combo's text ...
    QString produtorCodigo;           // ... and the code field
    TCaixaPainelManPro classe;        // the classification box, the branch combo's text ...
    QString classeSequencia;          // ... and the sequence field
    TCaixaPainelManPro lpc;           // "Prod. Controlado"
    TCaixaPainelManPro departamento;  // "Departamento"
    TCaixaPainelManPro classes[4];    // the four class boxes; titulo: the configured class name
    TCaixaPainelManPro nivel;         // "Nível do Serviço"
    TCaixaPainelManPro ncm;           // "NCM", the code field
    bool ncmDesativado = false;       // "NCM Desativado"
    bool semNcm = false;              // "Sem NCM"
    TCaixaPainelManPro impostos[ipQuantidadeImpostos];
    TCaixaPainelManPro fornecedor;    // "Fornecedor", the code field
    TCaixaPainelManPro fcp;           // "% FCP"
    // The six free texts: name, ESPMAT and brand, each "Inicia com" and "Contém".
    QString textosLivres[6];
    // "% MVA para Venda" with its "de" and "até" texts.
    bool mvaVenda = false;
    QString mvaDe, mvaAte;
    // For the slow-search question, whatever the boxes say: the producer's branch value
    // followed by its code, the class branch value followed by its sequence, and whether an
    // entry is chosen in the controlled-list, department, class 1 to 4 or service-level combo.
    QString chaveProdutor;
    QString chaveClasse;
    bool algumaEscolha = false;
};

constexpr int kChecagemSemCondicao = 30;
constexpr int kChecagemBuscaDemorada = 31;

struct TResultadoChecagemManPro {
    int numero = 0;    // the failing check (1 to 34); 0 when every check passed
    QString mensagem;  // its message (for 31, the question)
    bool Passou() const { return numero == 0; }
};

// The first failing check from `aPartirDe` on.
TResultadoChecagemManPro ChecaFiltroManPro(const TPainelManPro& painel, int aPartirDe = 1);
