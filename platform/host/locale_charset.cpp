#include "platform/host/locale_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace dos::host {
namespace {

bool names_utf8(const char* text) {
    return text != nullptr && (strcasestr(text, "UTF-8") != nullptr || strcasestr(text, "UTF8") != nullptr);
}

// The locale name that decides the character type, as setlocale takes it.
const char* character_type_locale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

}  // namespace

bool locale_is_utf8() {
    // Asked apart from the process's own locale, which the start may have
    // set differently for its library calls.
    const locale_t chosen = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (chosen == static_cast<locale_t>(nullptr)) return names_utf8(character_type_locale());
    const bool utf8 = names_utf8(nl_langinfo_l(CODESET, chosen));
    freelocale(chosen);
    return utf8;
}

}  // namespace dos::host
