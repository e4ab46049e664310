#pragma once
// The partner's registration sheet: the query that feeds the printed record after a save in
// save-and-print mode (the report "rpHisParCadastros" of the partner history's report
// holder, or a template of the "HiParCad" report folder).
//
// One row per address of the partner (a partner without addresses gives none) and, within
// it, one per address of the guarantor (none when there is no guarantor). The columns: the
// partner row; ESTRAN as 'Sim'/'Não'; the descriptions of the domain codes (DESSEX,
// DESSEXCON, DESTIP, DESCIV) and of the document type (DESDOC); the address with TELEFONE,
// DESREG and the street type TIPLOG; the eight credit-bureau flags as 'Sim'/'Não' (also
// without a credit-bureau row) and the credit-bureau columns, its employer address as
// FIREND and FIRCOM, DESOCU and DESRES; DATA_EXTENSO ("15 de Dezembro de 2026", from the
// database's date); FILFIA, CODFIA and VALOR1_EXTENSO (the credit limit in words); the
// guarantor's NOMCLI_FIA, ENDERECO_FIA, LOCAL_FIA, NUMDOC_FIA, INSEST_FIA; CATEGORIA1 to 3.
#include <QString>

class TZQuery;

// Replaces the query's SQL text by the sheet query of the partner (branch as given, code
// trimmed and right-aligned with blanks to 6, both written into the text through the
// quoting routine). Neither opens nor closes the query.
void MontaConsultaFicha(TZQuery* query, const QString& filial, const QString& codigo);
