// A Firebird server of the test's own, on a free loopback port, that the test
// may stop in the middle of a run without touching the shared server on 3050.
// It runs Debian's server binary on a root folder of its own (the
// installation's plugins and messages linked in, its own firebird.conf, lock
// folder and copy of the security database with a SYSDBA password of the
// test's choosing) and is ended by its process id.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace lgx::test {

class PrivateFbServer {
public:
    // Starts the server with its files under `folder`; Started() is false and
    // Error() says why when the installation does not allow it.
    explicit PrivateFbServer(const std::filesystem::path& folder) : root_(folder / "fbroot") {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path installed = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
        const fs::path security = "/var/lib/firebird/3.0/system/security3.fdb";
        const fs::path server = "/usr/sbin/firebird";
        if (!fs::exists(server, ec) || !fs::is_directory(installed, ec)) {
            Fail("no Firebird 3 server installed");
            return;
        }
        fs::create_directories(root_ / "lock", ec);
        // The engine refuses a character-set module reached through a link
        // out of its root, so the intl folder is a copy; the rest are links.
        for (auto& e : fs::directory_iterator(installed, ec)) {
            const std::string name = e.path().filename().string();
            if (name == "intl")
                fs::copy(e.path(), root_ / name, fs::copy_options::recursive, ec);
            else if (name != "firebird.conf" && name != "databases.conf")
                fs::create_symlink(e.path(), root_ / name, ec);
        }
        fs::copy_file(security, root_ / "security3.fdb", ec);
        if (ec) {
            Fail("the security database cannot be copied: " + ec.message());
            return;
        }

        port_ = FreePort();
        std::ofstream(root_ / "firebird.conf") << "RemoteServicePort = " << port_
                                               << "\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\n"
                                                  "UdfAccess = None\nSecurityDatabase = "
                                               << (root_ / "security3.fdb").string() << "\n";
        std::ofstream(root_ / "databases.conf") << "";

        std::random_device rd;
        password_ = "pw" + std::to_string(rd() % 1000000);
        // The embedded engine sets the password in the copy: no server needed.
        const std::string isql = "echo \"create or alter user SYSDBA password '" + password_ +
                                 "' using plugin Srp; commit;\" | " + Env() + " isql-fb -q -user SYSDBA '" +
                                 (root_ / "security3.fdb").string() + "' >'" + (root_ / "isql.out").string() +
                                 "' 2>&1";
        if (std::system(isql.c_str()) != 0) {
            Fail("the SYSDBA password cannot be set (see isql.out)");
            return;
        }

        const std::string log = (root_ / "server.out").string();
        const std::vector<std::string> env{"FIREBIRD=" + root_.string(), "FIREBIRD_LOCK=" + (root_ / "lock").string(),
                                           "FIREBIRD_TMP=" + root_.string(), "PATH=/usr/sbin:/usr/bin:/bin"};
        std::vector<char*> envp;
        for (const auto& kv : env) envp.push_back(const_cast<char*>(kv.c_str()));
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(server.c_str()), nullptr};
        // Only calls that are safe in the child of a process with threads.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that crashed
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execve(server.c_str(), argv, envp.data());
            ::_exit(127);
        }
        ::close(out);
        for (int i = 0; i < 300; ++i) {
            if (Accepts()) return;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                {
            Fail("the server ended at start (see " + log + ")");
            return;
        }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Stop();
        Fail("the server does not accept connections after 30 s");
    }
    ~PrivateFbServer() { Stop(); }
    PrivateFbServer(const PrivateFbServer&) = delete;
    PrivateFbServer& operator=(const PrivateFbServer&) = delete;

    bool Started() const { return error_.empty() && pid_ > 0; }
    const std::string& Error() const { return error_; }
    int port() const { return port_; }
    const std::string& password() const { return password_; }

    // Kills the server at once, as a crash or a pulled cable would end it.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    bool Accepts() const {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }

private:
    void Fail(const std::string& why) { error_ = why; }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Kill();
    }

    std::string Env() const {
        return "FIREBIRD='" + root_.string() + "' FIREBIRD_LOCK='" + (root_ / "lock").string() + "'";
    }

    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(s);
        return ntohs(a.sin_port);
    }

    std::filesystem::path root_;
    std::string error_, password_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace lgx::test
