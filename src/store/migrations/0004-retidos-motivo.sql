-- Why an order is held when its fee could not be known (the estimate failed, or its fee is not an
-- amount): such a hold is estimated again after a while. Empty for a fee above the ceiling.
ALTER TABLE RETIDOS ADD COLUMN MOTIVO TEXT NOT NULL DEFAULT '';
PRAGMA user_version = 4;
