"""The class server through its HTTP API, on the store ZURO_STORE names (sqlite or postgres).

Run: ZURO_CLASS=build/zuro-class ZURO_RUN=build/zuro-run python3 tests/server/api_test.py
"""

import copy
import os
import subprocess
import tempfile
import threading
import tomllib
import unittest
import urllib.parse

from class_server import ClassServer, example_program, postgres, stop_postgres, TEACHER_PASSWORD

ZURO_RUN = os.path.abspath(os.environ.get("ZURO_RUN", "build/zuro-run"))


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = ClassServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()


class PupilTest(ServerTest):
    def test_a_pupil_sees_their_name_the_tasks_and_only_their_own_results(self):
        anna, boris = self.server.pupils("Анна Петрова", "Борис Сидоров")
        self.assertEqual(anna.hand_in("sum", example_program("sum", "correct.ZUR")).status, 200)
        me = anna.get("/api/me").data
        self.assertEqual(me["name"], "Анна Петрова")
        self.assertEqual({t["name"] for t in me["tasks"]}, {"countdown", "doubling", "sum"})
        self.assertEqual([s["task"] for s in me["submissions"]], ["sum"])
        self.assertEqual(boris.get("/api/me").data["submissions"], [])

    def test_hand_in_is_accepted_with_the_points_and_russian_feedback(self):
        (pupil,) = self.server.pupils("Вера")
        cases = [("correct.ZUR", 3), ("wrong_answer.ZUR", None), ("endless_loop.ZUR", 0)]
        for program, points in cases:
            with self.subTest(program=program):
                reply = pupil.hand_in("sum", example_program("sum", program))
                self.assertEqual(reply.status, 200, reply.body)
                self.assertEqual(reply.data["verdict"], "ПРИНЯТО")
                self.assertEqual(reply.data["most"], 3)
                if points is not None:
                    self.assertEqual(reply.data["points"], points)
                feedback = reply.data["feedback"]
                self.assertEqual(len(feedback["cases"]), 3)
                if reply.data["points"] < 3:
                    failed = [c for c in feedback["cases"] if not c["passed"]]
                    self.assertTrue(failed[0]["status"])
                    self.assertRegex(failed[0]["status"], "[а-я]")
                    self.assertNotIn("pass", feedback["text"])

    def test_the_same_hand_in_sent_twice_is_stored_once(self):
        (pupil,) = self.server.pupils("Галина")
        program = example_program("sum", "correct.ZUR")
        first = pupil.hand_in("sum", program, key="one-hand-in")
        again = pupil.hand_in("sum", program, key="one-hand-in")
        self.assertEqual(first.data["id"], again.data["id"])
        self.assertEqual(len(pupil.get("/api/me").data["submissions"]), 1)

    def test_another_pupils_submission_is_not_found(self):
        owner, other = self.server.pupils("Дмитрий", "Евгения")
        mine = owner.hand_in("sum", example_program("sum", "correct.ZUR")).data["id"]
        self.assertEqual(owner.get(f"/api/submissions/{mine}").status, 200)
        stranger = other.get(f"/api/submissions/{mine}")
        missing = other.get("/api/submissions/999999")
        self.assertEqual(stranger.status, 404)
        self.assertEqual(stranger.body, missing.body)
        self.assertNotIn("ВЫВ", stranger.body)

    def test_a_pupils_copy_of_a_task_holds_no_hidden_case(self):
        (pupil,) = self.server.pupils("Зоя")
        reply = pupil.get("/api/task?name=countdown")
        self.assertEqual(reply.status, 200, reply.body)
        copy = tomllib.loads(reply.body)
        self.assertEqual(copy["title"], "Обратный счёт")
        self.assertEqual([c["name"] for c in copy["case"]], ["от трёх", "от одного"])
        self.assertFalse(any(c.get("hidden") for c in copy["case"]))
        self.assertNotIn("от пяти", reply.body)
        self.assertNotIn('"5"', reply.body, "the hidden case's answer and output stay here")
        with tempfile.TemporaryDirectory() as folder:
            task = os.path.join(folder, "countdown.toml")
            with open(task, "w", encoding="utf-8") as f:
                f.write(reply.body)
            program = os.path.join(folder, "correct.ZUR")
            with open(program, "w", encoding="cp1251") as f:
                f.write(example_program("countdown", "correct.ZUR"))
            check = subprocess.run([ZURO_RUN, "--check", task, program], capture_output=True)
        self.assertEqual(check.returncode, 0, check.stderr.decode())
        self.assertIn("от одного", check.stdout.decode())
        # The hand-in is still graded on every case.
        self.assertEqual(pupil.hand_in("countdown", example_program("countdown", "correct.ZUR"))
                         .data["most"], 3)

    def test_a_tasks_copy_is_refused_without_a_pupils_session(self):
        (pupil,) = self.server.pupils("Ян")
        no_task = (404, {"error": "НЕТ ТАКОЙ ЗАДАЧИ"})
        for name, refusal in [("../countdown", no_task), ("countdown/task.toml", no_task),
                              ("/etc/passwd", no_task), ("", no_task),
                              ("countdown\x00", (400, {"error": "НЕВЕРНЫЙ ЗАПРОС"})),
                              ("Я" * 101, (400, {"error": "НЕВЕРНЫЙ ЗАПРОС"}))]:
            with self.subTest(name=name):
                reply = pupil.get("/api/task?name=" + urllib.parse.quote(name))
                self.assertEqual((reply.status, reply.data), refusal)
        stranger = self.server.client().get("/api/task?name=countdown")
        self.assertEqual(stranger.status, 401)
        self.assertEqual(self.server.teacher().get("/api/task?name=countdown").status, 404)
        teacher = self.server.teacher()
        teacher.post("/api/teacher/code", {"pupil": pupil.pupil_id})
        self.assertEqual(pupil.get("/api/task?name=countdown").status, 401)

    def test_a_new_code_replaces_the_old_one_and_ends_its_sessions(self):
        (pupil,) = self.server.pupils("Жанна")
        teacher = self.server.teacher()
        fresh = teacher.post("/api/teacher/code", {"pupil": pupil.pupil_id}).data["code"]
        self.assertNotEqual(fresh, pupil.code)
        self.assertEqual(pupil.get("/api/me").status, 401)
        self.assertEqual(self.server.client().post("/api/login", {"code": pupil.code}).status, 401)
        again = self.server.client()
        self.assertEqual(again.post("/api/login", {"code": fresh.lower()}).data["name"], "Жанна")


