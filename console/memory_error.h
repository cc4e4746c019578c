// The fatal out-of-memory exit; each program links its own variant.
#pragma once

[[noreturn]] void memory_error();
