// Runs a helper program (ffmpeg, openssl) with an argument list, never through a shell, and
// waits for it. Its output goes to a log file so that a failure can be diagnosed.
#pragma once

#include <string>
#include <vector>

namespace sim {

// Returns the exit status, or -1 when the program could not be started or was killed.
int runProgram(const std::vector<std::string>& argv, const std::string& workDir, const std::string& logFile);

// Full path of a program found on PATH, or "" when missing.
std::string findProgram(const std::string& name);

} // namespace sim
