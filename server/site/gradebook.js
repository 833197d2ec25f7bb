// The teacher's gradebook: the class's pupils and tasks, filled from the server every few
// seconds. Every name, program and text is put in as text, never as markup.

const POLL_MILLISECONDS = 2000;
let formToken = "";
let shownGradebook = "";
let openCell = null;

const $ = (id) => document.getElementById(id);

function element(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined) node.textContent = String(text);
    if (className) node.className = className;
    return node;
}

async function call(method, path, body) {
    const options = { method, headers: {}, credentials: "same-origin" };
    if (body !== undefined) {
        options.headers["Content-Type"] = "application/json";
        options.headers["X-Zuro-Token"] = formToken;
        options.body = JSON.stringify(body);
    }
    const response = await fetch(path, options);
    const type = response.headers.get("Content-Type") || "";
    const data = type.startsWith("application/json") ? await response.json() : await response.text();
    return { ok: response.ok, status: response.status, data };
}

function time(milliseconds) {
    return new Date(milliseconds).toLocaleString("ru-RU", { dateStyle: "short", timeStyle: "short" });
}

function renderGradebook(book) {
    const head = $("gradebook").tHead;
    const body = $("gradebook").tBodies[0];
    head.replaceChildren();
    body.replaceChildren();
    const titles = head.insertRow();
    titles.append(element("th", "УЧЕНИК"));
    for (const task of book.tasks) {
        const th = element("th", task.title + " ");
        const csv = element("a", "CSV");
        csv.href = "/api/teacher/export.csv?task=" + encodeURIComponent(task.name);
        th.append(csv);
        const cases = element("div", "", "cases");
        for (const c of task.cases)
            cases.append(element("div", `${c.name}: прошли ${c.passed}`));
        th.append(cases);
        titles.append(th);
    }
    titles.append(element("th", ""));
    for (const pupil of book.pupils) {
        const row = body.insertRow();
        const name = element("td", pupil.name + " ");
        const feedback = element("a", "отзывы");
        feedback.href = "/api/teacher/feedback?pupil=" + pupil.id;
        name.append(feedback);
        row.append(name);
        for (const task of book.tasks) {
            const cell = pupil.cells[task.name];
            const td = element("td", "", "cell");
            if (cell) {
                td.append(element("div", `${cell.best} из ${cell.most}`));
                td.append(element("div", `попыток: ${cell.tries}`));
                td.append(element("div", time(cell.last)));
                if (cell.best === cell.most) td.classList.add("full");
                if (cell.copied) {
                    td.classList.add("copied");
                    td.append(element("div", "≡ такая же программа у другого", "copy-mark"));
                }
                td.addEventListener("click", () => showCell(pupil, task));
            }
            row.append(td);
        }
        const actions = element("td");
        const code = element("button", "НОВЫЙ КОД");
        code.type = "button";
        code.addEventListener("click", () => newCode(pupil));
        actions.append(code);
        row.append(actions);
    }
}

async function refresh() {
    const result = await call("GET", "/api/teacher/gradebook");
    if (!result.ok) {
        if (result.status === 401 || result.status === 403) showLogin();
        return;
    }
    const text = JSON.stringify(result.data);
    $("status").textContent = "обновлено " + new Date().toLocaleTimeString("ru-RU");
    if (text === shownGradebook) return;
    shownGradebook = text;
    renderGradebook(result.data);
    if (openCell) showCell(openCell.pupil, openCell.task);
}

// The lines of `after` against `before`, each marked kept, added or removed: the longest
// common subsequence of the two, a removed line shown before the line that replaced it.
function lineDiff(before, after) {
    const a = before.split("\n");
    const b = after.split("\n");
    const common = Array.from({ length: a.length + 1 }, () => new Array(b.length + 1).fill(0));
    for (let i = a.length - 1; i >= 0; --i)
        for (let j = b.length - 1; j >= 0; --j)
            common[i][j] = a[i] === b[j] ? common[i + 1][j + 1] + 1
                                         : Math.max(common[i + 1][j], common[i][j + 1]);
    const lines = [];
    let i = 0;
    let j = 0;
    while (i < a.length || j < b.length) {
        if (i < a.length && j < b.length && a[i] === b[j]) {
            lines.push({ kind: "kept", text: a[i] }); ++i; ++j;
        } else if (i < a.length && (j === b.length || common[i + 1][j] >= common[i][j + 1])) {
            lines.push({ kind: "removed", text: a[i] }); ++i;
        } else {
            lines.push({ kind: "added", text: b[j] }); ++j;
        }
    }
    return lines;
}

