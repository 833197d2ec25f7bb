// zuro-class: the class server. Pupils open its address in a browser, log in with their
// codes and hand in programs; the teacher follows the gradebook.
#include "class_app.h"
#include "secrets.h"
#include "site_files.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;
using namespace zuro::server;

namespace {

constexpr int kUsageStatus = 2;
// Threads answering requests: far more than the grading machines, so that pupils waiting
// for a machine never keep the gradebook or a login waiting.
constexpr std::size_t kRequestThreads = 512;

const char* const kUsage =
    "usage: zuro-class serve [--tasks DIR] [--data DIR] [--listen ADDR:PORT]\n"
    "                        [--database postgresql://...] [--cert FILE --key FILE]\n"
    "                        [--site DIR] [--jobs N] [--behind-proxy ADDR]\n"
    "       zuro-class teacher --set-password [--data DIR] [--database postgresql://...]\n"
    "       zuro-class --version\n";

// An empty string means the option was not given, and zero jobs means one per processor. Both
// commands fill the same structure, so openStore() finds the same database for `serve` and
// `teacher`.
struct Options {
    std::string tasks;
    std::string data;
    std::string listen = "127.0.0.1:8080";
    std::string database;
    std::string cert;
    std::string key;
    std::string site;
    std::string proxy; // the load balancer's address, whose X-Forwarded-For is believed
    unsigned jobs = 0;
    bool setPassword = false;
};

// XDG_DATA_HOME/zuro, or ~/.local/share/zuro.
fs::path defaultDataFolder() {
    // A variable that is set but empty counts as unset, here and for HOME. Without either, the
    // data goes under the current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "zuro";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "zuro";
}

// Both commands open the store here, so each finds the schema migrated before its first query,
// whichever of them runs first on a new folder.
std::unique_ptr<Store> openStore(const Options& options) {
    std::unique_ptr<Database> database;
    if (!options.database.empty()) {
        // rfind with position 0 looks at the start of the text alone, so it is a prefix test. Both
        // spellings of the scheme are accepted.
        if (options.database.rfind("postgresql://", 0) != 0 &&
            options.database.rfind("postgres://", 0) != 0)
            throw std::runtime_error("--database takes a postgresql:// address");
        database = openPostgres(options.database);
    } else {
        const fs::path folder = options.data.empty() ? defaultDataFolder() : fs::path(options.data);
        // SQLite creates the database file but not the folders above it.
        fs::create_directories(folder);
        database = openSqlite((folder / "class.sqlite").string());
    }
    auto store = std::make_unique<Store>(std::move(database));
    store->migrate();
    return store;
}

// The page the pupils open: --site, else the page built beside this program, else the
// installed one.
fs::path siteFolder(const Options& options) {
    if (!options.site.empty())
        return options.site;
    std::error_code error;
    // The link leads to the running program wherever it was started from: a program at
    // /x/build/zuro-class looks in /x/build/web/site. When the link cannot be read the path means
    // nothing, so `error` is tested before the file is.
    const fs::path beside =
        fs::read_symlink("/proc/self/exe", error).parent_path() / "web" / "site";
    if (!error && fs::is_regular_file(beside / "index.html"))
        return beside;
    return ZURO_INSTALLED_SITE;
}

// Reads one line, with echo off when standard input is a terminal; from a pipe it reads the line
// without a prompt. The prompt goes to standard error, which leaves standard output alone. At the
// end of input the result is empty, which the length check in setPassword() refuses.
std::string readPassword(const char* prompt) {
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::cerr << prompt << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also throws away what was typed before the prompt, so stray keys do not become
        // part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter that ended the line was not echoed, so the cursor is moved on here.
        std::cerr << '\n';
    }
    return password;
}

