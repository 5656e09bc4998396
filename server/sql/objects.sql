-- What the set-up makes again on every run, as the schema's owner, after the
-- tables are at the current version: the functions, the guards of stored
-- attempts, the view of results, the grants and the comments. Nothing here
-- holds data, so that a re-run repairs anything changed by hand.

-- Stored attempts are never changed nor deleted: only the two archive
-- columns may be set, once. The guard holds for the owner too, so that no
-- future function can rewrite what a pupil submitted.
CREATE OR REPLACE FUNCTION infotest.guard_attempts() RETURNS trigger
LANGUAGE plpgsql SET search_path = infotest, pg_temp AS $$
BEGIN
    IF TG_OP = 'UPDATE' AND TG_TABLE_NAME = 'attempts' THEN
        IF (NEW.id, NEW.name, NEW.class, NEW.computer, NEW.started_at, NEW.finished_at,
            NEW.minutes_allowed, NEW.time_ran_out, NEW.answers, NEW.points1, NEW.grade1,
            NEW.points2, NEW.grade2, NEW.final_grade, NEW.received_at, NEW.client_address,
            NEW.received_by)
           IS NOT DISTINCT FROM
           (OLD.id, OLD.name, OLD.class, OLD.computer, OLD.started_at, OLD.finished_at,
            OLD.minutes_allowed, OLD.time_ran_out, OLD.answers, OLD.points1, OLD.grade1,
            OLD.points2, OLD.grade2, OLD.final_grade, OLD.received_at, OLD.client_address,
            OLD.received_by)
           AND OLD.archived_at IS NULL THEN
            RETURN NEW;
        END IF;
    END IF;
    RAISE EXCEPTION 'a stored attempt is never changed or deleted, only archived once'
        USING ERRCODE = 'insufficient_privilege';
END $$;

DROP TRIGGER IF EXISTS attempts_guard ON infotest.attempts;
CREATE TRIGGER attempts_guard BEFORE UPDATE OR DELETE ON infotest.attempts
    FOR EACH ROW EXECUTE FUNCTION infotest.guard_attempts();
DROP TRIGGER IF EXISTS attempts_guard_truncate ON infotest.attempts;
CREATE TRIGGER attempts_guard_truncate BEFORE TRUNCATE ON infotest.attempts
    FOR EACH STATEMENT EXECUTE FUNCTION infotest.guard_attempts();
DROP TRIGGER IF EXISTS conflicts_guard ON infotest.attempt_conflicts;
CREATE TRIGGER conflicts_guard BEFORE UPDATE OR DELETE ON infotest.attempt_conflicts
    FOR EACH ROW EXECUTE FUNCTION infotest.guard_attempts();
DROP TRIGGER IF EXISTS conflicts_guard_truncate ON infotest.attempt_conflicts;
CREATE TRIGGER conflicts_guard_truncate BEFORE TRUNCATE ON infotest.attempt_conflicts
    FOR EACH STATEMENT EXECUTE FUNCTION infotest.guard_attempts();

