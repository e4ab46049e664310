RESET ROLE;
-- The foreign keys to the products (ZV_PRO) and to their grade items (ZV_GRA), from every
-- table that names a product or a grade item. They tell the copy of a product or of its
-- grade items which rows hang on them. They are declared and not enforced (Oracle's
-- DISABLE NOVALIDATE): movements, balances and taxes are written by routines and peers in
-- their own order, and an orphan row there is the suite's business, not this program's.
-- Disabling the constraint triggers needs the server's superuser, hence RESET ROLE.
DO $$
DECLARE
    r RECORD;
    t RECORD;
BEGIN
    FOR r IN SELECT * FROM (VALUES
        ('ZV_GRA', 'FK_ZV_GRA_PRO', 'FILMAT, CODMAT', 'ZV_PRO'),
        ('ZV_IUF', 'FK_ZV_IUF_PRO', 'FILMAT, CODMAT', 'ZV_PRO'),
        ('ZV_IMU', 'FK_ZV_IMU_PRO', 'FILMAT, CODMAT', 'ZV_PRO'),
        ('ZV_PPA', 'FK_ZV_PPA_PRO', 'FILMAT, CODMAT', 'ZV_PRO'),
        ('ZV_IFO', 'FK_ZV_IFO_PRO', 'FILMAT, CODMAT', 'ZV_PRO'),
        ('ZV_CRTXPRO', 'FK_ZV_CRTXPRO_PRO', 'FILMAT, CODMAT', 'ZV_PRO'),
        ('TP_PRO', 'FK_TP_PRO_PRO', 'FILMAT, CODMAT', 'ZV_PRO'),
        ('ZV_NCM', 'FK_ZV_NCM_PRO', 'FILMAT, CODMAT', 'ZV_PRO'),
        ('ZV_CXG', 'FK_ZV_CXG_PRO', 'FILMAT, CODMAT', 'ZV_PRO'),
        ('ZV_CXG', 'FK_ZV_CXG_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_PRE', 'FK_ZV_PRE_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_PXF', 'FK_ZV_PXF_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_REF', 'FK_ZV_REF_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_NUT', 'FK_ZV_NUT_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_EAN', 'FK_ZV_EAN_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_SAL', 'FK_ZV_SAL_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_KIT', 'FK_ZV_KIT_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_KIT', 'FK_ZV_KIT_ITE', 'FILITE, CODITE, CORITE, TAMITE', 'ZV_GRA'),
        ('ZV_SIM', 'FK_ZV_SIM_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_SIM', 'FK_ZV_SIM_SIM', 'FILSIM, CODSIM, CORSIM, TAMSIM', 'ZV_GRA'),
        ('ZV_IFC', 'FK_ZV_IFC_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_ITP', 'FK_ZV_ITP_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_CRTXGRA', 'FK_ZV_CRTXGRA_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('TP_GRA', 'FK_TP_GRA_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_DXG', 'FK_ZV_DXG_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_LOT', 'FK_ZV_LOT_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_DESXCLI', 'FK_ZV_DESXCLI_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_IVE', 'FK_ZV_IVE_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_IPE', 'FK_ZV_IPE_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_IOR', 'FK_ZV_IOR_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_IIN', 'FK_ZV_IIN_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('ZV_IVEXIPE', 'FK_ZV_IVEXIPE_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA'),
        ('TR_MOV', 'FK_TR_MOV_GRA', 'FILMAT, CODMAT, CODCOR, CODTAM', 'ZV_GRA')
    ) AS v(tabela, nome, colunas, pai)
    LOOP
        IF to_regclass(lower(r.tabela)) IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = lower(r.nome)) THEN
            EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %s FOREIGN KEY (%s) REFERENCES %s (%s) NOT VALID',
                           r.tabela, r.nome, r.colunas, r.pai,
                           CASE r.pai WHEN 'ZV_PRO' THEN 'FILMAT, CODMAT' ELSE 'FILMAT, CODMAT, CODCOR, CODTAM' END);
        END IF;
        FOR t IN SELECT tgrelid::regclass::text AS tabela, tgname FROM pg_trigger
                  WHERE tgenabled <> 'D'
                    AND tgconstraint = (SELECT oid FROM pg_constraint WHERE conname = lower(r.nome)) LOOP
            EXECUTE format('ALTER TABLE %s DISABLE TRIGGER %I', t.tabela, t.tgname);
        END LOOP;
    END LOOP;
END $$;
