// A private CUPS server for one test, run by scripts/cups-test-server.sh, and
// a TCP listener standing in for a network label printer (port 9100 style).
#pragma once

#include <string>

namespace mes_test {

class CupsTestServer {
public:
    // True when cupsd is installed; tests skip otherwise.
    static bool available();
    ~CupsTestServer();
    // Starts cupsd in its own folder and points this process's CUPS client
    // at it (CUPS_SERVER). On failure returns false with the reason.
    bool start(std::string& why);
    // Adds an enabled raw queue `name` on the device `uri`.
    bool addQueue(const std::string& name, const std::string& uri);
    // Stops cupsd now (the destructor does it otherwise).
    void stop();
    const std::string& folder() const { return dir_; }

private:
    std::string dir_;
};

class PrinterListener {
public:
    PrinterListener();   // listens on 127.0.0.1, a free port
    ~PrinterListener();
    bool ok() const { return fd_ >= 0; }
    int port() const { return port_; }
    // Accepts one connection and reads it to its end. Gives up after
    // `limitMs` without progress, so a broken set-up fails instead of hanging.
    std::string receiveJob(int limitMs = 60000);

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace mes_test