async function showCell(pupil, task) {
    openCell = { pupil, task };
    const result = await call("GET", `/api/teacher/programs?pupil=${pupil.id}&task=${encodeURIComponent(task.name)}`);
    if (!result.ok) return;
    $("cell").hidden = false;
    $("cell-title").textContent = `${result.data.pupil} — ${task.title}`;
    const list = $("cell-programs");
    list.replaceChildren();
    let previous = null;
    for (const submission of result.data.submissions) {
        const box = element("div", "", "try");
        box.append(element("h3", `${time(submission.handedInAt)}: ${submission.points} из ${submission.most}`));
        box.append(element("pre", submission.program));
        if (submission.feedback) box.append(element("pre", submission.feedback.text));
        if (previous !== null) {
            box.append(element("div", "ИЗМЕНЕНИЯ С ПРОШЛОЙ ПОПЫТКИ:"));
            const diff = element("pre");
            for (const line of lineDiff(previous, submission.program))
                diff.append(element("div", (line.kind === "added" ? "+ " : line.kind === "removed" ? "- " : "  ") + line.text,
                                    line.kind === "kept" ? "" : line.kind));
            box.append(diff);
        }
        previous = submission.program;
        list.prepend(box);
    }
}

function showSheet(pupils) {
    const body = $("sheet-table").tBodies[0];
    body.replaceChildren();
    for (const pupil of pupils) {
        const row = body.insertRow();
        row.append(element("td", pupil.name));
        row.append(element("td", pupil.code, "code"));
    }
    $("sheet").hidden = false;
}

async function addPupils() {
    const result = await call("POST", "/api/teacher/pupils", { names: $("names").value });
    $("class-error").textContent = result.ok ? "" : result.data.error;
    if (!result.ok) return;
    $("names").value = "";
    showSheet(result.data.pupils);
    refresh();
}

async function newCode(pupil) {
    if (!confirm(`Дать ученику «${pupil.name}» новый код? Старый перестанет работать.`)) return;
    const result = await call("POST", "/api/teacher/code", { pupil: pupil.id });
    if (result.ok) showSheet([result.data]);
}

async function regrade() {
    const result = await call("POST", "/api/teacher/regrade", {});
    const moved = $("moved");
    moved.replaceChildren();
    if (!result.ok) {
        moved.textContent = result.data.error;
        return;
    }
    moved.append(element("div", result.data.changed.length
        ? "Изменились задачи: " + result.data.changed.join(", ") : "Задачи не изменились."));
    for (const m of result.data.moved)
        moved.append(element("div", `${m.pupil}, ${m.task}: было ${m.before}, стало ${m.after} из ${m.most}`));
    refresh();
}

function showLogin() {
    $("teacher").hidden = true;
    $("login").hidden = false;
    $("password").focus();
}

async function start() {
    const me = await call("GET", "/api/me");
    if (!me.ok || me.data.role !== "teacher") {
        showLogin();
        return;
    }
    formToken = me.data.formToken;
    $("login").hidden = true;
    $("teacher").hidden = false;
    await refresh();
}

$("login").addEventListener("submit", async (event) => {
    event.preventDefault();
    const result = await call("POST", "/api/teacher/login", { password: $("password").value });
    $("password").value = "";
    if (!result.ok) {
        $("login-error").textContent = result.data.error;
        return;
    }
    $("login-error").textContent = "";
    start();
});
$("add-pupils").addEventListener("click", addPupils);
$("names-file").addEventListener("change", async () => {
    const file = $("names-file").files[0];
    if (file) $("names").value = await file.text();
});
$("print").addEventListener("click", () => window.print());
$("regrade").addEventListener("click", regrade);
$("cell-close").addEventListener("click", () => { $("cell").hidden = true; openCell = null; });
$("logout").addEventListener("click", async () => {
    await call("POST", "/api/logout", {});
    formToken = "";
    showLogin();
});
setInterval(() => { if (formToken) refresh(); }, POLL_MILLISECONDS);
start();
