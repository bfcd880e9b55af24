-- A question bank with one fault of each kind tools/check_base_sql.sh looks
-- for in the answers; faulty_bank.expected is the report it must give.
INSERT INTO Users VALUES ('Chiefexaminer', 'Admin', 'Администратор', '', '', '');

-- 121 sound questions whose correct answer is the shortest.
INSERT INTO Vopros (code, Tekst, ans1, ans2, ans3, ans4, ans5)
  WITH RECURSIVE n(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM n WHERE c < 121)
  SELECT c, 'Вопрос ' || c, 'верно', 'неверно 2', 'неверно 3', 'неверно 4', 'неверно 5' FROM n;

-- The correct answer strictly the longest in 27 of 121 (22.3 %): in 26 by a
-- little, in code 27 by far.
UPDATE Vopros SET ans1 = 'правильно!' WHERE code <= 26;
UPDATE Vopros SET ans1 = 'совершенно верно' WHERE code = 27;
-- As long as the longest wrong answer: not the longest.
UPDATE Vopros SET ans1 = 'ответ 123' WHERE code = 28;
-- Two answers that look the same on the buttons.
UPDATE Vopros SET ans3 = ' неверно 2 ' WHERE code = 30;
-- A wrong answer too long for its field.
UPDATE Vopros SET ans4 = printf('%.300c', 'ж') WHERE code = 31;
-- An absolute word marks a wrong answer; where the correct one says it too,
-- nothing is given away.
UPDATE Vopros SET ans5 = 'Никогда не бывает' WHERE code = 32;
UPDATE Vopros SET ans1 = 'Только так', ans2 = 'Только иначе' WHERE code = 33;
