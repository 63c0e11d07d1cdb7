#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/calendar/calendar_store.h"

namespace orvik::calendar {

struct CommandLine {
  std::vector<std::string> args;         // after "--out <path>" was taken off
  std::optional<std::string> outFile;
};

// "--out" counts only as the first argument and only with a path after it.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string accessText(platform::calendar::AccessState state);
// "#rrggbb" in lower case, or the empty text without a colour.
std::string hex(const std::optional<platform::calendar::Color>& color);
// The look-ahead of "events": a number clamped to [1, 48], 12 when the text is no number.
double eventHours(const std::string& text);

inline constexpr std::size_t kMaxEvents = 200;
inline constexpr std::size_t kMaxPeople = 30;
inline constexpr std::size_t kMaxNoteCharacters = 4000;

// Runs one command against the store and returns the JSON value to write.
nlohmann::json runCommand(platform::calendar::CalendarStore& store, const std::vector<std::string>& args,
                          std::chrono::system_clock::time_point now);

// Internet date and time in UTC, e.g. 2024-05-01T13:00:00Z.
std::string iso8601(std::chrono::sys_seconds time);

}  // namespace orvik::calendar
