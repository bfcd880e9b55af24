-- The lab's workstations on a course server: a role that owns nothing and
-- may only call the functions below. They run as the course's owner
-- (SECURITY DEFINER) with a fixed search_path, so the workstation role never
-- reads a password or a correct answer and never writes a row itself: the
-- server signs in, registers, serves the test, judges every answer and
-- stores the result.
--
-- Run by courseshell-convert as the owner, in one transaction, after the
-- course tables are on the server. {{WORKSTATION}} and {{DATABASE}} are
-- quoted identifiers put in by the converter; nothing else is substituted.
-- No function builds SQL from its arguments.

-- Nothing for anyone by default: the database, the course schema, every
-- function the owner makes from now on.
REVOKE ALL ON DATABASE {{DATABASE}} FROM PUBLIC;
GRANT CONNECT ON DATABASE {{DATABASE}} TO {{WORKSTATION}};
REVOKE ALL ON SCHEMA public FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
ALTER DEFAULT PRIVILEGES REVOKE ALL ON TABLES FROM PUBLIC;
ALTER DEFAULT PRIVILEGES REVOKE ALL ON SEQUENCES FROM PUBLIC;
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
ALTER DEFAULT PRIVILEGES REVOKE USAGE ON TYPES FROM PUBLIC;

-- The server's side of the lab: sessions, tests, what each store did.
-- Only the owner reaches it.
CREATE SCHEMA courseshell_lab;
REVOKE ALL ON SCHEMA courseshell_lab FROM PUBLIC;

