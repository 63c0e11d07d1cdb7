#pragma once

// The helpers moved to the shared text library; this path stays for existing includers.
#include "sonveil/text/unicode_text.h"
