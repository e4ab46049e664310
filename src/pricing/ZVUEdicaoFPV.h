#pragma once
// The work on the loaded price formation rows (TdmFmcPre::qrDin_ItensCompra) once the
// search has prepared them: the typed values with their undo, the acceptance of one row per
// grade item and price table, the marking of the "Aceitar Preço" and "Acatar" columns, the
// psychological suggestions, the registered markup, and the programming of the accepted
// prices into TW_PRE. The window calls these from its grid and toolbar handlers; they show
// their own messages through MostraMensagem (title "Aviso").
//
//     // after the user typed in a cell of the current row (row in edit state):
//     TEdicaoFPV::CampoAlterado(*dm->qrDin_ItensCompra, janela, origem, QStringLiteral("EDPRECAL"));
//     // "P&rogramar (Markup)":
//     if (TEdicaoFPV::ProgramaPrecos(*dm, janela, true, false)) ReiniciaTela();
//
// `origem` is the window's "Origem do preço" choice: 'L' (registered profit) or 'M'
// (registered markup).
#include <QString>

class IJanelaFPV;
class TZQuery;
class TdmFmcPre;

class TEdicaoFPV {
public:
    TEdicaoFPV() = delete;

    // Which column the marking menus act on.
    enum TColuna { cAceitar, cAcatar };

    // Prepares the current row (already in edit state) from its origin: 'L' takes the
    // registered profit and forms the price (mode 1), 'M' the registered markup (mode 2).
    static void RecalculaPelaOrigem(TZQuery& linhas, IJanelaFPV& janela, char origem);
    // Every row in order, each edited, prepared and posted; back to the first row after.
    static void RecalculaTodas(TZQuery& linhas, IJanelaFPV& janela, char origem);

    // A value typed into the current row's column `campo` (EDPRECAL, EDPERLUC, MARKUPCAL,
    // EDPREMUL, ACASUG or ALTERADO): the recalculation and checks of that column, the row
    // posted after. Other columns are left alone.
    static void CampoAlterado(TZQuery& linhas, IJanelaFPV& janela, char origem, const QString& campo);
    static void PrecoDigitado(TZQuery& linhas, IJanelaFPV& janela, char origem);
    static void LucroDigitado(TZQuery& linhas, IJanelaFPV& janela);
    static void MarkupDigitado(TZQuery& linhas, IJanelaFPV& janela, char origem);
    static void AcatarDigitado(TZQuery& linhas);
    // Of the rows of the current row's grade item and price table in other documents, none
    // stays accepted. The current row is kept.
    static void UnicoAceitoPorTabela(TZQuery& linhas);

    // "Desfaz": the current row back to its origin's preparation, not accepted, not taking
    // the suggestion.
    static void DesfazLinha(TZQuery& linhas, IJanelaFPV& janela, char origem);

    // The marking menus; the current row is kept.
    static void Marca(TZQuery& linhas, TColuna coluna);
    static void Desmarca(TZQuery& linhas, TColuna coluna);
    static void Inverte(TZQuery& linhas, TColuna coluna);

    // "Aplica os preços sugeridos". False (after its message) when no suggestion applied.
    static bool AplicaSugestoes(TZQuery& linhas, IJanelaFPV& janela, char origem);
    // "&Markup Cadastrado", after its question; false when the user said No.
    static bool AplicaMarkupCadastrado(TZQuery& linhas, IJanelaFPV& janela);

    // Some row is accepted ("A").
    static bool HaLinhaAceita(TZQuery& linhas);

    // Programs the accepted rows into TW_PRE in one transaction, optionally storing the
    // markup and the profit percentage into ZV_PRE, and stamps ZV_GRA.DATFPV. True when
    // stored; false after its message (no rows, a zero price, a database error), with the
    // rows kept as they were.
    static bool ProgramaPrecos(TdmFmcPre& dm, IJanelaFPV& janela, bool gravaMarkup, bool gravaLucro);
};