int setPassword(const Options& options) {
    initialiseSecrets();
    const std::string password = readPassword("New teacher password: ");
    if (password.size() < 8) {
        std::cerr << "zuro-class: the password needs at least 8 characters\n";
        return 1;
    }
    // A password from a pipe is taken as it is: the second question is for a person, who cannot
    // see a slip while typing.
    if (isatty(STDIN_FILENO) && readPassword("Again: ") != password) {
        std::cerr << "zuro-class: the two passwords differ; nothing changed\n";
        return 1;
    }
    // The store is opened last, so a refused password creates no folder and changes no database.
    openStore(options)->setTeacherPasswordHash(hashPassword(password));
    std::cerr << "zuro-class: the teacher's password is set\n";
    return 0;
}

// The pupil's address: the peer's, or behind the load balancer the last one it added to
// X-Forwarded-For, so that the limit on wrong codes counts each pupil's machine.
std::string remoteAddress(const httplib::Request& http, const std::string& proxy) {
    const std::string forwarded = http.get_header_value("X-Forwarded-For");
    // The header is read only when the peer is the named proxy, since a client can send one with
    // whatever it likes in it.
    if (proxy.empty() || http.remote_addr != proxy || forwarded.empty())
        return http.remote_addr;
    // For "a, b" this gives " b", and the next line drops the blank. Without a comma rfind returns
    // npos, npos + 1 is 0, and the whole header is taken.
    std::string last = forwarded.substr(forwarded.rfind(',') + 1);
    last.erase(0, last.find_first_not_of(' '));
    return last;
}

// Turns the library's request into the one ClassApp takes. Header names are put in lower case
// because HTTP does not tell their case apart, so a lookup needs one spelling only.
Request requestOf(const httplib::Request& http, const std::string& proxy) {
    Request request;
    request.method = http.method;
    request.path = http.path;
    request.body = http.body;
    request.remoteAddress = remoteAddress(http, proxy);
    for (const auto& [name, value] : http.params)
        request.query.emplace(name, value);
    for (const auto& [name, value] : http.headers) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers.emplace(std::move(lower), value);
    }
    return request;
}

void reply(const Response& response, httplib::Response& http) {
    http.status = response.status;
    for (const auto& [name, value] : response.headers)
        http.set_header(name, value);
    http.set_content(response.body, response.contentType);
}

// The addresses pupils can reach: the one listened on, or each of this machine's own when
// it listens on all of them.
std::vector<std::string> addressesToOpen(const std::string& host) {
    // The wildcard address is nothing a pupil can type, so it is replaced by the machine's IPv4
    // addresses without loopback. If none is found, loopback is given; the result is never empty,
    // and serve() relies on that when it calls front().
    if (host != "0.0.0.0")
        return {host};
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // An interface may have no address at all, so the pointer is tested before the family
            // is read.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
                continue;
            char text[INET_ADDRSTRLEN] = {};
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
            if (std::string_view(text) != "127.0.0.1")
                addresses.emplace_back(text);
        }
        freeifaddrs(list);
    }
    if (addresses.empty())
        addresses.emplace_back("127.0.0.1");
    return addresses;
}

// A signal handler gets nothing but the signal's number, so the server it stops is reached through
// this pointer. serve() owns the server and sets the pointer only while the server is in use.
httplib::Server* runningServer = nullptr;

// Stopping makes listen_after_bind() return, so serve() ends in the ordinary way and its
// destructors run.
extern "C" void stopServing(int) {
    if (runningServer)
        runningServer->stop();
}

