#pragma once
// What the note maintenance's tests add to the demo notes of db/demo/892: a correction
// letter of 8921 and the access-register row of its change-log line (the demo keeps neither:
// other suites count the demo's letters and sessions).
inline const char* ExtrasConsultaNota()
{
    return R"SQL(
SET client_encoding = 'UTF8';
INSERT INTO ZV_CEE (CODFIL, SEQUEN, DATINC, INDEMI, TEXTOC, DATREG, PROTOC, FILVEN, SEQVEN) VALUES
    ('001', '    892101', '2026-12-11 09:00:00', 'S', 'Correção do CEP do destinatário', '2026-12-11 09:01:00',
     '135260000089211', '001', '      8921');
INSERT INTO ZV_UID (CODUID, USEROS, NOMMAQ, NOMSIS, VERSIS, VERBAS, DATOPE, TERMIN) VALUES
    (892101, 'caixa01', 'CAIXA-01', 'Tarvix', '5.4d-R2', 194, '2026-12-10 09:00:00', 'T');
UPDATE TL_VEN SET CODUID = 892101 WHERE FILVEN = '001' AND SEQVEN = '      8921';
)SQL";
}