CREATE TABLE courseshell_lab.session (
  token     uuid PRIMARY KEY,
  login     varchar NOT NULL,
  is_admin  boolean NOT NULL,
  started   timestamptz NOT NULL DEFAULT clock_timestamp(),
  last_used timestamptz NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX ON courseshell_lab.session (login, started);

-- One test per session at a time: a new one replaces an unfinished one, as
-- a new sign-in opens a new testing screen and the old one stores nothing.
CREATE TABLE courseshell_lab.test (
  token     uuid PRIMARY KEY REFERENCES courseshell_lab.session ON DELETE CASCADE,
  codes     integer[] NOT NULL,        -- the 21 cells a test reads
  asked     integer NOT NULL DEFAULT 0,
  correct   integer NOT NULL DEFAULT 0,
  wrong     integer NOT NULL DEFAULT 0,
  result    integer,                   -- Rezult."Kod" once stored
  score     varchar
);

-- Each question as it was served: the texts the student saw at A to E and
-- the correct text, so that judging compares what was shown.
CREATE TABLE courseshell_lab.served (
  token     uuid NOT NULL REFERENCES courseshell_lab.test ON DELETE CASCADE,
  nomer     integer NOT NULL,
  code      integer NOT NULL,
  tekst     varchar NOT NULL,
  answers   varchar[] NOT NULL,        -- A..E
  right_one varchar NOT NULL,
  chosen    integer,                   -- 1..5 once answered
  verdict   varchar,
  PRIMARY KEY (token, nomer)
);

-- What a store put in, by the secret receipt the call handed back, so that
-- the program that stored it (and only that one) can take it back when it
-- was told the store failed but the server had committed it.
CREATE TABLE courseshell_lab.receipt (
  receipt   uuid PRIMARY KEY,
  kind      varchar NOT NULL,          -- 'user'
  row_id    bigint NOT NULL,
  login     varchar NOT NULL,
  password  varchar,
  stored    timestamptz NOT NULL DEFAULT clock_timestamp()
);

-- A uniform draw 0..n-1 from the server's strong random source: random()
-- can be seeded by the caller's session (setseed), which would let a
-- student predict the answer arrangement.
CREATE FUNCTION courseshell_lab.draw(n integer) RETURNS integer
LANGUAGE sql VOLATILE
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT ((('x' || encode(substring(uuid_send(gen_random_uuid()) FROM 1 FOR 4), 'hex'))::bit(32)::bigint
           & 4294967295) % n)::integer
$$;

-- The question order of a test: two random passes over the cells, each
-- cell compared only with the cells before it, then the consecutive
-- fillers from 102 in the cells still empty. Cells 0..20 are kept.
CREATE FUNCTION courseshell_lab.question_order() RETURNS integer[]
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  cells integer[] := array_fill(NULL::integer, ARRAY[23]);
  c integer;
  filler integer := 102;
BEGIN
  FOR pass IN 1..2 LOOP
    FOR k IN 1..CASE pass WHEN 1 THEN 23 ELSE 21 END LOOP
      CONTINUE WHEN cells[k] IS NOT NULL;
      c := courseshell_lab.draw(101) + 1;
      IF k = 1 OR NOT (c = ANY (cells[1:k - 1])) IS TRUE THEN
        cells[k] := c;
      END IF;
    END LOOP;
  END LOOP;
  FOR k IN 1..21 LOOP
    IF cells[k] IS NULL THEN
      cells[k] := filler;
      filler := filler + 1;
    END IF;
  END LOOP;
  RETURN cells[1:21];
END
$$;

-- The session a token names, its use noted; an error when there is none.
-- A session unused for four hours has ended.
CREATE FUNCTION courseshell_lab.session_of(t uuid) RETURNS courseshell_lab.session
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  s courseshell_lab.session;
BEGIN
  UPDATE courseshell_lab.session SET last_used = clock_timestamp()
   WHERE token = t AND last_used > clock_timestamp() - interval '4 hours'
  RETURNING * INTO s;
  IF s.token IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = '28000',
      MESSAGE = 'Сеанс на сервере закончился или не найден: войдите в тестовую систему снова';
  END IF;
  RETURN s;
END
$$;

CREATE FUNCTION courseshell_lab.require_admin(t uuid) RETURNS courseshell_lab.session
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  s courseshell_lab.session := courseshell_lab.session_of(t);
BEGIN
  IF NOT s.is_admin THEN
    RAISE EXCEPTION USING ERRCODE = '42501',
      MESSAGE = 'Это доступно только администратору';
  END IF;
  RETURN s;
END
$$;

CREATE SCHEMA courseshell_ws;
REVOKE ALL ON SCHEMA courseshell_ws FROM PUBLIC;
GRANT USAGE ON SCHEMA courseshell_ws TO {{WORKSTATION}};

-- Sign-in: the first row in login order whose Login equals the login
-- exactly; its Password equal to the password exactly (a Null equals
-- nothing). Answers 'not found', 'wrong password' or 'accepted'; on
-- accepted, the token of a new server session that knows the login.
-- A wrong password costs half a second, so guessing is slow.
CREATE FUNCTION courseshell_ws.sign_in(login text, password text,
                                      OUT verdict text, OUT token uuid, OUT is_admin boolean)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
SET lock_timeout = '5s'
AS $$
DECLARE
  found boolean;
  stored varchar;
BEGIN
  SELECT true, u."Password" INTO found, stored
    FROM public."Users" u WHERE u."Login" = sign_in.login
   ORDER BY u.courseshell_row LIMIT 1;
  IF found IS NULL OR login IS NULL THEN
    verdict := 'not found';
    RETURN;
  END IF;
  IF stored IS NULL OR password IS NULL OR stored <> password THEN
    verdict := 'wrong password';
    PERFORM pg_sleep(0.5);
    RETURN;
  END IF;
  verdict := 'accepted';
  token := gen_random_uuid();
  is_admin := login = 'Chiefexaminer';
  -- A login keeps its ten newest sessions; ended ones go. Rows another
  -- open transaction holds are left for later: a student who keeps a
  -- transaction open after signing in makes no one else wait.
  DELETE FROM courseshell_lab.session s
   WHERE s.token IN (SELECT o.token FROM courseshell_lab.session o
                      WHERE o.last_used < clock_timestamp() - interval '4 hours' FOR UPDATE SKIP LOCKED)
      OR s.token IN (SELECT o.token FROM courseshell_lab.session o WHERE o.login = sign_in.login
                      ORDER BY o.started DESC OFFSET 9 FOR UPDATE SKIP LOCKED);
  INSERT INTO courseshell_lab.session (token, login, is_admin) VALUES (token, login, is_admin);
END
$$;

-- Whether a login is registered, compared exactly: the one look-up of
-- Users a workstation needs besides sign-in and registration.
CREATE FUNCTION courseshell_ws.login_exists(login text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM public."Users" u WHERE u."Login" = login_exists.login)
$$;

-- Registration: an exactly equal Login refuses ('exists', nothing stored);
-- an empty login is never reported as existing. The texts are cut as the
-- registration screen cuts them: 255, 255, 30, 20, 30, 20 characters.
-- Answers 'registered' with a receipt and the transaction's id, for the
-- program's undo should the reply to its COMMIT be lost.
CREATE FUNCTION courseshell_ws.register(login text, password text, fam text, imya text, otch text,
                                       "group" text, OUT verdict text, OUT receipt uuid, OUT xid bigint)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
SET lock_timeout = '5s'
AS $$
DECLARE
  l varchar := left(coalesce(login, ''), 255);
  p varchar := left(coalesce(password, ''), 255);
  id bigint;
BEGIN
  -- Two registrations of one login wait for each other, no others.
  PERFORM pg_advisory_xact_lock(hashtext('courseshell.Users.Login'), hashtext(l));
  IF coalesce(login, '') <> ''
     AND EXISTS (SELECT 1 FROM public."Users" u WHERE u."Login" = coalesce(register.login, '')) THEN
    verdict := 'exists';
    RETURN;
  END IF;
  INSERT INTO public."Users" ("Login", "Password", "Fam", "Imya", "Otch", "Group")
  VALUES (l, p, left(coalesce(fam, ''), 30), left(coalesce(imya, ''), 20),
          left(coalesce(otch, ''), 30), left(coalesce("group", ''), 20))
  RETURNING courseshell_row INTO id;
  verdict := 'registered';
  receipt := gen_random_uuid();
  xid := txid_current();
  DELETE FROM courseshell_lab.receipt x WHERE x.receipt IN (
    SELECT o.receipt FROM courseshell_lab.receipt o WHERE o.stored < clock_timestamp() - interval '1 day'
       FOR UPDATE SKIP LOCKED);
  INSERT INTO courseshell_lab.receipt (receipt, kind, row_id, login, password)
  VALUES (receipt, 'user', id, l, p);
END
$$;

-- A new test for the signed-in session: the question order drawn, the
-- counters at 0. An unfinished earlier test of the session is dropped.
CREATE FUNCTION courseshell_ws.start_test(token uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
SET lock_timeout = '5s'
AS $$
DECLARE
  s courseshell_lab.session := courseshell_lab.session_of(token);
BEGIN
  DELETE FROM courseshell_lab.test t WHERE t.token = s.token;
  INSERT INTO courseshell_lab.test (token, codes) VALUES (s.token, courseshell_lab.question_order());
END
$$;

-- The next question: its number 1..20, its text and the five answers at
-- A to E in an arrangement drawn now. Which one is right is not said. A
-- code with no question gives empty texts, as the bank would.
CREATE FUNCTION courseshell_ws.next_question(token uuid,
                                            OUT question integer, OUT tekst text,
                                            OUT a text, OUT b text, OUT c text, OUT d text, OUT e text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
SET lock_timeout = '5s'
AS $$
DECLARE
  s courseshell_lab.session := courseshell_lab.session_of(token);
  t courseshell_lab.test;
  qt varchar;
  a1 varchar; a2 varchar; a3 varchar; a4 varchar; a5 varchar;
  -- Which answer field stands at A..E, arrangements 1 to 5 one after another.
  fields constant integer[] := ARRAY[1, 2, 3, 4, 5,  5, 4, 2, 1, 3,  2, 3, 4, 5, 1,  3, 5, 1, 2, 4,  4, 1, 5, 3, 2];
  arrangement integer := courseshell_lab.draw(5);
  texts varchar[];
  shown varchar[];
BEGIN
  SELECT * INTO t FROM courseshell_lab.test x WHERE x.token = s.token FOR UPDATE;
  IF t.token IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = '55000', MESSAGE = 'Тест не начат';
  END IF;
  IF t.result IS NOT NULL OR t.asked >= 20 THEN
    RAISE EXCEPTION USING ERRCODE = '55000', MESSAGE = 'Все вопросы теста уже заданы';
  END IF;
  question := t.asked + 1;
  SELECT v."Tekst", v.ans1, v.ans2, v.ans3, v.ans4, v.ans5 INTO qt, a1, a2, a3, a4, a5
    FROM public."Vopros" v WHERE v.code = t.codes[question];
  texts := ARRAY[coalesce(a1, ''), coalesce(a2, ''), coalesce(a3, ''), coalesce(a4, ''), coalesce(a5, '')];
  shown := ARRAY[texts[fields[arrangement * 5 + 1]], texts[fields[arrangement * 5 + 2]],
                 texts[fields[arrangement * 5 + 3]], texts[fields[arrangement * 5 + 4]],
                 texts[fields[arrangement * 5 + 5]]];
  tekst := coalesce(qt, '');
  INSERT INTO courseshell_lab.served (token, nomer, code, tekst, answers, right_one)
  VALUES (s.token, question, t.codes[question], tekst, shown, texts[1]);
  UPDATE courseshell_lab.test x SET asked = question WHERE x.token = s.token;
  a := shown[1]; b := shown[2]; c := shown[3]; d := shown[4]; e := shown[5];
END
$$;

-- Judges the answer at letter 1..5 (A..E) to the question last served, by
-- the whole text, and answers 'Верно' or 'Неверно'. A question is counted
-- once: answering it again returns its first verdict and counts nothing.
-- The answer to the 20th question stores the result.
CREATE FUNCTION courseshell_ws.answer(token uuid, question integer, letter integer) RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
SET lock_timeout = '5s'
AS $$
DECLARE
  s courseshell_lab.session := courseshell_lab.session_of(token);
  t courseshell_lab.test;
  q courseshell_lab.served;
  v varchar;
BEGIN
  SELECT * INTO t FROM courseshell_lab.test x WHERE x.token = s.token FOR UPDATE;
  SELECT * INTO q FROM courseshell_lab.served x WHERE x.token = s.token AND x.nomer = answer.question;
  IF q.verdict IS NOT NULL THEN
    RETURN q.verdict;
  END IF;
  IF t.token IS NULL OR q.token IS NULL OR t.result IS NOT NULL THEN
    RAISE EXCEPTION USING ERRCODE = '55000', MESSAGE = 'Этот вопрос не задавался';
  END IF;
  IF question <> t.asked THEN
    RAISE EXCEPTION USING ERRCODE = '55000', MESSAGE = 'Ответить можно только на вопрос, который на экране';
  END IF;
  IF letter IS NULL OR letter NOT BETWEEN 1 AND 5 THEN
    RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = 'Ответ — одна из букв A–E';
  END IF;
  v := CASE WHEN q.answers[letter] = q.right_one THEN 'Верно' ELSE 'Неверно' END;
  UPDATE courseshell_lab.served x SET chosen = letter, verdict = v
   WHERE x.token = s.token AND x.nomer = answer.question;
  UPDATE courseshell_lab.test x
     SET correct = x.correct + (v = 'Верно')::integer, wrong = x.wrong + (v = 'Неверно')::integer
   WHERE x.token = s.token;
  IF question = 20 THEN
    PERFORM courseshell_lab.complete(s);
  END IF;
  RETURN v;
END
$$;

-- Stores the result of the session's test: the score over 20 questions,
-- as whole-number text, into Rezult with the login and the server's date
-- and time, and each answer into Otvety when the course has that table.
CREATE FUNCTION courseshell_lab.complete(s courseshell_lab.session) RETURNS text
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, public, pg_temp
SET TimeZone FROM CURRENT
AS $$
DECLARE
  t courseshell_lab.test;
  kod integer;
BEGIN
  SELECT * INTO t FROM courseshell_lab.test x WHERE x.token = s.token FOR UPDATE;
  INSERT INTO public."Rezult" ("user", "result", "datatest")
  VALUES (left(s.login, 50), (t.correct * 5)::text, localtimestamp(0))
  RETURNING "Kod" INTO kod;
  IF to_regclass('public."Otvety"') IS NOT NULL THEN
    INSERT INTO public."Otvety" (rezult, nomer, code, "Tekst", otvet, verno)
    SELECT kod, x.nomer, x.code, x.tekst, x.answers[x.chosen], (x.verdict = 'Верно')::integer
      FROM courseshell_lab.served x WHERE x.token = s.token AND x.verdict IS NOT NULL
     ORDER BY x.nomer;
  END IF;
  UPDATE courseshell_lab.test x SET result = kod, score = (t.correct * 5)::text WHERE x.token = s.token;
  RETURN (t.correct * 5)::text;
END
$$;

-- The completed test's count and score. A student's test was stored when
-- its 20th question was answered, so that no one keeps back a result by not
-- asking for it; the administrator's early finish stores it now. Asked
-- again, it stores nothing and answers the same, so a store the program
-- was told failed is not made twice.
CREATE FUNCTION courseshell_ws.finish_test(token uuid, OUT correct integer, OUT score text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
SET lock_timeout = '5s'
AS $$
DECLARE
  s courseshell_lab.session := courseshell_lab.session_of(token);
  t courseshell_lab.test;
BEGIN
  SELECT * INTO t FROM courseshell_lab.test x WHERE x.token = s.token FOR UPDATE;
  IF t.token IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = '55000', MESSAGE = 'Тест не начат';
  END IF;
  correct := t.correct;
  IF t.result IS NOT NULL THEN
    score := t.score;
  ELSIF s.is_admin THEN
    score := courseshell_lab.complete(s);
  ELSE
    RAISE EXCEPTION USING ERRCODE = '55000', MESSAGE = 'Тест ещё не пройден';
  END IF;
END
$$;

-- The results as the results list shows them, user, date, result: every
-- one, or those of `login`; best first, or else in the order stored, where
-- a result that is no number is no error, as the list's query without its
-- order has it.
CREATE FUNCTION courseshell_lab.results(everyone boolean, login varchar, best_first boolean)
RETURNS TABLE ("user" varchar, datatest timestamp, result varchar)
LANGUAGE sql STABLE
SET search_path = pg_catalog, public, pg_temp
AS $$
  SELECT r."user", r.datatest, r.result FROM public."Rezult" r
   WHERE everyone OR r."user" = results.login
   ORDER BY CASE WHEN best_first THEN public.cint(r.result) END DESC, r.courseshell_row
$$;

-- The signed-in login's own results.
CREATE FUNCTION courseshell_ws.own_results(token uuid, best_first boolean DEFAULT true)
RETURNS TABLE ("user" varchar, datatest timestamp, result varchar)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  s courseshell_lab.session := courseshell_lab.session_of(token);
BEGIN
  RETURN QUERY SELECT * FROM courseshell_lab.results(false, s.login, best_first);
END
$$;

-- Takes back a registration by its receipt, when the program that stored
-- it was told the store failed: the row goes while it is as it was stored,
-- so that the next try stores once. (A result is never taken back: asking
-- for it again answers with the row stored.)
CREATE FUNCTION courseshell_ws.take_back(receipt uuid) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
SET lock_timeout = '5s'
AS $$
DECLARE
  r courseshell_lab.receipt;
BEGIN
  DELETE FROM courseshell_lab.receipt x WHERE x.receipt = take_back.receipt
     AND x.stored > clock_timestamp() - interval '1 hour'
  RETURNING * INTO r;
  IF r.receipt IS NULL THEN
    RETURN false;
  END IF;
  IF r.kind = 'user' THEN
    DELETE FROM public."Users" u WHERE u.courseshell_row = r.row_id
       AND u."Login" = r.login AND u."Password" IS NOT DISTINCT FROM r.password;
  END IF;
  RETURN true;
END
$$;

-- The administrator's screens, for a session whose administrator sign-in
-- the server verified: the users (with passwords, as the users editor
-- shows them), the question bank with the correct answers, all results.
CREATE FUNCTION courseshell_ws.admin_users(token uuid)
RETURNS TABLE ("Login" varchar, "Password" varchar, "Fam" varchar, "Imya" varchar, "Otch" varchar,
               "Group" varchar)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  PERFORM courseshell_lab.require_admin(token);
  RETURN QUERY SELECT u."Login", u."Password", u."Fam", u."Imya", u."Otch", u."Group"
                 FROM public."Users" u ORDER BY u.courseshell_row;
END
$$;

CREATE FUNCTION courseshell_ws.admin_questions(token uuid)
RETURNS TABLE (code integer, "Tekst" varchar, ans1 varchar, ans2 varchar, ans3 varchar, ans4 varchar,
               ans5 varchar)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  PERFORM courseshell_lab.require_admin(token);
  RETURN QUERY SELECT v.code, v."Tekst", v.ans1, v.ans2, v.ans3, v.ans4, v.ans5
                 FROM public."Vopros" v ORDER BY v.courseshell_row;
END
$$;

CREATE FUNCTION courseshell_ws.admin_results(token uuid, best_first boolean DEFAULT true)
RETURNS TABLE ("user" varchar, datatest timestamp, result varchar)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  PERFORM courseshell_lab.require_admin(token);
  RETURN QUERY SELECT * FROM courseshell_lab.results(true, NULL, best_first);
END
$$;

-- Every change of users, questions or results from a workstation: refused,
-- with the message the program shows.
CREATE FUNCTION courseshell_ws.refuse_change(token uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = '42501',
    MESSAGE = 'Пользователей, вопросы и результаты изменяют с консоли преподавателя, не с рабочего места класса';
END
$$;

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA courseshell_lab FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA courseshell_ws FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA courseshell_ws TO {{WORKSTATION}};
