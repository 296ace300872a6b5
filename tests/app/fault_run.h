// Whole runs of the built program under faults: the program started as a
// child process of the test (so that the test can limit it, watch its output
// folder and kill it), a tmpfs that runs full, and the checks every fault run
// shares.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app_process.h"

namespace lgx::test {

// The program started in the background from the test's folder with the
// environment Run gives it; stopped by its process id at the end.
class ProgramProcess {
public:
    ProgramProcess(const std::string& folder, const std::string& exe, const std::vector<std::string>& args,
                   const std::string& dataDir, const std::string& tmpDir) {
        // Everything the child needs is made before the fork: the test
        // process has threads, so the child only calls what is safe there.
        std::vector<std::string> env{"LEDGRIX_COMMON_DATA=" + dataDir, "TMPDIR=" + tmpDir};
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            if (kv.rfind("LEDGRIX_COMMON_DATA=", 0) != 0 && kv.rfind("TMPDIR=", 0) != 0) env.push_back(kv);
        }
        std::vector<char*> envp, argv{const_cast<char*>(exe.c_str())};
        for (auto& kv : env) envp.push_back(kv.data());
        envp.push_back(nullptr);
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string outFile = folder + "/out.txt";
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ~ProgramProcess() {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool Done() {
        if (!done_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
        return done_;
    }
    // Waits for the end; false when the program still runs after `seconds`
    // (it is killed then).
    bool Wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!Done()) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status_, 0);
                done_ = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        done_ = true;
    }
    bool Killed() const { return done_ && WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }
    int ExitCode() const { return done_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool done_ = false;
};

// What a watch of the output folder saw until the program ended or was killed.
struct KillOutcome {
    bool killed = false;         // killed while its temporary was being written
    bool targetReplaced = false; // the target got its new content before the kill landed
    std::string temp;            // the temporary it was killed at
};

// Watches folder and kills the program as soon as a temporary (a hidden file)
// there has been written to, or the nth temporary of a set of files. Ends
// when the program ends or after `seconds`.
inline KillOutcome KillWhenTempIsWritten(ProgramProcess& p, const std::string& folder, const std::string& target,
                                         double seconds = 60, size_t nth = 1) {
    KillOutcome r;
    std::set<std::string> temps;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(fd, folder.c_str(), IN_MODIFY | IN_MOVED_TO);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    alignas(inotify_event) char buf[8192];
    auto drain = [&]() {
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
            for (char* e = buf; e < buf + n;) {
                auto* ev = reinterpret_cast<inotify_event*>(e);
                const std::string name = ev->len ? ev->name : "";
                if ((ev->mask & IN_MODIFY) && !name.empty() && name[0] == '.' && !r.killed &&
                    temps.insert(name).second && temps.size() >= nth) {
                    ::kill(p.pid(), SIGKILL);
                    r.killed = true;
                    r.temp = name;
                }
                if ((ev->mask & IN_MOVED_TO) && name == target) r.targetReplaced = true;
                e += sizeof(inotify_event) + ev->len;
            }
        }
    };
    while (!r.killed && !p.Done() && std::chrono::steady_clock::now() < until) {
        pollfd pf{fd, POLLIN, 0};
        if (::poll(&pf, 1, 20) > 0) drain();
    }
    if (!p.Done()) p.Kill();
    drain();  // a rename that still made it before the kill landed
    ::close(fd);
    return r;
}

// A small tmpfs mounted on a folder for the test's lifetime (needs root);
// Mounted() is false where the system does not allow it.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& dir, const std::string& size = "1m") : dir_(dir) {
        std::filesystem::create_directories(dir);
        mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0755").c_str()) == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }

    // Fills the disk with a file of that name until nothing is left.
    void Fill(const std::string& name) {
        const int fd = ::open((dir_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

    // Fills the disk with a file of that name until about `bytes` (whole
    // pages) are left: room for some files of a run and not for all.
    void FillLeaving(const std::string& name, uint64_t bytes) {
        struct statvfs st {};
        if (::statvfs(dir_.c_str(), &st) != 0) return;
        const uint64_t page = 4096, free = uint64_t{st.f_bavail} * st.f_frsize;
        const uint64_t keep = (bytes + page - 1) / page * page;
        if (free <= keep) return;
        const int fd = ::open((dir_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> block(page, 'f');
        for (uint64_t left = free - keep; left > 0; left -= page)
            if (::write(fd, block.data(), block.size()) <= 0) break;
        ::close(fd);
    }

private:
    std::string dir_;
    bool mounted_ = false;
    std::string error_;
};

// The hidden files of a folder: the temporaries a writer left.
inline std::vector<std::string> HiddenFiles(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.empty() && name[0] == '.') names.push_back(name);
    }
    return names;
}

}  // namespace lgx::test