class HostileInputTest(ServerTest):
    def test_a_pupils_cookie_opens_no_teacher_page(self):
        (pupil,) = self.server.pupils("Зоя")
        for method, path in [("GET", "/api/teacher/gradebook"),
                             ("GET", "/api/teacher/programs?pupil=1&task=sum"),
                             ("GET", "/api/teacher/export.csv?task=sum"),
                             ("GET", "/api/teacher/feedback?pupil=1"),
                             ("POST", "/api/teacher/pupils"), ("POST", "/api/teacher/code"),
                             ("POST", "/api/teacher/regrade")]:
            with self.subTest(path=path):
                reply = pupil.request(method, path, {"names": "Чужой", "pupil": 1}
                                      if method == "POST" else None)
                self.assertEqual(reply.status, 403)
                self.assertEqual(reply.data, {"error": "ЭТО СТРАНИЦА УЧИТЕЛЯ"})

    def test_changes_from_another_site_are_refused(self):
        (pupil,) = self.server.pupils("Игорь")
        body = {"task": "sum", "program": "ВЫВ", "key": "cross"}
        for headers in [{"Origin": "http://evil.example"}, {"Sec-Fetch-Site": "cross-site"},
                        {"X-Zuro-Token": "0" * 64}, {"Content-Type": "text/plain"}]:
            with self.subTest(headers=headers):
                reply = pupil.post("/api/submissions", body, headers=headers)
                self.assertIn(reply.status, (400, 403))
        self.assertEqual(pupil.get("/api/me").data["submissions"], [])

    def test_oversized_and_malformed_bodies_are_refused(self):
        (pupil,) = self.server.pupils("Кирилл")
        long_program = "ВЫВ\n" * 32001
        cases = [
            (b"{", 400), (b"[1, 2]", 400), (b"\xff\xfe", 400), (b'{"task": 5}', 400),
            (b'{"task": "sum", "program": "", "key": ""}', 400),
            (b'{"task": "sum", "program": "\\u0000", "key": "nul"}', 400),
            (b"x" * (5 * 1024 * 1024), 413),
            (('{"task": "sum", "key": "long", "program": %s}'
              % __import__("json").dumps(long_program)).encode(), 413),
        ]
        for raw, status in cases:
            with self.subTest(raw=raw[:40]):
                self.assertEqual(pupil.request("POST", "/api/submissions", raw=raw).status, status)
        teacher = self.server.teacher()
        self.assertEqual(teacher.post("/api/teacher/pupils", {"names": "Я" * 200}).status, 413)
        self.assertEqual(self.server.client().post("/api/login", {"code": "A" * 100}).status, 400)
        self.assertEqual(teacher.post("/api/teacher/pupils", {"names": "Я\u0000"}).status, 400)
        self.assertEqual(pupil.get("/api/me").data["submissions"], [])

    def test_path_tricks_in_task_names_find_no_task(self):
        (pupil,) = self.server.pupils("Лев")
        no_task = (404, {"error": "НЕТ ТАКОЙ ЗАДАЧИ"})
        for name, refusal in [("../sum", no_task), ("sum/../sum", no_task), ("/etc/passwd", no_task),
                              ("sum/task.toml", no_task), (".", no_task), ("", no_task),
                              ("sum\x00", (400, {"error": "НЕВЕРНЫЙ ЗАПРОС"}))]:
            with self.subTest(name=name):
                reply = pupil.hand_in(name, "ВЫВ")
                self.assertEqual((reply.status, reply.data), refusal)
        self.assertEqual(pupil.get("/api/me").data["submissions"], [])

    def test_markup_in_names_and_programs_comes_back_as_text(self):
        name = '<img src=x onerror="alert(1)">'
        (pupil,) = self.server.pupils(name)
        program = "ВЫВ <script>alert(2)</script>"
        pupil.hand_in("sum", program)
        teacher = self.server.teacher()
        book = teacher.get("/api/teacher/gradebook")
        self.assertIn(name, [p["name"] for p in book.data["pupils"]])
        self.assertTrue(book.headers["Content-Type"].startswith("application/json"))
        programs = teacher.get(f"/api/teacher/programs?pupil={pupil.pupil_id}&task=sum").data
        self.assertEqual(programs["submissions"][0]["program"], program)
        page = teacher.get("/teacher")
        policy = page.headers["Content-Security-Policy"]
        scripts = next(d for d in policy.split(";") if d.strip().startswith("script-src "))
        self.assertIn("'self'", scripts)
        self.assertNotIn("unsafe-inline", scripts)
        self.assertIn("default-src 'self'", policy)
        self.assertEqual(page.headers["X-Content-Type-Options"], "nosniff")


