-- The courier request of each order, beside PEDIDOS.ID_MCH (whose values peers rely on): who is
-- sending it and what became of it. A row in 'ENVIANDO' is a request on its way; the primary key
-- lets only one writer hold an order at a time, whatever state its ID_MCH was read in.
CREATE TABLE SOLICITACOES (
  PEDIDO INTEGER PRIMARY KEY NOT NULL, -- PEDIDOS.ID
  ESTADO TEXT NOT NULL,                -- ENVIANDO, ACEITA, RECUSADA or SEM RESPOSTA
  CHAVE TEXT NOT NULL,                 -- the claim's own key: only its holder records the outcome
  DATAHORA TEXT NOT NULL,              -- when it was claimed, on the engine's UTC clock
  RETIRADA TEXT,                       -- the pickup asked for, "dd/mm/yyyy hh:mm"
  RESPOSTA TEXT                        -- the platform's words when it refused or gave no answer
);
-- An order's request goes with the order.
CREATE TRIGGER PEDIDOS_SOLICITACAO AFTER DELETE ON PEDIDOS
BEGIN
  DELETE FROM SOLICITACOES WHERE PEDIDO = OLD.ID;
END;
PRAGMA user_version = 3;