// Builds the parts in the order in which they lean on each other: store, tasks and grader, then
// the app that refers to them, then the server whose handlers refer to the app. Locals are
// destroyed in reverse, so none outlives what it uses. Problems are thrown, and main() prints them
// and exits with 1.
int serve(const Options& options) {
    initialiseSecrets();
    const auto colon = options.listen.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error("--listen takes ADDR:PORT, such as 0.0.0.0:8080");
    const std::string host = options.listen.substr(0, colon);
    const int port = std::stoi(options.listen.substr(colon + 1));
    const fs::path data = options.data.empty() ? defaultDataFolder() : fs::path(options.data);
    const fs::path tasksFolder = options.tasks.empty() ? data / "tasks" : fs::path(options.tasks);
    // On a first start the folder does not exist, and TaskList throws for a folder it cannot read.
    // An empty one gives a server with no tasks.
    fs::create_directories(tasksFolder);

    std::unique_ptr<Store> store = openStore(options);
    TaskList tasks(tasksFolder.string());
    // hardware_concurrency() may return 0 when the number is unknown; max keeps at least one
    // machine.
    Grader grader(options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency()));
    // The certificate alone decides, because main() has already refused one of the pair without
    // the other.
    const bool https = !options.cert.empty();
    ClassApp app(*store, tasks, grader, https);

    std::unique_ptr<httplib::Server> server;
    if (https) {
        server = std::make_unique<httplib::SSLServer>(options.cert.c_str(), options.key.c_str());
        // The constructor does not throw for a bad certificate or key, so the server has to be
        // asked.
        if (!server->is_valid())
            throw std::runtime_error("cannot use the certificate " + options.cert +
                                     " with the key " + options.key);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    // The library takes ownership of the pool it is given here.
    server->new_task_queue = [] { return new httplib::ThreadPool(kRequestThreads); };
    server->set_payload_max_length(kMostBodyBytes);
    // Nothing a page of this server shows runs a script of another place, or a script in
    // the page's text: names and programs stay text whatever they hold.
    server->set_default_headers(
        {{"Content-Security-Policy",
          "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
          "style-src-attr 'unsafe-inline'; "
          "img-src 'self' data:; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; "
          "form-action 'self'"},
         {"X-Content-Type-Options", "nosniff"},
         {"Referrer-Policy", "no-referrer"},
         // The page shows its class panel only for a class server.
         {"X-Zuro-Class", "1"},
         {"Cache-Control", "no-store"}});
    const fs::path site = siteFolder(options);
    if (!server->set_mount_point("/", site.string()))
        std::cerr << "zuro-class: the page is not at " << site.string()
                  << "; pupils get only the API (build it with web/build.sh)\n";
    // Runs on many request threads at once, so app.handle() is entered concurrently. The captured
    // references stay good because listen_after_bind() returns before serve() leaves its scope.
    const auto handler = [&](const httplib::Request& http, httplib::Response& response) {
        reply(app.handle(requestOf(http, options.proxy)), response);
    };
    server->Get("/api/.*", handler);
    server->Post("/api/.*", handler);
    server->Get(
        "/teacher(/[a-z.]*)?", [](const httplib::Request& http, httplib::Response& response) {
            // "/teacher" and "/teacher/" both give gradebook.html, and "/teacher/x.js" gives x.js.
            // The name is looked up in the built-in map and never reaches the file system.
            std::string name = http.path.substr(std::string_view("/teacher").size());
            name = name.empty() || name == "/" ? "gradebook.html" : name.substr(1);
            const auto file = kSiteFiles.find(name);
            if (file == kSiteFiles.end()) {
                response.status = 404;
                return;
            }
            // Whatever is neither .html nor .js goes out as a style sheet, so another kind of file
            // in the map needs its type added here.
            const std::string_view type = name.ends_with(".html") ? "text/html; charset=utf-8"
                                          : name.ends_with(".js") ? "text/javascript; charset=utf-8"
                                                                  : "text/css; charset=utf-8";
            response.set_content(std::string(file->second), std::string(type));
        });
    // Gives a JSON body to errors that have none, such as a request over the size limit. An answer
    // that already holds a body, like the app's own errors, is left as it is.
    server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty())
            return;
        const std::string reason = response.status == 413 ? "СЛИШКОМ БОЛЬШОЙ ЗАПРОС"
                                   : response.status == 404 ? "НЕ НАЙДЕНО"
                                                            : "НЕВЕРНЫЙ ЗАПРОС";
        response.set_content("{\"error\":\"" + reason + "\"}", "application/json; charset=utf-8");
    });

    // Both ways give the port in use or -1. With port 0 the system picks a free one, so the lines
    // below print `bound` and not the port asked for.
    const int bound =
        port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        throw std::runtime_error("cannot listen on " + options.listen);
    const char* scheme = https ? "https" : "http";
    for (const std::string& address : addressesToOpen(host))
        std::cout << "Pupils open " << scheme << "://" << address << ':' << bound << "/\n";
    std::cout << "The teacher's gradebook: " << scheme << "://" << addressesToOpen(host).front()
              << ':' << bound << "/teacher\n"
              << (https ? "Serving HTTPS with " + options.cert
                        : std::string("Serving plain HTTP, not encrypted (--cert and --key "
                                      "serve HTTPS)"))
              << '\n'
              << "Tasks: " << tasks.tasks()->size() << " from " << tasksFolder.string() << '\n'
              << "Store: "
              << (options.database.empty() ? (data / "class.sqlite").string() : "PostgreSQL")
              << '\n';
    if (!store->teacherPasswordHash())
        std::cout << "No teacher's password yet: set one with zuro-class teacher --set-password"
                  << (options.data.empty() ? "" : " --data " + options.data)
                  << (options.database.empty() ? "" : " --database " + options.database) << '\n';
    // The next call blocks until the server stops, and output to a pipe or log would sit in the
    // buffer until then.
    std::cout << std::flush;

    // Set before the handlers are installed, so a signal that arrives at once finds the server.
    runningServer = server.get();
    std::signal(SIGINT, stopServing);
    std::signal(SIGTERM, stopServing);
    server->listen_after_bind();
    // Cleared before the server is destroyed: a later signal then does nothing.
    runningServer = nullptr;
    return 0;
}

} // namespace

