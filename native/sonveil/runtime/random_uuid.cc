#include "sonveil/runtime/random_uuid.h"

#include <uuid/uuid.h>

namespace sonveil {

std::string randomUuidText() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return text;
}

}  // namespace sonveil
