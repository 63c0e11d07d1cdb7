#pragma once

namespace sonveil {

// Whether token choices that vocabulary biasing changed are traced: SONVEIL_BIAS_LOG, read once
// per process (later changes of the variable have no effect). Off when the variable is absent
// or empty, "0", or "false" in any capitalisation; on for any other value ("no" included).
bool nemotronBiasLogEnabled();
// The rule for one value of the variable (null: absent).
bool nemotronBiasLogValue(const char* value);

}  // namespace sonveil
