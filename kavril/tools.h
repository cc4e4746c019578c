// kavril's tools: the entry point of each, as the main menu calls it.
// Each tool lives in its own file in this folder.
#pragma once

#include <cstdint>

// System tools.
void key_inspector();                          // key_inspector.cpp
void char_table();                             // char_table.cpp
void date_time();                              // date_time.cpp
void command_prompt();                         // command_prompt.cpp
void port_explorer(std::uint16_t start_port);  // port_explorer.cpp
void memory_ops();                             // memory_ops.cpp

// Number tools.
void number_tools();     // number_tools.cpp
void factorize();        // factorize.cpp
void convert_base();     // convert_base.cpp
void euclid_division();  // euclid.cpp
void gcd_lcm();          // euclid.cpp

// Pastimes and reading.
void game_menu();   // game.cpp
void read_pages();  // read_pages.cpp

// Replaces kavril with explorer; `mode` is "1" (open the file operations)
// or nullptr (scan the drive range). Returns never.
[[noreturn]] void launch_explorer(const char* progpath, const char* mode);  // launch_explorer.cpp