class WrongCodesTest(unittest.TestCase):
    def test_wrong_codes_in_a_loop_are_stopped_for_the_minute(self):
        server = ClassServer()
        try:
            sheet = server.teacher().post("/api/teacher/pupils", {"names": "Мария"}).data
            client = server.client()
            statuses = [client.post("/api/login", {"code": f"WRONG{i}"}).status for i in range(15)]
            self.assertEqual(statuses[:10], [401] * 10)
            self.assertEqual(set(statuses[10:]), {429})
            # Even the right code waits: a guesser cannot tell a hit from the limit.
            self.assertEqual(client.post("/api/login", {"code": sheet["pupils"][0]["code"]}).status, 429)
            self.assertEqual(client.post("/api/teacher/login", {"password": TEACHER_PASSWORD}).status, 429)
        finally:
            server.stop()


    def test_behind_a_load_balancer_each_pupils_machine_is_counted(self):
        server = ClassServer(extra=["--behind-proxy", "127.0.0.1"])
        try:
            client = server.client()
            guess = lambda address: client.post("/api/login", {"code": "WRONG"},
                                                headers={"X-Forwarded-For": address}).status
            self.assertEqual([guess("10.0.0.1") for _ in range(11)], [401] * 10 + [429])
            self.assertEqual(guess("10.0.0.2"), 401)
            self.assertEqual(guess("192.168.0.9, 10.0.0.1"), 429)
        finally:
            server.stop()


