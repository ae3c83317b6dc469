-- Several instances may share the database: a pair remembers the instance that runs its
-- answer, so that this instance, started again after a crash, files its own cut-off
-- answers at once while answers running on the others are left alone.
ALTER TABLE pairs ADD COLUMN instance_name TEXT;
CREATE INDEX pairs_unfinished_by_instance ON pairs (instance_name) WHERE complete = 0;