// Exits with 2 and the usage text for a command line it cannot take, with 1 for a failure in the
// work itself, and with 0 otherwise.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "zuro-class " << ZURO_VERSION << '\n';
        return 0;
    }
    if (args.empty() || (args[0] != "serve" && args[0] != "teacher")) {
        std::cerr << kUsage;
        return kUsageStatus;
    }
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Steps `i` onto the value, so the loop goes on after it: for "--jobs 4" at 1 and 2, the
        // next turn starts at 3. `arg` still refers to the option, which is how the message names
        // it.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw std::invalid_argument(arg + " needs a value");
            return args[++i];
        };
        // A number that stoul refuses lands in the same handler as an unknown option, so it too is
        // answered with the usage text.
        try {
            if (arg == "--tasks")
                options.tasks = value();
            else if (arg == "--data")
                options.data = value();
            else if (arg == "--listen")
                options.listen = value();
            else if (arg == "--database")
                options.database = value();
            else if (arg == "--cert")
                options.cert = value();
            else if (arg == "--key")
                options.key = value();
            else if (arg == "--site")
                options.site = value();
            else if (arg == "--behind-proxy")
                options.proxy = value();
            else if (arg == "--jobs")
                options.jobs = static_cast<unsigned>(std::stoul(value()));
            else if (arg == "--set-password" && args[0] == "teacher")
                options.setPassword = true;
            else
                throw std::invalid_argument("unknown option " + arg);
        } catch (const std::exception& error) {
            std::cerr << "zuro-class: " << error.what() << '\n' << kUsage;
            return kUsageStatus;
        }
    }
    // True when exactly one of the two was given.
    if (options.cert.empty() != options.key.empty()) {
        std::cerr << "zuro-class: --cert and --key go together\n";
        return kUsageStatus;
    }
    try {
        if (args[0] == "teacher") {
            if (!options.setPassword) {
                std::cerr << kUsage;
                return kUsageStatus;
            }
            return setPassword(options);
        }
        return serve(options);
    } catch (const std::exception& error) {
        std::cerr << "zuro-class: " << error.what() << '\n';
        return 1;
    }
}
