#include "main/core/language.h"

#include "main/core/session.h"

namespace tv {

std::string LangText(const Session&, int) { return {}; }

}  // namespace tv
