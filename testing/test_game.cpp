/*
 * Builds a game folder with host folders of its own, fills it with settings, scripts, EX files and
 * plugins, and runs programs while capturing what they print. A game's Environment map can go to
 * RunHostProgram, which gives it to a child process, or to CScopedEnvironment, which changes the
 * calling process. RunHostProgram gathers both output streams in temporary files, and Boxes later
 * picks the marked lines out of the error text. One process-wide counter keeps the names of
 * several games in a process apart.
 */
#include "testing/test_game.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/text/sjis.h"
#include "testing/ex_compiled_writer.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"

extern char** environ;

namespace testsupport {

namespace {

// Atomic, so games made on different threads still get different numbers. It only grows, so a
// number is not used again after its game is gone.
std::atomic<int> g_gameCount{0};

// ctest names the build folder; run by hand, a test program finds it above
// its own folder (bin/).
std::string BuildFolder() {
    if (const char* build = std::getenv("VELTORUN_BUILD_DIR"))
        return build;
    // The error_code overload keeps a failed link lookup from throwing; the answer is then the
    // relative folder "build".
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // The first parent_path drops the program's name and the second drops bin:
    // /work/build/bin/some_test gives /work/build.
    return error ? std::string("build") : self.parent_path().parent_path().string();
}

std::string ReadHostFile(const std::string& path) {
    // A file that cannot be opened yields an empty string, because the iterator is then at its end
    // from the start.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

CTestGame::CTestGame() : m_root("veltorun-game") {
    const int number = ++g_gameCount;
    m_gameName = "TestGame" + std::to_string(number);
    // The process id keeps test programs that run at the same time apart, and the counter does so
    // within one process: the second game of process 4321 is TestBoot4321_2.
    m_bootName = "TestBoot" + std::to_string(::getpid()) + "_" + std::to_string(number);
    for (const char* folder : {"game", "home", "config", "data", "run"})
        std::filesystem::create_directories(m_root.Host(folder));
    // Replaces the folder's mode with 0700, because XDG_RUNTIME_DIR must be accessible to its
    // owner alone.
    std::filesystem::permissions(m_root.Host("run"), std::filesystem::perms::owner_all);
}

void CTestGame::WriteSettings(const std::string& extra) {
    std::string text = "GameName = \"" + m_gameName +
                       "\"\nCodeName = \"game.vxb\"\nSaveFolder = \"SaveData\"\n" + "BootName = \"" +
                       m_bootName + "\"\n" + extra;
    // The whole text is converted at once, so `extra` is UTF-8 like the default entries.
    // WriteRawSettings converts nothing and needs bytes already in the file's encoding.
    WriteRawSettings(platform::text::Utf8ToSjis(text));
}

void CTestGame::WriteRawSettings(const std::string& bytes) {
    m_root.Write("game/VeltoStart.ini", bytes);
}

bool CTestGame::WriteScript(const std::string& source, const std::string& name) {
    VxbImage image;
    CVxbAssembler assembler;
    std::string error;
    if (!assembler.Assemble(source, image, error)) {
        // Records a non-fatal failure: the calling test goes on unless it checks the result. A
        // failed save below only returns false.
        ADD_FAILURE() << error;
        return false;
    }
    return CVxbWriter::Save(image, GameHost(name));
}

bool CTestGame::WriteMainEX(const std::string& source) {
    CEXCompiledWriter writer;
    // The && keeps game.ex from being written when the source is rejected.
    return writer.AddSource(platform::text::Utf8ToSjis(source)) && writer.Save(GameHost("game.ex"));
}

bool CTestGame::InstallPlugin(const std::string& fixture, const std::string& as) {
    std::error_code error;
    const std::filesystem::path target = GameHost(as);
    // `as` may name sub-folders that do not exist yet. An error here is replaced by the outcome of
    // copy_file, which fails in turn if the folder is missing.
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::copy_file(BuiltPlugin(fixture), target,
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

std::string CTestGame::GameHost(const std::string& name) const {
    return name.empty() ? m_root.Host("game") : m_root.Host("game/" + name);
}

// Only composes the path and creates nothing. The last folder has to match the SaveFolder entry
// that WriteSettings puts in the settings, and the one above it the GameName entry.
std::string CTestGame::SaveDataHost(const std::string& name) const {
    const std::string folder = m_root.Host("home/Documents/Marovek/" + m_gameName + "/SaveData");
    return name.empty() ? folder : folder + "/" + name;
}

std::string CTestGame::GameSystem() const {
    return m_root.SystemFolder() + "\\game";
}

std::map<std::string, std::string> CTestGame::Environment() const {
    return {{"HOME", m_root.Host("home")},
            {"XDG_CONFIG_HOME", m_root.Host("config")},
            {"XDG_DATA_HOME", m_root.Host("data")},
            {"XDG_RUNTIME_DIR", m_root.Host("run")}};
}

// setenv changes the whole process, so create and destroy the object while no other thread reads
// the environment.
CScopedEnvironment::CScopedEnvironment(const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        const char* old = std::getenv(name.c_str());
        // The flag tells a variable that was unset from one that was empty. The old value is
        // copied before setenv, which may invalidate the pointer getenv returned.
        m_saved.push_back({name, {old != nullptr, old ? old : ""}});
        setenv(name.c_str(), value.c_str(), 1);
    }
}

CScopedEnvironment::~CScopedEnvironment() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second.first)
            setenv(it->first.c_str(), it->second.second.c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

std::vector<std::string> ProgramResult::Boxes() const {
    std::vector<std::string> boxes;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 tests just the start of the line; 6 is the prefix
        // length, so "[box] done" gives "done".
        if (line.rfind("[box] ", 0) == 0)
            boxes.push_back(line.substr(6));
    }
    return boxes;
}

// Output goes to files rather than pipes, so a child that prints a lot cannot block on a full pipe
// while the parent only waits for it to end.
ProgramResult RunHostProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& folder, const std::map<std::string, std::string>& environment,
                             int timeoutSeconds) {
    ProgramResult result;
    char outPattern[] = "/tmp/veltorun-out-XXXXXX";
    char errPattern[] = "/tmp/veltorun-err-XXXXXX";
    const int outFile = ::mkstemp(outPattern);
    const int errFile = ::mkstemp(errPattern);
    if (outFile < 0 || errFile < 0)
        return result;

    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // An inherited variable that `environment` also names is left out here and added below, so
        // the child does not see two values for it.
        if (!environment.count(name))
            envStrings.push_back(text);
    }
    for (const auto& [name, value] : environment)
        envStrings.push_back(name + "=" + value);
    // The pointers refer into envStrings, which must not grow from here on: a reallocation would
    // leave them dangling.
    std::vector<char*> envp;
    for (std::string& text : envStrings)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    // Made absolute because the child changes to `folder` before the program is started, where a
    // relative path would no longer lead to it.
    const std::string absolute = std::filesystem::absolute(program).string();
    std::vector<std::string> argStrings{absolute};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argStrings)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFile, 1);
    posix_spawn_file_actions_adddup2(&actions, errFile, 2);
    // Changes the folder of the child alone; the test process and its other threads keep theirs.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, absolute.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFile);
    ::close(errFile);
    // posix_spawn returns an error number on failure. The result then keeps exitCode -1 with
    // timedOut false.
    if (spawned == 0) {
        // The sanitizer builds run the program several times slower: the limit
        // grows with them, as the tests' own limits do.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds * VELTORUN_TEST_TIME_SCALE);
        int status = 0;
        for (;;) {
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child)
                break;
            // Checked after waitpid, so a child found to have ended is not reported as timed out
            // even if the limit has just passed.
            if (std::chrono::steady_clock::now() > deadline) {
                result.timedOut = true;
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A child ended by a signal has no exit code and leaves -1.
        if (!result.timedOut && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
    }
    // Read only once the child has been reaped, so what it wrote is complete, also after a
    // timeout.
    result.out = ReadHostFile(outPattern);
    result.err = ReadHostFile(errPattern);
    ::unlink(outPattern);
    ::unlink(errPattern);
    return result;
}

std::string BuiltProgram(const std::string& name) {
    return BuildFolder() + "/bin/" + name;
}

std::string BuiltPlugin(const std::string& name) {
    return BuildFolder() + "/plugins/" + name;
}

}  // namespace testsupport
