"""Starts zuro-class on a store of its own and talks to it as a browser does.

ZURO_CLASS names the program; ZURO_STORE is "sqlite" (a file in a temporary folder) or
"postgres" (a PostgreSQL server started in a temporary folder for the test run).
"""

import http.cookiejar
import json
import os
import pwd
import re
import shutil
import socket
import ssl
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

ZURO_CLASS = os.environ.get("ZURO_CLASS", "build/zuro-class")
EXAMPLE_TASKS = os.environ.get("ZURO_EXAMPLE_TASKS", "examples/tasks")
PG_BIN = "/usr/lib/postgresql/15/bin"
TEACHER_PASSWORD = "учительский пароль"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Postgres:
    """A PostgreSQL server of its own in a temporary folder, on a free port of 127.0.0.1.

    initdb refuses to run as root: as root, the server runs as nobody, who owns the folder.
    """

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="zuro-pg-")
        os.chmod(self.folder, 0o755)
        self.data = os.path.join(self.folder, "data")
        self.port = free_port()
        self.prefix = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.folder, nobody.pw_uid, nobody.pw_gid)
            self.prefix = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}",
                           "--clear-groups", "--"]
        self._run([f"{PG_BIN}/initdb", "-D", self.data, "-U", "zuro", "--auth=trust",
                   "--encoding=UTF8", "--locale=C.UTF-8", "--no-sync"])
        self._run([f"{PG_BIN}/pg_ctl", "-D", self.data, "-w", "-l",
                   os.path.join(self.folder, "log"), "-o",
                   f"-p {self.port} -k {self.folder} -c listen_addresses=127.0.0.1 "
                   "-c fsync=off -c max_connections=200", "start"])
        self._run([f"{PG_BIN}/createdb", "-h", "127.0.0.1", "-p", str(self.port), "-U", "zuro",
                   "zuro"])
        self.databases = 0

    def _run(self, command):
        subprocess.run(self.prefix + command, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, cwd=self.folder)

    def new_database(self):
        """The address of a database no test has used yet."""
        self.databases += 1
        name = f"class{self.databases}"
        self._run([f"{PG_BIN}/createdb", "-h", "127.0.0.1", "-p", str(self.port), "-U", "zuro",
                   name])
        return f"postgresql://zuro@127.0.0.1:{self.port}/{name}"

    def stop(self):
        subprocess.run(self.prefix + [f"{PG_BIN}/pg_ctl", "-D", self.data, "-m", "immediate",
                                      "stop"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, cwd=self.folder)
        shutil.rmtree(self.folder, ignore_errors=True)


_postgres = None


def postgres():
    global _postgres
    if _postgres is None:
        _postgres = Postgres()
    return _postgres


def stop_postgres():
    global _postgres
    if _postgres is not None:
        _postgres.stop()
        _postgres = None


class ClassServer:
    """One zuro-class with its own store and a copy of the example tasks."""

    def __init__(self, store=None, tasks=None, extra=()):
        self.store = store or os.environ.get("ZURO_STORE", "sqlite")
        self.folder = tempfile.mkdtemp(prefix="zuro-class-")
        self.data = os.path.join(self.folder, "data")
        self.tasks = os.path.join(self.folder, "tasks")
        shutil.copytree(tasks or EXAMPLE_TASKS, self.tasks)
        self.database = postgres().new_database() if self.store == "postgres" else None
        self.extra = list(extra)
        self.process = None
        self.set_password(TEACHER_PASSWORD)
        self.start()

    def store_options(self):
        options = ["--data", self.data]
        if self.database:
            options += ["--database", self.database]
        return options

    def set_password(self, password):
        subprocess.run([ZURO_CLASS, "teacher", "--set-password"] + self.store_options(),
                       input=password + "\n", text=True, check=True, capture_output=True)

    def start(self, port=0):
        self.process = subprocess.Popen(
            [ZURO_CLASS, "serve", "--tasks", self.tasks, "--listen", f"127.0.0.1:{port}",
             "--jobs", "4"] + self.store_options() + self.extra,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.banner = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("zuro-class did not start: " + self.process.stderr.read())
            self.banner.append(line)
            match = re.match(r"Pupils open (https?://[^/]+)/", line)
            if match:
                self.url = match.group(1)
            if line.startswith("Store:"):
                return

    def kill(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()

    def stop(self):
        """Stops the server as Ctrl+C does; it must end cleanly (also under the sanitizers,
        whose reports end it with a failure)."""
        status = 0
        if self.process and self.process.poll() is None:
            self.process.terminate()
            status = self.process.wait(timeout=30)
            errors = self.process.stderr.read()
            self.process.stdout.close()
            self.process.stderr.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        if status != 0:
            raise RuntimeError(f"zuro-class ended with {status}: {errors}")

    def client(self):
        return Client(self.url)

    def teacher(self):
        client = self.client()
        reply = client.post("/api/teacher/login", {"password": TEACHER_PASSWORD})
        assert reply.status == 200, reply.data
        return client

    def pupils(self, *names):
        """Adds the pupils and logs each in: their clients, in the order of the names."""
        sheet = self.teacher().post("/api/teacher/pupils", {"names": "\n".join(names)}).data
        clients = []
        for entry in sheet["pupils"]:
            client = self.client()
            reply = client.post("/api/login", {"code": entry["code"]})
            assert reply.status == 200, reply.data
            client.pupil_id = entry["id"]
            client.code = entry["code"]
            clients.append(client)
        return clients


class Reply:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body
        try:
            self.data = json.loads(body)
        except ValueError:
            self.data = None


class Client:
    """A browser's view of the server: its own cookies, the form token, same-origin
    requests."""

    def __init__(self, url):
        self.url = url
        self.jar = http.cookiejar.CookieJar()
        context = ssl.create_default_context()
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(self.jar),
                                                  urllib.request.HTTPSHandler(context=context))
        self.token = ""

    def request(self, method, path, body=None, headers=None, raw=None, timeout=60):
        data = raw if raw is not None else (
            json.dumps(body).encode() if body is not None else None)
        request = urllib.request.Request(self.url + path, data=data, method=method)
        if data is not None:
            request.add_header("Content-Type", "application/json")
            request.add_header("Origin", self.url)
            request.add_header("Sec-Fetch-Site", "same-origin")
            if self.token:
                request.add_header("X-Zuro-Token", self.token)
        for name, value in (headers or {}).items():
            request.add_header(name, value)
        try:
            with self.opener.open(request, timeout=timeout) as response:
                reply = Reply(response.status, response.headers, response.read().decode())
        except urllib.error.HTTPError as error:
            reply = Reply(error.code, error.headers, error.read().decode())
        if reply.data and isinstance(reply.data, dict) and "formToken" in reply.data:
            self.token = reply.data["formToken"]
        return reply

    def get(self, path, **options):
        return self.request("GET", path, **options)

    def post(self, path, body=None, **options):
        return self.request("POST", path, body if body is not None else {}, **options)

    def hand_in(self, task, program, key=None, **options):
        return self.post("/api/submissions", {"task": task, "program": program,
                                              "key": key or f"{time.monotonic_ns()}"}, **options)


def example_program(task, name):
    with open(os.path.join(EXAMPLE_TASKS, task, name), encoding="cp1251") as f:
        return f.read()
