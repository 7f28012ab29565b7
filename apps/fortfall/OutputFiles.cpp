/*
 * Vets the output paths from the command line before a run starts, and resolves the path an output
 * is written to. The check stops at the first path that cannot be used and returns one line about
 * it, which main prints before leaving with status 2. Nothing is opened or created here.
 */
#include "OutputFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/prefs/SaveFiles.h"

namespace fortfall::app {

std::string OutputFilesProblem(const Options& o, const std::string& savePath) {
    const std::pair<const char*, const std::string*> outputs[] = {{"--report", &o.reportFile},
                                                                  {"--record", &o.recordFile},
                                                                  {"--screenshot", &o.screenshotFile},
                                                                  {"--stats", &o.statsFile},
                                                                  {"--layout-report", &o.layoutReportFile}};
    for (const auto& [flag, path] : outputs) {
        // Only the report can go to standard output, so "-" after another flag is checked as an
        // ordinary file name.
        if (path->empty() || (*path == "-" && std::string(flag) == "--report")) continue;
        const std::string shown = ff::Log::Printable(*path);
        if (ff::WritesIntoSave(savePath, *path)) {
            return std::string(flag) + " names the save " + ff::Log::Printable(savePath) +
                   " or a file SQLite keeps beside it (" + shown + "); writing it would destroy the save";
        }
        struct stat info {};
        // A failing stat passes, since an output usually does not exist yet.
        if (::stat(path->c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            return std::string(flag) + ": " + shown +
                   (S_ISDIR(info.st_mode) ? " is a folder" : " is not a regular file");
        }
    }
    return {};
}

std::string OutputPath(const std::string& path) {
    std::error_code error;
    // Resolves the part of the path that exists and keeps the rest, so it also works for a new
    // file.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

}  // namespace fortfall::app
