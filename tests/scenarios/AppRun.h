// Runs the real app as a player's machine would (a child process, its own save and report in a fresh
// folder per test) and reads back what it printed, its exit status and its JSON report.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fortfall::test {

struct GameRun {
    int status = -1;
    std::string out;
    std::string err;
    nlohmann::json report;
};

class AppRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("fortfall-app-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The app with `args` (shell words), silent audio, its clip cache in Cache() rather than the home
    // folder; the report is read from Report() when there is one. `launcher` goes before the app's path
    // (an `env -u` or a `timeout`).
    GameRun Game(const std::string& args, const std::string& launcher = "") {
        GameRun r;
        std::filesystem::remove(Report());
        std::string errPath = (dir / "stderr.txt").string();
        std::string cmd = "SDL_AUDIODRIVER=dummy XDG_CACHE_HOME='" + Cache() + "' " + launcher + " '" + FORTFALL_APP_PATH + "' " + args + " 2>'" + errPath + "'";
        FILE* p = ::popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        while (p && std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
        int raw = p ? ::pclose(p) : -1;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = Read(errPath);
        std::ifstream in(Report());
        if (in) {
            try {
                r.report = nlohmann::json::parse(in);
            } catch (...) {
            }
        }
        return r;
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static int Lines(const std::string& s) {
        int n = 0;
        for (char c : s) n += c == '\n';
        return n;
    }
    std::string Prefs() const { return (dir / "prefs.sqlite").string(); }
    std::string Report() const { return (dir / "report.json").string(); }
    std::string Stats() const { return (dir / "stats.txt").string(); }
    std::string Cache() const { return (dir / "cache").string(); }

    std::filesystem::path dir;
};

}  // namespace fortfall::test
