// A real FTP server on loopback for the delivery tests: pyftpdlib started on a
// free port with one user and a temporary root, stopped by its process id.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ftp_test_files.h"

namespace lgx::test {

namespace fs = std::filesystem;

// A fresh folder removed with its content at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        for (;;) {
            path_ = fs::temp_directory_path() / ("lgx_ftp_" + std::to_string(rd()));
            if (fs::create_directory(path_)) break;
        }
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A TCP port nobody listens on at the moment. Below 32768: the run keeps the
// port in a 16-bit signed number, and the kernel's own picks lie above it.
inline int FreePort() {
    static std::mt19937 rng(std::random_device{}());
    for (;;) {
        const int port = 20000 + static_cast<int>(rng() % 12000);
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (free) return port;
    }
}

inline bool Accepts(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

class FtpServer {
public:
    static constexpr const char* kUser = "lgxuser";
    static constexpr const char* kPass = "S3cr#t:pw";

    // Without a script: pyftpdlib itself; with one: that script, called with
    // port, user, password, root and the extra arguments.
    explicit FtpServer(const std::string& script = {}, std::vector<std::string> extra = {}) {
        fs::create_directories(root());
        port_ = FreePort();
        std::vector<std::string> args{"/usr/bin/python3"};
        if (script.empty()) {
            args.insert(args.end(), {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(port_), "-u", kUser,
                                     "-P", kPass, "-d", root().string(), "-w"});
        } else {
            args.insert(args.end(), {script, std::to_string(port_), kUser, kPass, root().string()});
            args.insert(args.end(), extra.begin(), extra.end());
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            const int log = ::open(logFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(log, 1);
            ::dup2(log, 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        for (int i = 0; i < 200 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (!Accepts(port_)) {
            Stop();
            throw std::runtime_error("FTP test server did not start: " + ReadBytes(logFile()));
        }
    }
    ~FtpServer() { Stop(); }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    int port() const { return port_; }
    fs::path root() const { return dir_.path() / "root"; }
    // How many logins the server has seen so far.
    int Logins() const {
        const std::string log = ReadBytes(logFile());
        int n = 0;
        for (size_t p = log.find("logged in"); p != std::string::npos; p = log.find("logged in", p + 1)) ++n;
        return n;
    }
    std::string Log() const { return ReadBytes(logFile()); }

private:
    std::string logFile() const { return (dir_.path() / "server.log").string(); }
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    ScratchDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace lgx::test
