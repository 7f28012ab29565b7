// Every benchmark program starts its platform services as the headless game does: the local consent,
// advert and analytics services over a save folder of its own (a fresh temporary folder, removed at exit),
// so the shipped scenes' start-up components find what they ask for.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/services/PlatformServices.h"

namespace {

class BenchSaveFolder {
public:
    BenchSaveFolder() {
        std::error_code ec;
        _folder = std::filesystem::temp_directory_path(ec) / ("fortfall-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_folder, ec);
        if (ec) {
            std::fprintf(stderr, "error: bench: cannot make a save folder at %s: %s\n", _folder.c_str(),
                         ec.message().c_str());
            _folder.clear();
        }
        ff::InstallLocalServices(_folder.string(), true);
    }
    ~BenchSaveFolder() {
        std::error_code ec;
        if (!_folder.empty()) std::filesystem::remove_all(_folder, ec);
    }

private:
    std::filesystem::path _folder;
};

const BenchSaveFolder kSaveFolder;

}  // namespace
