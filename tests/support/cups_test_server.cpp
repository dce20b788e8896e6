// The server is started and stopped by the project's script, so tests and
// people use the same recipe; this process stops it by the pid the script
// recorded.
#include "cups_test_server.h"

#include <cstdlib>
#include <filesystem>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mes_test {
namespace {

const char kCupsd[] = "/usr/sbin/cupsd";

int runScript(const std::string& args) {
    // Appended piece by piece: GCC 12 warns falsely (-Warray-bounds) on a
    // chain of + over a literal-built string.
    std::string cmd = "bash '";
    cmd.append(MES_CUPS_TEST_SERVER).append("' ").append(args);
    return std::system(cmd.c_str());
}

}  // namespace

bool CupsTestServer::available() { return ::access(kCupsd, X_OK) == 0; }

CupsTestServer::~CupsTestServer() { stop(); }

void CupsTestServer::stop() {
    if (!dir_.empty()) runScript("stop '" + dir_ + "'");
    dir_.clear();
}

bool CupsTestServer::start(std::string& why) {
    std::string t = (std::filesystem::temp_directory_path() / "mes-cups.XXXXXX").string();
    if (!::mkdtemp(t.data())) {
        why = "mkdtemp failed";
        return false;
    }
    dir_ = t;
    if (runScript("start '" + dir_ + "' >/dev/null") != 0) {
        why = "cups-test-server.sh start failed (see its output above)";
        return false;
    }
    ::setenv("CUPS_SERVER", (dir_ + "/cups.sock").c_str(), 1);
    return true;
}

bool CupsTestServer::addQueue(const std::string& name, const std::string& uri) {
    return runScript("queue '" + dir_ + "' '" + name + "' '" + uri + "'") == 0;
}

PrinterListener::PrinterListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd_, 4) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    port_ = ntohs(a.sin_port);
}

PrinterListener::~PrinterListener() {
    if (fd_ >= 0) ::close(fd_);
}

std::string PrinterListener::receiveJob(int limitMs) {
    std::string got;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, limitMs) <= 0) return got;
    const int conn = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) return got;
    char buf[4096];
    for (;;) {
        pollfd q{conn, POLLIN, 0};
        if (::poll(&q, 1, limitMs) <= 0) break;
        const ssize_t n = ::read(conn, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    // Closing tells the socket backend the printer has taken the job.
    ::close(conn);
    return got;
}

}  // namespace mes_test
