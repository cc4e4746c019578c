// The key codes that the programs compare, by their meaning. Programs
// compare whole 16-bit codes; letters by their upper-case codes.
#pragma once

#include "platform/pc_keys.h"

namespace keys {

using dos::key_code;

constexpr key_code ESC = dos::pc::esc;
constexpr key_code CANCEL = dos::pc::calc_cancel;  // the calculator's cancel key
constexpr key_code ENTER = dos::pc::enter;
constexpr key_code EXE = dos::pc::calc_enter;  // the calculator's enter key
constexpr key_code BACKSPACE = dos::pc::backspace;
constexpr key_code DEL = dos::pc::del;
constexpr key_code INS = dos::pc::insert;
constexpr key_code LEFT = dos::pc::left;
constexpr key_code RIGHT = dos::pc::right;
constexpr key_code UP = dos::pc::up;
constexpr key_code DOWN = dos::pc::down;
constexpr key_code F1 = dos::pc::function_key(1);
constexpr key_code F2 = dos::pc::function_key(2);
constexpr key_code F3 = dos::pc::function_key(3);
constexpr key_code F4 = dos::pc::function_key(4);
constexpr key_code F5 = dos::pc::function_key(5);
constexpr key_code F6 = dos::pc::function_key(6);
constexpr key_code F9 = dos::pc::function_key(9);
constexpr key_code F10 = dos::pc::function_key(10);
constexpr key_code ALPHA = dos::pc::calc_alpha;
constexpr key_code SHIFT = dos::pc::calc_shift;
// In string() VARS, OPTN and CTRL type ':', '\' and '*', characters picked by the whole key code.
constexpr key_code VARS = dos::pc::calc_vars;
constexpr key_code OPTN = dos::pc::calc_optn;
constexpr key_code CTRL = dos::pc::calc_ctrl;
// Both minus keys carry '-' (0x2D) in the low byte and differ only in the high byte, so a
// comparison of whole codes has to name each one.
constexpr key_code MINUS = 0x0C2D;
constexpr key_code KEYPAD_MINUS = 0x4A2D;
constexpr key_code CALC_MINUS = dos::pc::calc_minus;

// Ctrl-C is not among the cancel keys; string_or_ctrl_c() tests for it separately.
constexpr bool is_cancel(key_code k) { return k == ESC || k == CANCEL; }
constexpr bool is_enter(key_code k) { return k == ENTER || k == EXE; }
// LEFT counts as an erase key because the line editor has no cursor movement: it works only at the
// end of the line.
constexpr bool is_erase(key_code k) { return k == DEL || k == LEFT || k == BACKSPACE; }

}  // namespace keys
