-- New inventories from a product selection: the demo kits carry a kit number, so a new count
-- leaves them out (their stock is their components').
UPDATE ZV_PRO PRO SET NUMITE = 1
 WHERE COALESCE(PRO.NUMITE, 0) = 0
   AND EXISTS (SELECT 1 FROM ZV_KIT KIT WHERE KIT.FILMAT = PRO.FILMAT AND KIT.CODMAT = PRO.CODMAT);
