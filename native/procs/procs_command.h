#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/procinfo/process_table.h"
#include "platform/sensors/temperature_sensors.h"

namespace orvik::procs {

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitListFailed = 1;
inline constexpr int kExitNotAnApp = 2;
inline constexpr int kExitRefused = 3;
inline constexpr int kExitNoSensor = 4;

// The first line on standard error when no display could be opened: the cause and the remedy.
std::string noDisplayLine(const char* display);
// "quit <pid>": asks the application to quit.
int runQuit(const std::string& pidText, std::FILE* out, std::FILE* err);
// "temp": the processor temperature line.
int runTemperature(const platform::sensors::TemperatureSensors& sensors, std::FILE* out, std::FILE* err);
// Anything else: one line per readable process.
int runList(const platform::procinfo::ProcessTable& table, std::FILE* out);

// Chooses the mode by the exact argument count (arguments after the program name).
int runProcs(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace orvik::procs
