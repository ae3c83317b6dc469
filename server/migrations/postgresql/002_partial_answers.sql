-- An answer is written as it grows, so a crash keeps what the user already saw; the
-- chat a question was asked in is kept with it so that the answer can be filed there
-- at the next start.
ALTER TABLE pairs ADD COLUMN target_chat_id TEXT;
ALTER TABLE pairs ADD COLUMN interrupted INTEGER NOT NULL DEFAULT 0;
