#pragma once
// The interface texts in Turkish and English.

#include <string>

namespace tv {

class Session;

// Text i (0..133) of the session's active language, UTF-8; empty outside the table.
std::string LangText(const Session& s, int index);

}  // namespace tv
