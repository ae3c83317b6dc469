-- The first schema: website accounts, chats kept per user id, question/answer pairs,
-- their pictures and negative feedback.
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  password_hash BLOB NOT NULL,
  password_salt BLOB NOT NULL,
  password_iterations INTEGER NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE chats (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX chats_by_user ON chats (user_id, updated_at);
-- A pair is written when its question arrives (complete = 0) and filed in a chat when
-- its answer ends (complete = 1).
CREATE TABLE pairs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  chat_id TEXT REFERENCES chats (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL,
  question TEXT NOT NULL,
  response TEXT NOT NULL DEFAULT '',
  model TEXT NOT NULL,
  complete INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX pairs_by_chat ON pairs (chat_id, id);
CREATE INDEX pairs_by_user ON pairs (user_id);
CREATE TABLE images (
  id TEXT PRIMARY KEY,
  pair_id INTEGER NOT NULL REFERENCES pairs (id) ON DELETE CASCADE,
  content_type TEXT NOT NULL,
  bytes BLOB NOT NULL
);
CREATE INDEX images_by_pair ON images (pair_id);
CREATE TABLE feedback (
  pair_id INTEGER NOT NULL REFERENCES pairs (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (pair_id, user_id)
);
