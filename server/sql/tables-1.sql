-- Version 1 of the stored data: the attempts, the copies that came again
-- with the same id and other content, and the answer key with the grade
-- scales. Run once, by the set-up, as the schema's owner; later versions add
-- files of their own and never change this one.

CREATE TABLE infotest.answer_key (
    question smallint PRIMARY KEY CHECK (question BETWEEN 1 AND 15),
    topic smallint NOT NULL CHECK (topic IN (1, 2)),
    correct_option smallint NOT NULL CHECK (correct_option BETWEEN 1 AND 4)
);

CREATE TABLE infotest.grade_scale (
    topic smallint NOT NULL CHECK (topic IN (1, 2)),
    points smallint NOT NULL CHECK (points >= 0),
    grade smallint NOT NULL CHECK (grade BETWEEN 2 AND 5),
    PRIMARY KEY (topic, points)
);

CREATE TABLE infotest.final_grade (
    grade1 smallint NOT NULL CHECK (grade1 BETWEEN 2 AND 5),
    grade2 smallint NOT NULL CHECK (grade2 BETWEEN 2 AND 5),
    final_grade smallint NOT NULL CHECK (final_grade BETWEEN 2 AND 5),
    PRIMARY KEY (grade1, grade2)
);

CREATE TABLE infotest.attempts (
    id uuid PRIMARY KEY,
    name text NOT NULL CHECK (char_length(name) <= @NAME_MAX_UNITS@),
    class text NOT NULL CHECK (char_length(class) <= 20),
    computer text NOT NULL CHECK (char_length(computer) <= 255),
    started_at timestamptz NOT NULL,
    finished_at timestamptz NOT NULL,
    minutes_allowed smallint NOT NULL CHECK (minutes_allowed BETWEEN 1 AND 600),
    time_ran_out boolean NOT NULL,
    answers smallint[] NOT NULL CHECK (
        array_ndims(answers) = 1 AND array_lower(answers, 1) = 1
        AND cardinality(answers) = 15 AND array_position(answers, NULL) IS NULL
        AND 0 <= ALL (answers) AND 4 >= ALL (answers)),
    points1 smallint NOT NULL,
    grade1 smallint NOT NULL,
    points2 smallint NOT NULL,
    grade2 smallint NOT NULL,
    final_grade smallint NOT NULL,
    received_at timestamptz NOT NULL DEFAULT now(),
    client_address inet,
    received_by name NOT NULL DEFAULT session_user,
    archived_at timestamptz,
    archived_by name,
    CHECK ((archived_at IS NULL) = (archived_by IS NULL))
);
CREATE INDEX attempts_finished ON infotest.attempts (finished_at);
CREATE INDEX attempts_class_finished ON infotest.attempts (class, finished_at);

-- The same columns as an attempt, without the archive marks.
CREATE TABLE infotest.attempt_conflicts (
    conflict_id bigserial PRIMARY KEY,
    LIKE infotest.attempts INCLUDING DEFAULTS
);
ALTER TABLE infotest.attempt_conflicts
    DROP COLUMN archived_at,
    DROP COLUMN archived_by,
    ADD FOREIGN KEY (id) REFERENCES infotest.attempts (id);
CREATE INDEX attempt_conflicts_id ON infotest.attempt_conflicts (id);
