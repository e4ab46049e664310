-- The chart-of-accounts manager: the branch of the money of an account is copied into the
-- database's summary of reflected movements (the origin branch of the account's side, the
-- destination branch of the counter-account's side) when a numerary branch is saved.
ALTER TABLE TR_FIN ADD COLUMN IF NOT EXISTS FILORI VARCHAR(3),
                   ADD COLUMN IF NOT EXISTS FILDES VARCHAR(3);
