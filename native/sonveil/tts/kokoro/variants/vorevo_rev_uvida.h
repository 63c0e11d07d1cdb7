#pragma once

// Kokoro's error family is defined with the front ends, which throw it too; this header adds the
// variant type its voiceNotFound case names.
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_variant.h"
