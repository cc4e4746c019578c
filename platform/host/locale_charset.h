// Whether the user's locale says the terminal takes UTF-8.
#pragma once

namespace dos::host {

// True when the character set of the locale that LC_ALL, LC_CTYPE and LANG
// name is UTF-8. A locale that is not installed is judged by its name
// ("en_GB.UTF-8"), as the terminal behind it takes what the name says.
bool locale_is_utf8();

}  // namespace dos::host
