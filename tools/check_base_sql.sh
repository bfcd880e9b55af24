#!/bin/sh
# Loads course/Base.sql into a scratch SQLite file and checks the question bank
# for the faults that would hurt a student: missing codes, empty or over-long
# fields, answers that repeat within a question (a repeated ans1 would be
# judged correct on two buttons), and answers that give the correct one away
# (ans1 is the correct answer): a correct answer that is the longest of the
# five too often or by far, or a wrong answer marked by "всегда"/"только"/
# "никогда". Prints one line per problem and exits non-zero.
# The rows come from the file, the tables from the program's own declaration
# (course-db --schema; COURSE_DB names the built tool).
set -eu
src=${1:-$(dirname "$0")/../course/Base.sql}
course_db=${COURSE_DB:-$(dirname "$0")/../build/course-db}
if [ ! -x "$course_db" ]; then
    echo "check_base_sql: no course-db at $course_db (build it, or set COURSE_DB)" >&2
    exit 2
fi
db=$(mktemp /tmp/base_check.XXXXXX)
trap 'rm -f "$db"' EXIT
rm -f "$db"
{ "$course_db" --schema; cat "$src"; } | sqlite3 -bail "$db"

problems=$(sqlite3 "$db" <<'SQL'
WITH RECURSIVE n(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM n WHERE c < 121)
SELECT 'missing code ' || c FROM n WHERE c NOT IN (SELECT code FROM Vopros);
SELECT 'empty field in code ' || code FROM Vopros
 WHERE coalesce(trim(Tekst), '') = '' OR coalesce(trim(ans1), '') = ''
    OR coalesce(trim(ans2), '') = '' OR coalesce(trim(ans3), '') = ''
    OR coalesce(trim(ans4), '') = '' OR coalesce(trim(ans5), '') = '';
-- Answers that differ only by surrounding blanks look the same on the buttons.
WITH t AS (SELECT code, trim(ans1) a1, trim(ans2) a2, trim(ans3) a3, trim(ans4) a4, trim(ans5) a5 FROM Vopros)
SELECT 'repeated answer in code ' || code FROM t
 WHERE a1 IN (a2, a3, a4, a5) OR a2 IN (a3, a4, a5) OR a3 IN (a4, a5) OR a4 = a5;
SELECT 'text over 255 in code ' || code FROM Vopros
 WHERE max(length(Tekst), length(ans1), length(ans2), length(ans3),
           length(ans4), length(ans5)) > 255;
SELECT 'answer over 100 in code ' || code FROM Vopros
 WHERE max(length(ans1), length(ans2), length(ans3), length(ans4), length(ans5)) > 100;

-- A student who always picks the longest answer must not pass: the correct
-- answer may be strictly the longest in at most 22 % of the questions, and
-- where it is, by no more than 1.3 times the next longest.
CREATE TEMP VIEW lengths AS
SELECT code, length(ans1) AS correct,
       max(length(ans2), length(ans3), length(ans4), length(ans5)) AS wrong
  FROM Vopros;
SELECT 'correct answer strictly the longest in ' || count(*) || ' of '
       || (SELECT count(*) FROM Vopros) || ' questions ('
       || printf('%.1f', 100.0 * count(*) / (SELECT count(*) FROM Vopros))
       || ' %, at most 22 % allowed): codes '
       || (SELECT group_concat(code, ' ') FROM (SELECT code FROM lengths WHERE correct > wrong ORDER BY code))
  FROM lengths WHERE correct > wrong
HAVING 100 * count(*) > 22 * (SELECT count(*) FROM Vopros);
SELECT 'correct answer of code ' || code || ' is ' || printf('%.2f', 1.0 * correct / wrong)
       || ' times as long as the longest wrong one (' || correct || ' to ' || wrong
       || ' characters, at most 1.3 allowed)'
  FROM lengths WHERE 10 * correct > 13 * wrong ORDER BY code;

-- Absolute words mark an answer as wrong unless the correct one uses them too.
CREATE TEMP VIEW wrong_answers AS
SELECT code, ans1, ans2 AS ans FROM Vopros UNION ALL SELECT code, ans1, ans3 FROM Vopros
UNION ALL SELECT code, ans1, ans4 FROM Vopros UNION ALL SELECT code, ans1, ans5 FROM Vopros;
SELECT 'absolute word in a wrong answer of code ' || code || ': ' || ans FROM wrong_answers
 WHERE (ans GLOB '*[Вв]сегда*' OR ans GLOB '*[Нн]икогда*' OR ans GLOB '*[Тт]олько*')
   AND NOT (ans1 GLOB '*[Вв]сегда*' OR ans1 GLOB '*[Нн]икогда*' OR ans1 GLOB '*[Тт]олько*')
 ORDER BY code;

SELECT 'user field too long: ' || Login FROM Users
 WHERE length(Login) > 255 OR length(Password) > 255 OR length(Fam) > 30
    OR length(Imya) > 20 OR length(Otch) > 30 OR length("Group") > 20;
SELECT 'bad result row ' || Kod FROM Rezult
 WHERE length("user") > 50 OR "result" GLOB '*[^0-9]*' OR "result" = ''
    OR datatest NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]';
SELECT 'no administrator row' WHERE NOT EXISTS
 (SELECT 1 FROM Users WHERE Login = 'Chiefexaminer');
SELECT 'unexpected table ' || name FROM sqlite_master
 WHERE type = 'table' AND name NOT IN ('Users', 'Vopros', 'Rezult', 'Otvety', 'sqlite_sequence');
SQL
)
if [ -n "$problems" ]; then
    printf '%s\n' "$problems"
    exit 1
fi
sqlite3 "$db" "SELECT count(*) || ' questions, ' ||
  (SELECT count(*) FROM Users) || ' users, ' ||
  (SELECT count(*) FROM Rezult) || ' results; longest question ' ||
  max(length(Tekst)) || ', longest answer ' ||
  max(max(length(ans1), length(ans2), length(ans3), length(ans4), length(ans5))) ||
  '; correct answer the longest in ' ||
  (SELECT count(*) FROM Vopros WHERE length(ans1) > max(length(ans2), length(ans3), length(ans4), length(ans5))) ||
  ', at most ' || (SELECT printf('%.2f', max(1.0 * length(ans1) / max(length(ans2), length(ans3), length(ans4), length(ans5))))
                     FROM Vopros) || ' times the longest wrong one'
  FROM Vopros"