-- The one thing a pupil's computer may do: hand in a finished test. The
-- server scores it from its own key and scales and answers with what it
-- computed; the client's grades are not asked for.
CREATE OR REPLACE FUNCTION infotest.submit_attempt(
    p_id uuid,
    p_name text,
    p_class text,
    p_computer text,
    p_started_at timestamptz,
    p_finished_at timestamptz,
    p_minutes_allowed integer,
    p_time_ran_out boolean,
    p_answers smallint[],
    OUT outcome text,
    OUT points1 smallint,
    OUT grade1 smallint,
    OUT points2 smallint,
    OUT grade2 smallint,
    OUT final_grade smallint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = infotest, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_points1 smallint;
    v_points2 smallint;
    v_grade1 smallint;
    v_grade2 smallint;
    v_final smallint;
    v_stored infotest.attempts%ROWTYPE;
BEGIN
    IF p_id IS NULL OR p_name IS NULL OR p_class IS NULL OR p_computer IS NULL
       OR p_started_at IS NULL OR p_finished_at IS NULL OR p_minutes_allowed IS NULL
       OR p_time_ran_out IS NULL OR p_answers IS NULL THEN
        RAISE EXCEPTION 'every value of an attempt is required' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    -- The pupil's program counts at most @NAME_LIMIT@ characters as seen, in
    -- at most @NAME_MAX_UNITS@ UTF-16 units, which are never fewer than the
    -- name's code points. A name may be empty: a pupil who typed only blanks,
    -- or only a class, is a pupil all the same.
    IF char_length(p_name) > @NAME_MAX_UNITS@ THEN
        RAISE EXCEPTION 'the name is longer than the registration allows' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF char_length(p_class) > 20 OR char_length(p_computer) > 255 THEN
        RAISE EXCEPTION 'the class or the computer''s name is too long' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF p_minutes_allowed NOT BETWEEN 1 AND 600 THEN
        RAISE EXCEPTION 'minutes allowed must be 1 to 600' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF array_ndims(p_answers) IS DISTINCT FROM 1 OR array_lower(p_answers, 1) <> 1
       OR cardinality(p_answers) <> 15 OR array_position(p_answers, NULL) IS NOT NULL
       OR NOT (0 <= ALL (p_answers) AND 4 >= ALL (p_answers)) THEN
        RAISE EXCEPTION 'the answers must be 15 values from 0 to 4' USING ERRCODE = 'invalid_parameter_value';
    END IF;

    -- One statement: the points per topic from the key, their grades and
    -- the final grade from the scales.
    SELECT c.p1, c.p2, g1.grade, g2.grade, f.final_grade
      INTO v_points1, v_points2, v_grade1, v_grade2, v_final
      FROM (SELECT count(*) FILTER (WHERE k.topic = 1) AS p1, count(*) FILTER (WHERE k.topic = 2) AS p2
              FROM infotest.answer_key k
             WHERE p_answers[k.question] = k.correct_option) c
      JOIN infotest.grade_scale g1 ON g1.topic = 1 AND g1.points = c.p1
      JOIN infotest.grade_scale g2 ON g2.topic = 2 AND g2.points = c.p2
      JOIN infotest.final_grade f ON f.grade1 = g1.grade AND f.grade2 = g2.grade;
    IF v_final IS NULL THEN
        RAISE EXCEPTION 'the answer key or the grade scales are incomplete: run the set-up again'
            USING ERRCODE = 'data_exception';
    END IF;

    INSERT INTO infotest.attempts AS a (id, name, class, computer, started_at, finished_at,
                                        minutes_allowed, time_ran_out, answers, points1, grade1,
                                        points2, grade2, final_grade, client_address)
    VALUES (p_id, p_name, p_class, p_computer, p_started_at, p_finished_at, p_minutes_allowed,
            p_time_ran_out, p_answers, v_points1, v_grade1, v_points2, v_grade2, v_final,
            inet_client_addr())
    ON CONFLICT (id) DO NOTHING;
    IF FOUND THEN
        PERFORM pg_notify('infotest_attempts', p_id::text);
        outcome := 'stored';
        points1 := v_points1; grade1 := v_grade1; points2 := v_points2; grade2 := v_grade2;
        final_grade := v_final;
        RETURN;
    END IF;

    -- The same id again: the same test sent twice is answered as the first
    -- time; other content under that id is kept aside for the teacher.
    SELECT * INTO v_stored FROM infotest.attempts a WHERE a.id = p_id;
    IF (v_stored.name, v_stored.class, v_stored.computer, v_stored.started_at,
        v_stored.finished_at, v_stored.minutes_allowed, v_stored.time_ran_out, v_stored.answers)
       IS NOT DISTINCT FROM
       (p_name, p_class, p_computer, p_started_at, p_finished_at, p_minutes_allowed::smallint,
        p_time_ran_out, p_answers) THEN
        outcome := 'repeated';
        points1 := v_stored.points1; grade1 := v_stored.grade1; points2 := v_stored.points2;
        grade2 := v_stored.grade2; final_grade := v_stored.final_grade;
        RETURN;
    END IF;
    INSERT INTO infotest.attempt_conflicts AS c (id, name, class, computer, started_at,
                                                 finished_at, minutes_allowed, time_ran_out,
                                                 answers, points1, grade1, points2, grade2,
                                                 final_grade, client_address)
    VALUES (p_id, p_name, p_class, p_computer, p_started_at, p_finished_at, p_minutes_allowed,
            p_time_ran_out, p_answers, v_points1, v_grade1, v_points2, v_grade2, v_final,
            inet_client_addr());
    PERFORM pg_notify('infotest_attempts', p_id::text);
    outcome := 'conflict';
    points1 := v_points1; grade1 := v_grade1; points2 := v_points2; grade2 := v_grade2;
    final_grade := v_final;
END $$;

-- The teacher's "clear": the attempts leave the default list, marked with
-- who archived them and when; nothing is deleted. Gives how many were
-- archived now (ones archived before are left as they were).
CREATE OR REPLACE FUNCTION infotest.archive_attempts(p_ids uuid[])
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = infotest, pg_temp AS $$
DECLARE
    v_count integer;
BEGIN
    UPDATE infotest.attempts a SET archived_at = now(), archived_by = session_user
     WHERE a.id = ANY (p_ids) AND a.archived_at IS NULL;
    GET DIAGNOSTICS v_count = ROW_COUNT;
    IF v_count > 0 THEN
        PERFORM pg_notify('infotest_attempts', 'archived');
    END IF;
    RETURN v_count;
END $$;

-- One row per attempt, for the teacher's program, administrators and
-- reporting tools.
DROP VIEW IF EXISTS infotest.results;
CREATE VIEW infotest.results AS
SELECT a.id,
       a.finished_at::date AS finished_date,
       date_trunc('second', a.finished_at::timestamp)::time AS finished_time,
       a.name,
       a.class,
       a.points1, a.grade1, a.points2, a.grade2, a.final_grade,
       a.computer,
       a.minutes_allowed,
       CASE WHEN a.time_ran_out THEN 'время вышло' ELSE 'завершён' END AS finish_reason,
       a.answers[1] AS answer1, a.answers[2] AS answer2, a.answers[3] AS answer3,
       a.answers[4] AS answer4, a.answers[5] AS answer5, a.answers[6] AS answer6,
       a.answers[7] AS answer7, a.answers[8] AS answer8, a.answers[9] AS answer9,
       a.answers[10] AS answer10, a.answers[11] AS answer11, a.answers[12] AS answer12,
       a.answers[13] AS answer13, a.answers[14] AS answer14, a.answers[15] AS answer15,
       a.started_at,
       a.finished_at,
       a.received_at,
       a.client_address,
       (SELECT count(*) FROM infotest.attempt_conflicts c WHERE c.id = a.id) AS conflicts,
       a.archived_at,
       a.archived_by
  FROM infotest.attempts a;

-- Grants: nothing to anyone by default, then each role by name.
REVOKE ALL ON SCHEMA infotest FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA infotest FROM PUBLIC, infotest_pupil, infotest_teacher;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA infotest FROM PUBLIC, infotest_pupil, infotest_teacher;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA infotest FROM PUBLIC, infotest_pupil, infotest_teacher;
ALTER DEFAULT PRIVILEGES FOR ROLE infotest_owner REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
GRANT USAGE ON SCHEMA infotest TO infotest_pupil, infotest_teacher;
GRANT EXECUTE ON FUNCTION infotest.submit_attempt(uuid, text, text, text, timestamptz,
    timestamptz, integer, boolean, smallint[]) TO infotest_pupil;
GRANT SELECT ON ALL TABLES IN SCHEMA infotest TO infotest_teacher;
GRANT EXECUTE ON FUNCTION infotest.archive_attempts(uuid[]) TO infotest_teacher;

COMMENT ON SCHEMA infotest IS 'Результаты теста по информатике: попытки учеников, ключ ответов и шкалы оценок.';
COMMENT ON TABLE infotest.attempts IS
    'Сданные тесты, по одной строке на попытку. Никогда не изменяются и не удаляются, только архивируются.';
COMMENT ON COLUMN infotest.attempts.answers IS
    'Выбранные варианты вопросов 1–15: 0 — ничего не выбрано, 1–4 — вариант по порядку на экране сверху вниз.';
COMMENT ON COLUMN infotest.attempts.name IS 'Фамилия ученика, как он её ввёл, без класса.';
COMMENT ON COLUMN infotest.attempts.class IS 'Класс, как «7Б»; пусто, если ученик его не указал.';
COMMENT ON COLUMN infotest.attempts.computer IS 'Имя компьютера ученика.';
COMMENT ON COLUMN infotest.attempts.started_at IS 'Начало теста по часам компьютера ученика.';
COMMENT ON COLUMN infotest.attempts.finished_at IS 'Конец теста по часам компьютера ученика.';
COMMENT ON COLUMN infotest.attempts.received_at IS 'Когда попытку принял сервер, по часам сервера.';
COMMENT ON COLUMN infotest.attempts.client_address IS 'Адрес, с которого пришла попытка.';
COMMENT ON COLUMN infotest.attempts.time_ran_out IS 'Тест закончился, потому что вышло время.';
COMMENT ON COLUMN infotest.attempts.archived_at IS 'Когда учитель убрал попытку в архив.';
COMMENT ON COLUMN infotest.attempts.archived_by IS 'Кто убрал попытку в архив (имя входа в базу).';
COMMENT ON TABLE infotest.attempt_conflicts IS
    'Попытки, пришедшие повторно с тем же номером, но другим содержимым: для проверки учителем.';
COMMENT ON TABLE infotest.answer_key IS
    'Правильный вариант каждого вопроса: 1–4 — по порядку на экране сверху вниз.';
COMMENT ON TABLE infotest.grade_scale IS 'Оценка по числу правильных ответов в каждой теме.';
COMMENT ON TABLE infotest.final_grade IS 'Итоговая оценка по оценкам двух тем.';
COMMENT ON VIEW infotest.results IS
    'По одной строке на попытку: дата, время, фамилия, класс, баллы и оценки, компьютер, ответы.';
COMMENT ON FUNCTION infotest.submit_attempt(uuid, text, text, text, timestamptz,
    timestamptz, integer, boolean, smallint[]) IS
    'Сдать законченный тест. Ответы: 15 значений, 0 — нет ответа, 1–4 — вариант по порядку на экране. Сервер сам считает баллы и оценки.';
COMMENT ON FUNCTION infotest.archive_attempts(uuid[]) IS
    'Убрать попытки в архив (учитель): отмечается кто и когда, ничего не удаляется.';
