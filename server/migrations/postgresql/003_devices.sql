-- Each sign-in hands the app (or the browser) its own key instead of the account id, so
-- that one device can be signed out without touching the others. Only a digest of the
-- key is kept.
CREATE TABLE devices (
  id TEXT PRIMARY KEY,
  key_hash TEXT NOT NULL UNIQUE,
  account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  created_at TEXT NOT NULL,
  last_seen_at TEXT NOT NULL
);
CREATE INDEX devices_by_account ON devices (account_id);