class TeacherTest(ServerTest):
    def test_a_wrong_password_opens_nothing(self):
        client = self.server.client()
        self.assertEqual(client.post("/api/teacher/login", {"password": "не тот"}).status, 401)
        self.assertEqual(client.get("/api/teacher/gradebook").status, 401)

    def test_the_sheet_gives_each_name_a_code_and_the_store_keeps_none(self):
        names = ["Ольга", "Павел", "Ольга"]
        sheet = self.server.teacher().post("/api/teacher/pupils",
                                           {"names": "\n  ".join(names) + "\n\n"}).data["pupils"]
        self.assertEqual([p["name"] for p in sheet], names)
        codes = [p["code"] for p in sheet]
        self.assertEqual(len(set(codes)), 3)
        self.assertTrue(all(len(c) == 12 for c in codes))
        if self.server.store == "sqlite":
            with open(os.path.join(self.server.data, "class.sqlite"), "rb") as f:
                stored = f.read()
            for code in codes:
                self.assertNotIn(code.encode(), stored)

    def test_the_gradebook_counts_tries_best_points_cases_and_copies(self):
        rita, semyon, taras = self.server.pupils("Рита", "Семён", "Тарас")
        correct = example_program("doubling", "correct.ZUR")
        rita.hand_in("doubling", example_program("doubling", "wrong_answer.ZUR"))
        rita.hand_in("doubling", correct)
        semyon.hand_in("doubling", correct + "\n\n")
        taras.hand_in("doubling", example_program("doubling", "correct_by_adding.ZUR"))
        book = self.server.teacher().get("/api/teacher/gradebook").data
        cells = {p["name"]: p["cells"].get("doubling") for p in book["pupils"]}
        self.assertEqual(cells["Рита"]["tries"], 2)
        self.assertEqual(cells["Рита"]["best"], cells["Рита"]["most"])
        self.assertTrue(cells["Рита"]["copied"])
        self.assertTrue(cells["Семён"]["copied"])
        self.assertFalse(cells["Тарас"]["copied"])
        task = next(t for t in book["tasks"] if t["name"] == "doubling")
        self.assertTrue(all(c["passed"] >= 3 for c in task["cases"]))

    def test_the_exports_are_zuro_runs_gradebook_and_feedback(self):
        server = ClassServer()
        try:
            names = ["Фёдор", "Ульяна"]  # listed in Russian order, whoever came first
            programs = ["failing_step.ZUR", "correct.ZUR"]
            pupils = server.pupils(*names)
            with tempfile.TemporaryDirectory() as folder:
                for pupil, name, program in zip(pupils, names, programs):
                    pupil.hand_in("countdown", example_program("countdown", "wrong_answer.ZUR"))
                    pupil.hand_in("countdown", example_program("countdown", program))
                    with open(os.path.join(folder, name), "w", encoding="cp1251") as f:
                        f.write(example_program("countdown", program))
                expected = subprocess.run(
                    [ZURO_RUN, "--check", os.path.join(server.tasks, "countdown", "task.toml"),
                     "Ульяна", "Фёдор", "--report", "csv", "--feedback", "feedback"],
                    cwd=folder, capture_output=True).stdout.decode()
                with open(os.path.join(folder, "feedback", "Фёдор.txt"), encoding="utf-8") as f:
                    expected_feedback = f.read()
            teacher = server.teacher()
            exported = teacher.get("/api/teacher/export.csv?task=countdown")
            self.assertTrue(exported.headers["Content-Type"].startswith("text/csv"))
            self.assertIn("\r\nУльяна,3,3,3,3,pass,pass,pass,", expected)
            self.assertEqual(exported.body, expected)
            feedback = teacher.get(f"/api/teacher/feedback?pupil={pupils[0].pupil_id}")
            self.assertEqual(feedback.body.rstrip("\n"), expected_feedback.rstrip("\n"))
        finally:
            server.stop()

    def test_changing_a_task_regrades_every_program_and_shows_what_moved(self):
        server = ClassServer()
        try:
            (pupil,) = server.pupils("Харитон")
            pupil.hand_in("sum", example_program("sum", "correct.ZUR"))
            task_file = os.path.join(server.tasks, "sum", "task.toml")
            with open(task_file, encoding="utf-8") as f:
                text = f.read()
            with open(task_file, "w", encoding="utf-8") as f:
                f.write(text.replace('output = ["СУММА:", "5"]', 'output = ["СУММА:", "6"]'))
            reply = server.teacher().post("/api/teacher/regrade")
            self.assertEqual(reply.data["changed"], ["sum"])
            self.assertEqual([(m["pupil"], m["before"], m["after"]) for m in reply.data["moved"]],
                             [("Харитон", 3, 2)])
            self.assertEqual(pupil.get("/api/me").data["submissions"][0]["points"], 2)
            self.assertEqual(server.teacher().post("/api/teacher/regrade").data,
                             {"changed": [], "moved": []})
        finally:
            server.stop()


