// The module orvik-meet-normwright.so: the whole normalization engine, linked in whole, with its
// exported functions (normwright.h) as the module's only exports. The program opens it on the
// first call into one of them (normwright_on_demand.cc).
#include "normwright/normwright.h"
