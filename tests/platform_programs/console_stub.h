// The console that the host services write to in these tests: a screen
// model and both streams recorded, and keys handed out once some text has
// appeared.
#pragma once

#include <string>
#include <vector>

#include "platform/common/screen_model.h"
#include "platform/dos.h"

namespace console_stub {

extern dos::screen_model screen;
extern std::string out, err;
// The text written so far, as it stood at each flush.
extern std::vector<std::string> at_flush;
// Keys that become waiting once `after` has appeared in the output, and
// `after_ms` milliseconds more have passed.
extern std::vector<dos::key_code> keys;
extern std::string after;
extern int after_ms;

void reset();

}  // namespace console_stub
