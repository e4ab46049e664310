-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- Absences of the program's users: the hours (QTDHOR, in minutes) a user (FILUSU, CODUSU)
-- is away on a day (DATAUS) at a branch (FILAUS). CODFIL is the branch of the user who
-- recorded it; SEQUEN comes from the database. One row per user and day (AK_AUS_USUDAT).
-- Holidays (ZV_FER) and office hours (ZV_EXP), with the working days made from them, are
-- in 970_rotinas_utilitarios.sql.
CREATE SEQUENCE IF NOT EXISTS SQAUS;
CREATE TABLE IF NOT EXISTS ZV_AUS (
    CODFIL  VARCHAR(3)    NOT NULL,
    SEQUEN  VARCHAR(10)   NOT NULL,
    DATAUS  DATE          NOT NULL,
    FILUSU  VARCHAR(3)    NOT NULL,
    CODUSU  VARCHAR(6)    NOT NULL,
    FILAUS  VARCHAR(3),
    MOTIVO  VARCHAR(100)  NOT NULL,
    QTDHOR  NUMERIC(5)    NOT NULL,
    CONSTRAINT PK_ZV_AUS PRIMARY KEY (CODFIL, SEQUEN),
    CONSTRAINT AK_AUS_USUDAT UNIQUE (FILUSU, CODUSU, DATAUS),
    CONSTRAINT FK_ZV_AUS_USU FOREIGN KEY (FILUSU, CODUSU) REFERENCES ZV_USU (FILUSU, CODUSU),
    CONSTRAINT CK_ZV_AUS_QTDHOR CHECK (QTDHOR BETWEEN 0 AND 1440)
);
DROP TRIGGER IF EXISTS TG_ZV_AUS_SEQUEN ON ZV_AUS;
CREATE TRIGGER TG_ZV_AUS_SEQUEN BEFORE INSERT ON ZV_AUS FOR EACH ROW EXECUTE FUNCTION ZV_SEQUEN_TABELA('SQAUS');
