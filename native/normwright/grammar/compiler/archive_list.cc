#include "normwright/grammar/bundled_archives.h"

namespace normwright::grammar::bundled {

const std::vector<const Archive*>& all() {
  static const std::vector<const Archive*> archives = {
      &en_classify, &en_verbalize, &en_postprocess, &zh_classify, &zh_verbalize,
      &ja_classify, &ja_verbalize, &fr_classify,    &fr_verbalize, &es_classify,
      &es_verbalize, &de_classify, &de_verbalize,   &hi_classify,  &hi_verbalize,
      &hi_postprocess};
  return archives;
}

}  // namespace normwright::grammar::bundled
