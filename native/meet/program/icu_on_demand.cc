// ICU's C functions the program references, opened on the first call (on_demand_library.h): only
// the package's text paths call them (edit distances, the tokenizer's trimming), and no command
// of the recorder does. ICU's headers give each function the library's version as a suffix
// (u_charType is u_charType_72), which the definitions take on, and the library is found by its
// versioned name. The program must reference no ICU C++ class: those cannot be forwarded and
// bring the library back as a load-time dependency.
#include <unicode/uchar.h>
#include <unicode/ubrk.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <unicode/uvernum.h>

#include "meet/on_demand_library.h"

namespace {

orvik::meet::OnDemandLibrary icuLibrary("libicuuc.so." U_ICU_VERSION_SHORT);

}  // namespace

ORVIK_ON_DEMAND(icuLibrary, u_charType, 1)
ORVIK_ON_DEMAND(icuLibrary, u_strFromUTF8WithSub, 8)
ORVIK_ON_DEMAND(icuLibrary, u_strToUTF8WithSub, 8)
ORVIK_ON_DEMAND(icuLibrary, ubrk_close, 1)
ORVIK_ON_DEMAND(icuLibrary, ubrk_first, 1)
ORVIK_ON_DEMAND(icuLibrary, ubrk_next, 1)
ORVIK_ON_DEMAND(icuLibrary, ubrk_open, 5)
ORVIK_ON_DEMAND(icuLibrary, ubrk_setText, 4)
ORVIK_ON_DEMAND(icuLibrary, unorm2_getNFCInstance, 1)
ORVIK_ON_DEMAND(icuLibrary, unorm2_normalize, 6)
ORVIK_ON_DEMAND(icuLibrary, utf8_prevCharSafeBody, 5)