@unittest.skipUnless(os.environ.get("ZURO_STORE") == "postgres", "several servers share PostgreSQL")
class SeveralServersTest(unittest.TestCase):
    def test_servers_started_at_once_on_one_database_serve_the_same_class(self):
        first = ClassServer()
        first.kill()
        first.database = postgres().new_database()  # not migrated yet
        servers = [first] + [copy.copy(first) for _ in range(2)]
        threads = [threading.Thread(target=server.start) for server in servers]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        try:
            first.set_password(TEACHER_PASSWORD)
            (pupil,) = first.pupils("Шура")
            stored = pupil.hand_in("sum", example_program("sum", "correct.ZUR")).data["id"]
            for server in servers[1:]:
                pupil.url = server.url
                self.assertEqual([s["id"] for s in pupil.get("/api/me").data["submissions"]],
                                 [stored])
        finally:
            for server in servers[1:]:
                server.kill()
            first.stop()


class RestartTest(unittest.TestCase):
    def test_hand_ins_and_sessions_outlive_a_restart(self):
        server = ClassServer()
        try:
            (pupil,) = server.pupils("Циля")
            stored = pupil.hand_in("sum", example_program("sum", "correct.ZUR")).data["id"]
            server.kill()
            server.start()
            pupil.url = server.url
            self.assertEqual([s["id"] for s in pupil.get("/api/me").data["submissions"]], [stored])
        finally:
            server.stop()


class HttpsTest(unittest.TestCase):
    def test_given_a_certificate_it_serves_https_and_says_so(self):
        with tempfile.TemporaryDirectory() as folder:
            cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days",
                            "1", "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
                           check=True, capture_output=True)
            server = ClassServer(extra=["--cert", cert, "--key", key])
            try:
                self.assertTrue(server.url.startswith("https://"))
                self.assertIn("Serving HTTPS", "".join(server.banner))
                client = server.teacher()
                self.assertIn("Secure", client.get("/api/me").headers.get("Set-Cookie", "Secure"))
                self.assertEqual(client.get("/api/teacher/gradebook").status, 200)
            finally:
                server.stop()


if __name__ == "__main__":
    try:
        unittest.main()
    finally:
        stop_postgres()
